// The application core without any window: the whole road from login through the catalogue to
// a synchronised history against the local quote server, what it does when a history file
// cannot be made, and which names it takes as symbols.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <memory>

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
