// The rates window under a full quote stream: the main frame (offscreen) with one rates window of
// 200 served symbols, the quote server sending prices for every one of them as fast as the socket
// takes them. Reports the share of the UI thread's time spent on the window (its posted ticker
// events, its cells, its painting) over 10 s, and the quotes the core took meanwhile.

#include <benchmark/benchmark.h>

#include "bench/frame_support.h"
#include "bench/quoteserver_support.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/catalogue/symbolinfo.h"
#include "core/feed/feedrecords.h"
#include "platform/datafolder.h"
#include "platform/record.h"
#include "resources/commands.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"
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
    CSymbolInfoBank& catalogue = frame->Core()->SymbolInfo();
    if (!bench::WaitFor([&] { return catalogue.GetCount() >= kSymbols; }, 30'000)) {
        state.SkipWithError("the catalogue did not arrive");
        return;
    }
    frame->Ui().Router().Dispatch(res::cmd::Rates);
    CRatesFrame* window = frame->RatesWindows()->Frames().front();
    window->resize(1800, 1000);
    CRatesView& view = window->View();
    view.RemoveAllRows();
    for (int i = 0; i < kSymbols; ++i)
        view.AddRow(catalogue.GetAt(i)->GetSymbolName(), 0);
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
