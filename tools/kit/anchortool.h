#pragma once
// The base of every tool drawn through two or three anchors (the Fibonacci kinds, the trend and
// regression lines, the channel, the extension, the pitchfork, the figure). The anchors lead the
// kind's parameter block as time (8 bytes) and price (4 bytes) each, packed. The base keeps
// their snap codes and periods, takes the creation clicks and anchor drops, and places the
// anchors' pixels once per paint; the kind's lines, levels and hit test are pure functions of
// those pixels, so that what is hit is what was drawn.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include <QIODevice>

#include "chart/model/chartwindow.h"
#include "chart/model/objectview.h"
#include "tools/kit/anchors.h"
#include "tools/kit/kittool.h"

namespace kh {

#pragma pack(push, 4)
// The anchors at the start of a two- or three-anchor block.
struct sAnchorPair {
    FILETIME time1 = 0;
    float price1 = 0;
    FILETIME time2 = 0;
    float price2 = 0;
};
struct sAnchorTrio {
    FILETIME time1 = 0;
    float price1 = 0;
    FILETIME time2 = 0;
    float price2 = 0;
    FILETIME time3 = 0;
    float price3 = 0;
};
#pragma pack(pop)
static_assert(sizeof(sAnchorPair) == 24);
static_assert(sizeof(sAnchorTrio) == 36);

// One more swing width right of anchor 2: time 2 + (time 2 - time 1), within 0 and the range
// a time of the chart can take.
inline FILETIME SwingEndTime(FILETIME time1, FILETIME time2)
{
    const int64_t t1 = int64_t(std::min<FILETIME>(time1, INT64_MAX / 4));
    const int64_t t2 = int64_t(std::min<FILETIME>(time2, INT64_MAX / 4));
    return FILETIME(std::max<int64_t>(0, t2 + (t2 - t1)));
}

// The slope in y per x of the line from (x1, y1) to (x2, y2); 1 when x1 = x2, so a vertical line
// still draws and hits as a diagonal.
inline double Slope(double x1, double y1, double x2, double y2) { return x1 == x2 ? 1.0 : (y2 - y1) / (x2 - x1); }

// The anchors' pixels of one paint.
struct sAnchorPixels {
    int count = 3;              // anchors in use
    std::array<float, 3> fx{};  // the x of the anchor's bar centre
    std::array<int, 3> x{};     // the same, truncated to a whole pixel
    std::array<int, 3> y{};     // the y of the anchor's price
    double slope = 1.0;         // y per x from anchor 1 to anchor 2 in whole pixels; 1 when x1 = x2
};

// Whether a view shows anchors at those times: not without the view's pane and chart, nor, when
// `fromFirstBar`, while one lies before the chart's first bar.
bool AnchorsDrawable(const CChartObjectView* view, std::span<const FILETIME> times, bool fromFirstBar);

// The anchors' pixels in a view: none (false) without the view's pane and chart, or, when
// `fromFirstBar`, while an anchor lies before the chart's first bar.
bool PlaceAnchorPixels(const CChartObjectView* view, std::span<const FILETIME> times, std::span<const float> prices,
                       bool fromFirstBar, sAnchorPixels& px);

// The anchor whose square of the hit tolerance holds (x, y), first in anchor order; 0 none.
// `xs` and `ys` are the anchors' pixels the kind compares with (whole or fractional).
template <class T>
int AnchorSquareHit(std::span<const T> xs, std::span<const T> ys, T x, T y)
{
    const T tol = T(CKitTool::kHitTolerance);
    for (size_t k = 0; k < xs.size() && k < ys.size(); ++k)
        if (std::abs(x - xs[k]) <= tol && std::abs(y - ys[k]) <= tol)
            return int(k) + 1;
    return 0;
}

// The whole-pixel hit of the anchors and the line through anchor 1 with `slope` (the step along
// it truncated): no hit right of `plotEnd`; anchors 1..n as squares, in that order; else part 0
// within the tolerance of the line, left of anchor 1 too. -1: no hit.
int WholeAnchorHit(const sAnchorPixels& px, double slope, int plotEnd, int x, int y);

class CAnchorTool : public CKitTool {
public:
    int AnchorCount() const { return m_count; }
    FILETIME Time(int anchor) const;
    float Price(int anchor) const;
    uint32_t Period(int anchor) const { return m_fit[Index(anchor)].period; }
    int Attach(int anchor) const { return m_fit[Index(anchor)].attach; }
    void SetAttach(int anchor, int code) { m_fit[Index(anchor)].attach = code; }
    // Pixels of the last paint that showed the tool (zeros before).
    const sAnchorPixels& Pixels() const { return m_px; }
    int X(int anchor) const { return m_px.x[Index(anchor)]; }
    int Y(int anchor) const { return m_px.y[Index(anchor)]; }

    // Every anchor period becomes that of the series the tool is drawn on.
    void BindPeriods();

protected:
    struct sAnchorOptions {
        int count = 2;
        bool ordered = false;       // the second of two clicks earlier in time becomes anchor 1
        bool fromFirstBar = true;   // hidden while an anchor lies before the chart's first bar
    };
    // `anchors` is the start of the parameter block's anchors.
    CAnchorTool(IChartHost& host, const sToolDescriptor& descriptor, void* anchors, void* param, void* appearance,
                sAnchorOptions options);

    static size_t Index(int anchor) { return size_t(std::clamp(anchor, 1, 3) - 1); }
    void SetAnchor(int anchor, FILETIME time, float price);
    void SetPeriod(int anchor, uint32_t period) { m_fit[Index(anchor)].period = period; }

    // The pixels for this paint: false, and nothing to hit, when the tool is not drawn.
    bool PlaceAnchors(const CChartObjectView* view);
    // Whether the view would show the anchors (PlaceAnchors' test, nothing placed).
    bool Drawable(const CChartObjectView* view) const;
    bool Shown() const { return m_shown; }
    // A kind whose drawing ends early takes its hit test away.
    void Hide() { m_shown = false; }
    // CheckPoint's answer for a part found (-1 none): a hit stores its part.
    int TakeHit(int part)
    {
        if (part < 0)
            return 0;
        SetHitPart(part);
        return 1;
    }
    // The whole-pixel hit on the last paint's anchors and the line through anchor 1 of `slope`.
    int CheckWhole(int x, int y, const CChartObjectView* view, double slope)
    {
        return Shown() && view ? TakeHit(WholeAnchorHit(m_px, slope, view->GetPlotRight(), x, y)) : 0;
    }

    // One creation click: the next anchor with its snap code (two clicks of an ordered kind in
    // time order); true once every anchor is placed.
    bool AddAnchorClick(FILETIME time, float value, int snap);
    // A drop on anchor `part`: it takes the time, price and snap code, unless dropped off the
    // bars. False for a part that is no anchor.
    bool DropAnchor(int part, FILETIME time, float value, int snap);
    // The first `count` anchors' times moved by dx pixels, by whole bars: from the anchors' x now
    // or, `fromPaint`, from those of the last paint. False, and `times` untouched, when one would
    // leave the chart's bars.
    bool MovedTimes(const CChartObjectView& view, int count, int dx, bool fromPaint, std::span<FILETIME> times) const;
    // Re-fits the attached anchors to the bars of the series the tool is drawn on.
    void RefitAttached();
    // Snap codes back to none (a whole move).
    void DetachAll();
    // Anchors 1 and 2 trade places with their snap codes and periods.
    void SwapFirstAnchors();

    // Finite prices within bounds in a block taken in (the anchors lead the block).
    void FixAnchorPrices(CParamFix& fix) const;

    // Every anchor's period, then every anchor's snap code, in the class record.
    bool SavePeriods(QIODevice& file) const;
    bool LoadPeriods(QIODevice& file);

private:
    uint8_t* m_anchors;
    int m_count;
    bool m_ordered;
    bool m_fromFirstBar;
    std::array<sAnchorFit, 3> m_fit{};
    sAnchorPixels m_px;
    bool m_shown = false;
};

} // namespace kh
