// The quote windows under a full quote stream: the main frame (offscreen) logged in to the quote
// server sending prices for 200 symbols as fast as the socket takes them.
//  - RatesWindowUnderFullRate: one rates window of the 200 symbols; the share of the UI thread's
//    time spent on the window (its ticker events, its cells, its painting) over 10 s, and the
//    quotes the core took meanwhile.
//  - QuotesWithAndWithoutWindows: the quotes the core takes per second with no quote window (the
//    200 symbols subscribed by the core alone) and with a rates window of the 200 and a market
//    watch of 200 tiles open, in alternating rounds of one run, so a disturbed moment does not
//    skew one side only; the ratio of the medians.
//  - QuotesOnAPage/rate: a server of its own pricing each of the 200 symbols `rate` times a second
//    (100000: as fast as the socket takes them, the ceiling). The core alone (the 200 symbols
//    subscribed, no window) and a page as a trader keeps one: 10 one-minute charts of the first 10
//    symbols, a rates window of the 200 and a market watch of 200 tiles, in alternating rounds.
//    Per side the medians of: the price messages the core took per second (2, 8, 60, 64, 65, 71..78,
//    100, 101) against those offered (rate x 200), the quotes and trades among them (2 and 8, the
//    count the other benchmarks give), and how old the prices were when the core took them (its
//    clock less the server's time of the price, 50th and 99th percentile and the largest, ms). A
//    page that keeps up takes what is offered and its prices stay young: no backlog. And the UI
//    thread's own CPU time per price taken (ui_ns_per_price): the work a price costs it, which a
//    loaded machine does not move the way it moves the rates; and how often the charts paint
//    (chart_paints_per_s, the 10 together).

#include <benchmark/benchmark.h>

#include "bench/frame_support.h"
#include "bench/quoteserver_support.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "chart/view/chartview.h"
#include "core/app/marketlistener.h"
#include "core/feed/feedrecords.h"
#include "platform/datafolder.h"
#include "platform/record.h"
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
const QString kProfile = QStringLiteral("RatesLoad");
uint16_t g_port = 0;

// Time the UI thread spends delivering events to the rates window and its children; nested
// deliveries inside a counted one are not counted again.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    QWidget* window = nullptr;
    qint64 nanos = 0;
    uint64_t chartPaints = 0;  // paint events the charts took

    bool notify(QObject* receiver, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && qobject_cast<CChartView*>(receiver))
            ++chartPaints;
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

void RatesWindowUnderFullRate(benchmark::State& state)
{
    auto* app = static_cast<TimedApplication*>(QCoreApplication::instance());
    std::unique_ptr<CMainFrame> frame = bench::StartFrame(state, kProfile, g_port);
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
    auto* core = frame->Core();
    auto quotes = [&] {
        return core->DataFeed()->HandledMessages(msg::msgQuote) + core->DataFeed()->HandledMessages(msg::msgTrade);
    };
    bench::WaitFor([&] { return quotes() > 50'000; }, 30'000);
    app->window = window;
    for (auto _ : state) {
        const uint64_t before = quotes();
        app->nanos = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kRunMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double wall = double(clock.nsecsElapsed());
        state.counters["window_share_pct"] = 100.0 * double(app->nanos) / wall;
        state.counters["window_ms_per_s"] = double(app->nanos) / 1e6 / (wall / 1e9);
        state.counters["quotes_per_s"] = double(quotes() - before) * 1e9 / wall;
    }
    app->window = nullptr;
    state.counters["rows"] = view.RowCount();
    frame->close();
    frame.reset();
}
BENCHMARK(RatesWindowUnderFullRate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void QuotesWithAndWithoutWindows(benchmark::State& state)
{
    constexpr int kRounds = 5;
    constexpr int kSettleMs = 1000, kMeasureMs = 2000;
    std::unique_ptr<CMainFrame> frame = bench::StartFrame(state, kProfile + QStringLiteral("Both"), g_port);
    if (!frame)
        return;
    const QStringList names = bench::CatalogueNames(state, *frame, kSymbols);
    if (names.isEmpty())
        return;
    // The core keeps them subscribed whatever the windows do.
    for (const QString& name : names)
        frame->Core()->FindOrCreateSymbol(name);
    const CDataFeedPtr& feed = frame->Core()->DataFeed();
    auto quotes = [&] { return feed->HandledMessages(msg::msgQuote) + feed->HandledMessages(msg::msgTrade); };
    bench::WaitFor([&] { return quotes() > 50'000; }, 30'000);
    auto rate = [&] {
        bench::WaitFor([] { return false; }, kSettleMs);
        const uint64_t before = quotes();
        QElapsedTimer clock;
        clock.start();
        bench::WaitFor([] { return false; }, kMeasureMs);
        return double(quotes() - before) * 1e9 / double(clock.nsecsElapsed());
    };
    std::vector<double> bare, windows;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            bare.push_back(rate());
            frame->Ui().Router().Dispatch(res::cmd::Rates);
            CRatesFrame* rates = frame->RatesWindows()->Frames().back();
            rates->resize(1800, 700);
            CRatesView& view = rates->View();
            view.RemoveAllRows();
            for (const QString& name : names)
                view.AddRow(name, 0);
            CMarketWatchFrame* watch = OpenMarketWatch(*frame);
            watch->resize(4 * kTileSize + 12, 4 * kTileSize + 32);
            watch->View().ClearTiles();
            for (const QString& name : names)
                watch->View().AddAfterLast(name);
            windows.push_back(rate());
            delete watch;
            rates->close();
            bench::WaitFor([&] { return frame->RatesWindows()->Frames().empty(); }, 5000);
        }
    }
    state.counters["bare_quotes_per_s"] = Median(bare);
    state.counters["windows_quotes_per_s"] = Median(windows);
    state.counters["bare_over_windows"] = Median(windows) > 0 ? Median(bare) / Median(windows) : 0;
    frame->close();
    frame.reset();
}
BENCHMARK(QuotesWithAndWithoutWindows)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// How old the prices are when the core takes them: a histogram of whole milliseconds.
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
    double Largest() const
    {
        for (size_t ms = m_counts.size(); ms-- > 0;)
            if (m_counts[ms])
                return double(ms);
        return 0;
    }

private:
    void Note(FILETIME time)
    {
        const FILETIME now = FileTimeNow();
        const uint64_t ms = now > time ? (now - time) / (kFileTimePerSecond / 1000) : 0;
        ++m_counts[std::min<size_t>(size_t(ms), m_counts.size() - 1)];
    }
    std::vector<uint64_t> m_counts = std::vector<uint64_t>(60'001, 0);
};

void QuotesOnAPage(benchmark::State& state)
{
    constexpr int kRounds = 3, kCharts = 10;
    constexpr int kSettleMs = 1500, kMeasureMs = 3000;
    const int rate = int(state.range(0));
    QProcess server;
    const uint16_t port = bench::StartQuoteServer(
        server, {QStringLiteral("--symbols"), QString::number(kSymbols), QStringLiteral("--rate"), QString::number(rate)});
    if (port == 0) {
        state.SkipWithError("no quote server");
        return;
    }
    std::unique_ptr<CMainFrame> frame = bench::StartFrame(state, kProfile + QStringLiteral("Page%1").arg(rate), port);
    if (!frame)
        return;
    const QStringList names = bench::CatalogueNames(state, *frame, kSymbols);
    if (names.isEmpty())
        return;
    for (const QString& name : names)
        frame->Core()->FindOrCreateSymbol(name);
    AgeProbe ages;
    frame->Core()->AddMarketListener(&ages);
    const CDataFeedPtr& feed = frame->Core()->DataFeed();
    auto quotes = [&] { return feed->HandledMessages(msg::msgQuote) + feed->HandledMessages(msg::msgTrade); };
    auto prices = [&] {
        uint64_t n = quotes();
        for (uint16_t type : {msg::msgPackedQuote, msg::msgStockBid, msg::msgStockAsk, msg::msgTotalBid, msg::msgTotalOffer})
            n += feed->HandledMessages(type);
        for (uint16_t type = msg::msgTradeBatchFirst; type <= msg::msgTradeBatchLast; ++type)
            n += feed->HandledMessages(type);
        return n;
    };
    bench::WaitFor([&] { return quotes() > 50'000; }, 30'000);

    struct Side {
        std::vector<double> prices, quotes, p50, p99, largest, uiNsPerPrice, chartPaints;
    } bare, page;
    auto threadNs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
    };
    auto round = [&](Side& side) {
        bench::WaitFor([] { return false; }, kSettleMs);
        ages.Clear();
        const uint64_t p0 = prices(), q0 = quotes();
        const double ui0 = threadNs();
        auto* app = static_cast<TimedApplication*>(QCoreApplication::instance());
        const uint64_t paints0 = app->chartPaints;
        QElapsedTimer clock;
        clock.start();
        bench::WaitFor([] { return false; }, kMeasureMs);
        const double s = double(clock.nsecsElapsed()) / 1e9;
        const uint64_t taken = prices() - p0;
        side.uiNsPerPrice.push_back(taken ? (threadNs() - ui0) / double(taken) : 0.0);
        side.prices.push_back(double(prices() - p0) / s);
        side.chartPaints.push_back(double(app->chartPaints - paints0) / s);
        side.quotes.push_back(double(quotes() - q0) / s);
        side.p50.push_back(ages.Percentile(0.5));
        side.p99.push_back(ages.Percentile(0.99));
        side.largest.push_back(ages.Largest());
    };
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            round(bare);
            for (int i = 0; i < kCharts; ++i)
                frame->Charts().OpenChart(names[i], 1);
            frame->Ui().Router().Dispatch(res::cmd::Rates);
            CRatesFrame* rates = frame->RatesWindows()->Frames().back();
            rates->resize(1800, 700);
            CRatesView& view = rates->View();
            view.RemoveAllRows();
            for (const QString& name : names)
                view.AddRow(name, 0);
            CMarketWatchFrame* watch = OpenMarketWatch(*frame);
            watch->resize(4 * kTileSize + 12, 4 * kTileSize + 32);
            watch->View().ClearTiles();
            for (const QString& name : names)
                watch->View().AddAfterLast(name);
            round(page);
            delete watch;
            rates->close();
            frame->Charts().CloseAll();
            bench::WaitFor([&] { return frame->RatesWindows()->Frames().empty(); }, 5000);
        }
    }
    auto put = [&](const char* side, const Side& s) {
        const std::string p(side);
        state.counters[p + "_prices_per_s"] = Median(s.prices);
        state.counters[p + "_quotes_per_s"] = Median(s.quotes);
        state.counters[p + "_age_p50_ms"] = Median(s.p50);
        state.counters[p + "_age_p99_ms"] = Median(s.p99);
        state.counters[p + "_age_max_ms"] = Median(s.largest);
        state.counters[p + "_ui_ns_per_price"] = Median(s.uiNsPerPrice);
        if (p == "page")
            state.counters["page_chart_paints_per_s"] = Median(s.chartPaints);
    };
    put("bare", bare);
    put("page", page);
    state.counters["offered_prices_per_s"] = rate >= 100'000 ? 0 : double(rate) * kSymbols;
    frame->Core()->RemoveMarketListener(&ages);
    frame->close();
    frame.reset();
    server.terminate();
    server.waitForFinished(3000);
}
// Offered rates: 1,250 a symbol (250,000 price messages a second), 2,500 (500,000; some 270,000
// of them quotes and trades), and the ceiling.
BENCHMARK(QuotesOnAPage)->Arg(1250)->Arg(2500)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    QTemporaryDir home;
    bench::UseScratchHome(home);
    TimedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KavelHalvora"));
    // Every symbol of the catalogue priced as fast as the socket takes it.
    return bench::RunWithServer(argc, argv, g_port,
                                {QStringLiteral("--symbols"), QString::number(kSymbols), QStringLiteral("--rate"),
                                 QStringLiteral("100000")});
}
