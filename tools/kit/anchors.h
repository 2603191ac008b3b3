#pragma once
// Anchors that may be attached to their bar's high or low, and the re-fitting that moves them to
// the extreme of a finer chart's bars inside the coarser bar they were placed on. The trend-like
// tools with attachable anchors (trend, channel, extension, pitchfork, wave count) share it; the fit
// itself is pure.

#include <cstdint>
#include <optional>
#include <span>

#include "chart/model/atoms.h"
#include "platform/filetime.h"

namespace kh {

class CChartObjectView;
class CIndicator;

// The period of an anchor never fixed on a chart.
constexpr uint32_t kUnknownAnchorPeriod = 1000000;

struct sAnchorFit {
    FILETIME time = 0;
    float price = 0;
    uint32_t period = kUnknownAnchorPeriod;  // chart period (minutes) the anchor was fixed at
    int attach = -1;                         // 1 high, 2 low, else none
};

// The bars a fit looks at: times in order, the high and low lines (either may be null).
struct sFitBars {
    std::span<const FILETIME> times;
    const float* highs = nullptr;
    const float* lows = nullptr;
    int count = 0;
};

// The fit on bars of period `p`: nothing when every anchor period is below p; every period
// becomes p when none was known; an anchor of unknown period only takes p. An attached anchor
// takes the highest high (lowest low) of the bars from its own to its time + its period, the
// first of equal values (a price that is not finite is not taken); an anchor on the first bar or
// not on the bars stays.
void FitAnchorsToBars(const sFitBars& bars, uint32_t p, std::span<sAnchorFit> anchors);

// The series a tool of that scale is drawn on in the view's chart, when its data is loaded.
CIndicator* AnchorSeries(const CChartObjectView* view, ATOM scale);
// The period of that series in minutes; none without it.
std::optional<uint32_t> AnchorPeriod(const CChartObjectView* view, ATOM scale);
// Every anchor period becomes the period of that series (after a drag or an edit).
void BindAnchorPeriods(const CChartObjectView* view, ATOM scale, std::span<sAnchorFit> anchors);
// The fit on that series' bars; nothing without one.
void RefitAnchors(const CChartObjectView* view, ATOM scale, std::span<sAnchorFit> anchors);
// Where `times` lie on that series' bars, counted in bars: each time on the last bar at or
// before it (the first bar for an earlier one), as the chart places an anchor; `last` is the
// series' last bar. From the times alone, so a tool's alert has its line whether or not the
// chart was ever painted. False without the series or its bars, or for a time 0 (an anchor not
// placed).
bool AnchorBarPositions(const CChartObjectView* view, ATOM scale, std::span<const FILETIME> times,
                        std::span<double> at, double& last);

} // namespace kh
