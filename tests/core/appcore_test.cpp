// The application core without any window: the whole road from login through the catalogue to
// a synchronised history against the local quote server, what it does when a history file
// cannot be made, which names it takes as symbols, and the decimals of symbols the feed has
// not described yet.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/app/appcore.h"
#include "core/synthetic/syntsymbol.h"
#include "platform/atomicfile.h"
#include "platform/msgbox.h"
#include "tests/core/catalogue_fixtures.h"
#include "tests/support/core_host.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

TEST(AppCore, LogsInFillsTheCatalogueAndSynchronisesAHistoryWithoutAWindow)
{
    TempEnv env;
    ChildProcess server;
    QString why;
    const uint16_t port = server.StartQuoteServer({QStringLiteral("--symbols"), QStringLiteral("250"),
                                                   QStringLiteral("--rate"), QStringLiteral("50")},
                                                  &why);
    ASSERT_NE(port, 0) << why.toStdString();
    UseServer(port);
    const QString folder = env.DataHome() + QStringLiteral("/Core/");
    TestCoreHost host(folder);
    {
        CAppCore core(host, kTestAppKey);
        ASSERT_TRUE(core.TakeDataFolder());
        core.Start(QuickReconnect());
        ReadyLogin(*core.DataFeed());
        CHistory* h = core.FindOrCreateHistory(QStringLiteral("EURUSD"), 1, 0);
        ASSERT_TRUE(h);
        ASSERT_TRUE(WaitFor([&] { return core.SymbolInfo().SymbolsLoaded() && h->IsActive(); }, 30000))
            << "the catalogue or the history did not come";
        EXPECT_EQ(QFile(folder + QStringLiteral("XCHNG.DAT")).size(), 4 + 648 * 14);
        EXPECT_EQ(QFile(folder + QStringLiteral("SYMBOLS.DAT")).size(), 8 + 360 * 250);
        const CSymbol* eur = core.Symbols().FindByName(QStringLiteral("EURUSD"));
        ASSERT_TRUE(eur);
        ASSERT_TRUE(WaitFor([&] { return eur->IsInfoReceived(); }));
        EXPECT_EQ(core.Symbols().FindById(eur->GetId()), eur);
        EXPECT_EQ(h->GetSymbolId(), eur->GetId());
        EXPECT_EQ(host.toasts.size(), 1u) << "Authorized";
        EXPECT_EQ(core.ConnectionState(), CAppCore::Connection::Disconnected) << "no keep-alive check yet";
        core.OnTimer(FileTimeNow());
        EXPECT_EQ(core.ConnectionState(), CAppCore::Connection::Connected);
        // The end of the run writes every bar the history holds.
        core.Shutdown();
        EXPECT_FALSE(core.DataFeed()->IsRunning());
        EXPECT_EQ(QFile(h->FilePath()).size(), qint64(392 + 64 * h->GetCount()));
    }
}

TEST(AppCore, AHistoryFileThatCannotBeMadeIsToldOnceAndTheHistoryStaysInMemory)
{
    TempEnv env;
    MessageBoxRecorder boxes;
    UseServer(RefusedPort());  // nobody there: this core never logs in
    const QString folder = env.DataHome() + QStringLiteral("/NoHistories/");
    TestCoreHost host(folder);
    // A file where the "Histories" folder belongs.
    QFile blocker(folder + QStringLiteral("Histories"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    CAppCore core(host, kTestAppKey);
    ASSERT_TRUE(core.TakeDataFolder());
    core.Start(QuickReconnect());
    CHistory* euro = core.FindOrCreateHistory(QStringLiteral("EURUSD"), 1, 0);
    ASSERT_NE(euro, nullptr);
    EXPECT_NE(core.FindOrCreateHistory(QStringLiteral("DAX"), 1, 0), nullptr);
    EXPECT_TRUE(boxes.Calls().empty()) << "posted";
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.Calls().size(), 1u) << "the histories are one store";
    EXPECT_TRUE(boxes.Calls()[0].text.startsWith(
        QStringLiteral("Cannot save \"%1\": %2.").arg(euro->FilePath(), SystemErrorText(ENOTDIR))))
        << boxes.Calls()[0].text.toStdString();
    EXPECT_EQ(core.Histories().GetCount(), 2);

    // Once the folder can be made, the next save writes the file.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("Histories")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("Histories")));
    EXPECT_TRUE(euro->Save());
    EXPECT_TRUE(QFile::exists(euro->FilePath()));
}

// What a dialog takes as a symbol: a name of the server's catalogue, of a symbol the server
// described, or of a synthetic symbol; a live symbol made for any typed name is not one.
TEST(AppCore, KnownSymbolsAreTheCataloguesTheDescribedAndTheSynthetic)
{
    TempEnv env;
    UseServer(RefusedPort());  // nobody there: nothing comes from a server
    TestCoreHost host(env.DataHome() + QStringLiteral("/Known/"));
    CAppCore core(host, kTestAppKey);
    ASSERT_TRUE(core.TakeDataFolder());
    constexpr char kNoCode[12] = {};
    core.SymbolInfo().UpdateSymbol(MakeRecord(SymbolDef{.id = 7, .code = "GAZP"}), 0, kNoCode, kNoCode);
    sSymbolInfoHead described{};
    described.record = MakeRecord(SymbolDef{.id = 8, .code = "EURUSD"});
    ASSERT_TRUE(core.FindOrCreateSymbol(QStringLiteral("EURUSD")));
    core.FindOrCreateSymbol(QStringLiteral("EURUSD"))->SetFromFeed(described);
    ASSERT_TRUE(core.FindOrCreateSymbol(QStringLiteral("2 PIPS ABOVE")));
    auto synthetic = std::make_unique<CSyntSymbol>();
    sSyntFields fields;
    fields.name = QStringLiteral("EURGBP_S");
    synthetic->SetFields(fields);
    core.Synthetics().Add(std::move(synthetic));

    const struct {
        const char* name;
        bool known;
    } cases[] = {{"GAZP", true},          {"EURUSD", true}, {"EURGBP_S", true}, {"2 PIPS ABOVE", false},
                 {"gazp", false},         {"", false},      {"DAX", false}};
    for (const auto& c : cases)
        EXPECT_EQ(core.IsKnownSymbol(QString::fromLatin1(c.name)), c.known) << c.name;
}

// Before the feed describes a symbol, its prices show the decimals of the stored catalogue:
// symbols made before the catalogue file is read take them when it is, later ones as they are
// made; the feed's record wins once it comes.
TEST(AppCore, SymbolsShowTheStoredCataloguesDecimalsUntilTheFeedDescribesThem)
{
    TempEnv env;
    UseServer(RefusedPort());  // nobody there: the feed never speaks
    const QString folder = env.DataHome() + QStringLiteral("/Stored/");
    constexpr char kNoCode[12] = {};
    {
        QDir().mkpath(folder);
        CSymbolInfoBank stored;
        stored.SetFolder(folder);
        stored.UpdateSymbol(MakeRecord(SymbolDef{.id = 7, .code = "EURUSD", .decimals = 5}), 0, kNoCode, kNoCode);
        stored.UpdateSymbol(MakeRecord(SymbolDef{.id = 8, .code = "LKOH", .decimals = 1}), 0, kNoCode, kNoCode);
        ASSERT_TRUE(stored.Save());
    }
    TestCoreHost host(folder);
    CAppCore core(host, kTestAppKey);
    ASSERT_TRUE(core.TakeDataFolder());
    CSymbol* early = core.FindOrCreateSymbol(QStringLiteral("EURUSD"));
    ASSERT_TRUE(early);
    EXPECT_FALSE(early->HasDecimals()) << "no catalogue read yet";
    core.Start(QuickReconnect());

    const struct {
        const char* name;
        bool known;
        uint32_t decimals;
    } cases[] = {{"EURUSD", true, 5}, {"LKOH", true, 1}, {"DAX", false, 0}, {"lkoh", false, 0}};
    for (const auto& c : cases) {
        const CSymbol* s = core.FindOrCreateSymbol(QString::fromLatin1(c.name));
        ASSERT_TRUE(s) << c.name;
        EXPECT_EQ(s->HasDecimals(), c.known) << c.name;
        EXPECT_EQ(s->GetDecimals(), c.decimals) << c.name;
        EXPECT_FALSE(s->IsInfoReceived()) << c.name;
    }
    EXPECT_EQ(core.FindOrCreateSymbol(QStringLiteral("EURUSD")), early);
    EXPECT_EQ(early->GetBidText(), QStringLiteral("0.00000"));

    // The feed's record holds, whatever the catalogue said.
    sSymbolInfoHead described{};
    described.record = MakeRecord(SymbolDef{.id = 7, .code = "EURUSD", .decimals = 4});
    early->SetFromFeed(described);
    early->SetStoredDecimals(5);
    EXPECT_EQ(early->GetDecimals(), 4u);
}

// The prices of a dispatch run ask for each symbol's live-bar charts once, in the order the
// symbols first came, whether a price or another message asked; a renamed symbol's charts are
// asked for under its new name.
TEST(AppCore, ARunOfPricesRecalculatesEachSymbolOnceUnderItsCurrentName)
{
    TempEnv env;
    UseServer(RefusedPort());  // nobody there: the prices come from the test
    TestCoreHost host(env.DataHome() + QStringLiteral("/Recalc/"));
    CAppCore core(host, kTestAppKey);
    ASSERT_TRUE(core.TakeDataFolder());
    struct Recorder : IMarketListener {
        std::vector<std::pair<QString, int>> asked;
        void RecalcSymbol(const QString& symbol, int period) override { asked.emplace_back(symbol, period); }
    } recorder;
    core.AddMarketListener(&recorder);
    constexpr FILETIME kStart = 133'490'000'000'000'000ull, kMinute = 600'000'000;
    std::vector<sBar> seed(3);
    for (size_t i = 0; i < seed.size(); ++i) {
        seed[i].time = kStart + i * kMinute;
        seed[i].open1 = seed[i].high1 = seed[i].low1 = seed[i].close1 = 1.0f;
        seed[i].flags = kBarValid;
    }
    const char* const codes[] = {"EURUSD", "GAZP", "LKOH"};
    for (uint32_t id = 1; id <= 3; ++id) {
        const QString name = QString::fromLatin1(codes[id - 1]);
        ASSERT_TRUE(core.FindOrCreateSymbol(name));
        std::vector<uint8_t> message(kSymbolInfoSize, 0);
        sSymbolInfoHead head{};
        head.record = MakeRecord(SymbolDef{.id = id, .code = codes[id - 1], .days = {1, 1, 1, 1, 1, 1, 1}});
        std::memcpy(message.data(), &head, sizeof head);
        core.SetSymbolInfo(message.data());
        if (id == 3)
            continue;  // no history: its prices ask for nothing
        CHistory* h = core.Histories().Open(name, 1, 0);
        h->SetSymbolRecord(head.record);
        h->BeginSync();
        h->AddPending();
        h->AddHistoryPart(seed);
        h->CompareBlock(sHistoryBlockHead{}, 0);
        ASSERT_TRUE(h->IsActive());
    }
    core.FlushRecalc();
    recorder.asked.clear();
    const auto quote = [&](uint32_t id) { core.OnQuote(sQuoteRecord{id, 1.1f, 1.2f, seed.back().time + kMinute / 2}); };
    const QString eur = QStringLiteral("EURUSD"), gazp = QStringLiteral("GAZP");
    const struct {
        const char* what;
        std::function<void()> run;
        std::vector<std::pair<QString, int>> asked;
    } cases[] = {
        {"repeated prices", [&] { quote(1), quote(2), quote(1), quote(2); }, {{eur, -10}, {gazp, -10}}},
        {"an id without a history or symbol", [&] { quote(3), quote(99); }, {}},
        {"a request by name joins the price's",
         [&] { quote(2), core.RequestRecalc(eur, -10), quote(1), core.RequestRecalc(gazp, -10, true); },
         {{gazp, -10}, {eur, -10}}},
        {"another period is its own request", [&] { quote(1), core.RequestRecalc(eur, 1), quote(1); }, {{eur, -10}, {eur, 1}}},
        {"a renamed symbol",
         [&] {
             sSymbolInfoHead renamed{};
             renamed.record = MakeRecord(SymbolDef{.id = 2, .code = "GAZP2", .days = {1, 1, 1, 1, 1, 1, 1}});
             core.Symbols().FindById(2)->SetFromFeed(renamed);
             quote(2), quote(1);
         },
         {{QStringLiteral("GAZP2"), -10}, {eur, -10}}},
        {"a new run after the rename", [&] { quote(2), quote(2); }, {{QStringLiteral("GAZP2"), -10}}},
    };
    for (const auto& c : cases) {
        c.run();
        core.OnDispatchEnd();
        EXPECT_EQ(recorder.asked, c.asked) << c.what;
        recorder.asked.clear();
    }
    core.RemoveMarketListener(&recorder);
}
