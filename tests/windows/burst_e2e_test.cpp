// The quote windows in the main window under the quote server's blast mode, the wire passing
// through a relay that records it: however fast the quotes come, the terminal's queues stay
// within their bounds and the core takes every quote; once the wire stops, the windows show
// exactly what it last carried.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <map>
#include <mutex>

#include <QDir>
#include <QFile>
#include <QTreeView>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/feed/feedmessages.h"
#include "core/feed/feedsocket.h"
#include "core/kit/helpers.h"
#include "core/symbols/symbol.h"
#include "core/tickers/tickerspool.h"
#include "platform/datafolder.h"
#include "platform/msgbox.h"
#include "resources/commands.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"
#include "tests/shell/served_frame.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"
#include "windows/quotes/marketwatch.h"
#include "windows/quotes/timesales.h"
#include "windows/rates/rateswindows.h"
#include "platform/threadsafety.h"

using namespace kh;
using namespace kh::test;

namespace {

// What the relay saw go to the terminal.
struct sWire {
    std::map<uint32_t, sQuoteRecord> lastQuote;                // message 2, by symbol id
    std::map<uint32_t, std::deque<sQuoteRecord>> lastQuotes;  // messages 2 and 60, oldest first
    uint64_t quotes = 0, packed = 0;
};

// Between the terminal and the quote server: forwards both ways, and after `quotes` price
// messages (2 and 60) from the server it stops the wire: what it forwarded reaches the
// terminal, then the connection ends. Later connections end at once.
class RecordingRelay {
public:
    static constexpr size_t kKeptPerSymbol = 1000;

    RecordingRelay(uint16_t server, uint64_t quotes)
        : m_server(server), m_quotes(quotes), m_peer([this](int fd, int n) { Run(fd, n); })
    {
    }
    ~RecordingRelay()
    {
        m_stop = true;
        m_peer.Stop();
    }
    uint16_t Port() const { return m_peer.Port(); }
    bool Stopped() const { return m_stopped; }
    sWire Wire() const
    {
        std::lock_guard g(m_lock);
        return m_wire;
    }

private:
    void Record(uint16_t type, const uint8_t* payload, size_t size)
    {
        std::optional<sQuoteRecord> q;
        if (type == msg::msgQuote && size >= 20)
            q = feed::DecodeQuote(type, {payload, size});
        else if (type == msg::msgPackedQuote && size >= 12)
            q = feed::DecodePackedQuote(type, {payload, size}).value_or(feed::sPackedQuote{}).quote;
        else
            return;
        std::lock_guard g(m_lock);
        ++(type == msg::msgQuote ? m_wire.quotes : m_wire.packed);
        if (!q)
            return;
        if (type == msg::msgQuote)
            m_wire.lastQuote[q->id] = *q;
        std::deque<sQuoteRecord>& kept = m_wire.lastQuotes[q->id];
        kept.push_back(*q);
        if (kept.size() > kKeptPerSymbol)
            kept.pop_front();
    }

    void Run(int client, int connection)
    {
        if (connection > 1)
            return;
        const int up = net::ConnectIPv4(htonl(INADDR_LOOPBACK), m_server, 5000, -1);
        if (up < 0)
            return;
        ::fcntl(client, F_SETFL, ::fcntl(client, F_GETFL) | O_NONBLOCK);
        std::vector<uint8_t> fromServer, toClient, toServer;
        bool wireOpen = true;
        uint8_t buf[64 * 1024];
        while (!m_stop) {
            if (!wireOpen && toClient.empty()) {
                // Everything forwarded: the end of the wire, once the terminal took it.
                ::shutdown(client, SHUT_WR);
                m_stopped = true;
                break;
            }
            pollfd p[2] = {{client, short(POLLIN | (toClient.empty() ? 0 : POLLOUT)), 0},
                           {up, short((wireOpen && toClient.size() < (1u << 20) ? POLLIN : 0) | (toServer.empty() ? 0 : POLLOUT)),
                            0}};
            if (::poll(p, 2, 100) < 0 && errno != EINTR)
                break;
            if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(client, buf, sizeof buf, 0);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                    break;
                if (n > 0 && wireOpen)
                    toServer.insert(toServer.end(), buf, buf + n);
            }
            if (p[0].revents & POLLOUT) {
                const ssize_t n = ::send(client, toClient.data(), toClient.size(), MSG_NOSIGNAL);
                if (n > 0)
                    toClient.erase(toClient.begin(), toClient.begin() + n);
                else if (errno != EAGAIN && errno != EINTR)
                    break;
            }
            if (p[1].revents & POLLOUT) {
                const ssize_t n = ::send(up, toServer.data(), toServer.size(), MSG_NOSIGNAL);
                if (n > 0)
                    toServer.erase(toServer.begin(), toServer.begin() + n);
            }
            if (wireOpen && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(up, buf, sizeof buf, 0);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                    wireOpen = false;
                    continue;
                }
                if (n > 0)
                    fromServer.insert(fromServer.end(), buf, buf + n);
                // Whole frames go on; the stop comes after the last counted price.
                size_t at = 0;
                while (wireOpen && fromServer.size() - at >= 2) {
                    const size_t len = size_t(fromServer[at] | (fromServer[at + 1] << 8));
                    if (fromServer.size() - at < 2 + len)
                        break;
                    if (len >= 2) {
                        const uint16_t type = uint16_t(fromServer[at + 2] | (fromServer[at + 3] << 8));
                        Record(type, fromServer.data() + at + 4, len - 2);
                    }
                    toClient.insert(toClient.end(), fromServer.begin() + ptrdiff_t(at), fromServer.begin() + ptrdiff_t(at + 2 + len));
                    at += 2 + len;
                    std::lock_guard g(m_lock);
                    if (m_wire.quotes + m_wire.packed >= m_quotes)
                        wireOpen = false;
                }
                fromServer.erase(fromServer.begin(), fromServer.begin() + ptrdiff_t(at));
            }
        }
        ::close(up);
        // The terminal closes its end when it has read to ours.
        while (!m_stop) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                break;
        }
    }

    const uint16_t m_server;
    const uint64_t m_quotes;
    mutable kh::Mutex m_lock;
    sWire m_wire;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_stopped{false};
    StubPeer m_peer;  // last: its thread runs Run
};

double Mid(const sQuoteRecord& q) { return double(q.bid + q.ask) * 0.5; }

} // namespace

TEST(QuoteWindowsUnderABurst, QueuesStayBoundedAndOnceTheWireStopsTheWindowsShowWhatItLastCarried)
{
    constexpr uint64_t kQuotes = 200'000;
    TempEnv env;
    MessageBoxRecorder boxes;
    ChildProcess server;
    QString why;
    const uint16_t serverPort = server.StartQuoteServer({QStringLiteral("--blast")}, &why);
    ASSERT_NE(serverPort, 0) << why.toStdString();
    RecordingRelay relay(serverPort, kQuotes);
    const QString profile = QStringLiteral("Burst");
    QDir().mkpath(DataFolderPath(profile));
    {
        QFile f(DataFolderPath(profile) + QStringLiteral("SERVERS.DAT"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(OneServer(relay.Port()));
    }
    CMainFrame frame(profile);
    // Closed as the user closes it, whatever the test found: its page windows go first.
    struct Closer {
        CMainFrame& frame;
        ~Closer() { frame.close(); }
    } closer{frame};
    ASSERT_NO_FATAL_FAILURE(ShowConnected(frame, {1400, 900}));

    // The eight symbols of the blast in a rates window and a market watch, EURUSD in a time and
    // sales window.
    const QStringList blast{QStringLiteral("EURUSD"), QStringLiteral("GBPUSD"), QStringLiteral("USDJPY"),
                            QStringLiteral("USDCHF"), QStringLiteral("AUDUSD"), QStringLiteral("USDCAD"),
                            QStringLiteral("NZDUSD"), QStringLiteral("EURGBP")};
    frame.Ui().Router().Dispatch(res::cmd::Rates);
    ASSERT_EQ(frame.RatesWindows()->Frames().size(), 1u);
    CRatesView& rates = frame.RatesWindows()->Frames()[0]->View();
    rates.RemoveAllRows();
    for (const QString& name : blast)
        rates.AddRow(name, 0);
    CTSalesFrame* sales = OpenTimeSales(frame, QStringLiteral("EURUSD"));
    ASSERT_NE(sales, nullptr);
    CMarketWatchFrame* watch = OpenMarketWatch(frame);
    ASSERT_NE(watch, nullptr);
    watch->resize(4 * kTileSize + 12, 2 * kTileSize + 32);
    watch->View().ClearTiles();
    for (const QString& name : blast)
        watch->View().AddAfterLast(name);

    // The burst, to the end of the wire, and every quote it carried dispatched.
    ASSERT_TRUE(WaitFor([&] { return relay.Stopped(); }, 600'000)) << "the relay forwarded " << kQuotes << " prices";
    const sWire wire = relay.Wire();
    const CDataFeedPtr feed = frame.Core()->DataFeed();
    ASSERT_TRUE(WaitFor(
        [&] {
            return feed->HandledMessages(msg::msgQuote) == wire.quotes &&
                   feed->HandledMessages(msg::msgPackedQuote) == wire.packed && feed->PendingBytes() == 0;
        },
        300'000))
        << "dispatched " << feed->HandledMessages(msg::msgQuote) << " + " << feed->HandledMessages(msg::msgPackedQuote)
        << " of " << wire.quotes << " + " << wire.packed;

    // What waited for the UI thread never passed the inbox's bound (a fraction of a second of
    // work), and a ticker never queued behind its own packets.
    EXPECT_LE(feed->PeakPendingBytes(), feed->Timing().inboxLimitBytes + (256u << 10));
    EXPECT_LE(feed->PeakPendingBytes(), 1u << 20);
    for (int i = 0; i < rates.RowCount(); ++i)
        EXPECT_LE(rates.Proxy(i)->Ticker()->QueuePeak(), 1u) << blast[i].toStdString();
    CTSalesView& tsales = sales->View();
    EXPECT_LE(tsales.Rows().PeakWaiting(), 999u);

    // The rates window: every cell as its ticker has it, and the ticker as the wire's last full
    // quote (message 2; the packed ones are not a ticker's) said.
    int priced = 0;
    for (int i = 0; i < rates.RowCount(); ++i) {
        const CTickerProxy& p = *rates.Proxy(i);
        if (const auto q = wire.lastQuote.find(p.Ticker()->GetId()); q != wire.lastQuote.end()) {
            ++priced;
            EXPECT_EQ(p.Ticker()->GetBid(), double(q->second.bid)) << blast[i].toStdString();
            EXPECT_EQ(p.Ticker()->GetAsk(), double(q->second.ask)) << blast[i].toStdString();
            EXPECT_EQ(p.GetLast(), Mid(q->second)) << blast[i].toStdString();
        }
        EXPECT_TRUE(WaitFor([&] {
            return rates.CellText(i, kRcBid) == p.GetBidText() && rates.CellText(i, kRcAsk) == p.GetAskText() &&
                   rates.CellText(i, kRcLast) == p.GetLastText() && rates.CellText(i, kRcTime) == p.GetTimeText();
        })) << blast[i].toStdString() << ": " << rates.CellText(i, kRcBid).toStdString() << " shown, "
            << p.GetBidText().toStdString() << " last";
    }
    EXPECT_GE(priced, 4) << "the blast's full quotes reach every other symbol";

    // Time and sales: its newest rows are the wire's last prices of EURUSD, newest first.
    const CSymbol& eur = *tsales.Symbol();
    const std::deque<sQuoteRecord>& sent = wire.lastQuotes.at(eur.GetId());
    const int decimals = int(std::min<uint32_t>(eur.GetDecimals(), 9));
    const int rows = int(std::min<size_t>(999, sent.size()));
    const QAbstractItemModel& listed = *tsales.List()->model();
    ASSERT_TRUE(WaitFor([&] { return listed.rowCount() == rows && tsales.Rows().Waiting() == 0; }));
    for (int r = 0; r < rows; ++r) {
        const sQuoteRecord& q = sent[sent.size() - 1 - size_t(r)];
        const QString price = FormatNumber(q.bid, decimals, false) + QStringLiteral(" / ") + FormatNumber(q.ask, decimals, false);
        ASSERT_EQ(listed.index(r, 1).data().toString(), price) << "row " << r;
    }

    // The market watch shows what a whole new paint of its tiles would.
    CMarketWatchView& tiles = watch->View();
    auto full = [&] {
        QImage image(tiles.ShownImage().size(), QImage::Format_RGB32);
        PaintMarketWatch(image, tiles.Tiles(), tiles.Selected());
        return image;
    };
    EXPECT_TRUE(WaitFor([&] { return !tiles.ShownImage().isNull() && tiles.ShownImage() == full(); }));
    EXPECT_TRUE(boxes.Calls().empty());
}
