// The chart window: a full repaint of a 1920 x 1080 chart of 10,000 one-minute candles in two
// panes (a second series below), beside a plain fill of the same image; and a quote followed by
// the series' rebuild and a repaint; the same quote on a chart of 10,000 bars with ten
// indicators (Moving Averages of every method at lengths 14 and 200): the series' rebuild, the
// indicators' recalculation and a repaint, all on the calling thread; a chart of 30 averages
// and 10 tools, repainted and after a quote.

#include "tests/support/null_chart_view_host.h"
#include "bench/bench_support.h"

#include <memory>
#include <mutex>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include "chart/model/basedata.h"
#include "chart/model/chartservices.h"
#include "chart/model/objectparts.h"
#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "core/history/history.h"
#include "indicators/averages/moving.h"
#include "tools/hline.h"
#include "tools/trend.h"
#include "tools/vline.h"

using namespace kh;

namespace {

class BenchHost final : public test::QuietHost, public IChartObjectFactory, public IChartRegistry, public test::NullChartViewHost {
public:
    // IChartHost
    int ChartMaxBars() const override { return 15000; }
    FILETIME FileTimeToLocalTime(FILETIME utc) const override { return utc; }
    // IChartObjectFactory
    std::unique_ptr<CChartObject> CreateChartObject(uint32_t) override { return std::make_unique<CBaseData>(*this); }
    std::unique_ptr<CChartObject> CreateTool(uint32_t) override { return nullptr; }
    std::unique_ptr<CChartObject> CreateMainSeries() override { return std::make_unique<CBaseData>(*this); }
    std::unique_ptr<CChartObject> CreateFiber() override { return nullptr; }
    uint32_t KindFlags(const CChartObject&) const override { return 0; }
    std::optional<sToolCommand> ToolOfCommand(uint32_t) const override { return std::nullopt; }
    std::vector<res::sCommand> ToolCommands() const override { return {}; }
    uint32_t ToolCommandWithFlag(uint32_t) const override { return 0; }
    // IChartRegistry
    CChartObject* RegisterChartObject(std::shared_ptr<CChartObject> o) override
    {
        objects.push_back(std::move(o));
        return objects.back().get();
    }
    CChartObject* RegisterTool(std::shared_ptr<CChartObject>) override { return nullptr; }
    void ReleaseChartObject(CChartObject*) override {}
    void UnregisterObject(CChartObject*) override {}
    int GetChartObjectCount() const override { return int(objects.size()); }
    CChartObject* GetChartObjectAt(int i) const override { return objects[size_t(i)].get(); }
    int IndexOfChartObject(const CChartObject*) const override { return -1; }
    int GetToolCount() const override { return 0; }
    CChartObject* GetToolAt(int) const override { return nullptr; }
    int IndexOfTool(const CChartObject*) const override { return -1; }
    CChartObject* FindChartObjectByAtom(ATOM) const override { return nullptr; }
    int GetDigitsByAtom(ATOM) const override { return 4; }
    int IndexOfViewObject(const IChartWindow*) const override { return 0; }
    void RecalcSymbol(const QString&, int) override {}
    void SyncAllIndicators() override {}
    void FinishAllTools() override {}
    void AttachHistory(CChartObject*, CChartObjectView*, int) override {}
    void ChangeDataSymbol(CChartObject*, CChartObjectView*, const QString&, int, int) override {}
    // IChartViewHost
    IChartHost& ChartHost() override { return *this; }
    IChartObjectFactory& Factory() override { return *this; }
    IChartRegistry& Registry() override { return *this; }
    kh::RecursiveMutex* HistoryLock() override { return &lock; }

    std::vector<std::shared_ptr<CChartObject>> objects;
    kh::RecursiveMutex lock;
};

std::unique_ptr<CHistory> History(const QString& name, float start)
{
    auto h = std::make_unique<CHistory>(name, 1, 0, QString());
    h->BeginSync();
    h->AddPending();
    h->AddHistoryPart(bench::Walk(10'000, start));
    h->CompareBlock(sHistoryBlockHead{}, 0);
    return h;
}

struct Chart {
    BenchHost host;
    std::unique_ptr<CHistory> h1 = History(QStringLiteral("EURUSD"), 1.1f);
    std::unique_ptr<CHistory> h2 = History(QStringLiteral("GBPUSD"), 1.3f);
    std::unique_ptr<CChartView> view;
    CBaseData* s1 = nullptr;
    CBaseData* s2 = nullptr;
    QImage image;

    Chart()
    {
        view = std::make_unique<CChartView>(host);
        view->resize(1920, 1080);
        s1 = static_cast<CBaseData*>(view->CreateMainSeries(QStringLiteral("EURUSD"), 1, 0));
        Feed(s1, h1.get());
        auto made = host.CreateMainSeries();
        auto* second = static_cast<CBaseData*>(made.get());
        second->SetSymbolAndPeriod(QStringLiteral("GBPUSD"), 1);
        s2 = static_cast<CBaseData*>(host.RegisterChartObject(std::move(made)));
        view->AddObjectView(s2, nullptr, 0.5);
        Feed(s2, h2.get());
        view->Axis().SetBarWidth(1);
        view->Layout();
        view->PaintInto(image);
    }
    static void Feed(CBaseData* s, CHistory* h)
    {
        s->SetDataSource(h);
        s->SetShowSessionDelimiter(false);
        s->SetMaxBars(15000);
        s->SetSymbolAndPeriod(s->GetSymbolName(), 1);
        s->Calculate();
    }
};

Chart& TheChart()
{
    static Chart c;
    return c;
}

void BM_FullRepaint1920x1080TwoPanes(benchmark::State& state)
{
    Chart& c = TheChart();
    for (auto _ : state)
        c.view->PaintInto(c.image);
    state.counters["visible bars"] = c.view->GetVisibleBarCount();
}
BENCHMARK(BM_FullRepaint1920x1080TwoPanes)->Unit(benchmark::kMillisecond);

void BM_QuoteThenRepaint(benchmark::State& state)
{
    Chart& c = TheChart();
    std::vector<sBar> last = c.h1->CopyBars();
    sBar bar = last.back();
    float delta = 0.0001f;
    for (auto _ : state) {
        bar.close1 += delta;
        bar.high1 = std::max(bar.high1, bar.close1);
        bar.low1 = std::min(bar.low1, bar.close1);
        delta = -delta;
        c.h1->MergeBar(bar);
        c.s1->Calculate();
        c.view->PaintInto(c.image);
    }
}
BENCHMARK(BM_QuoteThenRepaint)->Unit(benchmark::kMillisecond);

struct IndicatorChart {
    BenchHost host;
    std::unique_ptr<CHistory> h = History(QStringLiteral("EURUSD"), 1.1f);
    std::unique_ptr<CChartView> view;
    CBaseData* s = nullptr;
    std::vector<CChartObject*> indicators;
    QImage image;

    IndicatorChart()
    {
        view = std::make_unique<CChartView>(host);
        view->resize(1920, 1080);
        s = static_cast<CBaseData*>(view->CreateMainSeries(QStringLiteral("EURUSD"), 1, 0));
        Chart::Feed(s, h.get());
        CChartArea* pane = view->Panes().GetAt(0);
        for (int i = 0; i < 10; ++i) {
            auto ma = std::make_shared<CMoving>(host);
            sMovingParam p{3, i % 2 ? 200.0f : 14.0f, 0, i / 2, 0};
            ma->ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&p), sizeof p));
            ma->SetSource(s, 3);
            CChartObject* o = host.RegisterChartObject(ma);
            view->AddObjectView(o, pane);
            o->SyncWithSource();
            o->Calculate();
            indicators.push_back(o);
        }
        view->Axis().SetBarWidth(1);
        view->Layout();
        view->PaintInto(image);
    }
};

// A quote on the last bar, the series rebuilt, the indicators recalculated and a repaint.
void QuoteRecalcRepaint(benchmark::State& state, CHistory& h, CBaseData& s, const std::vector<CChartObject*>& indicators,
                        CChartView& view, QImage& image)
{
    std::vector<sBar> last = h.CopyBars();
    sBar bar = last.back();
    float delta = 0.0001f;
    for (auto _ : state) {
        bar.close1 += delta;
        bar.high1 = std::max(bar.high1, bar.close1);
        bar.low1 = std::min(bar.low1, bar.close1);
        delta = -delta;
        h.MergeBar(bar);
        s.Calculate();
        for (CChartObject* o : indicators) {
            o->SyncWithSource();
            o->Calculate();
        }
        view.PaintInto(image);
    }
}

void BM_QuoteThenTenIndicatorsAndRepaint(benchmark::State& state)
{
    static IndicatorChart c;
    QuoteRecalcRepaint(state, *c.h, *c.s, c.indicators, *c.view, c.image);
    state.counters["bars"] = c.s->GetBarCount();
}
BENCHMARK(BM_QuoteThenTenIndicatorsAndRepaint)->Unit(benchmark::kMillisecond);

// The two-pane chart with 200 drawing tools on its first pane: 120 trend lines (half extended),
// 60 horizontal and 20 vertical lines, spread over the visible bars.
struct ToolChart : Chart {
    std::vector<std::shared_ptr<CChartObject>> tools;
    // The chart's views of the tools go before the tools.
    ~ToolChart() { view.reset(); }
    ToolChart()
    {
        CChartArea* pane = view->Panes().GetAt(0);
        const int bars = view->GetVisibleBarCount();
        const auto timeAt = [&](int i) { return view->GetVisibleBarTime(std::clamp(i, 0, bars - 1)); };
        for (int i = 0; i < 200; ++i) {
            std::shared_ptr<CKitTool> t;
            const int at = (i * 37) % std::max(bars - 100, 1);
            const float price = 1.1f + 0.0005f * float(i % 40);
            if (i < 120) {
                auto trend = std::make_shared<CToolTrend>(host);
                trend->AddPoint(timeAt(at), price, -1);
                trend->AddPoint(timeAt(at + 80), price + 0.002f, -1);
                t = trend;
            } else if (i < 180) {
                t = std::make_shared<CToolHL>(host);
                t->AddPoint(0, price, -1);
            } else {
                t = std::make_shared<CToolVL>(host);
                t->AddPoint(timeAt(at), 0, -1);
            }
            t->BindScaleAtom(s1->GetScaleAtom());
            tools.push_back(t);
            view->AddObjectView(t.get(), pane);
        }
        view->Layout();
        view->PaintInto(image);
    }
};

void BM_FullRepaintWith200Tools(benchmark::State& state)
{
    static ToolChart c;
    for (auto _ : state)
        c.view->PaintInto(c.image);
    state.counters["visible bars"] = c.view->GetVisibleBarCount();
    state.counters["tools"] = double(c.tools.size());
}
BENCHMARK(BM_FullRepaintWith200Tools)->Unit(benchmark::kMillisecond);

// A chart as a trader keeps one: 10,000 bars on a 1920 x 1080 window, 30 Moving Averages of
// every method at lengths from 5 to 300 and 10 drawing tools (trend lines and horizontal lines).
// The repaint alone, the repaint against the same chart's without them, and a quote with the
// series' rebuild, the averages' recalculation and the repaint.
// `bare`: the same chart without the averages and the tools, the yardstick of the repaint.
struct AveragesAndToolsChart {
    BenchHost host;
    std::unique_ptr<CHistory> h = History(QStringLiteral("EURUSD"), 1.1f);
    std::unique_ptr<CChartView> view;
    CBaseData* s = nullptr;
    std::vector<CChartObject*> averages;
    std::vector<std::shared_ptr<CChartObject>> tools;
    QImage image;

    // The chart's views of the tools go before the tools.
    ~AveragesAndToolsChart() { view.reset(); }

    explicit AveragesAndToolsChart(bool bare = false)
    {
        view = std::make_unique<CChartView>(host);
        view->resize(1920, 1080);
        s = static_cast<CBaseData*>(view->CreateMainSeries(QStringLiteral("EURUSD"), 1, 0));
        Chart::Feed(s, h.get());
        CChartArea* pane = view->Panes().GetAt(0);
        for (int i = 0; i < (bare ? 0 : 30); ++i) {
            auto ma = std::make_shared<CMoving>(host);
            sMovingParam p{3, float(5 + i * 10), 0, i % 5, 0};
            ma->ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&p), sizeof p));
            ma->SetSource(s, 3);
            CChartObject* o = host.RegisterChartObject(ma);
            view->AddObjectView(o, pane);
            o->SyncWithSource();
            o->Calculate();
            averages.push_back(o);
        }
        view->Axis().SetBarWidth(1);
        view->Layout();
        const int bars = view->GetVisibleBarCount();
        const auto timeAt = [&](int i) { return view->GetVisibleBarTime(std::clamp(i, 0, bars - 1)); };
        for (int i = 0; i < (bare ? 0 : 10); ++i) {
            std::shared_ptr<CKitTool> t;
            const float price = 1.1f + 0.001f * float(i);
            if (i < 6) {
                auto trend = std::make_shared<CToolTrend>(host);
                trend->AddPoint(timeAt(i * bars / 8), price, -1);
                trend->AddPoint(timeAt(i * bars / 8 + bars / 3), price + 0.003f, -1);
                t = trend;
            } else {
                t = std::make_shared<CToolHL>(host);
                t->AddPoint(0, price, -1);
            }
            t->BindScaleAtom(s->GetScaleAtom());
            tools.push_back(t);
            view->AddObjectView(t.get(), pane);
        }
        view->Layout();
        view->PaintInto(image);
    }
};

AveragesAndToolsChart& TheAveragesChart()
{
    static AveragesAndToolsChart c;
    return c;
}

AveragesAndToolsChart& TheBareChart()
{
    static AveragesAndToolsChart c(true);
    return c;
}

void BM_RepaintThirtyAveragesTenTools(benchmark::State& state)
{
    AveragesAndToolsChart& c = TheAveragesChart();
    for (auto _ : state)
        c.view->PaintInto(c.image);
    state.counters["visible bars"] = c.view->GetVisibleBarCount();
}
BENCHMARK(BM_RepaintThirtyAveragesTenTools)->Unit(benchmark::kMillisecond);

// The chart with its averages and tools and the same chart without them, painted in turn, each
// paint timed on the thread's processor clock (the machine may be busy): the medians and their
// ratio, what the averages and tools add to a repaint.
void BM_RepaintAveragesAndToolsOverBare(benchmark::State& state)
{
    AveragesAndToolsChart& full = TheAveragesChart();
    AveragesAndToolsChart& bare = TheBareChart();
    std::vector<double> fullMs, bareMs;
    for (auto _ : state) {
        bareMs.push_back(bench::ThreadCpuMs([&] { bare.view->PaintInto(bare.image); }));
        fullMs.push_back(bench::ThreadCpuMs([&] { full.view->PaintInto(full.image); }));
    }
    const double f = bench::Median(fullMs), b = bench::Median(bareMs);
    state.counters["full_cpu_ms"] = f;
    state.counters["bare_cpu_ms"] = b;
    state.counters["full_over_bare"] = b > 0 ? f / b : 0;
}
BENCHMARK(BM_RepaintAveragesAndToolsOverBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same pair on the live path: a price moves the last bar of both charts (the averages follow
// it), then each repaints keeping its layers, as a quote repaints a shown chart. Only the paints
// are timed; `kept_share` says how many of them found their layers still good, and
// `objects_kept_share` how many kept the objects left of the moved bar too.
void BM_LiveRepaintAveragesAndToolsOverBare(benchmark::State& state)
{
    AveragesAndToolsChart& full = TheAveragesChart();
    AveragesAndToolsChart& bare = TheBareChart();
    sBar fullBar = full.h->CopyBars().back(), bareBar = bare.h->CopyBars().back();
    float delta = 0.0001f;
    const auto quote = [&](AveragesAndToolsChart& c, sBar& bar) {
        bar.close1 += delta;
        bar.high1 = std::max(bar.high1, bar.close1);
        bar.low1 = std::min(bar.low1, bar.close1);
        c.h->MergeBar(bar);
        c.s->Calculate();
        for (CChartObject* o : c.averages) {
            o->SyncWithSource();
            o->Calculate();
        }
    };
    std::vector<double> fullMs, bareMs;
    double kept = 0, objectsKept = 0;
    for (auto _ : state) {
        quote(bare, bareBar);
        quote(full, fullBar);
        delta = -delta;
        bareMs.push_back(bench::ThreadCpuMs([&] { bare.view->PaintInto(bare.image, true); }));
        kept += bare.view->LastPaintReusedLayers();
        fullMs.push_back(bench::ThreadCpuMs([&] { full.view->PaintInto(full.image, true); }));
        kept += full.view->LastPaintReusedLayers();
        objectsKept += bare.view->LastPaintKeptObjects() + full.view->LastPaintKeptObjects();
    }
    const double f = bench::Median(fullMs), b = bench::Median(bareMs);
    state.counters["full_cpu_ms"] = f;
    state.counters["bare_cpu_ms"] = b;
    state.counters["full_over_bare"] = b > 0 ? f / b : 0;
    state.counters["kept_share"] = fullMs.empty() ? 0 : kept / double(2 * fullMs.size());
    state.counters["objects_kept_share"] = fullMs.empty() ? 0 : objectsKept / double(2 * fullMs.size());
}
BENCHMARK(BM_LiveRepaintAveragesAndToolsOverBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The bare chart alone, to profile it.
void BM_RepaintWithoutAveragesAndTools(benchmark::State& state)
{
    AveragesAndToolsChart& bare = TheBareChart();
    for (auto _ : state)
        bare.view->PaintInto(bare.image);
}
BENCHMARK(BM_RepaintWithoutAveragesAndTools)->Unit(benchmark::kMillisecond);

void BM_QuoteThenThirtyAveragesTenToolsRepaint(benchmark::State& state)
{
    AveragesAndToolsChart& c = TheAveragesChart();
    QuoteRecalcRepaint(state, *c.h, *c.s, c.averages, *c.view, c.image);
}
BENCHMARK(BM_QuoteThenThirtyAveragesTenToolsRepaint)->Unit(benchmark::kMillisecond);
// Interaction on the same chart: the cursor swept across the plot with no button held (hit
// tests of the 200 tools, the cursor choice, the cross-hair), and a pan of the chart (press,
// 50 moves right and back, release); neither paints.
void SendMouse(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

void BM_MouseSweepOver200Tools(benchmark::State& state)
{
    static ToolChart c;
    const int right = c.view->GetPlotRight();
    for (auto _ : state)
        for (int x = 10; x < right; x += 19)
            SendMouse(*c.view, QEvent::MouseMove, QPointF(x, 120 + (x % 500)), Qt::NoButton);
    state.counters["moves"] = double((right - 10 + 18) / 19);
}
BENCHMARK(BM_MouseSweepOver200Tools)->Unit(benchmark::kMillisecond);

void BM_PanDragOver200Tools(benchmark::State& state)
{
    static ToolChart c;
    const QPointF start(900, 300);
    for (auto _ : state) {
        SendMouse(*c.view, QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int i = 1; i <= 50; ++i)
            SendMouse(*c.view, QEvent::MouseMove, start + QPointF(i < 26 ? 8 * i : 8 * (50 - i), 0), Qt::LeftButton);
        SendMouse(*c.view, QEvent::MouseButtonRelease, start, Qt::NoButton);
    }
}
BENCHMARK(BM_PanDragOver200Tools)->Unit(benchmark::kMillisecond);

void BM_FillRectSameImage(benchmark::State& state)
{
    bench::FillSameImage(state);
}
BENCHMARK(BM_FillRectSameImage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunWithApplication<QApplication>(argc, argv);
}
