// ".KHHM" files: the exact layout, damaged and foreign files, atomic replacement, names that
// become file names, message 24, and the guard against a second running copy.

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "core/history/historybank.h"
#include "core/history/historysync.h"
#include "core/history/singlecopy.h"
#include "core/kit/storealerts.h"
#include "platform/record.h"
#include "platform/msgbox.h"
#include "tests/core/history_test_util.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own empty data
// folder and cannot see files another one saved.
class HistoryFile : public ::testing::Test {
protected:
    // The trailing slash matters: Folder and the tests form paths by plain concatenation.
    QString Data() const { return env.Root() + u'/'; }
    QString Folder() const { return Data() + QStringLiteral("Histories/"); }

    // Bars one minute apart from 10:00, with times1 and carried depending on the index so that
    // swapped bars show up. Bar i is the same whatever n is: SomeBars(3000) begins with the bars
    // of SomeBars(2), so merging it over them leaves 3000 bars, not 3002.
    static std::vector<sBar> SomeBars(size_t n)
    {
        std::vector<sBar> bars;
        for (size_t i = 0; i < n; ++i) {
            sBar b = Bar(T(2024, 1, 5, 10) + i * 600'000'000ull, 1.25f + float(i));
            b.times1 = uint32_t(0x01000100 + i);
            b.carried = uint32_t(i * 3);
            bars.push_back(b);
        }
        return bars;
    }

    // The ASSERT macros return from the function they stand in, so this must be void. A failure
    // here ends the helper and marks the test failed, but the caller goes on.
    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // As a member it outlives the banks that the tests create on their stacks.
    TempEnv env;
};

// A file is a 392-byte header followed by 64 bytes for each bar, so seven bars make 392 + 448 =
// 840 bytes. The first bank is gone before the file is checked, and a second one then has nothing
// but the file to load from.
TEST_F(HistoryFile, RoundTripKeepsTheLayoutAndTheBarsByteForByte)
{
    const std::vector<sBar> bars = SomeBars(7);
    QString path;
    {
        CHistoryBank bank(Data());
        CHistory* h = bank.Open(QStringLiteral("EURUSD"), 5, 2);
        ASSERT_TRUE(h);
        path = h->FilePath();
        EXPECT_EQ(path, Folder() + QStringLiteral("EURUSD_5_2.KHHM"));
        EXPECT_EQ(ReadFile(path).size(), 392);  // a new history writes its header at once
        // The record has to be set before the activation, because the save at the end of the sync
        // writes it into the header checked below.
        h->SetSymbolRecord(Record(42, "EURUSD", 22, 0, 21, 0));
        Activate(*h, bars);  // finishing a sync saves
    }
    const QByteArray file = ReadFile(path);
    ASSERT_EQ(file.size(), 392 + 64 * 7);
    sHistoryHeader header;
    std::memcpy(&header, file.constData(), sizeof header);
    EXPECT_EQ(header.symbol.id, 42u);
    EXPECT_STREQ(header.symbol.code, "EURUSD");
    EXPECT_EQ(header.symbol.startHour, 22);
    EXPECT_EQ(header.hasData, 1u);
    EXPECT_EQ(header.period, 5u);
    EXPECT_EQ(header.count, 7u);
    EXPECT_EQ(header.source, 2u);
    EXPECT_EQ(std::memcmp(file.constData() + 392, bars.data(), 64 * 7), 0);

    CHistoryBank again(Data());
    QString error;
    CHistory* h = again.Open(QStringLiteral("EURUSD"), 5, 2, &error);
    ASSERT_TRUE(h);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(h->HasData());
    EXPECT_FALSE(h->IsActive());  // only a sync makes it build live bars
    EXPECT_EQ(h->GetSymbolId(), 42u);
    const auto loaded = h->CopyBars();
    ASSERT_EQ(loaded.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_TRUE(SameBytes(loaded[i], bars[i])) << i;
}

TEST_F(HistoryFile, ALongFileComesBackWholeAndInOrder)
{
    // More bars than one block of the read, and not a whole number of blocks.
    const std::vector<sBar> bars = SomeBars(1300);
    {
        CHistoryBank bank(Data());
        CHistory* h = bank.Open(QStringLiteral("EURUSD"), 1, 0);
        ASSERT_TRUE(h);
        Activate(*h, bars);
    }
    // The bars must come back the same whichever way the file is read. Each round uses a new bank,
    // so no history is left open from the round before.
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "read ahead" : "read by Open");
        CHistoryBank bank(Data());
        if (ahead) {
            const CHistoryBank::sKey key{QStringLiteral("EURUSD"), 1, 0};
            bank.Preload({&key, 1});
        }
        QString error;
        CHistory* h = bank.Open(QStringLiteral("EURUSD"), 1, 0, &error);
        ASSERT_TRUE(h);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        const std::vector<sBar> loaded = h->CopyBars();
        ASSERT_EQ(loaded.size(), bars.size());
        for (size_t i = 0; i < bars.size(); ++i)
            ASSERT_TRUE(SameBytes(loaded[i], bars[i])) << i;
    }
}

// The symbol, period and source in the header identify a history. After the rename the usual name
// GC_60_0.KHHM no longer leads to the bars, so Open has to look into the files themselves.
TEST_F(HistoryFile, OpenFindsItsFileByTheHeaderWhateverTheFileName)
{
    {
        CHistoryBank bank(Data());
        CHistory* h = bank.Open(QStringLiteral("GC"), 60, 0);
        Activate(*h, SomeBars(3));
        ASSERT_TRUE(QFile::rename(h->FilePath(), Folder() + QStringLiteral("renamed.KHHM")));
    }
    CHistoryBank bank(Data());
    CHistory* h = bank.Open(QStringLiteral("GC"), 60, 0);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->FilePath(), Folder() + QStringLiteral("renamed.KHHM"));
    EXPECT_EQ(h->GetCount(), 3u);
    // Another period of the same symbol is another history.
    CHistory* other = bank.Open(QStringLiteral("GC"), 5, 0);
    EXPECT_EQ(other->GetCount(), 0u);
    // Asking again for an open history returns the same object, so pointers handed out earlier
    // still refer to the one that receives the bars.
    EXPECT_EQ(bank.Open(QStringLiteral("GC"), 60, 0), h);
}

// Loading refuses a file with unknown bar flags, as the UnknownBarFlags case below shows, so the
// marks a running sync puts on bars must be left out of the save. Every bar has to come back with
// kBarValid alone.
TEST_F(HistoryFile, SavedDuringASyncTheMarksNeverReachTheFile)
{
    QString path;
    {
        CHistoryBank bank(Data());
        CHistory* h = bank.Open(QStringLiteral("X"), 5, 0);
        path = h->FilePath();
        Activate(*h, SomeBars(4));
        h->BeginSync();
        h->AddPending();
        h->MergeBar(Bar(T(2024, 1, 6, 10), 9.f));  // marked, as records are while a sync runs
        ASSERT_TRUE(h->Save());
    }  // quitting before the sync finishes
    CHistoryBank bank(Data());
    QString error;
    CHistory* h = bank.Open(QStringLiteral("X"), 5, 0, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    const auto bars = h->CopyBars();
    // The four bars from the first sync and the one merged on 6 January, which was saved although
    // the sync had not finished.
    ASSERT_EQ(bars.size(), 5u);
    for (const sBar& b : bars)
        EXPECT_EQ(b.flags, kBarValid);
}

struct DamagedCase {
    const char* name;
    QByteArray bytes;
};

// The parameter is an index into DamagedCases rather than the case itself, so the file bytes, some
// over 300 KB, never become part of a test's parameter.
class DamagedHistoryFile : public HistoryFile, public ::testing::WithParamInterface<int> {};

// Each entry is a whole file for symbol X with period 5, spoiled in one respect.
// CountBeyondTheLimit has all the 5501 bars it announces, one more than a history may hold, so its
// size is consistent and its count still too high. LastBarCutShort ends after 392 + 64 + 40 = 496
// bytes where 520 are due.
std::vector<DamagedCase> DamagedCases()
{
    auto bar = [](uint32_t flags, FILETIME time = T(2024, 1, 5)) {
        sBar b = Bar(time, 1.f, flags);
        return QByteArray(reinterpret_cast<const char*>(&b), sizeof b);
    };
    auto header = [](uint32_t hasData, uint32_t count, int32_t period = 5) {
        sHistoryHeader h{};
        h.symbol = Record(1, "X");
        h.period = uint32_t(period);
        h.hasData = hasData;
        h.count = count;
        return QByteArray(reinterpret_cast<const char*>(&h), sizeof h);
    };
    return {
        {"ShorterThanAHeader", header(1, 0).left(200)},
        {"HugeCount", header(1, 0xFFFFFFFFu)},
        {"CountBeyondTheLimit", header(1, 5501) + bar(1).repeated(5501)},
        {"FewerBarsThanCounted", header(1, 10) + bar(1).repeated(3)},
        {"LastBarCutShort", header(1, 2) + bar(1) + bar(1).left(40)},
        {"UnknownBarFlags", header(1, 3) + bar(1) + bar(3) + bar(1)},
        {"ImpossibleBarTime", header(1, 3) + bar(1) + bar(1, 1ull << 63) + bar(1, T(2024, 1, 6))},
        {"ForeignPeriodUnderThisName", header(1, 1, 60) + bar(1)},
        // Long files are read a block at a time: a bad bar far past the first block still counts.
        {"UnknownFlagsOnTheLastOfManyBars", header(1, 1300) + bar(1).repeated(1299) + bar(3)},
        {"ImpossibleTimeInALaterBlock",
         header(1, 1300) + bar(1).repeated(700) + bar(1, 1ull << 63) + bar(1).repeated(599)},
        {"LastOfManyBarsCutShort", header(1, 1300) + bar(1).repeated(1299) + bar(1).left(40)},
    };
}

// Damage must not cost the user the file or the program its history: Open still returns an empty,
// usable history, reports an error, moves the old bytes to a .bad file and writes a new header in
// their place.
TEST_P(DamagedHistoryFile, IsReportedKeptAsideAndNotRead)
{
    const DamagedCase c = DamagedCases()[size_t(GetParam())];
    SCOPED_TRACE(c.name);
    QDir().mkpath(Folder());
    const QString path = Folder() + QStringLiteral("X_5_0.KHHM");
    QString errors[2];
    // Read by Open itself, and read ahead (as a page's histories are) before Open takes it.
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "read ahead" : "read by Open");
        // The round before left a .bad file and put a fresh file at path. Both are reset so that
        // the second round is checked against its own results.
        QFile::remove(path + QStringLiteral(".bad"));
        WriteFile(path, c.bytes);
        CHistoryBank bank(Data());
        if (ahead) {
            const CHistoryBank::sKey key{QStringLiteral("X"), 5, 0};
            bank.Preload({&key, 1});
        }
        // The bool serves as the index: 0 for the file read by Open, 1 for the one read ahead. The
        // two messages are compared after the loop, since reading ahead must not change what the
        // user is told.
        QString& error = errors[ahead];
        CHistory* h = bank.Open(QStringLiteral("X"), 5, 0, &error);
        ASSERT_TRUE(h);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(h->GetCount(), 0u);
        EXPECT_FALSE(h->HasData());
        EXPECT_EQ(ReadFile(path + QStringLiteral(".bad")), c.bytes);  // nothing lost
        EXPECT_EQ(ReadFile(path).size(), 392);                          // a fresh, valid file
    }
    EXPECT_EQ(errors[1], errors[0]);
}

// The list is built here for its size and again for each name and each test, so it has to return
// the same cases in the same order every time.
INSTANTIATE_TEST_SUITE_P(History, DamagedHistoryFile, ::testing::Range(0, int(DamagedCases().size())),
                         [](const auto& info) { return std::string(DamagedCases()[size_t(info.param)].name); });

TEST_F(HistoryFile, FilesReadAheadOpenAsTheyWouldAlone)
{
    const QStringList names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")};
    {
        CHistoryBank bank(Data());
        // File i holds i + 1 bars, so a history that was given another file's contents would show
        // it by its count.
        for (int i = 0; i < names.size(); ++i)
            Activate(*bank.Open(names[i], 5, 0), SomeBars(size_t(i + 1)));
        bank.SaveAll();
    }
    CHistoryBank bank(Data());
    // This one is opened before the read-ahead, which must neither replace it nor load it twice;
    // the pointer is compared again at the end.
    CHistory* open = bank.Open(QStringLiteral("C"), 5, 0);  // already open: not read again
    ASSERT_TRUE(open);
    std::vector<CHistoryBank::sKey> keys;
    for (const QString& n : names)
        keys.push_back({n, 5, 0});
    keys.push_back({QStringLiteral("A"), 5, 0});        // twice
    keys.push_back({QStringLiteral("NOFILE"), 5, 0});   // no file yet
    keys.push_back({QStringLiteral("../../x"), 5, 0});  // no name a file can have
    // The list mixes five ordinary keys with a repeated one, one without a file and one with path
    // separators in its name. None of these may disturb the others.
    bank.Preload(keys);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        QString error;
        CHistory* h = bank.Open(names[i], 5, 0, &error);
        ASSERT_TRUE(h);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(h->HasData());
        const std::vector<sBar> bars = h->CopyBars();
        const std::vector<sBar> want = SomeBars(size_t(i + 1));
        ASSERT_EQ(bars.size(), want.size());
        EXPECT_EQ(std::memcmp(bars.data(), want.data(), bars.size() * sizeof(sBar)), 0);
    }
    EXPECT_EQ(bank.Open(QStringLiteral("C"), 5, 0), open);
    QString error;
    CHistory* fresh = bank.Open(QStringLiteral("NOFILE"), 5, 0, &error);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(fresh->GetCount(), 0u);
}

// Between the drop and the Open another bank rewrites the file with five bars instead of three. If
// the dropped copy were still used, Open would return the three old ones.
TEST_F(HistoryFile, WhatWasReadAheadAndDroppedIsNeverTaken)
{
    {
        CHistoryBank bank(Data());
        Activate(*bank.Open(QStringLiteral("A"), 5, 0), SomeBars(3));
        bank.SaveAll();
    }
    CHistoryBank bank(Data());
    const CHistoryBank::sKey key{QStringLiteral("A"), 5, 0};
    bank.Preload({&key, 1});
    bank.DropPreloaded();
    {
        CHistoryBank other(Data());
        Activate(*other.Open(QStringLiteral("A"), 5, 0), SomeBars(5));
        other.SaveAll();
    }
    CHistory* h = bank.Open(QStringLiteral("A"), 5, 0);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->GetCount(), 5u);  // the file as it is now, not as it was read
}

TEST_F(HistoryFile, SaveAllWritesWhatOnlyMemoryHolds)
{
    CHistoryBank bank(Data());
    CHistory* h = bank.Open(QStringLiteral("X"), 1, 0);
    h->SetSymbolRecord(Record(5, "X"));
    Activate(*h, SomeBars(2));
    // A message 100 for symbol 5 with size 900, which ApplyTotal puts into times1 of the newest
    // bar.
    std::vector<uint8_t> p100;
    Put(p100, uint32_t(5));
    Put(p100, 1.5f);
    Put(p100, uint32_t(0));
    Put(p100, uint32_t(900));
    Put(p100, uint32_t(0));
    bank.ApplyTotal(RecordAt<sTotalRecord>(p100.data()), false);  // kept in memory only
    // Bars are stored oldest first, so the last 64 bytes of the file are the newest bar. Reading
    // it before and after SaveAll shows that the change was in memory alone until then.
    auto lastTimes1 = [&] {
        const QByteArray file = ReadFile(h->FilePath());
        sBar b;
        std::memcpy(&b, file.constData() + file.size() - 64, 64);
        return b.times1;
    };
    EXPECT_NE(lastTimes1(), 900u);
    bank.SaveAll();
    EXPECT_EQ(lastTimes1(), 900u);
}

TEST_F(HistoryFile, AFailedSaveLeavesTheOldFileWhole)
{
    CHistoryBank bank(Data());
    CHistory* h = bank.Open(QStringLiteral("X"), 1, 0);
    Activate(*h, SomeBars(2));
    const QByteArray before = ReadFile(h->FilePath());
    ASSERT_EQ(before.size(), 392 + 128);
    // The first two bars replace the ones already there. The 3000 bars need 392 + 64 * 3000 =
    // 192,392 bytes, far above the limit set below, so the save is bound to fail partway.
    for (const sBar& b : SomeBars(3000))
        h->MergeBar(b);

    // Writes beyond 4 KiB fail as on a full disk.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, the write fails with an error that Save can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool saved = h->Save(&error);
    // The limit applies to the whole process, so it is lifted before any check that might return
    // early or write output; otherwise later tests would fail too.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadFile(h->FilePath()), before);
    // No half-written temporary file may stay behind next to the old one.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{QStringLiteral("X_1_0.KHHM")});
    // Still unsaved: the next save writes it.
    EXPECT_TRUE(h->SaveIfChanged());
    EXPECT_EQ(ReadFile(h->FilePath()).size(), 392 + 64 * 3000);
}

// Saving fails both on the saver's thread and in SaveAll, yet the user gets one box for the file,
// not one for each attempt. The bars go on growing in memory meanwhile, so a later save loses
// nothing.
TEST_F(HistoryFile, AFileThatCannotBeWrittenIsToldOnceAndItsBarsStayInMemory)
{
    MessageBoxRecorder boxes;
    CStoreAlerts alerts(nullptr, nullptr, Data());
    CHistoryBank bank(Data());
    CHistory* h = bank.Open(QStringLiteral("X"), 1, 0);
    ASSERT_TRUE(h);
    h->SetSymbolRecord(Record(5, "X"));
    Activate(*h, SomeBars(2));
    // A folder where the file was: no save can replace it.
    const QString path = h->FilePath();
    ASSERT_TRUE(QFile::remove(path));
    // The folder gets something inside it because an empty one could be removed or replaced by a
    // rename, while one with contents cannot.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/in-the-way")));

    bank.StartSaver();
    bool has = false;
    const FILETIME minute = 600'000'000;
    for (FILETIME i = 1; i <= 3; ++i)
        bank.ApplyQuote(5, 1.f, 2.f, T(2024, 1, 5, 11) + i * minute, has);
    // The saver fails on its own thread, so the box comes some time after the quotes and has to be
    // waited for.
    ASSERT_TRUE(WaitFor([&] { return !boxes.Calls().empty(); }));
    bank.ApplyQuote(5, 1.f, 2.f, T(2024, 1, 5, 12), has);
    bank.SaveAll();
    bank.SaveAll();
    // Lets a box that was queued for this thread appear before the count is checked; without it a
    // second one could go unnoticed.
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.Calls().size(), 1u) << "once per file";
    EXPECT_TRUE(boxes.Calls()[0].text.contains(path)) << boxes.Calls()[0].text.toStdString();
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Kavel Halvora"));
    // Two bars from the activation, three from the quotes at 11:01, 11:02 and 11:03, and one from
    // the quote at 12:00.
    EXPECT_EQ(h->GetCount(), 6u);

    // Once the way is clear, the next save writes every bar.
    ASSERT_TRUE(QDir(path).removeRecursively());
    bank.StopSaver();
    bank.SaveAll();
    EXPECT_EQ(ReadFile(path).size(), 392 + 64 * 6);
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

TEST(HistoryFileName, NamesBecomeFileNamesThatStayInTheFolder)
{
    // Separators and control characters become % and two hex digits. The percent sign is escaped
    // as well, or "EUR/USD" and a symbol really called "EUR%2FUSD" would share a file. Dots are
    // escaped when they are the whole name; in "../../etc" they are harmless once the slashes are
    // gone. An empty result means that no file name can be made, as for an empty name or one of 32
    // characters.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("ES H4"), QStringLiteral("ES H4")},
        {QStringLiteral("EUR/USD"), QStringLiteral("EUR%2FUSD")},
        {QStringLiteral("../../etc"), QStringLiteral("..%2F..%2Fetc")},
        {QStringLiteral("a\\b"), QStringLiteral("a%5Cb")},
        {QStringLiteral("50%"), QStringLiteral("50%25")},
        {QStringLiteral("a\x01" "b\x7F"), QStringLiteral("a%01b%7F")},
        {QStringLiteral(".."), QStringLiteral("%2E%2E")},
        {QStringLiteral("."), QStringLiteral("%2E")},
        {QString::fromUtf8("Газ"), QString::fromUtf8("Газ")},
        {QString(), QString()},
        {QString(32, u'A'), QString()},
    };
    for (const auto& [name, component] : cases)
        EXPECT_EQ(HistoryFileComponent(name), component) << name.toStdString();
}

TEST_F(HistoryFile, AHostileNameWritesInsideTheFolderOrNowhere)
{
    CHistoryBank bank(Data());
    CHistory* h = bank.Open(QStringLiteral("../../x"), 5, 0);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->FilePath(), Folder() + QStringLiteral("..%2F..%2Fx_5_0.KHHM"));
    EXPECT_TRUE(QFile::exists(h->FilePath()));
    QString error;
    // An empty name gives no file name, so Open returns null with an error. Callers that pass on a
    // name from elsewhere have to check for this.
    EXPECT_EQ(bank.Open(QString(), 5, 0, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(HistoryFile, ANameOutsideTheAnsiCodePageFindsItsOwnFileAgain)
{
    const QString name = QString::fromUtf8("Нефть");
    {
        CHistoryBank bank(Data());
        Activate(*bank.Open(name, 5, 0), SomeBars(2));
        Activate(*bank.Open(QString::fromUtf8("Сахар"), 5, 0), SomeBars(1));  // the same "?????" in its header
    }
    CHistoryBank bank(Data());
    QString error;
    CHistory* h = bank.Open(name, 5, 0, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(h->GetCount(), 2u);
    EXPECT_EQ(h->GetName(), name);
    EXPECT_EQ(bank.Open(QString::fromUtf8("Сахар"), 5, 0)->GetCount(), 1u);
}

// The message gives a bar count but just the last bar itself. An empty history gets three bars, of
// which the first two have flags 0, meaning not valid yet, and the third is the one sent.
TEST_F(HistoryFile, SnapshotReplacesTheRecordAndGivesAnEmptyHistoryItsBars)
{
    CHistoryBank bank(Data());
    CHistory* h = bank.Open(QStringLiteral("EURUSD"), 60, 1);
    std::vector<uint8_t> payload(460, 0);
    sHistoryInfo info{};
    info.symbol = Record(77, "EURUSD", 22, 0, 21, 0);
    info.period = 60;
    info.count = 3;
    info.last = Bar(T(2024, 1, 5, 10), 1.5f);
    std::memcpy(payload.data(), &info, sizeof info);
    ASSERT_EQ(OnHistorySnapshotMessage(bank, payload.data(), QStringLiteral("first"), QStringLiteral("second"), 1), h);
    EXPECT_EQ(h->GetSymbolId(), 77u);
    EXPECT_EQ(h->GetSymbolRecord().startHour, 22);
    EXPECT_EQ(h->GetText1(), QStringLiteral("first"));
    EXPECT_EQ(h->GetText2(), QStringLiteral("second"));
    const auto bars = h->CopyBars();
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].flags, 0u);
    EXPECT_TRUE(SameBytes(bars[2], info.last));
    // Reading the info back must give the count, period and last bar that came in, so the two
    // directions agree on the layout.
    sHistoryInfo out;
    h->GetInfoRecord(out);
    EXPECT_EQ(out.count, 3u);
    EXPECT_EQ(out.period, 60u);
    EXPECT_TRUE(SameBytes(out.last, info.last));
}

TEST_F(HistoryFile, SnapshotWithAHugeBarCountIsRefusedBeforeAllocating)
{
    CHistoryBank bank(Data());
    CHistory* h = bank.Open(QStringLiteral("EURUSD"), 60, 0);
    std::vector<uint8_t> payload(460, 0);
    sHistoryInfo info{};
    info.symbol = Record(77, "EURUSD");
    info.period = 60;
    // At 64 bytes a bar this count would ask for about 275 GB, so it has to be checked before any
    // memory is reserved. The whole message is refused: the symbol id stays 0 as well.
    info.count = 0xFFFFFFF0u;
    std::memcpy(payload.data(), &info, sizeof info);
    EXPECT_EQ(OnHistorySnapshotMessage(bank, payload.data(), {}, {}, 0), nullptr);
    EXPECT_EQ(h->GetCount(), 0u);
    EXPECT_EQ(h->GetSymbolId(), 0u);
}

TEST_F(HistoryFile, SnapshotWithAnImpossibleLastBarTimeIsRefused)
{
    CHistoryBank bank(Data());
    CHistory* h = bank.Open(QStringLiteral("EURUSD"), 60, 0);
    std::vector<uint8_t> payload(460, 0);
    sHistoryInfo info{};
    info.symbol = Record(77, "EURUSD");
    info.period = 60;
    // A plausible count, so that the refusal comes from the time of the last bar.
    info.count = 2;
    info.last = Bar(1ull << 63, 1.f);
    std::memcpy(payload.data(), &info, sizeof info);
    EXPECT_EQ(OnHistorySnapshotMessage(bank, payload.data(), {}, {}, 0), nullptr);
    // The history refuses the record itself too, so a caller that does not go through the message
    // function cannot bring in such a time.
    EXPECT_FALSE(h->ApplySnapshot(info, {}, {}));
    EXPECT_EQ(h->GetCount(), 0u);
    EXPECT_EQ(h->GetSymbolId(), 0u);
}

// The first lock stays held while the second is tried on the same folder. The loser gets a single
// error box and a false result, on which the start must end; the lock belongs to the data folder,
// so another folder is free.
TEST(SingleCopy, ASecondCopyIsToldAndTurnedAway)
{
    TempEnv env;
    const QString data = env.Root() + u'/';
    MessageBoxRecorder boxes;
    CSingleCopyLock first(data);
    EXPECT_TRUE(TakeSingleCopyLock(first, nullptr));
    EXPECT_TRUE(boxes.Calls().empty());
    {
        CSingleCopyLock second(data);
        EXPECT_FALSE(TakeSingleCopyLock(second, nullptr));
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text,
                  QStringLiteral("Cannot create history file, it's possible you started the another copy of the program before.\nThis copy will closed"));
        EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Kavel Halvora"));
        EXPECT_EQ(boxes.Calls()[0].type & MB_ICONMASK, unsigned(MB_ICONERROR));
    }
    // Another data folder is another copy's own.
    TempEnv other;
    CSingleCopyLock elsewhere(other.Root() + u'/');
    EXPECT_TRUE(elsewhere.Take() == CSingleCopyLock::Result::Taken);
}

TEST(SingleCopy, ADamagedLockFileIsNoOtherCopy)
{
    // Only a live copy holding the lock turns a start away: whatever else lies in the lock
    // file's place, the start goes on without a box and then holds the folder itself.
    struct Case {
        const char* what;
        std::function<void(const QString& path)> make;
        bool setAside;
    };
    // Returns a function for the table below. The bytes are captured by value because the argument
    // is gone by the time the function runs.
    auto write = [](const QByteArray& bytes) {
        return [bytes](const QString& path) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
    };
    const Case cases[] = {
        {"empty", write({}), false},
        {"garbage", write(QByteArray("\xff\x00garbage\n\n\n", 12)), false},
        // What Qt's lock file leaves: pid 1 lives, yet it holds no lock here.
        {"a stale lock naming a live process", write("1\nkavel\nthishost\n"), false},
        {"a folder with something in it", [](const QString& path) {
             ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inner")));
         }, true},
        {"a dangling link", [](const QString& path) {
             ASSERT_TRUE(QFile::link(path + QStringLiteral(".nowhere"), path));
         }, true},
        {"a pipe", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempEnv env;
        const QString data = env.Root() + u'/';
        const QString path = data + QStringLiteral("Running.lock");
        c.make(path);
        MessageBoxRecorder boxes;
        CSingleCopyLock first(data);
        EXPECT_TRUE(TakeSingleCopyLock(first, nullptr));
        EXPECT_TRUE(first.IsLocked());
        EXPECT_TRUE(boxes.Calls().empty());
        // exists() follows links and is false for a dangling one, so the moved link has to be
        // looked for with isSymLink().
        EXPECT_EQ(QFileInfo(path + QStringLiteral(".bad")).exists() || QFileInfo(path + QStringLiteral(".bad")).isSymLink(),
                  c.setAside);
        CSingleCopyLock second(data);
        // The lock must really hold after such a start: a second attempt on the same folder has to
        // find it taken.
        EXPECT_EQ(second.Take(), CSingleCopyLock::Result::HeldByAnother);
    }
}

// The lock lasts as long as its object: leaving the block releases it, and the next start needs no
// cleaning up.
TEST(SingleCopy, TheLockIsFreeAgainOnceTheFirstCopyEnds)
{
    TempEnv env;
    const QString data = env.Root() + u'/';
    {
        CSingleCopyLock first(data);
        ASSERT_TRUE(first.Take() == CSingleCopyLock::Result::Taken);
    }
    CSingleCopyLock next(data);
    EXPECT_TRUE(next.Take() == CSingleCopyLock::Result::Taken);
}

} // namespace

// Quotes change the bars on this thread while the saver writes them on another. The test checks
// that the file catches up within a second, that each read of it finds a complete file, and that
// stopping the saver writes what is still due.
TEST_F(HistoryFile, TheSaverWritesNewBarsOffTheQuotesThreadWholeAndSoon)
{
    CHistoryBank bank(Data());
    CHistory* h = bank.Open(QStringLiteral("X"), 1, 0);
    h->SetSymbolRecord(Record(5, "X"));
    Activate(*h, SomeBars(2));
    bank.StartSaver();
    const qint64 whole = 392 + 64 * 2;
    ASSERT_EQ(QFile(h->FilePath()).size(), whole);

    // Each quote opens a new one-minute bar; the file follows within a second and is always a
    // whole file (header count and size agree) whenever it is read.
    bool has = false;
    FILETIME t = T(2024, 1, 5, 11);
    for (int i = 0; i < 20; ++i, t += 600'000'000ull) {
        // The saver needs the same lock to read the bars. It is taken for one quote at a time, so
        // the saver can get in between two quotes.
        std::lock_guard lock(bank.HistoryLock());
        ASSERT_TRUE(bank.ApplyQuote(5, 2.0f, 2.5f, t, has));
    }
    // Returns whether the file has the wanted number of bars, and on the way fails the test if
    // header and size disagree. A torn file is therefore caught on any read, even if a later one
    // is whole.
    const auto wholeFile = [&](qint64 bars) {
        const QByteArray file = ReadFile(h->FilePath());
        if (file.size() < qsizetype(sizeof(sHistoryHeader)))
            return false;
        sHistoryHeader header;
        std::memcpy(&header, file.constData(), sizeof header);
        EXPECT_EQ(file.size(), qsizetype(392 + 64 * header.count)) << "a cut file";
        return header.count == bars;
    };
    bool written = false;
    // Polls every 10 ms for 22 bars, the two from the activation and one for each of the 20
    // quotes.
    for (int waited = 0; waited <= 1000 && !written; waited += 10) {
        written = wholeFile(22);
        if (!written)
            QThread::msleep(10);
    }
    EXPECT_TRUE(written) << "not on disk within a second";

    // What is due when the saver stops (the end of the run) is written before it returns.
    {
        std::lock_guard lock(bank.HistoryLock());
        // After the loop t stands at 11:20, a minute without a bar yet, so this quote opens the
        // 23rd.
        ASSERT_TRUE(bank.ApplyQuote(5, 3.0f, 3.5f, t, has));
    }
    // The check below does not wait or retry, so StopSaver must have finished the last write when
    // it returns.
    bank.StopSaver();
    EXPECT_TRUE(wholeFile(23));
}
