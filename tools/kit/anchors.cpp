/*
 * Moves anchors attached to a bar's high or low onto the matching extreme among finer bars, and
 * finds where times lie on a series. FitAnchorsToBars does the search on plain spans, and
 * RefitAnchors feeds it the series' buffers under the series' lock. Each function that takes a
 * view gets its series through AnchorSeries and leaves its output alone when that returns null.
 */
#include "tools/kit/anchors.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "chart/model/chartwindow.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"

namespace kh {

namespace {

// One minute in FILETIME units of 100 ns.
constexpr FILETIME kMinute = 600'000'000ull;

// The bar at that exact time or the one whose span holds it; 0 before or after the bars.
int BarOf(std::span<const FILETIME> times, int count, FILETIME t)
{
    const auto end = times.begin() + count;
    // upper_bound finds the first bar later than t, so the bar before it holds t: with bars at 10,
    // 20 and 30, t = 25 gives index 1.
    auto it = std::upper_bound(times.begin(), end, t);
    // How long the last bar lasts is unknown here, so it matches only its exact time.
    if (it == times.begin() || (it == end && t != times[size_t(count - 1)]))
        return 0;
    return int(it - times.begin()) - 1;
}

} // namespace

void FitAnchorsToBars(const sFitBars& bars, uint32_t p, std::span<sAnchorFit> anchors)
{
    // Bars coarser than every anchor's own period cannot refine a position.
    if (std::all_of(anchors.begin(), anchors.end(), [p](const sAnchorFit& a) { return a.period < p; }))
        return;
    if (std::all_of(anchors.begin(), anchors.end(), [](const sAnchorFit& a) { return a.period == kUnknownAnchorPeriod; })) {
        for (sAnchorFit& a : anchors)
            a.period = p;
        return;
    }
    const int count = std::min(bars.count, int(bars.times.size()));
    for (sAnchorFit& a : anchors) {
        // An anchor whose period was never known is taken as placed on this chart.
        if (a.period == kUnknownAnchorPeriod) {
            a.period = p;
            continue;
        }
        if (a.attach != 1 && a.attach != 2)
            continue;
        const float* values = a.attach == 1 ? bars.highs : bars.lows;
        // Index 0 means both the first bar and no bar, which is why the test below rejects it.
        const int i = count > 0 ? BarOf(bars.times, count, a.time) : 0;
        if (!values || i <= 0 || i >= count)
            continue;
        // A 60-minute anchor at 10:00 on 15-minute bars searches 10:00 to 10:45; the bar at 11:00
        // is excluded.
        const FILETIME end = a.time + FILETIME(a.period) * kMinute;
        // The window's first bar starts the search: prices may be negative.
        int best = i;
        // The strict comparisons keep the earliest of equal extremes, and a NaN never replaces the
        // best so far.
        for (int j = i + 1; j < count && bars.times[size_t(j)] < end; ++j)
            if (a.attach == 1 ? values[j] > values[best] : values[j] < values[best])
                best = j;
        a.time = bars.times[size_t(best)];
        if (std::isfinite(values[best]))
            a.price = values[best];
        // With the new period, the next fit searches only inside the bar just chosen.
        a.period = p;
    }
}

CIndicator* AnchorSeries(const CChartObjectView* view, ATOM scale)
{
    const IChartWindow* chart = view ? view->GetChart() : nullptr;
    CChartObject* found = chart ? chart->FindSeriesOfScale(scale) : nullptr;
    // The cast below is unchecked, so the kind of object must be established first.
    if (!found || !found->IsDataLoaded() || !(found->IsIndicator() || found->IsBaseData()))
        return nullptr;
    return static_cast<CIndicator*>(found);
}

std::optional<uint32_t> AnchorPeriod(const CChartObjectView* view, ATOM scale)
{
    const CIndicator* series = AnchorSeries(view, scale);
    // A negative period would wrap to a huge unsigned number, hence the floor of 0.
    return series ? std::optional<uint32_t>(uint32_t(std::max(series->GetPeriod(), 0))) : std::nullopt;
}

void BindAnchorPeriods(const CChartObjectView* view, ATOM scale, std::span<sAnchorFit> anchors)
{
    if (const auto p = AnchorPeriod(view, scale))
        for (sAnchorFit& a : anchors)
            a.period = *p;
}

void RefitAnchors(const CChartObjectView* view, ATOM scale, std::span<sAnchorFit> anchors)
{
    CIndicator* series = AnchorSeries(view, scale);
    if (!series)
        return;
    // Held through the whole fit, because sFitBars only points into the series' buffers.
    std::lock_guard g(series->BufferLock());
    const sFitBars bars{series->GetTimes(), series->GetSeries(1), series->GetSeries(2), series->GetBarCount()};
    FitAnchorsToBars(bars, uint32_t(std::max(series->GetPeriod(), 0)), anchors);
}

bool AnchorBarPositions(const CChartObjectView* view, ATOM scale, std::span<const FILETIME> times,
                        std::span<double> at, double& last)
{
    if (std::find(times.begin(), times.end(), FILETIME(0)) != times.end())
        return false;
    CIndicator* series = AnchorSeries(view, scale);
    if (!series)
        return false;
    std::lock_guard g(series->BufferLock());
    const std::span<const FILETIME> bars = series->GetTimes();
    const int count = std::min(series->GetBarCount(), int(bars.size()));
    if (count <= 0)
        return false;
    const auto end = bars.begin() + count;
    for (size_t i = 0; i < times.size() && i < at.size(); ++i) {
        // Unlike BarOf, times outside the bars are clamped: with bars at 10, 20 and 30, time 5
        // gives 0, 25 gives 1 and 99 gives 2.
        const auto it = std::upper_bound(bars.begin(), end, times[i]);
        at[i] = it == bars.begin() ? 0.0 : double(it - bars.begin() - 1);
    }
    last = double(count - 1);
    return true;
}

} // namespace kh
