#pragma once
// Anchors attached to a bar's high or low follow their bar when the chart's period or data change:
// each attached anchor placed at a coarser period moves to the highest high (or lowest low) of
// the finer bars inside its coarse bar. The three-anchor kinds (channel, extension) share it.

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <span>

#include "chart/model/chartwindow.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "tools/kit/kittool.h"

namespace kh {

constexpr uint32_t kUnknownAnchorPeriod = 1000000;

struct sAnchorFit {
    FILETIME time = 0;
    float price = 0;
    uint32_t period = kUnknownAnchorPeriod;  // minutes of the chart the anchor was placed on
    int attach = -1;                         // 1 high, 2 low, else none
};

// The series the tool is drawn on, when its data are loaded.
inline CIndicator* AnchorSeries(const CChartObjectView* view, ATOM scale)
{
    const IChartWindow* chart = view ? view->GetChart() : nullptr;
    CChartObject* found = chart ? chart->FindSeriesOfScale(scale) : nullptr;
    if (!found || !found->IsDataLoaded() || !(found->IsIndicator() || found->IsBaseData()))
        return nullptr;
    return static_cast<CIndicator*>(found);
}

// The period of that series in minutes; none without it.
inline std::optional<uint32_t> AnchorPeriod(const CChartObjectView* view, ATOM scale)
{
    const CIndicator* series = AnchorSeries(view, scale);
    return series ? std::optional<uint32_t>(uint32_t(std::max(series->GetPeriod(), 0))) : std::nullopt;
}

// Re-fits the anchors in place. An anchor whose period was never known is taken as placed on
// this chart; a window starts at its own bar, so negative prices are found as well.
inline void RefitAnchors(const CChartObjectView* view, ATOM scale, std::span<sAnchorFit> anchors)
{
    constexpr FILETIME kMinute = 600'000'000ull;
    CIndicator* series = AnchorSeries(view, scale);
    if (!series)
        return;
    const uint32_t p = uint32_t(std::max(series->GetPeriod(), 0));
    if (std::all_of(anchors.begin(), anchors.end(), [p](const sAnchorFit& a) { return p > a.period; }))
        return;
    if (std::all_of(anchors.begin(), anchors.end(), [](const sAnchorFit& a) { return a.period == kUnknownAnchorPeriod; })) {
        for (sAnchorFit& a : anchors)
            a.period = p;
        return;
    }
    std::lock_guard g(series->BufferLock());
    const std::span<const FILETIME> times = series->GetTimes();
    const int count = std::min(series->GetBarCount(), int(times.size()));
    for (sAnchorFit& a : anchors) {
        if (a.period == kUnknownAnchorPeriod) {
            a.period = p;
            continue;
        }
        if (a.attach != 1 && a.attach != 2)
            continue;
        const float* values = series->GetSeries(a.attach == 1 ? 1 : 2);
        const int i = series->FindBar(a.time);
        if (!values || i <= 0 || i >= count)
            continue;
        const FILETIME end = a.time + FILETIME(a.period) * kMinute;
        int best = i;
        for (int j = i + 1; j < count && times[size_t(j)] < end; ++j)
            if (a.attach == 1 ? values[j] > values[best] : values[j] < values[best])
                best = j;
        a.time = times[size_t(best)];
        a.price = std::isfinite(values[best]) ? CKitTool::SafePrice(values[best]) : a.price;
        a.period = p;
    }
}

} // namespace kh
