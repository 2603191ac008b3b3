// Damaged and hostile files around the application core: things that are not files where its
// stores live, catalogue files cut by damage, stores that cannot be written, and a damaged
// settings file. Each load must end soon, read nothing it was not meant to, and lose nothing.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "core/app/appcore.h"
#include "core/catalogue/symbolinfo.h"
#include "core/kit/helpers.h"
#include "core/profiles/dhistorystore.h"
#include "core/synthetic/syntbank.h"
#include "core/update/updatefiles.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "tests/core/catalogue_files.h"
#include "tests/core/catalogue_fixtures.h"
#include "tests/core/intraday_fixtures.h"
#include "tests/support/core_host.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/hostile_files.h"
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

} // namespace

TEST(HostileFiles, WhatIsNotARegularFileOfItsSizeIsNeverRead)
{
    // Each kind of thing in the place of every file the core reads.
    for (const HostileKind& k : HostileKinds()) {
        SCOPED_TRACE(k.what);
        TempEnv env;
        const QString folder = env.DataHome() + QStringLiteral("/Hostile/");
        IntradayHost intradayHost;
        IntradayRequests intradayRequests;
        const QString dayProfile = CDHistoryStore::DayProfilePath(folder, QStringLiteral("ES"), 0.25f);
        const QString footprint = CDHistoryStore::DHistoryPath(folder, QStringLiteral("ES"), 5, 0.25f, 0);
        const QString updates = folder + QStringLiteral("Updates/");
        for (const QString& sub : {QStringLiteral("Histories"), QStringLiteral("DayProfiles"),
                                   QStringLiteral("DHistories"), QStringLiteral("Updates")})
            QDir().mkpath(folder + sub);
        for (const char* name : {"XCHNG.DAT", "SYMBOLS.DAT", "SERVERS.DAT", "Histories/X_1_0.KHHM", "SYNTSYMBOLS.DAT",
                                 "Updates/part.bin"})
            k.make(folder + QLatin1String(name));
        k.make(dayProfile);
        k.make(footprint);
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

        // Nothing read; the next save keeps the thing aside and writes a file of its own.
        CSyntSymbolsBank synthetic(folder);
        FinishesSoon("SYNTSYMBOLS.DAT", [&] { EXPECT_TRUE(synthetic.Load()); });
        EXPECT_EQ(synthetic.GetCount(), 0);
        EXPECT_FALSE(synthetic.LoadError().isEmpty());
        FinishesSoon("saving SYNTSYMBOLS.DAT", [&] { EXPECT_TRUE(synthetic.Save()); });
        EXPECT_TRUE(QFileInfo(synthetic.FilePath()).isFile());
        EXPECT_TRUE(QFileInfo::exists(synthetic.FilePath() + QStringLiteral(".bad")) ||
                    QFileInfo(synthetic.FilePath() + QStringLiteral(".bad")).isSymLink());

        // The day profile and the footprint history start empty; both are told.
        {
            CDHistoryStore store(folder, intradayHost, intradayRequests);
            CDHistory* d = nullptr;
            FinishesSoon(".DPD and .DHD", [&] { d = store.Open(QStringLiteral("ES"), 5, 0.25f, 0); });
            ASSERT_TRUE(d);
            EXPECT_EQ(d->GetBarCount(), 0);
            EXPECT_EQ(intradayHost.reports.size(), 2u);
        }

        // The updater: an installed file and a part that are not regular files differ from
        // every release file and resume nothing.
        FinishesSoon("the updater's files", [&] {
            EXPECT_TRUE(update::FileDiffers(folder + QStringLiteral("XCHNG.DAT"), 0));
            EXPECT_EQ(update::ResumePoint(updates + QStringLiteral("part.bin")).present, 0u);
        });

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
    // Each file is told once, in as few boxes as the failures came in bursts.
    const QStringList paths = {folder + QStringLiteral("XCHNG.DAT"), folder + QStringLiteral("SYMBOLS.DAT"),
                               folder + QStringLiteral("SERVERS.DAT"), registry};
    auto told = [&] {
        QStringList out;
        for (const MessageBoxCall& call : boxes.Calls())
            for (const QString& path : paths)
                if (call.text.contains(QStringLiteral("\"%1\": ").arg(path)))
                    out << path;
        return out;
    };
    ASSERT_TRUE(WaitFor([&] { return told().size() >= 4; })) << told().join(u',').toStdString();
    QCoreApplication::processEvents();
    const QStringList once = told();
    EXPECT_EQ(once.size(), 4) << once.join(u',').toStdString();
    EXPECT_EQ(QSet<QString>(once.begin(), once.end()).size(), 4);
    for (const MessageBoxCall& call : boxes.Calls()) {
        EXPECT_EQ(call.caption, QStringLiteral("Kavel Halvora"));
        EXPECT_EQ(call.type, unsigned(MB_OK | MB_ICONWARNING));
    }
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
