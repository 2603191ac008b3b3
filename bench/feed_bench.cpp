// Quotes per second from the local quote server's blast mode (messages 2 and 60 alternating):
//  - FeedPipeline: the feed's reader thread, the hand-over to the UI thread and the dispatcher,
//    up to the main frame's quote handler;
//  - BareReadDecode: one thread reading the same server's stream and decoding the quotes, with
//    nothing else, for comparison.
// Each takes its own connection to one server process, one after the other.

#include "core/feed/datafeed.h"
#include "core/feed/feedproto.h"
#include "core/feed/feedsocket.h"
#include "core/feed/feedhost.h"

#include <benchmark/benchmark.h>

#include "bench/quoteserver_support.h"

#include <QCoreApplication>
#include <QProcess>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

using namespace kh;

namespace {

// One iteration ends after at least this many further quotes, so the time shown is per 200,000
// quotes while the rate comes from SetItemsProcessed.
constexpr uint64_t kQuotesPerIteration = 200'000;

// Set by main before the benchmarks run and dereferenced unchecked, so it must point to a live
// server for the whole run.
bench::LazyServer* g_server = nullptr;  // blast mode

// The counters are plain, not atomic: OnQuote has to run on the thread that reads them, the one
// processing events in FeedPipeline.
class CountingFrame final : public IFeedHost {
public:
    void OnQuote(const sQuoteRecord& q) override
    {
        ++quotes;
        sum += q.bid;
    }
    void OnLoginAccepted(uint32_t) override { loggedIn = true; }
    uint64_t quotes = 0;
    double sum = 0;
    bool loggedIn = false;
};

void FeedPipeline(benchmark::State& state)
{
    const uint16_t port = g_server->Port();
    if (port == 0) {
        state.SkipWithError("no quote server");
        return;
    }
    CountingFrame frame;
    auto feed = std::make_shared<CDataFeed>(frame);
    sFeedTiming t;
    t.reconnectDelayMs = 0;
    feed->SetTiming(t);
    feed->SetServer(QStringLiteral("127.0.0.1"), port, 0);
    // As a confirmed login dialog leaves it: the server accepts any login.
    feed->LoginFlow().SetLogin(QStringLiteral("bench"), QStringLiteral("bench"));
    feed->LoginFlow().SetPasswordReady(true);
    feed->StartReader();
    // Connection, login and the first quote happen here, outside the timed loop.
    if (!bench::WaitFor([&] { return frame.quotes > 0; }, 10'000)) {
        state.SkipWithError("no quotes from the server");
    } else {
        const uint64_t start = frame.quotes;
        for (auto _ : state) {
            // The target is relative to the present count because one round of events may
            // overshoot: if an iteration ends at 200,350, the next runs to 400,350. The surplus
            // still counts, as the total is taken from the counter and not from the iterations.
            const uint64_t target = frame.quotes + kQuotesPerIteration;
            while (frame.quotes < target)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        state.SetItemsProcessed(int64_t(frame.quotes - start));
        benchmark::DoNotOptimize(frame.sum);
    }
    // The reader is stopped and joined before the feed is released; events still queued are then
    // run while `frame` exists.
    feed->StopReader();
    feed->JoinReader();
    feed.reset();
    QCoreApplication::processEvents();
}

void BareReadDecode(benchmark::State& state)
{
    const uint16_t port = g_server->Port();
    if (port == 0) {
        state.SkipWithError("no quote server");
        return;
    }
    uint32_t addr;
    net::ResolveIPv4("127.0.0.1", &addr);
    int fd = net::ConnectIPv4(addr, port, 5000, -1);
    if (fd < 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    const auto login = feed::EncodeLogin(sLoginInfo{}, 0);
    net::SendAll(fd, login.data(), login.size(), 5000, -1);

    // Unparsed bytes stay at the front, `have` of them. A frame takes at most 2 + 65,535 bytes, so
    // an incomplete one always leaves room for the next read.
    std::vector<uint8_t> buf(256 * 1024);
    size_t have = 0;
    uint64_t quotes = 0;
    double sum = 0;
    // Reads and decodes until `target` quotes came; false when the stream ends.
    auto readUntil = [&](uint64_t target) {
        while (quotes < target) {
            if (net::WaitReadable(fd, 5000, -1) != net::Io::Ok)
                return false;
            ssize_t r = ::recv(fd, buf.data() + have, buf.size() - have, 0);
            if (r <= 0) {
                if (r < 0 && errno == EAGAIN)
                    continue;
                return false;
            }
            have += size_t(r);
            size_t pos = 0;
            while (have - pos >= 2) {
                // The little-endian length counts the type and body but not itself: bytes 16 00
                // (hex) give n = 22, a frame of 24 bytes.
                const size_t n = size_t(buf[pos] | (buf[pos + 1] << 8));
                // An incomplete frame waits for the next read.
                if (n < 2 || have - pos < 2 + n)
                    break;
                const uint8_t* body = buf.data() + pos + 2;
                const uint16_t type = uint16_t(body[0] | (body[1] << 8));
                if (type == msg::msgQuote && n >= 22) {
                    sQuoteRecord q;
                    std::memcpy(&q, body + 2, sizeof q);
                    sum += q.bid;
                    ++quotes;
                } else if (type == msg::msgPackedQuote && n >= 14) {
                    if (auto q = feed::UnpackQuote(body + 2)) {
                        sum += q->bid;
                        ++quotes;
                    }
                }
                // Messages of other types are stepped over by their length, which keeps the parser
                // on frame boundaries.
                pos += 2 + n;
            }
            // With have = 1000 and pos = 984, the last 16 bytes move to the front and the next
            // read appends at offset 16. The ranges may overlap, hence memmove.
            std::memmove(buf.data(), buf.data() + pos, have - pos);
            have -= pos;
        }
        return true;
    };
    if (!readUntil(1)) {
        state.SkipWithError("no quotes from the server");
    } else {
        const uint64_t start = quotes;
        for (auto _ : state) {
            if (!readUntil(quotes + kQuotesPerIteration)) {
                state.SkipWithError("the stream ended");
                break;
            }
        }
        state.SetItemsProcessed(int64_t(quotes - start));
        benchmark::DoNotOptimize(sum);
    }
    ::close(fd);
}

// Wall-clock time, because this thread's processor time would leave out waiting and the feed's
// reader thread.
BENCHMARK(BareReadDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(FeedPipeline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    // A send to a connection the server has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    bench::LazyServer server({QStringLiteral("--blast")});
    g_server = &server;
    return bench::RunBenchmarks(argc, argv);
}
