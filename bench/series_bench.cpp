// The main series: each chart style built from a 100,000-bar history (every bar built, no chart
// limit), beside a pass that reads the same bars and writes the same rows of every line; a quote
// that extends the newest bar of a 100,000-bar candle series; and a 1920 x 1080 candle chart of
// 10,000 bars painted into an image, beside a plain fill of the same image.

#include "bench/bench_support.h"

#include <cstdint>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "chart/model/basedata.h"
#include "chart/model/chartstyles.h"
#include "chart/model/chartwindow.h"
#include "chart/model/objectparts.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "core/history/history.h"

using namespace kh;

namespace {

// A two-sided random walk of one-minute bars around 1.1.
std::vector<sBar> Walk(size_t n)
{
    return bench::Walk(n, 1.1f, true);
}

const std::vector<sBar>& HundredThousand()
{
    static const std::vector<sBar> bars = Walk(100'000);
    return bars;
}

// Two-sided bars, every one of them built (no chart limit).
sStyleParams EveryBar(int32_t style, const std::vector<sBar>& bars)
{
    sStyleParams p;
    p.style = style;
    p.twoSided = true;
    p.digits = 4;
    p.chartMaxBars = int(bars.size());
    p.maxBars = 1'000'000;
    return p;
}

void EveryStyle(benchmark::internal::Benchmark* b)
{
    b->ArgName("style")->Unit(benchmark::kMicrosecond);
    for (int32_t style : {kStyleBars, kStyleCandles, kStyleLinear, kStylePointFigure, kStyleKagi, kStyleRenko,
                          kStyleLineBreak, kStyleHeikinAshi, kStyleDots, kStyleRangeBars, kStylePitBars, kStyleBarsNoOpen})
        b->Arg(style);
}

void BM_BuildStyle(benchmark::State& state)
{
    const std::vector<sBar>& bars = HundredThousand();
    const sStyleParams p = EveryBar(int32_t(state.range(0)), bars);
    // As the series does: each build reuses the storage of the one before.
    sStyledSeries s;
    for (auto _ : state) {
        BuildStyledSeries(bars, p, s);
        benchmark::DoNotOptimize(s.lines[kLineClose].data());
    }
    const int built = s.count;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bars.size()));
    state.counters["built"] = built;
}
BENCHMARK(BM_BuildStyle)->Apply(EveryStyle);

// The floor under a build: every bar read, and as many rows as the style makes written whole
// (sixteen lines, the time and the code) by index into storage sized before.
void BM_WriteSameLines(benchmark::State& state)
{
    const std::vector<sBar>& bars = HundredThousand();
    const sStyleParams p = EveryBar(int32_t(state.range(0)), bars);
    const size_t rows = size_t(std::max(BuildStyledSeries(bars, p).count, 1));
    sStyledSeries s;
    for (auto& line : s.lines)
        line.resize(rows);
    s.times.resize(rows);
    s.codes.resize(rows);
    for (auto _ : state) {
        for (size_t k = 0; k < bars.size(); ++k) {
            const sBar& b = bars[k];
            const size_t i = k * rows / bars.size();
            const float v = (b.open1 + b.high1 + b.low1 + b.close1) * 0.25f;
            for (size_t n = 0; n < kSeriesLines; ++n)
                s.lines[n][i] = v + float(n);
            s.times[i] = b.time;
            s.codes[i] = int32_t(b.volume);
        }
        benchmark::DoNotOptimize(s.lines[kLineClose].data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bars.size()));
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_WriteSameLines)->Apply(EveryStyle);

// A quote that extends the newest bar of a 100,000-bar candle series: only its row is written.
void BM_QuoteExtendsNewestBar(benchmark::State& state)
{
    const std::vector<sBar>& bars = HundredThousand();
    const sStyleParams p = EveryBar(kStyleCandles, bars);
    sStyledSeries s = BuildStyledSeries(bars, p);
    sBar newest = bars.back();
    float delta = 0.0001f;
    bool updated = true;
    for (auto _ : state) {
        newest.close1 += delta;
        newest.high1 = std::max(newest.high1, newest.close1);
        newest.low1 = std::min(newest.low1, newest.close1);
        delta = -delta;
        updated &= UpdateNewestBars(std::span<const sBar>(&newest, 1), p, s, p.chartMaxBars);
    }
    if (!updated)
        state.SkipWithError("the update fell back to a whole build");
    state.counters["rows"] = s.count;
}
BENCHMARK(BM_QuoteExtendsNewestBar)->Unit(benchmark::kMicrosecond);

// A chart of evenly spaced one-minute bars over the whole width.
class BenchChart : public IChartWindow {
public:
    explicit BenchChart(std::vector<FILETIME> times, float width) : m_times(std::move(times)), m_width(width) {}
    float TimeToBarCentreX(FILETIME time, int) const override
    {
        return (float(double(time - m_times.front()) / double(bench::kMinute)) + 0.5f) * PixelsPerBar();
    }
    float BarToXForPeriod(int, int n) const override { return float(m_times.size() + size_t(n)) * PixelsPerBar(); }
    float GetPixelsPerMinute() const override { return PixelsPerBar(); }
    int XToBarIndex(int x) const override { return int(float(x) / PixelsPerBar()); }
    FILETIME GetVisibleBarTime(int i) const override { return i >= 0 && size_t(i) < m_times.size() ? m_times[size_t(i)] : 0; }
    FILETIME GetLastBarTime() const override { return m_times.back(); }
    int GetVisibleBarCount() const override { return int(m_times.size()); }
    int GetBarCapacity() const override { return int(m_times.size()); }
    int GetExtraLeftBars() const override { return 0; }
    int GetScrollOffset() const override { return 0; }
    int GetPlotRight() const override { return int(m_width); }
    int GetClientHeight() const override { return 1080; }
    CPriceScale* FindPriceScaleInArea(const IChartPane*, ATOM, const CChartObjectView*) const override { return nullptr; }
    uint32_t GetLockStamp() const override { return 0; }

private:
    float PixelsPerBar() const { return m_width / float(m_times.size()); }
    std::vector<FILETIME> m_times;
    float m_width;
};

class BenchPane : public IChartPane {
public:
    QRect GetRect() const override { return QRect(0, 0, 1920, 1080); }
    int GetPlotEndX() const override { return 1855; }
    int GetRightLimit() const override { return 1855; }
    void ClipToArea(Gdi& dc) const override { dc.SelectClipRect(GdiRect{0, 0, 1920, 1080}); }
    void ClipToPlot(Gdi& dc) const override { dc.SelectClipRect(GdiRect{0, 0, 1855, 1080}); }
    QRect GetPlotRect() const override { return QRect(0, 0, 1855, 1080); }
    int GetPriceScaleWidth() override { return 65; }
    void SetValueRange(float, float, double) override {}
    CPriceScale* GetPriceScale() const override { return nullptr; }
};

// The main frame as the series sees it: the largest chart bar limit.
class BenchHost : public test::QuietHost {
public:
    int ChartMaxBars() const override { return 15000; }
};

struct CandleChart {
    BenchHost host;
    CHistory history{QStringLiteral("EURUSD"), 1, 0, QString()};
    CBaseData series{host};
    std::unique_ptr<BenchChart> chart;
    BenchPane pane;
    std::unique_ptr<CChartObjectView> view;
    QImage image{1920, 1080, QImage::Format_RGB32};

    CandleChart()
    {
        sStyleParams p;
        p.style = kStyleCandles;
        p.digits = 4;
        p.chartMaxBars = 10'000;
        // A synchronised history: no loading box.
        const std::vector<sBar> one = Walk(1);
        history.BeginSync();
        history.AddPending();
        history.AddHistoryPart(one);
        history.CompareBlock(sHistoryBlockHead{}, 0);
        series.SetDataSource(&history);
        series.SetShowSessionDelimiter(false);
        series.TakeStyledSeries(BuildStyledSeries(Walk(10'000), p));
        std::span<const FILETIME> times = series.GetTimes();
        chart = std::make_unique<BenchChart>(std::vector<FILETIME>(times.begin(), times.end()), 1855.f);
        series.SetSymbolAndPeriod(QStringLiteral("EURUSD"), 1);
        view = series.CreateView(chart.get());
        view->SetPane(&pane, 4);
        view->GetScale()->SetRect(GdiRect{0, 0, 1855, 1080});
        view->ResetRange();
        view->UpdateScaleRange();
        view->ApplyScaleToPane();
    }
};

void BM_PaintCandles10000(benchmark::State& state)
{
    static CandleChart c;
    for (auto _ : state) {
        QPainter p(&c.image);
        p.fillRect(c.image.rect(), Qt::white);
        Gdi dc(p);
        c.series.ResetVisibleRange();
        c.view->Paint(dc);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10'000);
}
BENCHMARK(BM_PaintCandles10000)->Unit(benchmark::kMicrosecond);

void BM_FillRectSameImage(benchmark::State& state)
{
    bench::FillSameImage(state);
}
BENCHMARK(BM_FillRectSameImage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunWithApplication<QGuiApplication>(argc, argv);
}
