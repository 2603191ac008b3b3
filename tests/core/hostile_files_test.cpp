// Damaged and hostile files around the application core: things that are not files where its
// stores live, catalogue files cut by damage, stores that cannot be written, and a damaged
// settings file. Each load must end soon, read nothing it was not meant to, and lose nothing.

#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/app/appcore.h"
#include "core/catalogue/symbolinfo.h"
#include "core/kit/helpers.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "tests/core/catalogue_files.h"
#include "tests/core/catalogue_fixtures.h"
#include "tests/support/core_host.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

constexpr char kNoCode[12] = {};

struct RecordedRequests : IFeedRequests {
    bool SendExchangesRequest(int32_t stamp) override
    {
        exchanges.push_back(stamp);
        return true;
    }
    bool SendSymbolsRequest() override
    {
        ++symbols;
        return true;
    }
    std::vector<int32_t> exchanges;
    int symbols = 0;
};

// Runs `load` and waits for it a bounded time. A load stuck on a pipe or an endless file never
// returns: the test process cannot go on with it, so it ends failed.
void FinishesSoon(const char* what, const std::function<void()>& load)
{
    auto done = std::async(std::launch::async, load);
    if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) {
        done.get();
        return;
    }
    std::fprintf(stderr, "FAILED: loading %s did not end\n", what);
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace

TEST(HostileFiles, WhatIsNotARegularFileOfItsSizeIsNeverRead)
{
    // A link to an endless device, a pipe nobody writes and a file larger than the store can
    // hold, in the place of each store's file.
    struct Kind {
        const char* what;
        std::function<void(const QString& path)> make;
    };
    const Kind kinds[] = {
        {"a link to /dev/zero", [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); }},
        {"a pipe", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0); }},
        {"a huge file", [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(qint64(1) << 31));  // sparse: 2 GiB of zeros
         }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        TempEnv env;
        const QString folder = env.DataHome() + QStringLiteral("/Hostile/");
        QDir().mkpath(folder + QStringLiteral("Histories"));
        for (const char* name : {"XCHNG.DAT", "SYMBOLS.DAT", "SERVERS.DAT", "Histories/X_1_0.KHHM"})
            k.make(folder + QLatin1String(name));
        const QString registry = env.Root() + QStringLiteral("/hostile.reg");
        k.make(registry);

        CExchangeBank exchanges;
        exchanges.SetFolder(folder);
        FinishesSoon("XCHNG.DAT", [&] { EXPECT_FALSE(exchanges.Load()); });
        EXPECT_EQ(exchanges.GetCount(), 1) << "the synthetic exchange only";
        EXPECT_FALSE(exchanges.LoadWarning().isEmpty());

        CSymbolInfoBank symbols;
        symbols.SetFolder(folder);
        FinishesSoon("SYMBOLS.DAT", [&] { EXPECT_FALSE(symbols.Load()); });
        EXPECT_EQ(symbols.GetCount(), 0);

        CServerList servers(folder);
        FinishesSoon("SERVERS.DAT", [&] { EXPECT_FALSE(servers.Load()); });
        ASSERT_EQ(servers.Servers().size(), 1u);
        EXPECT_EQ(servers.Servers()[0].port, CServerList::BuiltIn().port);

        CHistoryBank histories(folder);
        QString why;
        CHistory* h = nullptr;
        FinishesSoon("a history", [&] { h = histories.Open(QStringLiteral("X"), 1, 0, &why); });
        ASSERT_TRUE(h);
        EXPECT_EQ(h->GetCount(), 0u);
        EXPECT_FALSE(why.isEmpty());
        // Set aside, and a history file of its own in its place.
        EXPECT_EQ(QFileInfo(h->FilePath()).size(), 392);

        FinishesSoon("the settings", [&] { reg::Store::Instance().SetFile(registry); });
        EXPECT_FALSE(reg::Store::Instance().LoadWarnings().isEmpty());
    }
}

TEST(HostileFiles, ACatalogueCutByDamageForgetsItsStampsSoTheNextLoginFetchesItAgain)
{
    InitCrc32Table();
    TempEnv env;
    const QString folder = env.DataHome() + QStringLiteral("/Cut/");
    {
        CoreOnFolder f(folder);
        f.exchanges.UpdateExchange(sExchangeServerRecord{7, "X7", "Exchange 7"}, sExchangeParentRecord{});
        f.exchanges.UpdateExchange(sExchangeServerRecord{8, "X8", "Exchange 8"}, sExchangeParentRecord{});
        f.exchanges.SetStamp(41);
        ASSERT_TRUE(f.exchanges.Save());
        for (uint32_t id = 1; id <= 3; ++id)
            f.symbolInfo.UpdateSymbol(MakeRecord(SymbolDef{.id = id, .code = "S"}), 0, kNoCode, kNoCode);
        f.symbolInfo.SetStamps(77, 88);
        ASSERT_TRUE(f.symbolInfo.Save());
    }
    const QString xchng = folder + QStringLiteral("XCHNG.DAT"), symbols = folder + QStringLiteral("SYMBOLS.DAT");
    const QByteArray wholeExchanges = ReadFile(xchng), wholeSymbols = ReadFile(symbols);
    ASSERT_TRUE(WriteLastSymbolsTime(FileTimeNow()));

    struct Case {
        const char* what;
        qsizetype exchangeBytes, symbolBytes;
        int32_t exchangeStamp;
        bool symbolsFetched;
    };
    const Case cases[] = {
        {"both whole", wholeExchanges.size(), wholeSymbols.size(), 41, false},
        {"the last exchange cut", wholeExchanges.size() - 100, wholeSymbols.size(), -1, false},
        {"the last symbol cut", wholeExchanges.size(), wholeSymbols.size() - 5, 41, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteWholeFile(xchng, wholeExchanges.left(c.exchangeBytes)));
        ASSERT_TRUE(WriteWholeFile(symbols, wholeSymbols.left(c.symbolBytes)));
        RecordedRequests requests;
        CoreOnFolder f(folder, &requests);
        f.exchanges.Load();
        f.symbolInfo.Load();
        // After login: the exchanges with the stored stamp (the list's date is today); the
        // server's message 15 then names its symbol stamps.
        f.handlers.RequestCatalogue();
        EXPECT_EQ(requests.exchanges, std::vector<int32_t>{c.exchangeStamp});
        f.core.OnSymbolListStamp(77, 88);
        EXPECT_EQ(requests.symbols, c.symbolsFetched ? 1 : 0);
    }
}

TEST(HostileFiles, StoresThatCannotBeWrittenAreToldOnceEachAndKeepTheirData)
{
    TempEnv env;
    MessageBoxRecorder boxes;
    const QString folder = env.DataHome() + QStringLiteral("/Blocked/");
    CoreOnFolder f(folder);
    // Folders where the files belong, and a settings file whose folder is a file.
    for (const char* name : {"XCHNG.DAT", "SYMBOLS.DAT", "SERVERS.DAT"})
        ASSERT_TRUE(QDir().mkpath(folder + QLatin1String(name) + QStringLiteral("/in-the-way")));
    ASSERT_TRUE(WriteWholeFile(env.Root() + QStringLiteral("/blocker"), "x"));
    const QString registry = env.Root() + QStringLiteral("/blocker/registry.reg");
    reg::Store::Instance().SetFile(registry);

    sServerRecord server = CServerList::BuiltIn();
    server.port = 4100;
    for (int round = 0; round < 2; ++round) {
        f.core.OnExchangesStamp(uint32_t(40 + round));
        f.core.OnSymbolListComplete(70 + round, 80);
        f.core.OnServerList(1, 0, &server);
        // The settings key exists in memory even though no write of it succeeds.
        if (auto key = reg::Key::Open(kTestAppKey))
            key->SetDword(QStringLiteral("Round"), uint32_t(round));
    }
    ASSERT_TRUE(WaitFor([&] { return boxes.Calls().size() >= 4; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.Calls().size(), 4u) << "one box per file";
    QStringList told;
    for (const MessageBoxCall& call : boxes.Calls()) {
        EXPECT_EQ(call.caption, QStringLiteral("Kavel Halvora"));
        EXPECT_EQ(call.type, unsigned(MB_OK | MB_ICONWARNING));
        for (const QString& path : {folder + QStringLiteral("XCHNG.DAT"), folder + QStringLiteral("SYMBOLS.DAT"),
                                    folder + QStringLiteral("SERVERS.DAT"), registry})
            if (call.text.contains(QStringLiteral("\"%1\"").arg(path)))
                told << path;
    }
    EXPECT_EQ(told.size(), 4) << told.join(u',').toStdString();
    // Everything stays in memory, to be written at the next save.
    EXPECT_EQ(f.exchanges.GetStamp(), 41);
    EXPECT_EQ(f.symbolInfo.GetStampA(), 71);
    EXPECT_EQ(f.core.Servers().Servers()[0].port, 4100u);
    EXPECT_EQ(reg::Key::Open(kTestAppKey)->QueryDword(QStringLiteral("Round")), 1u);
}

TEST(HostileFiles, ADamagedSettingsFileIsToldOnceAndNeverGivesPortZero)
{
    // Cut off in the middle of a write: the port's value ends early, the next line is broken.
    TempEnv env;
    QDir().mkpath(QFileInfo(env.RegistryFile()).absolutePath());
    ASSERT_TRUE(WriteWholeFile(env.RegistryFile(), "[Software\\Kavel Group\\Corvane4\\DataFeed]\n"
                                                   "\"PS_Manual\"=dword:00000001\n"
                                                   "\"PS_Address\"=sz:\"127.0.0.1\"\n"
                                                   "\"PS_Port\"=dword:0000\n"
                                                   "\"UseProxy\"=dwo\n"));
    reg::Store::Instance().SetFile(env.RegistryFile());
    MessageBoxRecorder boxes;
    CoreOnFolder f(env.DataHome() + QStringLiteral("/Settings/"));
    sFeedTiming slow;
    slow.reconnectDelayMs = 60'000;  // no connection attempt in this test
    f.core.Start(slow);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    const QString text = boxes.Calls()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("PS_Port"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("UseProxy"))) << text.toStdString();
    EXPECT_EQ(boxes.Calls()[0].type, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(f.Feed().ManualPort(), CDataFeed::kDefaultPort);
    f.core.Shutdown();
    EXPECT_EQ(boxes.Calls().size(), 1u);
}
