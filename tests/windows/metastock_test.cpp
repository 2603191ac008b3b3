// The MetaStock export: names and letters, the export folder, the files byte for byte and as an
// independent reader (msreader.py, written from the published layouts) sees them, and the
// directory's repairs.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "chart/model/basedata.h"
#include "tests/chart/model/seriesfixtures.h"
#include "tests/support/temp_env.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "windows/metastock/metastock.h"
#include "windows/metastock/seriesexport.h"

namespace kh {
namespace {

using namespace metastock;

// PeriodLetter answers whether a period can be exported and fills in the letter and interval.
// Periods below a day give 'I' with the interval capped at 60, so 15 stays 15 while 120 and 1439
// both give 60. 1440, 10080 and 40320 give 'D', 'W' and 'M' with interval 0, and 2880 is refused
// although SeriesName still has a name for it.
TEST(MetaStockNames, PeriodsToLettersAndNames)
{
    struct Case {
        int period;
        bool exported;
        char letter;
        int interval;
        // nullptr skips the SeriesName check, as for the zero and negative periods. Periods below
        // 1440 carry their minutes as a suffix; from 1440 up the bare symbol is the name, so the
        // letter has to tell those series apart.
        const char* name;
    };
    const Case cases[] = {
        {15, true, 'I', 15, "EURUSD_15"},   {1, true, 'I', 1, "EURUSD_1"},      {60, true, 'I', 60, "EURUSD_60"},
        {120, true, 'I', 60, "EURUSD_120"}, {1439, true, 'I', 60, "EURUSD_1439"}, {1440, true, 'D', 0, "EURUSD"},
        {10080, true, 'W', 0, "EURUSD"},    {40320, true, 'M', 0, "EURUSD"},    {2880, false, 0, 0, "EURUSD"},
        {99999999, false, 0, 0, "EURUSD"},  {0, false, 0, 0, nullptr},          {-5, false, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        char letter = 0;
        // 99 is not an expected interval, so the 0 wanted for daily, weekly and monthly proves
        // that PeriodLetter wrote it. For refused periods neither output is checked.
        uint8_t interval = 99;
        EXPECT_EQ(PeriodLetter(c.period, letter, interval), c.exported) << c.period;
        if (c.exported) {
            EXPECT_EQ(letter, c.letter) << c.period;
            EXPECT_EQ(interval, c.interval) << c.period;
        }
        if (c.name)
            EXPECT_EQ(SeriesName(QStringLiteral("EURUSD"), c.period), QLatin1String(c.name)) << c.period;
    }
}

TEST(MetaStockNames, FolderSettingsStayInTheirFolder)
{
    // The data folder ends in a slash, while the folders expected back do not.
    const QString data = QStringLiteral("/d/KavelHalvora/");
    const QString home = QStringLiteral("/home/u");
    // A drive letter is dropped and the rest goes under MetaStock in the data folder, as does a
    // relative path written with backslashes; "ms/out" goes straight into the data folder. An
    // empty result is a refusal. "/home/user2/ms" and "/d/KavelHalvoraX" begin with the letters of
    // an allowed folder, so they fail if the comparison is by text prefix instead of whole path
    // parts.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\KAVEL\\MS", "/d/KavelHalvora/MetaStock/KAVEL/MS"},
        {"d:/Quotes", "/d/KavelHalvora/MetaStock/Quotes"},
        {"C:\\", "/d/KavelHalvora/MetaStock"},
        {"Export\\Daily", "/d/KavelHalvora/MetaStock/Export/Daily"},
        {"ms/out", "/d/KavelHalvora/ms/out"},
        {"/home/u/metastock/", "/home/u/metastock"},
        {"/home/u/./ms", "/home/u/ms"},
        {"/home/u", "/home/u"},
        {"/d/KavelHalvora/out", "/d/KavelHalvora/out"},
        // Absolute folders outside the user's own.
        {"/etc", ""},
        {"  /etc  ", ""},
        {"//etc//", ""},
        {"/etc/./", ""},
        {"/srv/metastock", ""},
        {"/home/user2/ms", ""},
        {"/d/KavelHalvoraX", ""},
        {"C:\\KAVEL\\..\\..\\etc", ""},
        {"../outside", ""},
        {"/srv/../etc", ""},
        {"ms\nout", ""},
        {"   ", ""},
        {"/", ""},
    };
    for (const auto& [setting, folder] : cases) {
        // Preset to text so that an accepted folder shows that ExportFolder clears the reason, and
        // a refused one that it leaves some reason.
        QString why = QStringLiteral("untouched");
        EXPECT_EQ(ExportFolder(QString::fromLatin1(setting), data, &why, home), QLatin1String(folder)) << setting;
        EXPECT_EQ(why.isEmpty(), *folder != 0) << setting << ": " << why.toStdString();
    }
}

TEST(MetaStockNames, EveryNameHasADirectoryNameOfItsOwn)
{
    // Names the code page writes whole in 16 bytes stand as they are.
    for (const char* name : {"EURUSD", "EURUSD_15", "ABCDEFGHIJKLMNOP", "\xc9" "CU"})
        EXPECT_EQ(DirectoryName(QString::fromLatin1(name)), QString::fromLatin1(name)) << name;
    // Others become at most 14 characters the code page writes, different for different names.
    const QStringList others = {QStringLiteral("ABCDEFGHIJKLMNOPQ"), QStringLiteral("ABCDEFGHIJKLMNOPR"),
                                QStringLiteral("\u0421\u0431\u0435\u0440"), QStringLiteral("\u0413\u0430\u0437\u043f"),
                                QStringLiteral("AB "), QStringLiteral("\u65e5\u672c")};
    // Collects the replacement names; its size falls below that of the list as soon as two names
    // share one.
    QSet<QString> seen;
    for (const QString& name : others) {
        const QString d = DirectoryName(name);
        // Up to seven characters of the name are followed by a tail of seven, the tilde and six
        // more. The 17 letters give 7 + 7 = 14, the four Cyrillic letters 4 + 7 = 11 and the two
        // Japanese ones 2 + 7 = 9, which leaves room in a 16-byte name field.
        EXPECT_EQ(d.size(), std::min<qsizetype>(name.size(), 7) + 7) << d.toStdString();
        EXPECT_TRUE(cp::Represents(cp::Ansi, d)) << d.toStdString();
        // The name has to be repeatable, because an entry read back from the directory is matched
        // by it in a later session.
        EXPECT_EQ(DirectoryName(name), d) << "the same every time";
        seen.insert(d);
    }
    // The first two names agree in their first 16 letters, so their kept beginnings are the same
    // and the tail alone must tell them apart.
    EXPECT_EQ(seen.size(), others.size());
    EXPECT_TRUE(DirectoryName(others[0]).startsWith(QStringLiteral("ABCDEFG~")));
}

// Two bars of known prices as the main series makes them.
sSeriesExport Daily(const QString& name, std::vector<std::array<float, 6>> bars, char letter = 'D')
{
    // Six floats make one bar: date, open, high, low, close and volume for a daily series. The
    // date is the year less 1900 followed by month and day, so 1 March 2024 is 1240301. With
    // letter 'I' the second float is the time, and the caller appends the volume as a seventh
    // word, which works for a single bar because it lands at the end.
    sSeriesExport s;
    s.name = name;
    s.letter = letter;
    // Zero suits daily and longer series; intraday callers set their own interval afterwards.
    s.interval = 0;
    for (const auto& b : bars)
        for (float v : b)
            s.words.push_back(ToMbfSingle(v));
    return s;
}

// The same rules on real folders: links in the folder's path, a home folder that is a link or
// the root. Paths are compared where they lead; a link below the home or data folder is refused,
// wherever it points, and one that leads to such a folder is how the system reaches it.
TEST(MetaStockNames, FolderSettingsAreJudgedWhereTheyLead)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // The home path has no trailing slash and the data path has one, the form in which
    // ExportFolder is given them throughout these tests.
    const QString home = root + QStringLiteral("/home"), data = root + QStringLiteral("/data/KavelHalvora/");
    const QString outside = root + QStringLiteral("/outside");
    for (const QString& f : {home + QStringLiteral("/real"), data, outside})
        ASSERT_TRUE(QDir().mkpath(f));
    ASSERT_TRUE(QFile::link(outside, home + QStringLiteral("/out")));            // leads out
    ASSERT_TRUE(QFile::link(home + QStringLiteral("/real"), home + QStringLiteral("/in")));  // leads in
    ASSERT_TRUE(QFile::link(outside, data + QStringLiteral("MetaStock")));      // the mapped folder's base
    ASSERT_TRUE(QFile::link(home, root + QStringLiteral("/homelink")));         // a linked home folder
    // The target does not exist, and QFile::exists answers false for such a link. A check that
    // asks just whether the path exists would take it for a folder still to be made.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/gone"), home + QStringLiteral("/dangling")));
    struct Case {
        QString setting, home, folder;  // folder empty: refused
    };
    // An accepted folder comes back as the setting spells it, not resolved: "/homelink/real" under
    // the temporary root stays that, though it leads to home/real. "/in/ms" is refused although
    // its link stays inside the home folder. The drive path fails here because its base, MetaStock
    // in the data folder, is a link, while "ms/out" does not pass through that link.
    const Case cases[] = {
        {home + QStringLiteral("/real/ms"), home, home + QStringLiteral("/real/ms")},
        {home + QStringLiteral("/out"), home, {}},
        {home + QStringLiteral("/out/ms"), home, {}},
        {home + QStringLiteral("/in/ms"), home, {}},
        {home + QStringLiteral("/dangling/ms"), home, {}},
        {QStringLiteral("C:\\KAVEL\\MS"), home, {}},
        {QStringLiteral("ms/out"), home, data + QStringLiteral("ms/out")},
        // The home folder through a link: its own path may hold links, and what is in it
        // counts as in it whichever way it is written.
        {home + QStringLiteral("/real/ms"), root + QStringLiteral("/homelink"), home + QStringLiteral("/real/ms")},
        {root + QStringLiteral("/homelink/real"), home, root + QStringLiteral("/homelink/real")},
        {root + QStringLiteral("/homelink/in/ms"), home, {}},
        {root + QStringLiteral("/homelink/out"), home, {}},
        // A home folder of "/" holds every folder: it is no home folder to export into.
        {outside, QStringLiteral("/"), {}},
        {QStringLiteral("/etc"), QStringLiteral("/"), {}},
        {root + QStringLiteral("/homelink/real"), QStringLiteral("//"), {}},
        {data + QStringLiteral("export"), QStringLiteral("/"), data + QStringLiteral("export")},
    };
    for (const Case& c : cases) {
        QString why = QStringLiteral("untouched");
        EXPECT_EQ(ExportFolder(c.setting, data, &why, c.home).toStdString(), c.folder.toStdString())
            << c.setting.toStdString() << " with the home folder " << c.home.toStdString();
        // A reason and a folder exclude each other: whichever way the case goes, exactly one of
        // them is empty.
        EXPECT_EQ(why.isEmpty(), !c.folder.isEmpty()) << c.setting.toStdString() << ": " << why.toStdString();
    }
}

// A refusal for a link in the way names the link in a sentence the folder box can quote.
TEST(MetaStockNames, ALinkInTheWayIsNamedInASentence)
{
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/home"), data = dir.path() + QStringLiteral("/data/");
    const QString outside = dir.path() + QStringLiteral("/outside");
    for (const QString& f : {home, data, outside})
        ASSERT_TRUE(QDir().mkpath(f));
    ASSERT_TRUE(QFile::link(outside, home + QStringLiteral("/out")));
    ASSERT_TRUE(QFile::link(outside, data + QStringLiteral("MetaStock")));
    // The sentence names the link itself, so "/out/ms" is answered with "/out". A link below the
    // home folder and one below the data folder get different wording.
    const struct {
        QString setting, refusal;
    } cases[] = {
        {home + QStringLiteral("/out/ms"),
         home + QStringLiteral("/out is a link and could lead anywhere; links are not followed")},
        {QStringLiteral("C:\\KAVEL"), data + QStringLiteral("MetaStock is a link and could lead out of the data "
                                                             "folder; links there are not followed")},
    };
    for (const auto& c : cases) {
        QString why;
        EXPECT_TRUE(ExportFolder(c.setting, data, &why, home).isEmpty()) << c.setting.toStdString();
        EXPECT_EQ(why.toStdString(), c.refusal.toStdString());
    }
}

// Gives each test its own temporary data folder and a manager already enabled on it, with helpers
// that read the exported files from disk instead of asking the manager.
class MetaStockFolder : public ::testing::Test {
protected:
    // Must stay the first member: data takes its path while the members are being initialised, in
    // order of declaration. It is also destroyed last, so the folder outlives the manager.
    QTemporaryDir dir;
    QString data = dir.path() + QLatin1Char('/');
    CMsManager ms;

    void SetUp() override
    {
        // A drive path goes under MetaStock in the data folder, so "C:\\KAVEL\\MS" becomes the
        // path that Folder() spells out below.
        ms.SetFolder(QStringLiteral("C:\\KAVEL\\MS"), data);
        ms.SetEnabled(true);
    }
    QString Folder() const { return data + QStringLiteral("MetaStock/KAVEL/MS"); }
    QByteArray File(const char* name) const { return test::ReadFile(Folder() + QLatin1Char('/') + QLatin1String(name)); }

    // What the independent reader makes of the folder.
    QJsonObject ReadBack() const
    {
        // The reader runs as a separate process and shares no code with the exporter, so a layout
        // mistake made alike in writing and reading here would still show. Output that is not JSON
        // gives an empty object, and the callers' count checks then fail.
        QProcess p;
        p.start(QStringLiteral("python3"), {QStringLiteral(KH_MSREADER), Folder()});
        // The wait is in milliseconds, one minute at most; it also returns false when python3
        // cannot be started.
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }
};

TEST_F(MetaStockFolder, ANewFolderHasEmptyDirectoryFiles)
{
    // Nothing is exported in this test, so the two files exist through SetUp alone.
    EXPECT_EQ(ms.Folder(), Folder());
    // An all-zero header means no entries and no number given out yet, so the first series becomes
    // number 1 and F1.DAT.
    EXPECT_EQ(File("MASTER"), QByteArray(kMasterHeader, '\0'));
    EXPECT_EQ(File("EMASTER"), QByteArray(kEmasterHeader, '\0'));
    EXPECT_EQ(ms.EntryCount(), 0);
}

TEST_F(MetaStockFolder, DailyAndIntradaySeriesByteForByteAndReadBack)
{
    ASSERT_TRUE(ms.ExportSeries(Daily(QStringLiteral("EURUSD"), {{1240301, 1.5f, 2.f, 1.f, 1.75f, 300},
                                                                 {1240304, 1.75f, 2.25f, -0.5f, 2.f, 0}})));
    // One bar at 21:00:00, the time being written as the number 210000.
    sSeriesExport intraday = Daily(QStringLiteral("EURUSD_15"),
                                   {{1240229, 210000, 1.35120f, 1.35140f, 1.35100f, 1.35130f}}, 'I');
    intraday.words.push_back(ToMbfSingle(12));  // 7 words: the volume
    intraday.interval = 15;
    ASSERT_TRUE(ms.ExportSeries(intraday));

    // MASTER: header and the first record as the layout says.
    const QByteArray master = File("MASTER");
    ASSERT_EQ(master.size(), kMasterHeader + 2 * kMasterRecord);
    QByteArray header(kMasterHeader, '\0');
    // Byte 0 is the count of entries and byte 2 the last file number given out. They agree here
    // because the folder started empty.
    header[0] = 2;
    header[2] = 2;
    EXPECT_EQ(master.left(kMasterHeader), header);
    // The expected record is built from zeros, so a stray byte in a field not set here fails too.
    // Byte 0 is the file number, byte 3 the bytes per bar and byte 4 the words per bar: 6 words of
    // 4 bytes make 24. The name stands twice, padded with spaces to 16 bytes, and the first and
    // last dates are MBF singles.
    QByteArray first(kMasterRecord, '\0');
    first[0] = 1;
    first[1] = 101;
    first[3] = 24;
    first[4] = 6;
    std::memcpy(first.data() + 7, "EURUSD          ", 16);
    const uint32_t d1 = ToMbfSingle(1240301), d2 = ToMbfSingle(1240304);
    std::memcpy(first.data() + 25, &d1, 4);
    std::memcpy(first.data() + 29, &d2, 4);
    first[33] = 'D';
    std::memcpy(first.data() + 36, "EURUSD          ", 16);
    EXPECT_EQ(master.mid(kMasterHeader, kMasterRecord).toHex(), first.toHex());
    const QByteArray second = master.mid(kMasterHeader + kMasterRecord);
    EXPECT_EQ(second[0], 2);
    // Seven words of four bytes, since an intraday bar has the time as well.
    EXPECT_EQ(second[3], 28);
    EXPECT_EQ(second[4], 7);
    EXPECT_EQ(second[33], 'I');
    EXPECT_EQ(second[34], 15);

    // EMASTER: the header's notice and the first record.
    const QByteArray emaster = File("EMASTER");
    ASSERT_EQ(emaster.size(), kEmasterHeader + 2 * kEmasterRecord);
    EXPECT_EQ(emaster[0], 2);
    EXPECT_EQ(emaster[2], 2);
    // The length is given because the 30 bytes include the terminating zero, which a comparison as
    // a plain C string would leave out.
    EXPECT_EQ(emaster.mid(53, 30), QByteArray("Data by Kavel Halvora (C)2026\0", 30));
    // Unlike in MASTER, the names here are padded with zeros, not spaces. Byte 2 is the file
    // number and byte 6 the words per bar.
    QByteArray efirst(kEmasterRecord, '\0');
    efirst[0] = efirst[1] = '6';
    efirst[2] = 1;
    efirst[6] = 6;
    efirst[7] = char(0x3F);
    efirst[9] = 0x20;
    std::memcpy(efirst.data() + 11, "EURUSD", 6);
    std::memcpy(efirst.data() + 32, "EURUSD", 6);
    efirst[60] = 'D';
    std::memcpy(efirst.data() + 64, &d1, 4);
    std::memcpy(efirst.data() + 72, &d2, 4);
    // This date is stored as a plain integer, while the first and last dates in the same record
    // are MBF singles.
    const uint32_t endDate = 18991231;
    std::memcpy(efirst.data() + 126, &endDate, 4);
    EXPECT_EQ(emaster.mid(kEmasterHeader, kEmasterRecord).toHex(), efirst.toHex());
    // Byte 7 of the second record: the intraday value differs from the daily 0x3F in its top bit.
    EXPECT_EQ(uint8_t(emaster[kEmasterHeader + kEmasterRecord + 7]), 0xBF);

    // F1.DAT: the header record (count + 1) and the bars' words.
    const QByteArray f1 = File("F1.DAT");
    // Two bars take three records, because the header fills a record of the same 24 bytes.
    ASSERT_EQ(f1.size(), 3 * 24);
    EXPECT_EQ(f1.left(24).toHex(), QByteArray::fromHex("000003").leftJustified(24, '\0').toHex());
    uint32_t word = 0;
    // Skips the 24-byte header record and four words of the first bar, which leads to its close,
    // 1.75.
    std::memcpy(&word, f1.constData() + 24 + 16, 4);
    EXPECT_EQ(word, ToMbfSingle(1.75f));

    // The independent reader sees the same dates and prices.
    const QJsonObject back = ReadBack();
    EXPECT_EQ(back[QStringLiteral("count")].toInt(), 2);
    const QJsonArray series = back[QStringLiteral("series")].toArray();
    ASSERT_EQ(series.size(), 2);
    const QJsonObject daily = series[0].toObject();
    EXPECT_EQ(daily[QStringLiteral("name")].toString(), QStringLiteral("EURUSD"));
    EXPECT_EQ(daily[QStringLiteral("ename")].toString(), QStringLiteral("EURUSD"));
    EXPECT_EQ(daily[QStringLiteral("first")].toDouble(), 1240301.0);
    EXPECT_EQ(daily[QStringLiteral("last")].toDouble(), 1240304.0);
    EXPECT_EQ(daily[QStringLiteral("efirst")].toDouble(), 1240301.0);
    const QJsonArray bars = daily[QStringLiteral("bars")].toArray();
    ASSERT_EQ(bars.size(), 2);
    // These values have exact binary fractions, so they survive the conversion to MBF and back and
    // can be compared for equality. 1.35120 has none and is compared as a float further down.
    const double expected[2][6] = {{1240301, 1.5, 2, 1, 1.75, 300}, {1240304, 1.75, 2.25, -0.5, 2, 0}};
    for (int b = 0; b < 2; ++b)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(bars[b].toArray()[k].toDouble(), expected[b][k]) << b << "," << k;
    const QJsonObject in = series[1].toObject();
    EXPECT_EQ(in[QStringLiteral("name")].toString(), QStringLiteral("EURUSD_15"));
    EXPECT_EQ(in[QStringLiteral("letter")].toString(), QStringLiteral("I"));
    const QJsonArray bar = in[QStringLiteral("bars")].toArray()[0].toArray();
    ASSERT_EQ(bar.size(), 7);
    EXPECT_EQ(bar[1].toDouble(), 210000.0);
    EXPECT_FLOAT_EQ(float(bar[2].toDouble()), 1.35120f);
    EXPECT_EQ(bar[6].toDouble(), 12.0);
}

TEST_F(MetaStockFolder, TheSameSeriesReusesItsEntryAndALongNameIsFoundAgain)
{
    const QString longName = QStringLiteral("VERYLONGSYMBOLNAME_15");
    // The later rounds must find the entries of the first; an export that added one each time
    // would end with nine instead of three.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(ms.ExportSeries(Daily(QStringLiteral("EURUSD"), {{1240301, 1, 1, 1, 1, 1}})));
        // The same name with another letter is a series of its own, so the letter is part of what
        // an entry is found by.
        ASSERT_TRUE(ms.ExportSeries(Daily(QStringLiteral("EURUSD"), {{1240301, 1, 1, 1, 1, 1}}, 'W')));
        sSeriesExport s = Daily(longName, {{1240301, 0, 1, 1, 1, 1}}, 'I');
        s.words.push_back(0);
        s.interval = 15;
        ASSERT_TRUE(ms.ExportSeries(s));
    }
    EXPECT_EQ(ms.EntryCount(), 3);
    const QByteArray master = File("MASTER");
    // The name field of the third record: 14 characters of the shortened name and two spaces fill
    // its 16 bytes.
    EXPECT_EQ(master.mid(kMasterHeader + 2 * kMasterRecord + 36, 16), DirectoryName(longName).toLatin1() + "  ");
    EXPECT_TRUE(DirectoryName(longName).startsWith(QStringLiteral("VERYLON~")));
    EXPECT_TRUE(QFile::exists(Folder() + QStringLiteral("/F3.DAT")));
    EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("/F4.DAT")));

    // Read again from the files: the same entries are found.
    CMsManager again;
    // This manager has exported nothing itself, so what it knows of the three series comes from
    // the directory files.
    again.SetFolder(QStringLiteral("C:\\KAVEL\\MS"), data);
    again.SetEnabled(true);
    EXPECT_EQ(again.EntryCount(), 3);
    // The weekly entry shares its name with the daily one, so the letter must have been read back
    // as well to find it.
    ASSERT_TRUE(again.ExportSeries(Daily(QStringLiteral("EURUSD"), {{1240305, 1, 1, 1, 1, 1}}, 'W')));
    EXPECT_EQ(again.EntryCount(), 3);
}

TEST_F(MetaStockFolder, SeriesWhoseNamesLookAlikeKeepDataFilesOfTheirOwn)
{
    // Each group's names were one entry and one data file when cut to 16 bytes or written with
    // '?' for the letters the ANSI code page lacks.
    const std::vector<QStringList> groups = {
        {QStringLiteral("ABCDEFGHIJKLMNOPQ"), QStringLiteral("ABCDEFGHIJKLMNOPR"), QStringLiteral("ABCDEFGHIJKLMNOP")},
        {QStringLiteral("\u0421\u0431\u0435\u0440"), QStringLiteral("\u0413\u0430\u0437\u043f"), QStringLiteral("????")},
        {QStringLiteral("AB"), QStringLiteral("AB ")},
    };
    // Each name gets its own date as a fingerprint, 1240301 to 1240308 for the eight names. A
    // float holds whole numbers of this size exactly, so adding one always gives a new value.
    float date = 1240301;
    std::map<QString, float> firstDates;
    for (int round = 0; round < 2; ++round)
        for (const QStringList& group : groups)
            for (const QString& name : group) {
                if (round == 0)
                    firstDates[name] = date++;
                ASSERT_TRUE(ms.ExportSeries(Daily(name, {{firstDates[name], 1, 1, 1, 1, 1}}))) << name.toStdString();
            }
    ASSERT_EQ(ms.EntryCount(), int(firstDates.size())) << "found again in the second round";
    // Every data file holds the series of its own entry.
    QSet<uint32_t> dates;
    // In a folder that started empty the numbers run from 1 without gaps, so the entry count also
    // gives the last data file.
    for (int n = 1; n <= ms.EntryCount(); ++n) {
        const QByteArray f = File(QStringLiteral("F%1.DAT").arg(n).toLatin1().constData());
        // One header record and one bar: the second round replaced the bar instead of adding
        // another.
        ASSERT_EQ(f.size(), 2 * 24) << n;
        uint32_t first = 0;
        // The date is left in its MBF form, since telling the files apart needs no decoding.
        std::memcpy(&first, f.constData() + 24, 4);
        dates.insert(first);
    }
    // Eight different dates in eight files mean that no series was written over another's.
    EXPECT_EQ(dates.size(), firstDates.size());
    CMsManager again;
    again.SetFolder(QStringLiteral("C:\\KAVEL\\MS"), data);
    again.SetEnabled(true);
    for (const auto& [name, first] : firstDates)
        ASSERT_TRUE(again.ExportSeries(Daily(name, {{first, 1, 1, 1, 1, 1}})));
    EXPECT_EQ(again.EntryCount(), int(firstDates.size())) << "read from the directory files";
}

TEST_F(MetaStockFolder, LinksInTheFolderAreNeverFollowed)
{
    ASSERT_TRUE(ms.ExportSeries(Daily(QStringLiteral("EURUSD"), {{1240301, 1, 1, 1, 1, 1}})));
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("outside"));
    for (const char* name : {"MASTER", "EMASTER", "F1.DAT"}) {
        SCOPED_TRACE(name);
        // Written afresh for each name, so a failure is laid to the link just tested and not to an
        // earlier one.
        ASSERT_TRUE(WriteFileAtomically(outside, "not MetaStock's"));
        const QString path = Folder() + QLatin1Char('/') + QLatin1String(name);
        // QFile::link does not replace an existing file, so the real one has to go first.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::link(outside, path));
        // Makes the manager read the directory through the link just placed, before the export
        // writes to the same path.
        ms.OpenMasterFiles();
        ASSERT_TRUE(ms.ExportSeries(Daily(QStringLiteral("EURUSD"), {{1240302, 1, 1, 1, 1, 1}})));
        EXPECT_EQ(test::ReadFile(outside), "not MetaStock's");
        // The link has been replaced by a file of the folder's own; the file it led to keeps its
        // text.
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        // One record whichever file was the link, so EURUSD has neither been lost nor entered
        // twice.
        EXPECT_EQ(File("MASTER").size(), kMasterHeader + kMasterRecord);
        EXPECT_EQ(File("F1.DAT").size(), 2 * 24);
    }
}

TEST_F(MetaStockFolder, ALinkPutInTheFolderPathLaterStopsTheExport)
{
    ASSERT_TRUE(ms.ExportSeries(Daily(QStringLiteral("EURUSD"), {{1240301, 1, 1, 1, 1, 1}})));
    // The folder's parent becomes a link to another folder, after the setting was accepted.
    QTemporaryDir elsewhere;
    const QString parent = data + QStringLiteral("MetaStock/KAVEL");
    // The link takes the name of the real folder, so the path the manager accepted in SetUp still
    // reads the same but leads elsewhere.
    ASSERT_TRUE(QDir(parent).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere.path(), parent));
    QString error;
    EXPECT_FALSE(ms.ExportSeries(Daily(QStringLiteral("EURUSD"), {{1240302, 1, 1, 1, 1, 1}}), &error));
    EXPECT_TRUE(error.contains(QLatin1String("link"))) << error.toStdString();
    // Opening the directory can create its files too, so this way of writing is tried as well as
    // the export.
    ms.OpenMasterFiles();
    // Hidden entries are listed so that a leftover with a dot name would count as written too.
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << "nothing was written where the link leads";
}

TEST_F(MetaStockFolder, The256thSeriesIsNotExported)
{
    // Series without bars are enough to take an entry each, and they fill the directory up to its
    // limit.
    for (int i = 0; i < kMaxEntries; ++i)
        ASSERT_TRUE(ms.ExportSeries(Daily(QStringLiteral("S%1").arg(i), {}))) << i;
    QString error;
    EXPECT_FALSE(ms.ExportSeries(Daily(QStringLiteral("ONEMORE"), {}), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ms.EntryCount(), kMaxEntries);
    // A full directory refuses new series but still updates those it has.
    EXPECT_TRUE(ms.ExportSeries(Daily(QStringLiteral("S7"), {})));
    // The count is one byte and char may be signed, hence the cast: 255 would otherwise read as
    // -1.
    EXPECT_EQ(uint8_t(File("MASTER")[0]), 255);
}

TEST_F(MetaStockFolder, MoreBarsThanTheHeaderCountsExportsTheNewest)
{
    std::vector<std::array<float, 6>> bars;
    // The dates rise by one per bar, so the first date kept tells how many bars were dropped.
    for (int i = 0; i < kMaxBars + 10; ++i)
        bars.push_back({float(1000000 + i), 1, 1, 1, 1, 1});
    ASSERT_TRUE(ms.ExportSeries(Daily(QStringLiteral("LONG"), bars)));
    const QByteArray f = File("F1.DAT");
    EXPECT_EQ(f.size(), (kMaxBars + 1) * 24);
    // The header's count is 16 bits, low byte first, and includes the header record itself. Its
    // largest value, 65535, therefore leaves room for 65534 bars.
    EXPECT_EQ(uint8_t(f[2]) | uint8_t(f[3]) << 8, 65535);
    uint32_t firstDate = 0;
    std::memcpy(&firstDate, File("MASTER").constData() + kMasterHeader + 25, 4);
    // Ten bars too many drop the ten oldest, 1000000 to 1000009, and the directory's first date
    // moves along with them.
    EXPECT_EQ(firstDate, ToMbfSingle(1000010));
}

TEST_F(MetaStockFolder, DirectoryRepairs)
{
    ASSERT_TRUE(ms.ExportSeries(Daily(QStringLiteral("EURUSD"), {{1240301, 1, 1, 1, 1, 1}})));
    const QString master = Folder() + QStringLiteral("/MASTER");
    const QString emaster = Folder() + QStringLiteral("/EMASTER");

    // MASTER without EMASTER: both start empty, and the next export writes them again.
    ASSERT_TRUE(QFile::remove(emaster));
    ms.OpenMasterFiles();
    EXPECT_EQ(ms.EntryCount(), 0);
    EXPECT_EQ(File("MASTER"), QByteArray(kMasterHeader, '\0'));
    EXPECT_EQ(File("EMASTER"), QByteArray(kEmasterHeader, '\0'));
    // GBPUSD becomes entry 1 of the emptied directory. The damage cases below all start from this
    // one-entry state.
    ASSERT_TRUE(ms.ExportSeries(Daily(QStringLiteral("GBPUSD"), {{1240301, 1, 1, 1, 1, 1}})));
    EXPECT_EQ(File("MASTER").size(), kMasterHeader + kMasterRecord);

    // Holds what the directory should look like after the damage: how many entries survive
    // reopening, and the file number the next new series is given.
    struct Case {
        const char* what;
        std::function<void(QByteArray& m, QByteArray& e)> damage;
        int entries;
        uint8_t nextNumber;
    };
    // A MASTER that contradicts itself is given up whole and numbering starts at 1 again. Where
    // GBPUSD can still be read it is kept, so the next number is 2.
    const Case cases[] = {
        {"count beyond the records", [](QByteArray& m, QByteArray&) { m[0] = 9; }, 0, 1},
        {"short header", [](QByteArray& m, QByteArray&) { m.truncate(20); }, 0, 1},
        {"a number given twice",
         [](QByteArray& m, QByteArray&) {
             QByteArray r = m.mid(kMasterHeader, kMasterRecord);
             m[0] = 2;
             m.append(r);
         },
         0, 1},
        // Written elsewhere: the last number given out is 255, so the next one is the lowest free.
        {"last number 255", [](QByteArray& m, QByteArray&) { m[2] = char(255); }, 1, 2},
        // A count past a record that ends the table: the count is written as the table holds.
        {"a count past an ending record",
         [](QByteArray& m, QByteArray&) {
             m[0] = 2;
             m.append(QByteArray(kMasterRecord, '\0'));
         },
         1, 2},
        {"EMASTER short of records",
         [](QByteArray&, QByteArray& e) { e.truncate(kEmasterHeader); }, 1, 2},
    };
    // Taken once before the loop, because each case goes on to export and so changes both files.
    const QByteArray goodM = File("MASTER"), goodE = File("EMASTER");
    for (const Case& c : cases) {
        QByteArray m = goodM, e = goodE;
        c.damage(m, e);
        // Both files are written even when one is damaged, since the case before left its own
        // entries in the two of them.
        ASSERT_TRUE(WriteFileAtomically(master, m));
        ASSERT_TRUE(WriteFileAtomically(emaster, e));
        ms.OpenMasterFiles();
        EXPECT_EQ(ms.EntryCount(), c.entries) << c.what;
        if (c.entries > 0) {
            // The entry kept is found again, and what is written reads back whole.
            ASSERT_TRUE(ms.ExportSeries(Daily(QStringLiteral("GBPUSD"), {{1240302, 1, 1, 1, 1, 1}}))) << c.what;
            // Reads what the export has just written: if the damaged count had been left in place,
            // this manager would not agree on the entries.
            CMsManager again;
            again.SetFolder(QStringLiteral("C:\\KAVEL\\MS"), data);
            again.SetEnabled(true);
            EXPECT_EQ(again.EntryCount(), c.entries) << c.what;
        }
        ASSERT_TRUE(ms.ExportSeries(Daily(QStringLiteral("NEWONE"), {}))) << c.what;
        // The new record follows the kept ones and starts with its file number. With "last number
        // 255" one entry is kept, so the second record must begin with 2, the lowest number not in
        // use.
        EXPECT_EQ(uint8_t(File("MASTER")[kMasterHeader + c.entries * kMasterRecord]), c.nextNumber) << c.what;
        // When EMASTER had lost its records, the kept entry's record has to be written again along
        // with the new one for this size to be reached.
        EXPECT_EQ(File("EMASTER").size(), kEmasterHeader + (c.entries + 1) * kEmasterRecord) << c.what;
        EXPECT_EQ(File("MASTER")[0], c.entries + 1) << c.what;
        EXPECT_EQ(File("EMASTER")[0], c.entries + 1) << c.what;
    }
}

TEST(MetaStockExport, DisabledOrRefusedFolderWritesNothing)
{
    QTemporaryDir dir;
    const QString data = dir.path() + QLatin1Char('/');
    CMsManager ms;
    ms.SetFolder(QStringLiteral("C:\\KAVEL\\MS"), data);
    // The folder is valid but the export has not been enabled, and that alone must stop it.
    EXPECT_FALSE(ms.ExportSeries(Daily(QStringLiteral("EURUSD"), {})));
    EXPECT_FALSE(ms.IsExportDue(1));
    // The setting climbs out of the data folder and is refused, so enabling the export afterwards
    // has nowhere to write.
    ms.SetFolder(QStringLiteral("..\\..\\etc"), data);
    ms.SetEnabled(true);
    EXPECT_FALSE(ms.ExportSeries(Daily(QStringLiteral("EURUSD"), {})));
    // Not even an empty MetaStock folder may be left behind.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(MetaStockExport, OnceAMinuteFromTheTimer)
{
    CMsManager ms;
    // Without a folder and not enabled, an export is not due at any time.
    EXPECT_FALSE(ms.IsExportDue(1000));
    QTemporaryDir dir;
    ms.SetFolder(QStringLiteral("ms"), dir.path() + QLatin1Char('/'));
    ms.SetEnabled(true);
    // FILETIME counts in units of 100 nanoseconds, so the 5000000 below is half a second and
    // 600000000 one minute.
    const FILETIME t = 133000000000000000;
    EXPECT_TRUE(ms.IsExportDue(t));  // the first tick: the last export time starts at 0
    EXPECT_FALSE(ms.IsExportDue(t + 5000000));
    // Exactly a minute is not enough; one unit more is. The calls build on each other, since a
    // call that answers true also becomes the last export time.
    EXPECT_FALSE(ms.IsExportDue(t + 600000000));
    EXPECT_TRUE(ms.IsExportDue(t + 600000001));
    // The last export time is now t + 600000001, so t lies before it. This counts as due, or a
    // clock set back would hold up exports until it had caught up.
    EXPECT_TRUE(ms.IsExportDue(t));  // the clock went back
    ms.MarkChanged(QStringLiteral("EURUSD"));
    // Marking a symbol twice leaves it in the set once, and TakeChanged hands the set over and
    // empties it.
    ms.MarkChanged(QStringLiteral("EURUSD"));
    EXPECT_EQ(ms.TakeChanged(), std::set<QString>{QStringLiteral("EURUSD")});
    EXPECT_TRUE(ms.TakeChanged().empty());
}

TEST(MetaStockExport, NotifyBlockLayout)
{
    const QByteArray b = NotifyBlock(7, QStringLiteral("EURUSD_15"), QStringLiteral("EURUSD_15"), 'I', 15,
                                     QStringLiteral("/data/ms"));
    // Stops the test on a wrong size, because the checks after it rely on the block's full length.
    ASSERT_EQ(b.size(), kNotifyBlockSize);
    QByteArray expected(kNotifyBlockSize, '\0');
    expected[0] = char(0x94);
    expected[4] = 7;
    expected[7] = 1;
    // Copied without a terminator; the zeros that fill the block provide it, here and for the
    // other texts.
    std::memcpy(expected.data() + 8, "EURUSD_15", 9);
    std::memcpy(expected.data() + 54, "EURUSD_15", 9);
    expected[69] = 'I';
    expected[70] = 15;
    expected[144] = char(0xBF);
    std::memcpy(expected.data() + 148, "/data/ms", 8);
    EXPECT_EQ(b.toHex(), expected.toHex());
    const QByteArray d = NotifyBlock(1, QString(60, QLatin1Char('X')), QStringLiteral("EURUSD"), 'D', 0, QString());
    // The full name has bytes 8 to 53, so 45 of the 60 letters fit and byte 53 stays zero. One
    // more would run into the second name at byte 54.
    EXPECT_EQ(d[53], '\0');  // the full name is cut to keep its terminator
    EXPECT_EQ(d[70], '\0');
    // The same pair of values as byte 7 of an EMASTER record: 0x3F for a daily series, 0xBF for an
    // intraday one.
    EXPECT_EQ(uint8_t(d[144]), 0x3F);
}

// A main series over a real in-memory history of known daily bars.
struct MetaStockSeries : ::testing::Test {
    test::SeriesHost host;
    std::unique_ptr<CHistory> history;
    // Declared after the host and the history it is given, so it is destroyed before them.
    std::unique_ptr<CBaseData> series = std::make_unique<CBaseData>(host);
};

TEST_F(MetaStockSeries, AChartsBarsBecomeTheExport)
{
    // SYSTEMTIME has the day of the week before the day, so this is Friday, 1 March 2024, at
    // midnight.
    const FILETIME t = *SystemTimeToFileTime(SYSTEMTIME{2024, 3, 5, 1, 0, 0, 0, 0});
    history = test::MakeHistory({test::Bar(t, 1.5f, 2, 1, 1.75f, 300),
                                 test::Bar(t + kFileTimePerDay, 1.75f, 2.5f, 1.5f, 2, 10)},
                                test::SymbolRecord(3, 2), 1440);
    series->SetDataSource(history.get());
    series->SetSymbolAndPeriod(QStringLiteral("TEST"), 1440);
    series->Calculate();
    sSeriesExport out;
    ASSERT_TRUE(CollectSeries(*series, out));
    EXPECT_EQ(out.name, QStringLiteral("TEST"));
    EXPECT_EQ(out.letter, 'D');
    ASSERT_EQ(out.Bars(), 2);
    // The export is compared with the record the series itself gives for bar 0, so both must agree
    // on the order of the words and on which bar comes first.
    std::array<uint32_t, 6> first{};
    ASSERT_TRUE(series->GetDailyRecord(0, first));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), out.words.begin()));
    // With six words to a bar, word 6 is the second bar's date, 2 March 2024.
    EXPECT_EQ(out.words[6], ToMbfSingle(1240302));

    // 2880 is a period without a letter, so CollectSeries refuses it.
    series->SetSymbolAndPeriod(QStringLiteral("TEST"), 2880);
    EXPECT_FALSE(CollectSeries(*series, out));
}

TEST_F(MetaStockSeries, AMidnightBarReadsAsTimeZeroOnOneMinuteChartsOnly)
{
    // Bars at midnight and at 08:00 (UTC is the host's local time here).
    const FILETIME midnight = *SystemTimeToFileTime(SYSTEMTIME{2024, 3, 2, 5, 0, 0, 0, 0});
    // The seconds become a FILETIME before the multiplication, because eight hours in
    // 100-nanosecond units do not fit in an int.
    const FILETIME morning = midnight + FILETIME(8 * 3600) * kFileTimePerSecond;
    struct Case {
        int period;
        float midnightTime;
    };
    // Times are written as HHMMSS, so 100 is 00:01:00: above one minute, the midnight bar is
    // exported as a minute past. Zero stays on the one-minute chart, where 00:01 can be a bar of
    // its own.
    for (const Case c : {Case{1, 0}, Case{5, 100}, Case{15, 100}, Case{60, 100}, Case{240, 100}}) {
        SCOPED_TRACE(c.period);
        history = test::MakeHistory({test::Bar(midnight, 1, 2, 1, 1.5f), test::Bar(morning, 1.5f, 2, 1, 1.75f)},
                                    test::SymbolRecord(3, 2), c.period);
        // Built anew for each period, since the series before it was set up on the history just
        // replaced.
        series = std::make_unique<CBaseData>(host);
        series->SetDataSource(history.get());
        series->SetSymbolAndPeriod(QStringLiteral("TEST"), c.period);
        series->Calculate();
        sSeriesExport out;
        ASSERT_TRUE(CollectSeries(*series, out));
        ASSERT_EQ(out.letter, 'I');
        ASSERT_EQ(out.Bars(), 2);
        EXPECT_EQ(out.words[1], ToMbfSingle(c.midnightTime));
        // Seven words make an intraday bar, so word 8 is the second bar's time, 08:00:00,
        // unchanged in each period.
        EXPECT_EQ(out.words[7 + 1], ToMbfSingle(80000)) << "other times are the bar's own";
    }
}

} // namespace
} // namespace kh
