// A page of 20 charts of 5,000 one-minute bars each: its bytes, its save (file and thumbnail),
// and its load (windows, objects, histories bound and every series rebuilt), beside a plain
// atomic write of the same bytes.
// A page of quote windows read back: a market watch of N tiles, a rates window of 2N rows, and
// 64 news and 64 time and sales windows (the most a page opens of a kind); time per tile stays
// the same as N grows when loading is linear.

#include "bench/bench_support.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>

#include "chart/view/chartview.h"
#include "core/history/history.h"
#include "platform/atomicfile.h"
#include "platform/filetime.h"
#include "platform/registry.h"
#include "shell/chartwindows.h"
#include "shell/mainframe.h"
#include "shell/pages/workspace.h"
#include "windows/news/newswindows.h"
#include "windows/quotes/marketwatch.h"
#include "windows/quotes/timesales.h"
#include "windows/rates/rateswindows.h"
#include "windows/windowkinds.h"
#include "resources/commands.h"
#include "shell/frame/frameui.h"

using namespace kh;

namespace {

constexpr int kCharts = 20;
constexpr size_t kBars = 5000;
struct PageWorld {
    PageWorld()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
        reg::Store::Instance().SetFile(dir.path() + QStringLiteral("/registry.reg"));
        frame = std::make_unique<CMainFrame>(QStringLiteral("Bench"));
        frame->OnCreate();
        frame->resize(1600, 1000);
        frame->show();
        for (int i = 0; i < kCharts; ++i) {
            const QString symbol = QStringLiteral("SYM%1").arg(i);
            CHistory* h = frame->Core()->FindOrCreateHistory(symbol, 1, 0);
            h->BeginSync();
            h->AddPending();
            h->AddHistoryPart(bench::Walk(kBars, 1.0f + 0.1f * float(i)));
            h->CompareBlock(sHistoryBlockHead{}, 0);
            frame->Charts().OpenChart(symbol, 1);
        }
        frame->RecalcSymbol(QString(), -10);
        path = dir.path() + QStringLiteral("/page.kpg");
    }
    CWorkspace& Page() { return *frame->ActiveWorkspace(); }

    QTemporaryDir dir;
    std::unique_ptr<CMainFrame> frame;
    QString path;
};

PageWorld& World()
{
    static PageWorld world;
    return world;
}

void BM_SerializePage(benchmark::State& state)
{
    QByteArray bytes;
    for (auto _ : state) {
        World().Page().Serialize(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_SerializePage)->Unit(benchmark::kMillisecond);

void BM_SavePage(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(World().Page().Save(World().path));
}
BENCHMARK(BM_SavePage)->Unit(benchmark::kMillisecond);

void BM_WriteSameBytesAtomically(benchmark::State& state)
{
    QByteArray bytes;
    World().Page().Serialize(bytes);
    const QString path = World().dir.path() + QStringLiteral("/plain.kpg");
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteFileAtomically(path, bytes));
}
BENCHMARK(BM_WriteSameBytesAtomically)->Unit(benchmark::kMillisecond);

void BM_LoadPage(benchmark::State& state)
{
    World().Page().Save(World().path);
    for (auto _ : state) {
        World().Page().CloseAllWindows();
        if (!World().Page().Load(World().path))
            state.SkipWithError("the page did not load");
    }
    state.counters["charts"] = double(World().frame->Charts().Views().size());
}
BENCHMARK(BM_LoadPage)->Unit(benchmark::kMillisecond);

// Runs last: the charts of the page above are closed for it.
void BM_LoadQuoteWindowsPage(benchmark::State& state)
{
    const int tiles = int(state.range(0)), rows = 2 * tiles;
    CMainFrame& frame = *World().frame;
    World().Page().CloseAllWindows();
    CMarketWatchFrame* watch = OpenMarketWatch(frame);
    watch->View().ClearTiles();
    for (int i = 0; i < tiles; ++i)
        watch->View().AddAfterLast(QStringLiteral("T%1").arg(i));
    frame.Ui().Router().Dispatch(res::cmd::Rates);
    CRatesView& rates = frame.RatesWindows()->Frames().back()->View();
    rates.RemoveAllRows();
    for (int i = 0; i < rows; ++i)
        rates.AddRow(QStringLiteral("R%1").arg(i), 0);
    for (uint32_t i = 0; i < kMostPageWindows; ++i) {
        OpenNewsList(frame);
        OpenTimeSales(frame, QStringLiteral("S%1").arg(i));
    }
    QByteArray bytes;
    if (!World().Page().Serialize(bytes)) {
        state.SkipWithError("the page did not write");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        World().Page().CloseAllWindows();
        state.ResumeTiming();
        if (!World().Page().Deserialize(bytes))
            state.SkipWithError("the page did not load");
    }
    state.counters["tiles"] = tiles;
    state.counters["rows"] = rows;
    state.counters["bytes"] = double(bytes.size());
    World().Page().CloseAllWindows();
}
BENCHMARK(BM_LoadQuoteWindowsPage)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::RunWithApplication<QApplication>(argc, argv, [] { World().frame.reset(); });
}
