// The quote windows under a heavy quote stream: the main frame (offscreen) logged in to a quote
// server pricing 200 symbols.
//  - RatesWindowUnderFullRate: one rates window of the 200 symbols priced as fast as the socket
//    takes them; the share of the UI thread's time spent on the window (its ticker events, its
//    cells, its painting) over 10 s.
//  - QuotesOnAPage/offered_N: a server of its own offering N prices a second (N / 200 for each
//    symbol), or as many as the socket takes (ceiling). Two sides, each measured on its own: the
//    core alone (the 200 symbols subscribed, no window) and a page as a trader keeps one (10
//    one-minute charts of the first 10 symbols, a rates window of the 200 and a market watch of
//    200 tiles).
//  - QuotesWithAndWithoutWindows: the same two sides without the charts, as fast as the socket
//    takes.
// A side's round starts on a new connection (the last round's backlog in the server's queue, the
// socket and the inbox goes with the old one), lets it settle and measures 3 s; the event loop
// sleeps between events meanwhile, so the UI thread's processor time is the program's work. Each
// side prints one line: what was offered, what it took, how old the prices were when the core
// took them (its clock less the server's time of the price; packed quotes carry whole seconds
// and are left out), and whether it kept up: "no backlog" when it took at least 98% of what was
// offered with a price age of at most 100 ms at the 99th percentile. Beside it the UI thread's
// processor time over the clock's, how long it waited for a processor (a loaded machine's share:
// a figure taken while it is high is the machine's, not the program's) and its processor time for
// each price. At the end of the run each side's largest offered rate taken with no backlog.

#include <benchmark/benchmark.h>

#include "bench/frame_support.h"
#include "bench/quoteserver_support.h"
#include "bench/schedstat.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include "chart/view/chartview.h"
#include "core/app/marketlistener.h"
#include "core/feed/feedrecords.h"
#include "resources/commands.h"
#include "shell/chartwindows.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"
#include "windows/quotes/marketwatch.h"
#include "windows/rates/rateswindows.h"

using namespace kh;

namespace {

constexpr int kSymbols = 200;
constexpr int kRunMs = 10'000;
constexpr int kRounds = 3, kSettleMs = 1500, kMeasureMs = 3000;
// A side keeps up when it takes this share of what is offered with prices this young.
constexpr double kKeptShare = 0.98, kKeptAgeMs = 100;
const QString kProfile = QStringLiteral("RatesLoad");
bench::LazyServer* g_fullRate = nullptr;  // the 200 symbols as fast as the socket takes them

// Time the UI thread spends delivering events to the rates window and its children; nested
// deliveries inside a counted one are not counted again.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    QWidget* window = nullptr;
    qint64 nanos = 0;
    uint64_t chartPaints = 0;  // paint events the charts took
    std::unordered_map<const QObject*, uint64_t> paintsOf;  // the same, chart by chart

    bool notify(QObject* receiver, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && qobject_cast<CChartView*>(receiver)) {
            ++chartPaints;
            ++paintsOf[receiver];
        }
        auto* w = qobject_cast<QWidget*>(receiver);
        const bool mine = !m_inside && window && w && (w == window || window->isAncestorOf(w));
        if (!mine)
            return QApplication::notify(receiver, e);
        m_inside = true;
        QElapsedTimer t;
        t.start();
        const bool done = QApplication::notify(receiver, e);
        nanos += t.nsecsElapsed();
        m_inside = false;
        return done;
    }

private:
    bool m_inside = false;
};

TimedApplication& App() { return *static_cast<TimedApplication*>(QCoreApplication::instance()); }

// The shared server's port; 0 with the benchmark skipped when it did not start.
uint16_t FullRatePort(benchmark::State& state)
{
    const uint16_t port = g_fullRate->Port();
    if (port == 0)
        state.SkipWithError("no quote server");
    return port;
}

// The prices the feed handed on: one message for each price event the server makes for a symbol
// (2, 8, 60, 64, 65, 71..78, 100, 101), so that what was taken counts what was offered.
uint64_t PricesTaken(const CDataFeed& feed)
{
    uint64_t n = 0;
    for (uint16_t type : {msg::msgQuote, msg::msgTrade, msg::msgPackedQuote, msg::msgStockBid, msg::msgStockAsk,
                          msg::msgTotalBid, msg::msgTotalOffer})
        n += feed.HandledMessages(type);
    for (uint16_t type = msg::msgTradeBatchFirst; type <= msg::msgTradeBatchLast; ++type)
        n += feed.HandledMessages(type);
    return n;
}

void RatesWindowUnderFullRate(benchmark::State& state)
{
    auto& app = App();
    const uint16_t port = FullRatePort(state);
    if (port == 0)
        return;
    std::unique_ptr<CMainFrame> frame = bench::StartFrame(state, kProfile, port);
    if (!frame)
        return;
    const QStringList names = bench::CatalogueNames(state, *frame, kSymbols);
    if (names.isEmpty())
        return;
    frame->Ui().Router().Dispatch(res::cmd::Rates);
    CRatesFrame* window = frame->RatesWindows()->Frames().front();
    window->resize(1800, 1000);
    CRatesView& view = window->View();
    view.RemoveAllRows();
    for (const QString& name : names)
        view.AddRow(name, 0);
    const CDataFeed& feed = *frame->Core()->DataFeed();
    bench::WaitFor([&] { return PricesTaken(feed) > 100'000; }, 30'000);
    app.window = window;
    for (auto _ : state) {
        const uint64_t before = PricesTaken(feed);
        app.nanos = 0;
        QElapsedTimer clock;
        clock.start();
        bench::Pause(kRunMs);
        const double wall = double(clock.nsecsElapsed());
        state.counters["window_share_pct"] = 100.0 * double(app.nanos) / wall;
        state.counters["window_ms_per_s"] = double(app.nanos) / 1e6 / (wall / 1e9);
        state.counters["prices_per_s"] = double(PricesTaken(feed) - before) * 1e9 / wall;
    }
    app.window = nullptr;
    state.counters["rows"] = view.RowCount();
    frame->close();
    frame.reset();
}
BENCHMARK(RatesWindowUnderFullRate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- sides and rounds

// How old the prices are when the core takes them: a histogram of whole milliseconds. A packed
// quote carries its second only (up to 999 ms older than it is), so it is left out.
class AgeProbe final : public IMarketListener {
public:
    void OnSymbolQuote(CSymbol&, const sQuoteRecord& quote, bool) override { Note(quote.time); }
    void OnSymbolTrade(CSymbol&, const sTradeRecord& trade, bool, bool) override { Note(trade.time); }
    void Clear() { m_counts.assign(m_counts.size(), 0); }
    // The age in ms below which a share `q` of the prices were.
    double Percentile(double q) const
    {
        uint64_t total = 0;
        for (uint64_t c : m_counts)
            total += c;
        uint64_t seen = 0;
        for (size_t ms = 0; ms < m_counts.size(); ++ms) {
            seen += m_counts[ms];
            if (total && double(seen) >= q * double(total))
                return double(ms);
        }
        return 0;
    }

private:
    void Note(FILETIME time)
    {
        if (time % kFileTimePerSecond == 0)
            return;
        const FILETIME now = FileTimeNow();
        const uint64_t ms = now > time ? (now - time) / (kFileTimePerSecond / 1000) : 0;
        ++m_counts[std::min<size_t>(size_t(ms), m_counts.size() - 1)];
    }
    std::vector<uint64_t> m_counts = std::vector<uint64_t>(60'001, 0);
};

struct sRound {
    double took = 0;          // prices a second
    double p50 = 0, p99 = 0;  // price age, ms
    double uiBusyPct = 0;     // the UI thread's processor time over the clock's
    double uiWaitPct = 0;     // its wait for a processor (the machine's load) over the clock's
    double uiNsPerPrice = 0;  // the UI thread's processor time for each price taken
    double chartPaints = 0;   // a second, the charts together
    double busiestChart = 0;  // a second, the chart painted most
};

double ThreadNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// A frame with the 200 symbols subscribed and the age probe on its core; rounds on new
// connections.
class Rig {
public:
    explicit Rig(CMainFrame& frame) : m_frame(frame), m_feed(*frame.Core()->DataFeed())
    {
        m_frame.Core()->AddMarketListener(&m_ages);
    }
    ~Rig() { m_frame.Core()->RemoveMarketListener(&m_ages); }

    // The connection taken down and made again, the side settled on it, then measured; nothing
    // when the feed does not come back.
    std::optional<sRound> Round()
    {
        m_feed.Disconnect();
        if (!bench::WaitFor([&] { return !m_feed.IsConnected() && m_feed.PendingBytes() == 0; }, 60'000))
            return std::nullopt;
        const uint64_t before = PricesTaken(m_feed);
        if (!bench::WaitFor([&] { return m_feed.IsConnected() && PricesTaken(m_feed) > before + 1000; }, 60'000))
            return std::nullopt;
        bench::Pause(kSettleMs);
        m_ages.Clear();
        const uint64_t p0 = PricesTaken(m_feed), paints0 = App().chartPaints;
        const auto paintsOf0 = App().paintsOf;
        const double ui0 = ThreadNs(), wait0 = double(bench::RunQueueWaitNs());
        QElapsedTimer clock;
        clock.start();
        bench::Pause(kMeasureMs);
        const double ns = double(clock.nsecsElapsed()), ui = ThreadNs() - ui0;
        const double wait = double(bench::RunQueueWaitNs()) - wait0;
        const double taken = double(PricesTaken(m_feed) - p0);
        sRound r;
        r.took = taken * 1e9 / ns;
        r.p50 = m_ages.Percentile(0.5);
        r.p99 = m_ages.Percentile(0.99);
        r.uiBusyPct = 100.0 * ui / ns;
        r.uiWaitPct = 100.0 * wait / ns;
        r.uiNsPerPrice = taken > 0 ? ui / taken : 0.0;
        r.chartPaints = double(App().chartPaints - paints0) * 1e9 / ns;
        for (const auto& [chart, paints] : App().paintsOf) {
            const auto before = paintsOf0.find(chart);
            const uint64_t more = paints - (before == paintsOf0.end() ? 0 : before->second);
            r.busiestChart = std::max(r.busiestChart, double(more) * 1e9 / ns);
        }
        return r;
    }

private:
    CMainFrame& m_frame;
    CDataFeed& m_feed;
    AgeProbe m_ages;
};

double MedianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// One side's rounds; each figure the median of its rounds.
struct Side {
    const char* name;
    std::vector<sRound> rounds;

    sRound Median() const
    {
        auto of = [&](double sRound::*field) {
            std::vector<double> v;
            for (const sRound& r : rounds)
                v.push_back(r.*field);
            return MedianOf(v);
        };
        sRound m;
        for (double sRound::*field : {&sRound::took, &sRound::p50, &sRound::p99, &sRound::uiBusyPct,
                                      &sRound::uiWaitPct, &sRound::uiNsPerPrice, &sRound::chartPaints,
                                      &sRound::busiestChart})
            m.*field = of(field);
        return m;
    }
};

bool KeptUp(double offered, const sRound& r)
{
    return offered > 0 && r.took >= kKeptShare * offered && r.p99 <= kKeptAgeMs;
}

std::string Thousands(double value)
{
    const std::string digits = std::to_string(int64_t(value + 0.5));
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// The side's line; `offered` 0: as fast as the socket takes.
void PrintSide(const std::string& bench, double offered, const Side& side, bool charts)
{
    const sRound m = side.Median();
    const std::string offer = offered > 0 ? "offered " + Thousands(offered) + " prices/s" : "offered all the socket takes";
    std::string took = "took " + Thousands(m.took) + " prices/s";
    if (offered > 0)
        took += " (" + std::to_string(int(100.0 * m.took / offered + 0.5)) + "%)";
    std::string verdict = "the ceiling";
    if (offered > 0 && KeptUp(offered, m))
        verdict = "no backlog";
    else if (offered > 0)
        verdict = m.took < kKeptShare * offered ? "BACKLOG (took under 98%)" : "BACKLOG (p99 age over 100 ms)";
    std::printf("%s | %-37s | %s | %s | price age p50 %s ms, p99 %s ms | %s | UI thread busy %.0f%%, waited for a "
                "processor %.0f%%, %.0f ns a price",
                bench.c_str(), side.name, offer.c_str(), took.c_str(), Thousands(m.p50).c_str(),
                Thousands(m.p99).c_str(), verdict.c_str(), m.uiBusyPct, m.uiWaitPct, m.uiNsPerPrice);
    if (charts)
        std::printf(", charts painted %.0f times a second (the busiest %.0f, the screen %d Hz)", m.chartPaints,
                    m.busiestChart, int(QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->refreshRate() : 0));
    std::printf(" (median of %zu rounds)\n", side.rounds.size());
    std::fflush(stdout);
}

// The quote windows of both benchmarks: a rates window of the 200 and a market watch of 200
// tiles.
struct QuoteWindows {
    CRatesFrame* rates = nullptr;
    CMarketWatchFrame* watch = nullptr;

    QuoteWindows(CMainFrame& frame, const QStringList& names)
    {
        frame.Ui().Router().Dispatch(res::cmd::Rates);
        rates = frame.RatesWindows()->Frames().back();
        rates->resize(1800, 700);
        CRatesView& view = rates->View();
        view.RemoveAllRows();
        for (const QString& name : names)
            view.AddRow(name, 0);
        watch = OpenMarketWatch(frame);
        watch->resize(4 * kTileSize + 12, 4 * kTileSize + 32);
        watch->View().ClearTiles();
        for (const QString& name : names)
            watch->View().AddAfterLast(name);
    }
    void Close(CMainFrame& frame)
    {
        delete watch;
        rates->close();
        bench::WaitFor([&] { return frame.RatesWindows()->Frames().empty(); }, 5000);
    }
};

// The sides' figures of every QuotesOnAPage run, for the summary at the end.
struct Kept {
    std::vector<double> keptUp, backlog;
    std::optional<double> ceiling;
};
std::map<std::string, Kept>& Summary()
{
    static std::map<std::string, Kept> s;
    return s;
}

void Note(const Side& side, double offered)
{
    Kept& k = Summary()[side.name];
    const sRound m = side.Median();
    if (offered <= 0)
        k.ceiling = m.took;
    else
        (KeptUp(offered, m) ? k.keptUp : k.backlog).push_back(offered);
}

void PrintSummary()
{
    for (const auto& [name, k] : Summary()) {
        // Kept up to the largest rate below the first one with a backlog.
        const double firstBacklog =
            k.backlog.empty() ? 1e300 : *std::min_element(k.backlog.begin(), k.backlog.end());
        double keptTo = 0;
        for (double rate : k.keptUp)
            if (rate < firstBacklog)
                keptTo = std::max(keptTo, rate);
        std::vector<std::string> parts;
        if (keptTo > 0)
            parts.push_back("no backlog up to " + Thousands(keptTo) + " prices/s offered");
        if (!k.backlog.empty())
            parts.push_back("a backlog from " + Thousands(firstBacklog) + " prices/s offered");
        if (k.ceiling)
            parts.push_back("as fast as the socket takes: " + Thousands(*k.ceiling) + " prices/s");
        std::string line = "QuotesOnAPage | " + name;
        for (const std::string& part : parts)
            line += " | " + part;
        std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
}

// ---------------------------------------------------------------- the benchmarks

void QuotesWithAndWithoutWindows(benchmark::State& state)
{
    const uint16_t port = FullRatePort(state);
    if (port == 0)
        return;
    std::unique_ptr<CMainFrame> frame = bench::StartFrame(state, kProfile + QStringLiteral("Both"), port);
    if (!frame)
        return;
    const QStringList names = bench::CatalogueNames(state, *frame, kSymbols);
    if (names.isEmpty())
        return;
    // The core keeps them subscribed whatever the windows do.
    for (const QString& name : names)
        frame->Core()->FindOrCreateSymbol(name);
    Side alone{"core alone", {}}, windows{"rates 200 + market watch 200", {}};
    {
        Rig rig(*frame);
        for (auto _ : state) {
            for (int round = 0; round < kRounds; ++round) {
                std::optional<sRound> r = rig.Round();
                QuoteWindows open(*frame, names);
                std::optional<sRound> w = r ? rig.Round() : std::nullopt;
                open.Close(*frame);
                if (!r || !w) {
                    state.SkipWithError("the feed did not connect again");
                    return;
                }
                alone.rounds.push_back(*r);
                windows.rounds.push_back(*w);
            }
        }
    }
    PrintSide("QuotesWithAndWithoutWindows", 0, alone, false);
    PrintSide("QuotesWithAndWithoutWindows", 0, windows, false);
    const double a = alone.Median().took, w = windows.Median().took;
    state.counters["alone_took_per_s"] = a;
    state.counters["windows_took_per_s"] = w;
    state.counters["alone_over_windows"] = w > 0 ? a / w : 0;
    frame->close();
    frame.reset();
}
BENCHMARK(QuotesWithAndWithoutWindows)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// `offered` prices a second for the 200 symbols together; 0: as many as the socket takes.
void QuotesOnAPage(benchmark::State& state, int offered)
{
    constexpr int kCharts = 10;
    const std::string bench =
        offered > 0 ? "QuotesOnAPage/offered_" + std::to_string(offered / 1000) + "k" : "QuotesOnAPage/ceiling";
    QProcess server;
    const int perSymbol = offered > 0 ? offered / kSymbols : 100'000;
    const uint16_t port = bench::StartQuoteServer(
        server, {QStringLiteral("--symbols"), QString::number(kSymbols), QStringLiteral("--rate"), QString::number(perSymbol)});
    if (port == 0) {
        state.SkipWithError("no quote server");
        return;
    }
    std::unique_ptr<CMainFrame> frame =
        bench::StartFrame(state, kProfile + QStringLiteral("Page%1").arg(offered), port);
    if (!frame)
        return;
    const QStringList names = bench::CatalogueNames(state, *frame, kSymbols);
    if (names.isEmpty())
        return;
    for (const QString& name : names)
        frame->Core()->FindOrCreateSymbol(name);
    Side alone{"core alone", {}}, page{"page: 10 charts, rates 200, watch 200", {}};
    {
        Rig rig(*frame);
        for (auto _ : state) {
            for (int round = 0; round < kRounds; ++round) {
                std::optional<sRound> r = rig.Round();
                for (int i = 0; i < kCharts; ++i)
                    frame->Charts().OpenChart(names[i], 1);
                QuoteWindows open(*frame, names);
                std::optional<sRound> p = r ? rig.Round() : std::nullopt;
                open.Close(*frame);
                frame->Charts().CloseAll();
                if (!r || !p) {
                    state.SkipWithError("the feed did not connect again");
                    return;
                }
                alone.rounds.push_back(*r);
                page.rounds.push_back(*p);
            }
        }
    }
    PrintSide(bench, offered, alone, false);
    PrintSide(bench, offered, page, true);
    Note(alone, offered);
    Note(page, offered);
    const sRound a = alone.Median(), p = page.Median();
    state.counters["offered_per_s"] = offered;
    state.counters["alone_took_per_s"] = a.took;
    state.counters["alone_age_p99_ms"] = a.p99;
    state.counters["alone_kept_up"] = KeptUp(offered, a) ? 1 : 0;
    state.counters["page_took_per_s"] = p.took;
    state.counters["page_age_p99_ms"] = p.p99;
    state.counters["page_kept_up"] = KeptUp(offered, p) ? 1 : 0;
    frame->close();
    frame.reset();
    server.terminate();
    server.waitForFinished(3000);
}
BENCHMARK_CAPTURE(QuotesOnAPage, offered_50k, 50'000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(QuotesOnAPage, offered_100k, 100'000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(QuotesOnAPage, offered_250k, 250'000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(QuotesOnAPage, offered_500k, 500'000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(QuotesOnAPage, ceiling, 0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    QTemporaryDir home;
    bench::UseScratchHome(home);
    TimedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KavelHalvora"));
    // Every symbol of the catalogue priced as fast as the socket takes it.
    bench::LazyServer fullRate({QStringLiteral("--symbols"), QString::number(kSymbols), QStringLiteral("--rate"),
                                QStringLiteral("100000")});
    g_fullRate = &fullRate;
    const int rc = bench::RunBenchmarks(argc, argv);
    PrintSummary();
    return rc;
}
