// Kill -9 during the terminal's own saves: the main window in kh-shell-kill-driver saves pages
// (Ctrl+N bursts and deletions), a chart template, the indicator usage counts, settings and a
// portfolio's positions all the time and is killed at random moments, 12 times: after a random
// number of saves began (two at least, so one ended) and a few milliseconds into the next, so
// every kill lands in or near a save however fast the machine. After each kill every file is
// whole, and the next start shows what was saved last: the value of the save under way when the
// kill came or the one before it, and keeps no file of a deleted page (one older than the index
// that the index does not name).

#include <csignal>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include "core/kit/helpers.h"
#include "platform/datafolder.h"
#include "shell/charts/availableindicators.h"
#include "tests/support/temp_env.h"
#include "windows/quotes/portfoliostore.h"

using namespace kh;
using namespace kh::test;

namespace {

// A page file as its writer seals it: size and CRC hold.
bool WholePage(const QByteArray& b)
{
    if (b.size() < 12)
        return false;
    uint32_t version = 0, size = 0, crc = 0;
    std::memcpy(&version, b.constData(), 4);
    std::memcpy(&size, b.constData() + 4, 4);
    std::memcpy(&crc, b.constData() + 8, 4);
    return version == 93 && qint64(size) + 12 == b.size() && ComputeCrc32(b.constData() + 12, size) == crc;
}

// What the killed run wrote to stderr: its boxes and warnings name what it found damaged and why.
QString Warnings(const QString& log)
{
    QStringList lines;
    for (const QByteArray& line : ReadFile(log).split('\n'))
        if (line.startsWith("box: ") || line.startsWith("pages: ") || line.startsWith("page "))
            lines << QString::fromUtf8(line);
    return lines.join(u'\n');
}

void ExpectFilesWhole(const QString& folder, const QString& log)
{
    const QString pages = folder + QStringLiteral("Pages/");
    const QByteArray index = ReadFile(pages + QStringLiteral("Pages.idx"));
    ASSERT_GE(index.size(), 8);
    uint32_t count = 0;
    std::memcpy(&count, index.constData() + 4, 4);
    EXPECT_EQ(index.size(), 8 + 1152 * qsizetype(count));
    for (const QString& sub : {QString(), QStringLiteral("Backup/")})
        for (const QString& name : QDir(pages + sub).entryList({QStringLiteral("*.kpg")}, QDir::Files))
            EXPECT_TRUE(WholePage(ReadFile(pages + sub + name))) << (sub + name).toStdString();
    QStringList aside = QDir(pages).entryList({QStringLiteral("*.bad*")}, QDir::Files);
    aside += QDir(PortfoliosFolder(folder)).entryList({QStringLiteral("*.bad*")}, QDir::Files);
    EXPECT_TRUE(aside.isEmpty()) << "nothing was found damaged, yet " << aside.join(u' ').toStdString()
                                 << " was set aside; the run said:\n"
                                 << Warnings(log).toStdString();
    AvailableIndicators catalogue;
    EXPECT_NE(catalogue.Build(folder), AvailableIndicators::Load::Damaged);
}

struct Save {
    QString committed;
    QString inflight;
    bool open = false;
};

std::map<QString, QString> Fields(const QByteArray& line)
{
    std::map<QString, QString> out;
    for (const QString& part : QString::fromUtf8(line).trimmed().split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq > 0)
            out[part.left(eq)] = part.mid(eq + 1);
    }
    return out;
}

} // namespace

TEST(ShellKillTest, EveryFileIsWholeAndTheNextStartShowsWhatWasSaved)
{
    TempEnv env;
    const QString profile = QStringLiteral("ShellKilled");
    const QString folder = DataFolderPath(profile);
    const QString registry = env.Root() + QStringLiteral("/killed.reg");
    const unsigned seed = std::random_device{}();
    std::printf("kill moments from seed %u\n", seed);
    std::mt19937 random(seed);
    // A kill comes after a number of saves began and a moment into the next, whatever the
    // machine's speed.
    std::uniform_int_distribution<int> begun(2, 12);
    std::uniform_int_distribution<int> moment(0, 40);
    // A portfolio with cash, which nothing in the window changes: every start must show it.
    const QString kCash = QStringLiteral("1000.25");
    {
        sPortfolioEntry entry;
        entry.fileName = QStringLiteral("20240105_101112013.kpf");
        SetFixedText(entry.header.name, 256, QStringLiteral("Killed"));
        ASSERT_TRUE(SavePortfolioIndex(folder, {entry}, nullptr));
        ASSERT_TRUE(SavePortfolioFile(PortfoliosFolder(folder) + entry.fileName, entry.header, {}, kCash.toFloat(), nullptr));
    }

    // Per kind of save: pages (their count), template (its background), usage, beat.
    std::map<QString, Save> saves;
    QString names;  // the page files of the last index saved
    constexpr int kKills = 12;
    int saved = 0;
    for (int kill = 0; kill <= kKills; ++kill) {
        SCOPED_TRACE(testing::Message() << "start after kill " << kill);
        QProcess driver;
        driver.setProcessChannelMode(QProcess::SeparateChannels);
        const QString log = env.Root() + QStringLiteral("/driver.err");
        driver.setStandardErrorFile(log);
        driver.start(QStringLiteral(KH_SHELL_KILL_DRIVER), {profile, registry});
        ASSERT_TRUE(driver.waitForStarted(10000));
        QByteArray out, told;
        QElapsedTimer t;
        t.start();
        // The boxes of the start come before its line.
        for (;;) {
            const qsizetype eol = out.indexOf('\n');
            if (eol < 0) {
                ASSERT_EQ(driver.state(), QProcess::Running) << "the driver ended by itself, code " << driver.exitCode();
                ASSERT_LT(t.elapsed(), 60000) << "the driver did not start";
                driver.waitForReadyRead(100);
                out += driver.readAllStandardOutput();
                continue;
            }
            const QByteArray line = out.left(eol);
            out.remove(0, eol + 1);
            if (line.startsWith("start ")) {
                out.prepend(line + '\n');
                break;
            }
            told += line + '\n';
        }
        const qsizetype eol = out.indexOf('\n');
        const std::map<QString, QString> start = Fields(out.left(eol));
        out.remove(0, eol + 1);
        ASSERT_EQ(start.count(QStringLiteral("pages")), 1u);
        EXPECT_EQ(start.at(QStringLiteral("boxes")), QStringLiteral("0")) << told.toStdString();
        EXPECT_EQ(start.at(QStringLiteral("warnings")), QStringLiteral("0"));
        EXPECT_EQ(start.at(QStringLiteral("left")), QStringLiteral("0")) << "files of pages no index names";
        EXPECT_NE(start.at(QStringLiteral("template")), QStringLiteral("-2")) << "the template applies";
        EXPECT_EQ(start.at(QStringLiteral("cash")), kCash) << "the portfolio's cash";
        for (auto& [kind, save] : saves) {
            const QString now = start.at(kind);
            EXPECT_TRUE(now == save.committed || (save.open && now == save.inflight))
                << kind.toStdString() << " is " << now.toStdString() << ", saved " << save.committed.toStdString()
                << (save.open ? ", under way " + save.inflight.toStdString() : std::string());
        }
        if (saves.count(QStringLiteral("pages")) && start.at(QStringLiteral("pages")) == saves[QStringLiteral("pages")].committed)
            EXPECT_EQ(start.at(QStringLiteral("names")), names);
        for (const char* kind : {"pages", "template", "usage", "beat", "portfolio"})
            saves[QLatin1String(kind)] = Save{start.at(QLatin1String(kind)), {}, false};
        names = start.at(QStringLiteral("names"));
        if (testing::Test::HasFailure() || kill == kKills) {
            ::kill(pid_t(driver.processId()), SIGKILL);
            driver.waitForFinished(10000);
            break;
        }

        const int started = begun(random), ms = moment(random);
        t.restart();
        while (out.count("begin ") < started && driver.state() == QProcess::Running) {
            ASSERT_LT(t.elapsed(), 120000) << "the driver began no save";
            driver.waitForReadyRead(100);
            out += driver.readAllStandardOutput();
        }
        t.restart();
        while (t.elapsed() < ms && driver.state() == QProcess::Running)
            driver.waitForReadyRead(std::max<int>(1, ms - int(t.elapsed())));
        ASSERT_EQ(driver.state(), QProcess::Running);
        ::kill(pid_t(driver.processId()), SIGKILL);
        ASSERT_TRUE(driver.waitForFinished(10000));
        out += driver.readAllStandardOutput();
        // Only whole lines reached the pipe before the kill.
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> words = line.trimmed().split(' ');
            if (words.size() < 2)
                continue;
            Save& s = saves[QString::fromUtf8(words[1])];
            if (words[0] == "begin" && words.size() == 3) {
                s.inflight = QString::fromUtf8(words[2]);
                s.open = true;
            } else if (words[0] == "end") {
                s.committed = s.inflight;
                s.open = false;
                ++saved;
                if (words[1] == "pages")
                    names = words.size() > 2 ? QString::fromUtf8(words[2]) : QString();
            }
        }
        std::printf("kill %d after %d saves began and %d ms, %d saves so far\n", kill + 1, started, ms, saved);
        ExpectFilesWhole(folder, log);
    }
    EXPECT_GE(saved, kKills) << "a save ended before each kill";
}
