// The main frame with its banks: the second-copy guard at start-up, and whole runs of the real
// frame against the real quote server for the catalogue, live symbols and bar histories.

#include "tests/shell/mainframe_live.h"

#include "core/feed/feedproto.h"
#include "core/feed/feedsocket.h"
#include "core/history/history.h"
#include "core/login/login.h"
#include "platform/datafolder.h"
#include "platform/msgbox.h"
#include "tests/shell/login_support.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <iostream>

#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <QFile>
#include <QLabel>

#include <cstring>

using namespace kh;
using namespace kh::test;

namespace {

const QString kFixedTime = QStringLiteral("1704448800");  // 2024-01-05 10:00:00 UTC

// What the server serves for a history: request 23 as the frame sends it, then request 24 for
// every bucket, over a plain socket.
struct Served {
    std::vector<sBar> bars;
    size_t buckets = 0;
};

Served ServerBars(uint16_t port, const QString& name, int32_t period)
{
    Served out;
    const int fd = net::ConnectIPv4(htonl(INADDR_LOOPBACK), port, 5000, -1);
    if (fd < 0)
        return out;
    std::vector<uint8_t> p;
    auto next = [fd, &p](uint16_t type) {
        for (;;) {
            uint8_t n[2];
            if (net::RecvExact(fd, n, 2, 10000, -1) != net::Io::Ok)
                return false;
            std::vector<uint8_t> body(size_t(n[0] | n[1] << 8));
            if (body.size() < 2 || net::RecvExact(fd, body.data(), body.size(), 10000, -1) != net::Io::Ok)
                return false;
            if ((body[0] | body[1] << 8) == type) {
                p.assign(body.begin() + 2, body.end());
                return true;
            }
        }
    };
    auto send = [fd](const feed::Bytes& b) { return net::SendAll(fd, b.data(), b.size(), 5000, -1) == net::Io::Ok; };
    sLoginInfo login{};
    login::SetLoginName(login, QStringLiteral("reference"));
    login.digestLength = 16;
    std::vector<std::vector<uint8_t>> heads;
    if (next(4) && send(feed::EncodeLogin(login, 0)) && next(16) &&
        send(feed::EncodeHistoryRequest(uint32_t(period), 2750, name))) {
        while (next(29)) {
            uint64_t time;
            std::memcpy(&time, p.data() + 36, 8);
            if (time == 0)
                break;
            heads.push_back(p);
        }
    }
    for (const auto& head : heads) {
        if (!send(feed::EncodeHistoryNext(std::span<const uint8_t, 48>(head.data(), 48), 0)) || !next(35))
            break;
        auto records = DecodeHistoryRecords(p.data(), p.size());
        if (!records)
            break;
        out.bars.insert(out.bars.end(), records->bars.begin(), records->bars.end());
        ++out.buckets;
    }
    ::close(fd);
    return out;
}

QByteArray Bytes(const std::vector<sBar>& bars)
{
    return QByteArray(reinterpret_cast<const char*>(bars.data()), qsizetype(bars.size() * sizeof(sBar)));
}

std::vector<int> Head(const std::vector<int>& v, size_t n)
{
    return std::vector<int>(v.begin(), v.begin() + ptrdiff_t(std::min(n, v.size())));
}

} // namespace

TEST(MainFrameStartUp, ASecondCopyOnTheSameDataFolderIsToldAndEnds)
{
    TempEnv env;
    MessageBoxRecorder boxes;
    // Nothing listens on the feed's port: these copies never log in.
    reg::Key::Create(QStringLiteral("Software\\Kavel Group\\Corvane4\\DataFeed"))->SetDword(QStringLiteral("PS_Manual"), 1);
    reg::Key::Create(QStringLiteral("Software\\Kavel Group\\Corvane4\\DataFeed"))->SetDword(QStringLiteral("PS_Port"), RefusedPort());
    std::vector<int> exits;
    auto record = [&exits](int code) { exits.push_back(code); };
    {
        CMainFrame first(QStringLiteral("Same"));
        first.SetExitHandler(record);
        ASSERT_TRUE(first.OnCreate());
        ASSERT_TRUE(first.Histories());

        CMainFrame second(QStringLiteral("Same"));
        second.SetExitHandler(record);
        EXPECT_FALSE(second.OnCreate());
        EXPECT_EQ(exits, std::vector<int>{kSecondCopyExitCode});
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_TRUE(boxes.Calls()[0].text.startsWith(QStringLiteral("Cannot create history file")));
        // It ended before opening a bank or starting a feed.
        EXPECT_EQ(second.Histories(), nullptr);
        EXPECT_EQ(second.Core(), nullptr);

        CMainFrame elsewhere(QStringLiteral("Other"));
        elsewhere.SetExitHandler(record);
        EXPECT_TRUE(elsewhere.OnCreate());
        first.close();
        elsewhere.close();
    }
    // Once the first copy has ended the folder is free again.
    CMainFrame next(QStringLiteral("Same"));
    next.SetExitHandler(record);
    EXPECT_TRUE(next.OnCreate());
    EXPECT_EQ(exits.size(), 1u);
    next.close();
}

TEST(MainFrameCatalogue, FirstStartFillsTheBanksNextStartAsksWithTheStoredStamp)
{
    TempEnv env;
    LoggingQuoteServer server({QStringLiteral("--symbols"), QStringLiteral("250"), QStringLiteral("--rate"), QStringLiteral("50"),
                               QStringLiteral("--flags"), QStringLiteral("0x2023"), QStringLiteral("--message6")});
    ASSERT_NE(server.Port(), 0) << "kh-quoteserver did not start";
    const QString folder = DataFolderPath(QStringLiteral("Cat"));
    // Message 6 comes after each login; each run shows it once.
    ModalDriver dialogs;
    QString updateText;
    dialogs.Then(264, [&](QDialog* d) {
        updateText = Control<QLabel>(d, 1084)->text();
        Click(d, 1);
    });
    dialogs.Then(264, [](QDialog* d) { Click(d, 2); });

    {
        LiveFrame run(QStringLiteral("Cat"), server.Port());
        ASSERT_TRUE(run.Start());
        EXPECT_EQ(run->Core()->Exchanges().GetCount(), 1) << "only the synthetic exchange before any list";
        EXPECT_EQ(run->Core()->SymbolInfo().GetCount(), 0);

        ASSERT_TRUE(WaitFor([&] { return run->Core()->SymbolInfo().SymbolsLoaded(); }, 30000)) << "the catalogue did not come";
        EXPECT_EQ(QFile(folder + QStringLiteral("XCHNG.DAT")).size(), 4 + 648 * 14);
        EXPECT_EQ(QFile(folder + QStringLiteral("SYMBOLS.DAT")).size(), 8 + 360 * 250);
        EXPECT_TRUE(IsLastSymbolsTimeToday(FileTimeNow()));
        const std::vector<int> sent = AfterLogin(server.LastClientRequests());
        // No stored date: -2 and -5, then the server list; three symbol pages.
        EXPECT_EQ(Head(sent, 3), (std::vector<int>{10, 10, 52}));
        EXPECT_EQ(CountOf(sent, 34), 3u);

        // Flags 0x2023: bits 0, 1 and 5 give level A 4; bit 13 is flag D.
        EXPECT_EQ(run->Levels().usableLevel, 4u);
        EXPECT_EQ(run->Levels().ownLevel, 0u);
        EXPECT_FALSE(run->Levels().flagC);
        EXPECT_TRUE(run->Levels().flagD);
        EXPECT_EQ(dialogs.Seen(), std::vector<int>{264});
        EXPECT_TRUE(updateText.startsWith(QStringLiteral("A new version of Kavel Halvora is available."))) << updateText.toStdString();

        // Subscribing: the record (message 5) and then prices reach the live symbol.
        CSymbol* eur = run->FindOrCreateSymbol(QStringLiteral("EURUSD"));
        CSymbol* dax = run->FindOrCreateSymbol(QStringLiteral("DAX"));
        CSymbol* none = run->FindOrCreateSymbol(QStringLiteral("NOSUCH"));
        ASSERT_TRUE(eur && dax && none);
        EXPECT_EQ(run->FindOrCreateSymbol(QStringLiteral("EURUSD")), eur);
        EXPECT_EQ(run->FindOrCreateSymbol(QString(32, u'X')), nullptr) << "a name the list would cut";
        EXPECT_EQ(run->FindOrCreateSymbol(QString()), nullptr);
        ASSERT_TRUE(WaitFor([&] {
            return eur->IsInfoReceived() && eur->GetLastQuoteTime() != 0 && dax->IsInfoReceived() &&
                   dax->GetDayState().last1 != 0 && dax->GetLastCount() != 0;
        })) << "the symbols' records and prices did not come";
        const CSymbolInfo* info = run->Core()->SymbolInfo().FindById(eur->GetId());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->GetSymbolName(), QStringLiteral("EURUSD"));
        EXPECT_EQ(eur->GetDecimals(), info->GetRecord().decimals);
        EXPECT_FALSE(none->IsInfoReceived());
        EXPECT_EQ(run->Core()->Symbols().GetCount(), 3);
        EXPECT_EQ(CountOf(server.LastClientRequests(), 2), 3u);
    }

    {
        LiveFrame run(QStringLiteral("Cat"), server.Port());
        ASSERT_TRUE(run.Start());
        // The banks come from their files at start-up.
        EXPECT_EQ(run->Core()->Exchanges().GetCount(), 14);
        EXPECT_EQ(run->Core()->SymbolInfo().GetCount(), 250);
        // A history with a source other than 0 goes out as request 58.
        CHistory* h = run->Core()->FindOrCreateHistory(QStringLiteral("GBPUSD"), 60, 2);
        ASSERT_TRUE(h);
        ASSERT_TRUE(WaitFor([&] { return run->symbolStamps() == 1 && h->IsActive(); }, 30000));
        const std::vector<int> sent = AfterLogin(server.LastClientRequests());
        // Same day: one request 10 with the stored stamp, which the server finds current.
        EXPECT_EQ(Head(sent, 4), (std::vector<int>{10, 52, 2, 58}));
        EXPECT_EQ(CountOf(sent, 10), 1u);
        EXPECT_EQ(CountOf(sent, 34), 0u);
        EXPECT_GT(h->GetCount(), 0u);

        // "Reload Exchanges and Symbol's List" asks for everything again.
        run->ReloadCatalogue();
        ASSERT_TRUE(WaitFor([&] { return CountOf(server.LastClientRequests(), 34) == 3; }));
        EXPECT_EQ(CountOf(server.LastClientRequests(), 10), 2u);
    }
    EXPECT_TRUE(dialogs.Done());
}

TEST(MainFrameHistories, FirstStartDownloadsNextStartComparesChangedBucketComesAlone)
{
    TempEnv env;
    const QStringList market{QStringLiteral("--rate"), QStringLiteral("0"), QStringLiteral("--time"), kFixedTime};
    LoggingQuoteServer server(market);
    ASSERT_NE(server.Port(), 0) << "kh-quoteserver did not start";
    const Served served = ServerBars(server.Port(), QStringLiteral("EURUSD"), 5);
    ASSERT_GT(served.buckets, 2u);
    const QString file = DataFolderPath(QStringLiteral("Hist")) + QStringLiteral("Histories/EURUSD_5_0.KHHM");

    // First start: every bucket is fetched.
    {
        LiveFrame run(QStringLiteral("Hist"), server.Port());
        ASSERT_TRUE(run.Start());
        CHistory* h = run->Core()->FindOrCreateHistory(QStringLiteral("EURUSD"), 5, 0);
        ASSERT_TRUE(h);
        EXPECT_EQ(run->Core()->FindOrCreateHistory(QStringLiteral("EURUSD"), 5, 0), h);
        ASSERT_TRUE(WaitFor([&] { return h->IsActive(); }, 30000)) << "the history never finished";
        const std::vector<int> sent = AfterLogin(server.LastClientRequests());
        EXPECT_EQ(Head(sent, 5), (std::vector<int>{10, 10, 52, 2, 23}));
        EXPECT_EQ(CountOf(sent, 24), served.buckets);
        EXPECT_EQ(size_t(run->records()), served.buckets);
        // Message 5 came before the bars: the history knows its symbol's id.
        EXPECT_NE(h->GetSymbolId(), 0u);
        EXPECT_EQ(h->GetSymbolId(), run->Core()->Symbols().FindByName(QStringLiteral("EURUSD"))->GetId());
    }
    const QByteArray saved = ReadFile(file);
    EXPECT_EQ(saved.size(), qsizetype(392 + 64 * served.bars.size()));
    EXPECT_TRUE(saved.mid(392) == Bytes(served.bars)) << "the saved bars are not the server's";

    // Next start: every bucket compares equal; nothing is fetched and the file stays.
    {
        LiveFrame run(QStringLiteral("Hist"), server.Port());
        ASSERT_TRUE(run.Start());
        CHistory* h = run->Core()->FindOrCreateHistory(QStringLiteral("EURUSD"), 5, 0);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->GetCount(), served.bars.size());
        ASSERT_TRUE(WaitFor([&] { return run->logins() == 1 && h->IsActive(); }, 30000));
        EXPECT_EQ(CountOf(AfterLogin(server.LastClientRequests()), 24), 0u);
        EXPECT_EQ(run->records(), 0);
    }
    EXPECT_TRUE(ReadFile(file) == saved);

    // A server whose bars differ in one bucket: that bucket alone comes again.
    LoggingQuoteServer changed(market + QStringList{QStringLiteral("--history-variant"), QStringLiteral("1")});
    ASSERT_NE(changed.Port(), 0);
    const Served other = ServerBars(changed.Port(), QStringLiteral("EURUSD"), 5);
    ASSERT_FALSE(Bytes(other.bars) == Bytes(served.bars));
    {
        LiveFrame run(QStringLiteral("Hist"), changed.Port());
        ASSERT_TRUE(run.Start());
        CHistory* h = run->Core()->FindOrCreateHistory(QStringLiteral("EURUSD"), 5, 0);
        ASSERT_TRUE(h);
        ASSERT_TRUE(WaitFor([&] { return run->logins() == 1 && h->IsActive(); }, 30000));
        EXPECT_EQ(CountOf(AfterLogin(changed.LastClientRequests()), 24), 1u);
        EXPECT_EQ(run->records(), 1);
    }
    EXPECT_TRUE(ReadFile(file).mid(392) == Bytes(other.bars)) << "the changed bucket was not merged";
}

TEST(MainFrameHistories, AHistoryOpenedWhileTheLoginIsOnItsWayIsFetchedOnce)
{
    TempEnv env;
    LoggingQuoteServer server({QStringLiteral("--rate"), QStringLiteral("0"), QStringLiteral("--time"), kFixedTime});
    ASSERT_NE(server.Port(), 0) << "kh-quoteserver did not start";
    LiveFrame run(QStringLiteral("Race"), server.Port());
    ASSERT_TRUE(run.Start());
    // The prompt has been answered; the server's acceptance then waits, unhandled, in the
    // event queue while the history is opened.
    ASSERT_TRUE(WaitFor([&] { return run->Handled(msg::msgLoginPrompt) + run->Handled(msg::msgLoginPromptAlt) > 0; }, 30000));
    QThread::msleep(300);
    // On a loaded machine the acceptance can be handled in the same pass as the prompt; the
    // history is then opened after the login, which must fetch it once as well.
    if (run->logins() != 0)
        std::cerr << "the acceptance was handled with the prompt; the history opens after the login\n";
    CHistory* h = run->Core()->FindOrCreateHistory(QStringLiteral("EURUSD"), 5, 0);
    ASSERT_TRUE(h);
    ASSERT_TRUE(WaitFor([&] { return run->logins() == 1 && h->IsActive(); }, 30000));
    EXPECT_EQ(CountOf(server.LastClientRequests(), 23), 1u);
}

TEST(MainFrameHistories, LiveQuotesGrowTheHistoryOnceItIsInStep)
{
    TempEnv env;
    // Two seconds before a minute ends; quote times then advance from there.
    LoggingQuoteServer server({QStringLiteral("--rate"), QStringLiteral("20"), QStringLiteral("--time"), QStringLiteral("1704448858")});
    ASSERT_NE(server.Port(), 0) << "kh-quoteserver did not start";
    LiveFrame run(QStringLiteral("Grow"), server.Port());
    ASSERT_TRUE(run.Start());
    CHistory* h = run->Core()->FindOrCreateHistory(QStringLiteral("EURUSD"), 1, 0);
    ASSERT_TRUE(h);
    ASSERT_TRUE(WaitFor([&] { return h->IsActive(); }, 30000)) << "the history never finished";
    const std::vector<sBar> before = h->CopyBars();
    ASSERT_FALSE(before.empty());

    ASSERT_TRUE(WaitFor([&] { return h->GetCount() > before.size(); }, 20000)) << "no live bar";
    const std::vector<sBar> after = h->CopyBars();
    EXPECT_EQ(after.back().time, before.back().time + 60 * kFileTimePerSecond);
    EXPECT_GE(after.back().ticks, 1u);
    // A new bar reaches the file within a second, written by the saver, not the UI thread.
    const QString file = run->Histories()->HistoriesFolder() + QStringLiteral("EURUSD_1_0.KHHM");
    EXPECT_TRUE(WaitFor([&] { return QFile(file).size() >= qsizetype(392 + 64 * (before.size() + 1)); }, 1000));

    const CSymbol* eur = run->Core()->Symbols().FindByName(QStringLiteral("EURUSD"));
    ASSERT_TRUE(eur);
    EXPECT_EQ(h->GetSymbolId(), eur->GetId());
    EXPECT_GE(eur->GetLastQuoteTime(), after.back().time);
}
