/*
 * Geometry for a tool drawn as a line between two anchors. LinePixels turns painted anchors into
 * endpoints and a slope, and the hit test, the drag preview and PricePerPixel work on that struct,
 * so they answer for the paint it came from. MoveWholeLine instead goes through the view's scales
 * to new times and prices. Nothing here keeps state between calls.
 */
#include "tools/kit/anchorline.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "chart/model/chartio.h"
#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "tools/kit/kittool.h"

namespace kh {

sLinePixels LinePixels(const sAnchorPixels& px)
{
    sLinePixels l{px.fx[0], float(px.y[0]), px.fx[1], float(px.y[1])};
    l.slope = Slope(l.x1, l.y1, l.x2, l.y2);
    return l;
}

int HitAnchoredLine(const sLinePixels& l, float x, float y, bool extendLeft, bool extendRight, int plotRight)
{
    constexpr float tol = CKitTool::kHitTolerance;
    const float left = std::min(l.x1, l.x2), right = std::max(l.x1, l.x2);
    if (!extendLeft && x < left - tol)
        return -1;
    // The tolerance widens the left end only; on the right the line stops exactly at the outer
    // anchor.
    if (!extendRight && x > right)
        return -1;
    if (x > float(plotRight))
        return -1;
    const float xs[2] = {l.x1, l.x2}, ys[2] = {l.y1, l.y2};
    // Anchors are tested before the line because their squares lie on it; the other order would
    // report part 0 there.
    if (const int anchor = AnchorSquareHit<float>(xs, ys, x, y))
        return anchor;
    // The distance is measured vertically, so a steep line is harder to hit from the side: at
    // slope 10, one pixel across already means ten in y.
    if (std::abs((x - l.x1) * l.slope + l.y1 - y) <= tol)
        return 0;
    return -1;
}

void DrawAnchoredLinePreview(Gdi& dc, const sLinePixels& l, int part, int x, int y, int dragX, int dragY, double right)
{
    switch (part) {
    case 1: {
        // With the pointer at (10, 40) and anchor 2 at (20, 20), f is -2, so at right = 30 the
        // line ends at y = 0.
        const double f = x == l.x2 ? 1.0 : (l.y2 - y) / (double(l.x2) - x);
        dc.Line(x, y, BoundedInt(right), BoundedInt((right - l.x2) * f + l.y2));
        break;
    }
    case 2: {
        const double f = x == l.x1 ? 1.0 : (y - l.y1) / (double(x) - l.x1);
        dc.Line(BoundedInt(l.x1), BoundedInt(l.y1), BoundedInt(right), BoundedInt((right - l.x1) * f + l.y1));
        break;
    }
    default: {
        const double sx = l.x1 + double(x - dragX), sy = l.y1 + double(y - dragY);
        dc.Line(BoundedInt(sx), BoundedInt(sy), BoundedInt(right), BoundedInt((right - sx) * l.slope + sy));
        break;
    }
    }
}

sAnchorPair MoveWholeLine(const CChartObjectView& view, sAnchorPair a, int dx, int dy)
{
    const IChartWindow* chart = view.GetChart();
    const auto barAt = [chart](int x) { return chart ? chart->GetVisibleBarTime(chart->XToBarIndex(x)) : FILETIME(0); };
    const FILETIME t1 = barAt(BoundedInt(view.TimeToX(a.time1, 0) + dx)), t2 = barAt(BoundedInt(view.TimeToX(a.time2, 0) + dx));
    // Moved off the chart's bars, the line keeps its times rather than lose them.
    if (t1 && t2) {
        // Both times change or neither does, so one end running off the bars cannot stretch the
        // line.
        a.time1 = t1;
        a.time2 = t2;
    }
    // Taken before price 1 is overwritten below.
    const float height = a.price2 - a.price1;
    a.price1 = CKitTool::SafePrice(view.YToPrice(BoundedInt(RoundHalfUp(view.PriceToYf(a.price1) + float(dy)))));
    a.price2 = CKitTool::SafePrice(a.price1 + height);
    return a;
}

double PricePerPixel(const sLinePixels& l, float p1, float p2)
{
    // Prices 100 and 110 at x 0 and 50 give 0.2 per pixel; a shared x would divide by zero.
    return l.x1 == l.x2 ? 1.0 : (double(p2) - p1) / (double(l.x2) - l.x1);
}

double BarPixels(const IChartWindow& chart)
{
    const int bars = chart.GetVisibleBarCount();
    // A distance needs two bars, so a shorter chart falls back to its time scale.
    if (bars < 2)
        return chart.GetPixelsPerMinute();
    return double(chart.TimeToBarCentreX(chart.GetVisibleBarTime(bars - 1), 0)) -
           chart.TimeToBarCentreX(chart.GetVisibleBarTime(bars - 2), 0);
}

QString LineCursorText(const QString& text, float price, double speed, int digits)
{
    return text + QLatin1String("\n\nPrice: ") + FormatNumber(price, digits) + QLatin1String("\nSpeed: ") +
           FormatNumber(float(speed), digits + 1) + QLatin1String("/bar");
}

} // namespace kh
