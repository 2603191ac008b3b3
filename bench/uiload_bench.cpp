// The window under the quote server's full rate: the main frame (offscreen), logged in to the
// local quote server in blast mode (quotes for eight symbols as fast as the socket takes them).
//  - TimerLatenessUnderBlast: with 100 chart windows. A 16 ms timer runs on the UI thread
//    meanwhile; reports how late it fired (50th and 99th percentile, largest), how many quotes
//    the core took and the process's memory as the run began and ended (resident, in MB).
//  - QuoteWindowsUnderBlast: with a rates window of the eight symbols, a time and sales window
//    and a market watch, for 20 s: the quotes the core took, the memory as the run began and
//    at its largest; then the server is killed, and the time until the terminal has shown what
//    the server had sent (the feed disconnected and nothing left to dispatch) and the messages
//    it dispatched after the kill.
//  - MarketWatchOfTenThousandTiles: a market watch of 10,000 tiles, one per symbol of a server of
//    10,000 symbols pricing each twice a second; the 16 ms timer's lateness over 10 s.

#include <benchmark/benchmark.h>

#include "bench/frame_support.h"
#include "bench/quoteserver_support.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "core/feed/feedrecords.h"
#include "platform/datafolder.h"
#include "platform/record.h"
#include "resources/commands.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"
#include "windows/quotes/marketwatch.h"
#include "windows/quotes/timesales.h"
#include "windows/rates/rateswindows.h"

#include <signal.h>

using namespace kh;

namespace {

constexpr int kCharts = 100;
constexpr int kTimerMs = 16;
constexpr int kRunMs = 10'000;
const QString kProfile = QStringLiteral("UiLoad");

bench::LazyServer* g_blast = nullptr;

// Resident memory in MB.
double ResidentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * 4096.0 / (1 << 20) : 0;
}

// How late a 16 ms timer fires while the event loop runs for `ms`: how often it fired, the 50th
// and 99th percentile and the largest, in ms, into the counters. `onFire` runs at each firing.
void TimerLateness(benchmark::State& state, int ms, const std::function<void()>& onFire = {})
{
    std::vector<double> late;
    QElapsedTimer clock;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    qint64 last = 0;
    clock.start();
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        late.push_back(std::max(0.0, double(now - last) / 1e6 - kTimerMs));
        last = now;
        if (onFire)
            onFire();
    });
    timer.start(kTimerMs);
    bench::Pause(ms);
    timer.stop();
    std::sort(late.begin(), late.end());
    auto at = [&](double q) { return late.empty() ? 0.0 : late[std::min(late.size() - 1, size_t(q * double(late.size())))]; };
    state.counters["fired"] = double(late.size());
    state.counters["late_p50_ms"] = at(0.50);
    state.counters["late_p99_ms"] = at(0.99);
    state.counters["late_max_ms"] = late.empty() ? 0.0 : late.back();
}

void TimerLatenessUnderBlast(benchmark::State& state)
{
    const uint16_t port = g_blast->Port();
    if (port == 0) {
        state.SkipWithError("no quote server");
        return;
    }
    std::unique_ptr<CMainFrame> frame = bench::StartFrame(state, kProfile, port);
    if (!frame)
        return;
    const char* symbols[] = {"EURUSD", "GBPUSD", "USDJPY", "USDCHF", "AUDUSD", "USDCAD", "NZDUSD", "EURGBP"};
    const int periods[] = {1, 5, 15, 30, 60, 240, 1440, 2, 3, 10, 20, 120, 180};
    for (int i = 0; i < kCharts; ++i)
        frame->OpenChart(QString::fromLatin1(symbols[i % 8]), periods[(i / 8) % std::size(periods)]);
    auto* core = frame->Core();
    auto quotes = [&] { return core->DataFeed()->HandledMessages(msg::msgQuote) + core->DataFeed()->HandledMessages(msg::msgPackedQuote); };
    if (!bench::WaitFor([&] { return quotes() > 10'000; }, 30'000)) {
        state.SkipWithError("no blast from the server");
        return;
    }
    // Timed once every chart's history is in: the steady state of a trading day.
    auto synchronised = [&] {
        CHistoryBank& bank = frame->Core()->Histories();
        for (int i = 0; i < bank.GetCount(); ++i)
            if (const CHistory* h = bank.GetAt(i); !h->IsActive() || h->PendingCount() > 0)
                return false;
        return true;
    };
    bench::WaitFor(synchronised, 60'000);
    state.counters["synchronised"] = synchronised() ? 1 : 0;

    const double rssStart = ResidentMb();
    double rssMax = rssStart;
    uint64_t quotesInRun = 0;
    for (auto _ : state) {
        const uint64_t before = quotes();
        TimerLateness(state, kRunMs, [&] { rssMax = std::max(rssMax, ResidentMb()); });
        quotesInRun = quotes() - before;
    }
    state.counters["quotes_per_s"] = double(quotesInRun) * 1000.0 / kRunMs;
    state.counters["rss_start_mb"] = rssStart;
    state.counters["rss_max_mb"] = rssMax;
    frame->close();
    frame.reset();
}
BENCHMARK(TimerLatenessUnderBlast)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void MarketWatchOfTenThousandTiles(benchmark::State& state)
{
    constexpr int kTiles = 10'000;
    QProcess server;
    const uint16_t port = bench::StartQuoteServer(
        server, {QStringLiteral("--symbols"), QString::number(kTiles), QStringLiteral("--rate"), QStringLiteral("2")});
    if (port == 0) {
        state.SkipWithError("no quote server");
        return;
    }
    std::unique_ptr<CMainFrame> frame = bench::StartFrame(state, kProfile + QStringLiteral("Tiles"), port);
    if (!frame)
        return;
    const QStringList names = bench::CatalogueNames(state, *frame, kTiles);
    if (names.isEmpty())
        return;
    CMarketWatchFrame* watch = OpenMarketWatch(*frame);
    watch->resize(1200, 900);
    watch->View().ClearTiles();
    for (const QString& name : names)
        watch->View().AddAfterLast(name);
    const auto feed = frame->Core()->DataFeed();
    auto quotes = [&] { return feed->HandledMessages(msg::msgQuote) + feed->HandledMessages(msg::msgTrade); };
    bench::WaitFor([&] { return quotes() > 20'000; }, 60'000);
    for (auto _ : state) {
        const uint64_t before = quotes();
        QElapsedTimer clock;
        clock.start();
        TimerLateness(state, kRunMs);
        state.counters["quotes_per_s"] = double(quotes() - before) * 1000.0 / double(clock.elapsed());
    }
    state.counters["tiles"] = double(watch->View().Tiles().size());
    frame->close();
    frame.reset();
}
BENCHMARK(MarketWatchOfTenThousandTiles)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void QuoteWindowsUnderBlast(benchmark::State& state)
{
    constexpr int kBlastMs = 20'000;
    // A server of its own: this one is killed.
    QProcess server;
    const uint16_t port = bench::StartBlastServer(server);
    if (port == 0) {
        state.SkipWithError("no quote server");
        return;
    }
    std::unique_ptr<CMainFrame> frame = bench::StartFrame(state, kProfile + QStringLiteral("Windows"), port);
    if (!frame)
        return;
    const QStringList blast{QStringLiteral("EURUSD"), QStringLiteral("GBPUSD"), QStringLiteral("USDJPY"),
                            QStringLiteral("USDCHF"), QStringLiteral("AUDUSD"), QStringLiteral("USDCAD"),
                            QStringLiteral("NZDUSD"), QStringLiteral("EURGBP")};
    frame->Ui().Router().Dispatch(res::cmd::Rates);
    CRatesView& rates = frame->RatesWindows()->Frames().back()->View();
    rates.RemoveAllRows();
    for (const QString& name : blast)
        rates.AddRow(name, 0);
    OpenTimeSales(*frame, QStringLiteral("EURUSD"));
    OpenMarketWatch(*frame);
    const auto feed = frame->Core()->DataFeed();
    auto quotes = [&] { return feed->HandledMessages(msg::msgQuote) + feed->HandledMessages(msg::msgPackedQuote); };
    if (!bench::WaitFor([&] { return quotes() > 10'000; }, 30'000)) {
        state.SkipWithError("no blast from the server");
        return;
    }
    const double rssStart = ResidentMb();
    double rssMax = rssStart;
    for (auto _ : state) {
        const uint64_t before = quotes();
        QElapsedTimer clock;
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, [&] { rssMax = std::max(rssMax, ResidentMb()); });
        sample.start(100);
        clock.start();
        bench::Pause(kBlastMs);
        sample.stop();
        state.counters["quotes_per_s"] = double(quotes() - before) * 1000.0 / double(clock.elapsed());
        // The server dies; what it had sent still reaches the windows, then the feed sees the
        // end. Measured to the last quote dispatched, once the feed is down and a second passed
        // without one.
        const uint64_t atKill = quotes();
        ::kill(pid_t(server.processId()), SIGKILL);
        QElapsedTimer drain;
        drain.start();
        uint64_t seen = atKill;
        qint64 lastQuoteMs = 0;
        bench::WaitFor(
            [&] {
                if (quotes() != seen) {
                    seen = quotes();
                    lastQuoteMs = drain.elapsed();
                }
                return !feed->IsConnected() && drain.elapsed() - lastQuoteMs > 1000;
            },
            900'000);
        state.counters["replay_after_kill_ms"] = double(lastQuoteMs);
        state.counters["dispatched_after_kill"] = double(seen - atKill);
    }
    state.counters["rss_start_mb"] = rssStart;
    state.counters["rss_max_mb"] = rssMax;
    server.waitForFinished(3000);
    frame->close();
    frame.reset();
}
BENCHMARK(QuoteWindowsUnderBlast)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    // Settings and data in a folder of this run alone.
    QTemporaryDir home;
    bench::UseScratchHome(home);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KavelHalvora"));
    bench::LazyServer blast({QStringLiteral("--blast")});
    g_blast = &blast;
    return bench::RunBenchmarks(argc, argv);
}
