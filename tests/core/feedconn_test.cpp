// The feed's connection against scripted peers: the SOCKS negotiation byte by byte, framing,
// the keep-alive, reconnection, server rotation and a stop that never hangs. The real server
// and real proxies are in the integration tests; these peers produce the failures they cannot.

#include "tests/support/feed_fixtures.h"

#include "core/feed/datafeed.h"
#include "core/feed/feedsocket.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/socket.h>
#include <unistd.h>

using namespace kh;
using namespace kh::test;
using namespace std::chrono_literals;

namespace {

std::vector<uint8_t> B(std::initializer_list<int> bytes)
{
    std::vector<uint8_t> v;
    for (int b : bytes)
        v.push_back(uint8_t(b));
    return v;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> Str(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> QuoteFrame(uint32_t id, float bid = 1.0f)
{
    return Frame(2, RecordWriter().U32(id).F32(bid).F32(bid + 1).U64(id));
}

// Reads whatever is waiting on a non-blocking descriptor.
std::vector<uint8_t> Drain(int fd)
{
    std::vector<uint8_t> out;
    uint8_t b[4096];
    ssize_t n;
    while ((n = ::recv(fd, b, sizeof b, MSG_DONTWAIT)) > 0)
        out.insert(out.end(), b, b + n);
    return out;
}

// Joins the reader within a hang guard.
bool JoinsPromptly(const std::shared_ptr<CDataFeed>& feed)
{
    auto done = std::async(std::launch::async, [feed] { feed->JoinReader(); });
    return done.wait_for(10s) == std::future_status::ready;
}

// Waits without running the UI thread's events.
bool SpinUntil(const std::function<bool()>& done, int ms = 10000)
{
    for (int i = 0; i < ms && !done(); ++i)
        QThread::msleep(1);
    return done();
}

} // namespace

// ---------------------------------------------------------------- SOCKS negotiation

TEST(FeedSocks, HandshakeAgainstScriptedReplies)
{
    const uint32_t target = htonl(0x7F000001);  // 127.0.0.1
    const std::vector<uint8_t> ipv4 = B({127, 0, 0, 1}), port = B({0x0F, 0xA3});  // 4003
    const auto socks4Request = Cat(Cat(B({4, 1}), port), Cat(ipv4, B({0})));
    const auto connect5 = Cat(Cat(B({5, 1, 0, 1}), ipv4), port);
    const auto auth = Cat(Cat(B({1, 4}), Str("user")), Cat(B({6}), Str("secret")));

    struct Case {
        const char* what;
        bool socks4, useAuth;
        std::vector<uint8_t> reply;     // everything the proxy answers, queued up front
        int code;
        std::vector<uint8_t> sent;      // what the client must have sent
        std::vector<uint8_t> leftover;  // the feed's first bytes, not eaten by the handshake
    };
    const Case cases[] = {
        {"socks4 granted", true, false, B({0, 0x5A, 0, 0, 0, 0, 0, 0}), net::kSocksOk, socks4Request, {}},
        {"socks4 refused", true, false, B({0, 0x5B, 0, 0, 0, 0, 0, 0}), net::kSocksShortOrRefused, socks4Request, {}},
        {"socks4 short reply", true, false, B({0, 0x5A, 0}), net::kSocksShortOrRefused, socks4Request, {}},
        {"socks5 plain", false, false, Cat(B({5, 0}), Cat(B({5, 0, 0, 1}), B({9, 9, 9, 9, 0, 1}))), net::kSocksOk,
         Cat(B({5, 1, 0}), connect5), {}},
        {"socks5 no acceptable method", false, false, B({5, 0xFF}), net::kSocksNoMethod, B({5, 1, 0}), {}},
        {"socks5 other method", false, false, B({5, 1}), net::kSocksOtherMethod, B({5, 1, 0}), {}},
        {"socks5 wants a password we lack", false, false, B({5, 2}), net::kSocksAuthMissing, B({5, 1, 0}), {}},
        {"socks5 with password", false, true, Cat(B({5, 2, 1, 0}), B({5, 0, 0, 1, 1, 2, 3, 4, 0, 80})), net::kSocksOk,
         Cat(Cat(B({5, 2, 2, 0}), auth), connect5), {}},
        {"socks5 password rejected", false, true, B({5, 2, 1, 1}), net::kSocksAuthRejected,
         Cat(B({5, 2, 2, 0}), auth), {}},
        {"socks5 offered password not needed", false, true, Cat(B({5, 0}), B({5, 0, 0, 1, 1, 2, 3, 4, 0, 80})),
         net::kSocksOk, Cat(B({5, 2, 2, 0}), connect5), {}},
        {"socks5 greeting short", false, false, B({5}), net::kSocksShortOrRefused, B({5, 1, 0}), {}},
        {"socks5 connect refused", false, false, Cat(B({5, 0}), B({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})),
         net::kSocksShortOrRefused, Cat(B({5, 1, 0}), connect5), {}},
        {"socks5 reply cut in the address", false, false, Cat(B({5, 0}), B({5, 0, 0, 1, 1, 2})),
         net::kSocksShortOrRefused, Cat(B({5, 1, 0}), connect5), {}},
        // Bound addresses of other types are read whole before the feed's frames begin.
        {"socks5 domain reply", false, false,
         Cat(Cat(B({5, 0}), Cat(B({5, 0, 0, 3, 9}), Str("localhost"))), Cat(B({0, 80}), Str("FEED"))), net::kSocksOk,
         Cat(B({5, 1, 0}), connect5), Str("FEED")},
        {"socks5 ipv6 reply", false, false,
         Cat(Cat(B({5, 0}), Cat(B({5, 0, 0, 4}), std::vector<uint8_t>(16, 1))), Cat(B({0, 80}), Str("FEED"))),
         net::kSocksOk, Cat(B({5, 1, 0}), connect5), Str("FEED")},
        {"socks5 unknown address type", false, false, Cat(B({5, 0}), B({5, 0, 0, 9, 0, 0})),
         net::kSocksShortOrRefused, Cat(B({5, 1, 0}), connect5), {}},
    };
    for (const Case& c : cases) {
        int sv[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
        ::fcntl(sv[0], F_SETFL, O_NONBLOCK);
        ASSERT_EQ(::send(sv[1], c.reply.data(), c.reply.size(), 0), ssize_t(c.reply.size()));
        ::shutdown(sv[1], SHUT_WR);  // after its reply the proxy says nothing more
        net::SocksRequest r;
        r.socks4 = c.socks4;
        r.targetAddr = target;
        r.targetPort = 4003;
        r.useAuth = c.useAuth;
        r.user = "user";
        r.password = "secret";
        EXPECT_EQ(net::SocksHandshake(sv[0], r, 5000, -1), c.code) << c.what;
        EXPECT_EQ(Drain(sv[1]), c.sent) << c.what;
        if (c.code == net::kSocksOk) {
            EXPECT_EQ(Drain(sv[0]), c.leftover) << c.what;
        }
        ::close(sv[0]);
        ::close(sv[1]);
    }
}

TEST(FeedSocks, ReplyInOneBytePiecesAndASilentProxy)
{
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    ::fcntl(sv[0], F_SETFL, O_NONBLOCK);
    const auto reply = Cat(B({5, 0}), B({5, 0, 0, 1, 9, 9, 9, 9, 0, 1}));
    std::thread proxy([&] {
        for (uint8_t b : reply) {
            ::send(sv[1], &b, 1, 0);
            QThread::msleep(2);
        }
    });
    net::SocksRequest r;
    r.targetAddr = htonl(0x7F000001);
    r.targetPort = 1;
    EXPECT_EQ(net::SocksHandshake(sv[0], r, 5000, -1), net::kSocksOk);
    proxy.join();

    // A proxy that takes the greeting and never answers fails the step when its time is up.
    int quiet[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, quiet), 0);
    ::fcntl(quiet[0], F_SETFL, O_NONBLOCK);
    EXPECT_EQ(net::SocksHandshake(quiet[0], r, 50, -1), net::kSocksShortOrRefused);
    for (int fd : {sv[0], sv[1], quiet[0], quiet[1]})
        ::close(fd);
}

// ---------------------------------------------------------------- framing

TEST(FeedConnection, FramesSplitIntoOneBytePiecesAreReassembled)
{
    RecordingFrame frame;
    StubPeer peer([&](int fd, int) {
        // A frame too short to hold a type is dropped; the frames around it are not.
        auto bytes = Cat(Cat(QuoteFrame(7), B({1, 0, 0x55})),
                         Frame(8, RecordWriter().U32(7).F32(2.5f).U32(3).U64(4)));
        for (uint8_t b : bytes) {
            peer.Send(fd, {b});
            QThread::msleep(1);
        }
        peer.HoldOpen(fd);
    });
    auto feed = MakeFeed(frame, peer.Port());
    feed->StartReader();
    ASSERT_TRUE(WaitFor([&] { return frame.Has("trade"); }));
    EXPECT_EQ(frame.Count("quote 7 "), 1u);
    EXPECT_EQ(feed->DroppedMessages(), 1u);
    EXPECT_EQ(feed->BytesReceived(), 24u + 3u + 24u);
    feed->StopReader();
    EXPECT_TRUE(JoinsPromptly(feed));
}

TEST(FeedConnection, ZeroLengthFrameDisconnectsAndTheFeedConnectsAgain)
{
    RecordingFrame frame;
    StubPeer peer([&](int fd, int n) {
        if (n == 1)
            // Nothing after the zero length is read.
            peer.Send(fd, Cat(Cat(QuoteFrame(1), B({0, 0})), QuoteFrame(99)));
        else
            peer.Send(fd, QuoteFrame(2));
        peer.HoldOpen(fd);
    });
    auto feed = MakeFeed(frame, peer.Port());
    feed->StartReader();
    ASSERT_TRUE(WaitFor([&] { return frame.Has("quote 2 "); }));
    EXPECT_EQ(peer.Accepted(), 2);
    EXPECT_FALSE(frame.Has("quote 99 "));
    EXPECT_EQ(frame.Count("toast Disconnected||/data/Toasts/toast_connect1.png"), 1u);
    feed->StopReader();
    EXPECT_TRUE(JoinsPromptly(feed));
}

TEST(FeedConnection, HistoryBlocksAreHandledOnTheReaderThread)
{
    RecordingFrame frame;
    StubPeer peer([&](int fd, int) {
        RecordWriter block;
        std::vector<uint8_t> name(32, 0);
        std::memcpy(name.data(), "EURUSD", 6);
        block.Bytes(name.data(), 32).U32(60).U64(1).U32(0xABCD).U32(3);
        peer.Send(fd, Cat(Cat(Frame(29, block), Frame(29, RecordWriter().Zeros(51))), QuoteFrame(5)));
        peer.HoldOpen(fd);
    });
    auto feed = MakeFeed(frame, peer.Port());
    feed->StartReader();
    ASSERT_TRUE(WaitFor([&] { return frame.Has("quote 5 "); }));
    EXPECT_EQ(frame.Calls().front(), "historyblock EURUSD 52 3");
    EXPECT_TRUE(frame.historyBlockOnReader);
    EXPECT_EQ(frame.Count("historyblock"), 1u) << "the short block is dropped";
    EXPECT_EQ(feed->DroppedMessages(), 1u);
    feed->StopReader();
    EXPECT_TRUE(JoinsPromptly(feed));
}

TEST(FeedConnection, MessagesThatArriveAfterTheStopAreDropped)
{
    RecordingFrame frame;
    StubPeer peer([&](int fd, int) {
        peer.Send(fd, Cat(QuoteFrame(1), QuoteFrame(2)));
        peer.HoldOpen(fd);
    });
    auto feed = MakeFeed(frame, peer.Port());
    feed->StartReader();
    // Received and handed over, but the UI thread has not run yet.
    ASSERT_TRUE(SpinUntil([&] { return feed->BytesReceived() == 48; }));
    feed->StopReader();
    ASSERT_TRUE(JoinsPromptly(feed));
    WaitFor([] { return false; }, 100);
    EXPECT_FALSE(frame.Has("quote"));
}

// ---------------------------------------------------------------- keep-alive

TEST(FeedConnection, KeepAlivePingsMarksSilenceAndDropsASilentServer)
{
    RecordingFrame frame;
    std::atomic<uint64_t> pingStamp{0};
    StubPeer peer([&](int fd, int n) {
        if (n == 1) {
            uint16_t type;
            std::vector<uint8_t> p;
            if (peer.RecvFrame(fd, &type, &p) && type == 1 && p.size() == 20)
                pingStamp = *reinterpret_cast<const uint64_t*>(p.data());
        }
        peer.HoldOpen(fd);
    });
    auto feed = MakeFeed(frame, peer.Port());
    feed->StartReader();
    ASSERT_TRUE(WaitFor([&] { return feed->IsConnected(); }));
    const FILETIME t0 = FileTimeNow();
    feed->CheckConnection(t0);  // the first ping goes at once
    ASSERT_TRUE(WaitFor([&] { return pingStamp != 0; }));
    EXPECT_EQ(pingStamp, t0);
    EXPECT_EQ(feed->BytesSent(), 24u);

    frame.Clear();
    const FILETIME s = kFileTimePerSecond;
    const FILETIME receipt = feed->LastReceipt();
    feed->CheckConnection(receipt + 1 * s);   // within 2 s of the last receipt
    feed->CheckConnection(receipt + 3 * s);   // silent for more than 2 s
    feed->CheckConnection(receipt + 14 * s);  // no second ping within 15 s of the first
    EXPECT_EQ(frame.Calls(), (std::vector<std::string>{"pane connected", "pane waiting", "pane waiting"}));
    EXPECT_EQ(feed->BytesSent(), 24u);
    EXPECT_TRUE(feed->IsConnected());

    feed->CheckConnection(receipt + 36 * s);  // silent for more than 35 s: dropped
    EXPECT_FALSE(feed->IsConnected());
    ASSERT_TRUE(WaitFor([&] { return peer.Accepted() == 2 && feed->IsConnected(); }));
    EXPECT_EQ(frame.Count("toast Disconnected"), 1u);
    feed->StopReader();
    EXPECT_TRUE(JoinsPromptly(feed));
}

// The timer takes its time before it checks; a connection made in between is stamped later than
// that time and is not silent. A receipt an hour ahead means the clock went back: dropped.
TEST(FeedConnection, AReceiptAfterTheTimersTimeIsNoSilenceButAClockSetBackDrops)
{
    RecordingFrame frame;
    StubPeer peer([&](int fd, int) { peer.HoldOpen(fd); });
    auto feed = MakeFeed(frame, peer.Port());
    feed->StartReader();
    ASSERT_TRUE(WaitFor([&] { return feed->IsConnected(); }));
    const FILETIME receipt = feed->LastReceipt();
    const FILETIME ms = kFileTimePerSecond / 1000;
    feed->CheckConnection(receipt - 300 * ms);
    EXPECT_TRUE(feed->IsConnected());
    EXPECT_EQ(frame.Count("pane connected"), 1u);
    feed->CheckConnection(receipt - 3600 * kFileTimePerSecond);
    EXPECT_FALSE(feed->IsConnected());
    feed->StopReader();
    EXPECT_TRUE(JoinsPromptly(feed));
}

TEST(FeedConnection, LatencyIsHalfTheRoundTripOfTheServerTime)
{
    RecordingFrame frame;
    StubPeer peer([&](int fd, int) {
        uint16_t type;
        std::vector<uint8_t> p;
        if (peer.RecvFrame(fd, &type, &p) && type == 1) {
            QThread::msleep(80);
            peer.Send(fd, Frame(1, std::vector<uint8_t>(p.begin(), p.begin() + 8)));
        }
        peer.HoldOpen(fd);
    });
    auto feed = MakeFeed(frame, peer.Port());
    feed->StartReader();
    ASSERT_TRUE(WaitFor([&] { return feed->IsConnected(); }));
    feed->CheckConnection(FileTimeNow());
    ASSERT_TRUE(WaitFor([&] { return feed->Latency() != 0; }));
    EXPECT_GE(feed->Latency(), 40);
    EXPECT_LT(feed->Latency(), 40 + 5000) << "a hang guard, not a speed limit";
    feed->StopReader();
    EXPECT_TRUE(JoinsPromptly(feed));
}

// ---------------------------------------------------------------- stop

TEST(FeedConnection, StopWakesTheReaderInEveryWait)
{
    RecordingFrame frame;
    StubPeer silent([&](int fd, int) { silent.HoldOpen(fd); });

    struct Case {
        const char* what;
        int reconnectDelayMs;
        bool proxy;
    };
    for (const Case& c : {Case{"waiting to connect", 60'000, false}, Case{"connected to a silent server", 0, false},
                          Case{"in a proxy handshake that never answers", 0, true}}) {
        auto feed = MakeFeed(frame, silent.Port(), c.reconnectDelayMs);
        sFeedTiming t = feed->Timing();
        t.handshakeTimeoutMs = 60'000;
        feed->SetTiming(t);
        if (c.proxy)
            feed->SetProxy(true, QStringLiteral("127.0.0.1"), silent.Port(), 2);
        const int before = silent.Accepted();
        feed->StartReader();
        if (c.reconnectDelayMs == 0) {
            ASSERT_TRUE(WaitFor([&] { return silent.Accepted() > before; })) << c.what;
        }
        if (!c.proxy && c.reconnectDelayMs == 0) {
            ASSERT_TRUE(WaitFor([&] { return feed->IsConnected(); })) << c.what;
        }
        feed->StopReader();
        EXPECT_TRUE(JoinsPromptly(feed)) << c.what;
        EXPECT_FALSE(feed->IsConnected()) << c.what;
    }
}

// ---------------------------------------------------------------- server choice

TEST(FeedConnection, FailedAttemptsWalkTheServerListThenStayOnTheServerThatWorks)
{
    RecordingFrame frame;
    StubPeer server([&](int fd, int n) {
        if (n == 1)
            return;  // the first connection closes at once
        server.HoldOpen(fd);
    });
    const QString local = QStringLiteral("127.0.0.1");
    frame.servers = {{local, RefusedPort()}, {local, RefusedPort()}, {local, server.Port()}};
    auto feed = MakeFeed(frame, frame.servers[0].port);
    frame.feed = feed;
    feed->StartReader();
    ASSERT_TRUE(WaitFor([&] { return server.Accepted() == 2 && feed->IsConnected(); }));
    std::vector<std::string> selects;
    for (const auto& c : frame.Calls())
        if (c.rfind("select", 0) == 0)
            selects.push_back(c);
    // A connection that ends after it was made does not move to another server.
    EXPECT_EQ(selects, (std::vector<std::string>{"select 1", "select 2"}));
    EXPECT_EQ(feed->ServerIndex(), 2);
    feed->StopReader();
    EXPECT_TRUE(JoinsPromptly(feed));
}

TEST(FeedConnection, TheManualServerIsRetriedWithoutWalkingTheList)
{
    RecordingFrame frame;
    StubPeer listed([&](int fd, int) { listed.HoldOpen(fd); });
    frame.servers = {{QStringLiteral("127.0.0.1"), listed.Port()}};
    auto feed = MakeFeed(frame, listed.Port());
    frame.feed = feed;
    feed->SetManualServer(true, QStringLiteral("127.0.0.1"), RefusedPort());
    feed->StartReader();
    // Each attempt stamps the receipt time; wait for several failed ones.
    FILETIME seen = 0;
    int attempts = 0;
    ASSERT_TRUE(WaitFor([&] {
        if (feed->LastReceipt() != seen) {
            seen = feed->LastReceipt();
            ++attempts;
        }
        return attempts >= 4;
    }));
    EXPECT_FALSE(frame.Has("select"));
    EXPECT_EQ(listed.Accepted(), 0);
    EXPECT_EQ(feed->ServerPort(), feed->ManualPort());
    feed->StopReader();
    EXPECT_TRUE(JoinsPromptly(feed));
}

// ---------------------------------------------------------------- proxy failures

TEST(FeedConnection, ProxyFailuresAreRecordedAndRetried)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> reply;  // empty: never answer
        int code;
    };
    for (const Case& c : {Case{"no acceptable method", B({5, 0xFF}), net::kSocksNoMethod},
                          Case{"short answer", B({5}), net::kSocksShortOrRefused},
                          Case{"stalls", {}, net::kSocksShortOrRefused}}) {
        RecordingFrame frame;
        StubPeer proxy([&](int fd, int) {
            uint8_t greeting[3];
            if (!proxy.Recv(fd, greeting, 3))
                return;
            if (c.reply.empty()) {
                proxy.HoldOpen(fd);
                return;
            }
            proxy.Send(fd, c.reply);
        });
        auto feed = MakeFeed(frame, 4003);
        sFeedTiming t = feed->Timing();
        t.handshakeTimeoutMs = 100;
        feed->SetTiming(t);
        feed->SetProxy(true, QStringLiteral("127.0.0.1"), proxy.Port(), 2);
        feed->StartReader();
        EXPECT_TRUE(WaitFor([&] { return proxy.Accepted() >= 2; })) << c.what;
        EXPECT_EQ(feed->ProxyFailure(), c.code) << c.what;
        EXPECT_FALSE(feed->IsConnected()) << c.what;
        feed->StopReader();
        EXPECT_TRUE(JoinsPromptly(feed)) << c.what;
        proxy.Stop();
    }

    // A proxy that cannot be reached.
    RecordingFrame frame;
    auto feed = MakeFeed(frame, 4003);
    feed->SetProxy(true, QStringLiteral("127.0.0.1"), RefusedPort(), 1);
    feed->StartReader();
    EXPECT_TRUE(WaitFor([&] { return feed->ProxyFailure() == net::kSocksUnreachable; }));
    feed->StopReader();
    EXPECT_TRUE(JoinsPromptly(feed));
}

TEST(FeedConnection, ThroughAProxyTheTargetIsTheCurrentServer)
{
    RecordingFrame frame;
    std::vector<uint8_t> request;
    StubPeer proxy([&](int fd, int) {
        uint8_t greeting[3];
        request.resize(10);
        if (!proxy.Recv(fd, greeting, 3) || !proxy.Send(fd, B({5, 0})) || !proxy.Recv(fd, request.data(), 10))
            return;
        // A bound address given as a name; then the proxy carries the feed.
        proxy.Send(fd, Cat(Cat(B({5, 0, 0, 3, 4}), Str("host")), Cat(B({0, 1}), QuoteFrame(3))));
        proxy.HoldOpen(fd);
    });
    auto feed = MakeFeed(frame, 4321);
    feed->SetManualServer(true, QStringLiteral("127.0.0.1"), 1);  // not applied behind a proxy
    feed->SetProxy(true, QStringLiteral("127.0.0.1"), proxy.Port(), 2);
    feed->StartReader();
    ASSERT_TRUE(WaitFor([&] { return frame.Has("quote 3 "); }));
    EXPECT_EQ(request, B({5, 1, 0, 1, 127, 0, 0, 1, 0x10, 0xE1}));
    EXPECT_EQ(feed->ProxyFailure(), 0);
    EXPECT_TRUE(feed->IsConnected());
    feed->StopReader();
    EXPECT_TRUE(JoinsPromptly(feed));
}

TEST(FeedConnection, ABusyUiThreadHoldsTheReaderBackAndLosesNothing)
{
    RecordingFrame frame;
    constexpr uint32_t kQuotes = 20000;  // 480 KB
    StubPeer peer([&](int fd, int) {
        std::vector<uint8_t> all;
        for (uint32_t i = 0; i < kQuotes; ++i) {
            auto q = QuoteFrame(i);
            all.insert(all.end(), q.begin(), q.end());
        }
        peer.Send(fd, all);
        peer.HoldOpen(fd);
    });
    auto feed = MakeFeed(frame, peer.Port());
    sFeedTiming t = feed->Timing();
    t.inboxLimitBytes = 64 * 1024;
    feed->SetTiming(t);
    feed->StartReader();
    // The UI thread does not run: the reader stops once the hand-over holds its limit.
    ASSERT_TRUE(SpinUntil([&] { return feed->BytesReceived() > t.inboxLimitBytes; }));
    QThread::msleep(200);
    EXPECT_LT(feed->BytesReceived(), kQuotes * 24u);
    // Once it runs, every quote arrives, in order.
    ASSERT_TRUE(WaitFor([&] { return frame.Count("quote") == kQuotes; }, 60000));
    const auto calls = frame.Calls();
    for (uint32_t i = 0; i < kQuotes; i += 997)
        EXPECT_EQ(calls[i].rfind("quote " + std::to_string(i) + " ", 0), 0u) << i;
    feed->StopReader();
    EXPECT_TRUE(JoinsPromptly(feed));
}

TEST(FeedConnection, AHandlerThatRunsAnEventLoopIsNeverEnteredAgain)
{
    // A handler that runs the event loop (a wait, a dialog someone forgot to post): the
    // messages after it wait until it returns, whatever arrives meanwhile, then come in order.
    struct LoopingFrame : RecordingFrame {
        void OnExchangesStamp(uint32_t stamp) override
        {
            RecordingFrame::OnExchangesStamp(stamp);
            const size_t quotes = Count("quote"), stamps = Count("exchangesstamp");
            // Until the reader has handed over everything, a hang guard aside.
            WaitFor([&] { return feed.lock() && feed.lock()->BytesReceived() >= total; });
            quotesInside += Count("quote") - quotes;
            nestedStamps += Count("exchangesstamp") - stamps;
        }
        std::atomic<uint64_t> total{0};
        size_t quotesInside = 0, nestedStamps = 0;
    } frame;
    const auto stamp = Frame(11, RecordWriter().U32(7));
    const auto first = Cat(stamp, QuoteFrame(1));
    const auto later = Cat(Cat(QuoteFrame(2), stamp), QuoteFrame(3));
    frame.total = first.size() + later.size();
    StubPeer peer([&](int fd, int) {
        // The stamp and quote 1 come as one batch, quote 2, another stamp and quote 3 later.
        peer.Send(fd, first);
        QThread::msleep(100);
        peer.Send(fd, later);
        peer.HoldOpen(fd);
    });
    auto feed = MakeFeed(frame, peer.Port());
    frame.feed = feed;
    feed->StartReader();
    ASSERT_TRUE(WaitFor([&] { return frame.Has("quote 3 "); }));
    EXPECT_EQ(frame.quotesInside, 0u) << "messages were dispatched inside a handler";
    EXPECT_EQ(frame.nestedStamps, 0u);
    std::vector<std::string> order;
    for (const auto& c : frame.Calls())
        if (c.rfind("quote", 0) == 0 || c.rfind("exchangesstamp", 0) == 0)
            order.push_back(c.substr(0, c.find(' ', c.find(' ') + 1)));
    EXPECT_EQ(order, (std::vector<std::string>{"exchangesstamp 7", "quote 1", "quote 2", "exchangesstamp 7", "quote 3"}));
    feed->StopReader();
    EXPECT_TRUE(JoinsPromptly(feed));
}

TEST(FeedConnection, BoxesAskedForByMessagesLetEveryLaterMessageThrough)
{
    // Two messages that ask for a box in one read: the box comes after the dispatch, once, and
    // while it is open (its event loop runs until the last quote came) the messages behind flow.
    struct Case {
        const char* what;
        std::vector<uint8_t> box;
    };
    const Case cases[] = {
        {"no tick permission (82)", Frame(82)},
        {"login refused (17)", Frame(17, RecordWriter().U32(0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingFrame frame;
        MessageBoxRecorder boxes;
        int timedOut = 0;
        boxes.WhileOpen([&](const MessageBoxCall&) {
            timedOut += WaitFor([&] { return frame.Has("quote 3 "); }) ? 0 : 1;
        });
        StubPeer peer([&](int fd, int) {
            // Both boxes and quote 1 in one segment: nothing else arrives until later.
            peer.Send(fd, Cat(Cat(c.box, c.box), QuoteFrame(1)));
            QThread::msleep(300);
            peer.Send(fd, Cat(QuoteFrame(2), QuoteFrame(3)));
            peer.HoldOpen(fd);
        });
        auto feed = MakeFeed(frame, peer.Port());
        feed->StartReader();
        EXPECT_TRUE(WaitFor([&] { return !boxes.Calls().empty() && frame.Has("quote 3 "); }, 15000));
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].repeats->count, 1);
        EXPECT_EQ(timedOut, 0) << "a box held the messages behind it up";
        std::vector<std::string> quotes;
        for (const auto& call : frame.Calls())
            if (call.rfind("quote", 0) == 0)
                quotes.push_back(call.substr(0, 7));
        EXPECT_EQ(quotes, (std::vector<std::string>{"quote 1", "quote 2", "quote 3"}));
        feed->StopReader();
        EXPECT_TRUE(JoinsPromptly(feed));
    }
}

// ---------------------------------------------------------------- turns of the hand-over

TEST(FeedInbox, ATurnTakesWhatWaitedWhenItBeganAndEndsWhenItsTimeIsUp)
{
    // Inbox batches of `count` one-byte messages numbered from `first`, framed as the reader frames them.
    auto batch = [](int first, int count) {
        std::vector<uint8_t> b;
        for (int i = 0; i < count; ++i)
            b.insert(b.end(), {1, 0, uint8_t(first + i)});
        return b;
    };
    struct Case {
        const char* what;
        std::chrono::nanoseconds budget;
        int waiting;      // messages in the inbox as the turn begins
        int putAfter;     // the reader puts 10 more after this many were handled (-1: never)
        int firstTurn;    // messages the first turn hands on
        bool asksAgain;   // the first turn asks for another through `wake`
    };
    const Case cases[] = {
        {"the reader fills the inbox during the turn", CFeedInbox::kTurnBudget, 5, 2, 5, false},
        {"the time is up", 0ns, 100, -1, 31, true},
        {"all done in time", CFeedInbox::kTurnBudget, 100, -1, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFeedInbox inbox;
        std::vector<uint8_t> b = batch(0, c.waiting);
        ASSERT_TRUE(inbox.Put(b));
        std::vector<int> seen;
        int wakes = 0;
        bool laterPutAsked = false;
        auto handle = [&](const uint8_t* body, size_t n) {
            ASSERT_EQ(n, 1u);
            seen.push_back(body[0]);
            if (int(seen.size()) == c.putAfter) {
                std::vector<uint8_t> more = batch(c.waiting, 10);
                laterPutAsked = inbox.Put(more);
            }
        };
        auto wake = [&] { ++wakes; };
        inbox.Drain([] { return true; }, handle, wake, c.budget);
        EXPECT_EQ(int(seen.size()), c.firstTurn);
        // Asked for by the put itself, or by the turn that stopped early: never lost.
        if (c.putAfter >= 0) {
            EXPECT_TRUE(laterPutAsked || wakes > 0);
        }
        if (c.asksAgain) {
            EXPECT_GT(wakes, 0);
        }
        // Later turns hand on the rest in order.
        for (int turn = 0; turn < 20; ++turn)
            inbox.Drain([] { return true; }, handle, wake, c.budget);
        const int total = c.waiting + (c.putAfter >= 0 ? 10 : 0);
        ASSERT_EQ(int(seen.size()), total);
        for (int i = 0; i < total; ++i)
            EXPECT_EQ(seen[size_t(i)], i);
    }
}

TEST(FeedInbox, ACallDuringATurnHandsOnNothingAndTheTurnAsksForTheNext)
{
    CFeedInbox inbox;
    std::vector<uint8_t> b = {1, 0, 0, 1, 0, 1, 1, 0, 2};
    ASSERT_TRUE(inbox.Put(b));
    std::vector<int> seen;
    int wakes = 0, nestedRan = 0;
    std::function<void(const uint8_t*, size_t)> handle = [&](const uint8_t* body, size_t) {
        seen.push_back(body[0]);
        if (body[0] == 0) {
            // More comes in, and the call it asked for arrives while this handler still runs.
            std::vector<uint8_t> more = {1, 0, 3};
            inbox.Put(more);
            nestedRan += inbox.Drain([] { return true; }, handle, [&] { ++wakes; }) ? 1 : 0;
        }
    };
    EXPECT_TRUE(inbox.Drain([] { return true; }, handle, [&] { ++wakes; }));
    EXPECT_EQ(nestedRan, 0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(wakes, 1) << "the missed call was not asked for again";
    EXPECT_TRUE(inbox.Drain([] { return true; }, handle, [&] { ++wakes; }));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}
