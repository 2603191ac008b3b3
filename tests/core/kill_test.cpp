// Kill -9 at random moments: the application core (kh-kill-driver) runs against the quote
// server in blast mode, every store being written, and is killed a bounded number of times.
// After each kill every store is whole and loads, and the next start takes the folder over,
// the temporary files of the saves the kill cut short gone before it writes anything.

#include <csignal>
#include <random>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "core/catalogue/exchangebank.h"
#include "core/catalogue/symbolinfo.h"
#include "core/feed/serverlist.h"
#include "core/history/historybank.h"
#include "core/kit/helpers.h"
#include "platform/registry.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

// What a kill may leave: every store reads back without a damaged byte.
void ExpectStoresWhole(const QString& folder, const QString& registry, int kill)
{
    SCOPED_TRACE(testing::Message() << "after kill " << kill);
    CExchangeBank exchanges;
    exchanges.SetFolder(folder);
    exchanges.Load();
    EXPECT_TRUE(exchanges.LoadWarning().isEmpty()) << exchanges.LoadWarning().toStdString();

    CSymbolInfoBank symbols;
    symbols.SetFolder(folder);
    symbols.Load();
    EXPECT_TRUE(symbols.LoadWarning().isEmpty()) << symbols.LoadWarning().toStdString();

    const QByteArray servers = ReadFile(folder + QStringLiteral("SERVERS.DAT"));
    if (!servers.isEmpty()) {
        ASSERT_GE(servers.size(), 12);
        uint32_t count = 0;
        std::memcpy(&count, servers.constData() + 4, 4);
        EXPECT_EQ(servers.size(), 12 + 28 * qsizetype(count));
    }

    // Every history file opens as what its header names, none of them damaged.
    int files = 0;
    CHistoryBank bank(folder);
    const QString histories = folder + QStringLiteral("Histories/");
    for (const QString& file : QDir(histories).entryList({QStringLiteral("*.KHHM")}, QDir::Files)) {
        const QByteArray bytes = ReadFile(histories + file);
        ASSERT_GE(bytes.size(), 392) << file.toStdString();
        sHistoryHeader header;
        std::memcpy(&header, bytes.constData(), sizeof header);
        EXPECT_EQ(bytes.size(), 392 + (header.hasData ? 64 * qsizetype(header.count) : 0)) << file.toStdString();
        QString why;
        CHistory* h = bank.Open(FieldText(cp::Ansi, header.symbol.code), int32_t(header.period), header.source, &why);
        EXPECT_TRUE(h && why.isEmpty()) << file.toStdString() << ": " << why.toStdString();
        ++files;
    }
    EXPECT_TRUE(QDir(histories).entryList({QStringLiteral("*.bad*")}).isEmpty());

    reg::Store::Instance().SetFile(registry);
    EXPECT_TRUE(reg::Store::Instance().LoadWarnings().isEmpty()) << reg::Store::Instance().LoadWarnings().join(u'\n').toStdString();
    std::printf("kill %d: %d history files whole\n", kill, files);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// The temporary files of atomic saves: ".NAME.RANDOM.tmp".
QStringList TempFilesIn(const QString& folder)
{
    static const QRegularExpression temp(QStringLiteral("^\\..+\\.[0-9a-z]{1,7}\\.tmp$"));
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (temp.match(name).hasMatch())
            out << folder + name;
    return out;
}

} // namespace

TEST(KillTest, EveryStoreIsWholeAfterEachKillDuringLiveQuotes)
{
    TempEnv env;
    ChildProcess server;
    QString why;
    const uint16_t port = server.StartQuoteServer({QStringLiteral("--blast")}, &why);
    ASSERT_NE(port, 0) << why.toStdString();
    const QString folder = env.DataHome() + QStringLiteral("/Killed/");
    const QString registry = env.Root() + QStringLiteral("/killed.reg");

    const unsigned seed = std::random_device{}();
    std::printf("kill moments from seed %u\n", seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(0, 2500);
    constexpr int kKills = 10;
    QStringList leftovers;
    // Names the program never writes stay, hidden or not.
    const QStringList notOurs = {folder + QStringLiteral("Histories/notes.tmp"),
                                 folder + QStringLiteral("Histories/.EURUSD_1_0.KHHM.tmp"), folder + QStringLiteral(".x.tmp")};
    for (const QString& path : notOurs)
        WriteFile(path, "mine");
    for (int kill = 1; kill <= kKills; ++kill) {
        QProcess driver;
        driver.setProcessChannelMode(QProcess::SeparateChannels);
        driver.setStandardErrorFile(QProcess::nullDevice());
        driver.start(QStringLiteral(KH_KILL_DRIVER), {folder, registry, QString::number(port)});
        ASSERT_TRUE(driver.waitForStarted(10000));
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (!out.contains("taken")) {
            ASSERT_EQ(driver.state(), QProcess::Running) << "the driver ended by itself, code " << driver.exitCode();
            ASSERT_LT(t.elapsed(), 30000) << "the driver did not take the folder";
            driver.waitForReadyRead(100);
            out += driver.readAllStandardOutput();
        }
        // The temporary files of the saves the kill cut short went before anything was written.
        for (const QString& left : leftovers)
            EXPECT_FALSE(QFileInfo::exists(left)) << left.toStdString() << " is left after kill " << kill - 1;
        for (const QString& kept : notOurs)
            EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
        driver.write("go\n");
        while (!out.contains("started")) {
            ASSERT_EQ(driver.state(), QProcess::Running) << "the driver ended by itself, code " << driver.exitCode();
            ASSERT_LT(t.elapsed(), 30000) << "the driver did not start";
            driver.waitForReadyRead(100);
            out += driver.readAllStandardOutput();
        }
        const int ms = moment(random);
        QThread::msleep(ulong(ms));
        ASSERT_EQ(driver.state(), QProcess::Running) << "kill " << kill;
        ::kill(pid_t(driver.processId()), SIGKILL);
        ASSERT_TRUE(driver.waitForFinished(10000));
        std::printf("kill %d at %d ms after the start\n", kill, ms);
        ExpectStoresWhole(folder, registry, kill);
        leftovers = TempFilesIn(folder + QStringLiteral("Histories/"));
        std::printf("kill %d left %d temporary files\n", kill, int(leftovers.size()));
        // And one as a kill between writing and renaming leaves it, whatever this kill hit.
        const QString planted = folder + QStringLiteral("Histories/.EURUSD_1_0.KHHM.") + QString::number(kill, 36) +
                                QStringLiteral(".tmp");
        WriteFile(planted, QByteArray(100, 'x'));
        leftovers << planted;
        if (testing::Test::HasFailure())
            break;
    }
}
