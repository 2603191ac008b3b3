// The quote windows under a full quote stream: the main frame (offscreen) logged in to the quote
// server sending prices for 200 symbols as fast as the socket takes them.
//  - RatesWindowUnderFullRate: one rates window of the 200 symbols; the share of the UI thread's
//    time spent on the window (its ticker events, its cells, its painting) over 10 s, and the
//    quotes the core took meanwhile.
//  - QuotesWithAndWithoutWindows: the quotes the core takes per second with no quote window (the
//    200 symbols subscribed by the core alone) and with a rates window of the 200 and a market
//    watch of 200 tiles open, in alternating rounds of one run, so a disturbed moment does not
//    skew one side only; the ratio of the medians.

#include <benchmark/benchmark.h>

#include "bench/frame_support.h"
#include "bench/quoteserver_support.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/feed/feedrecords.h"
#include "platform/datafolder.h"
#include "platform/record.h"
#include "resources/commands.h"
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

    bool notify(QObject* receiver, QEvent* e) override
    {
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
