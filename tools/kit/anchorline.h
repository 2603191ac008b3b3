#pragma once
// What the tools drawn as a line between two anchors share (the trend line, the regression
// lines): the hit test on the pixels of the last paint, the drag preview, the whole-line move,
// the anchors' periods in the class record and the re-fit of a block's two anchors.

#include <cstdint>
#include <optional>
#include <span>

#include <QString>

class QIODevice;

#include "chart/model/chartobject.h"
#include "tools/kit/anchorpair.h"
#include "tools/kit/anchors.h"
#include "tools/kit/kittool.h"

namespace kh {

class CIndicator;
class CChartObjectView;
class Gdi;
class IChartWindow;

// The line's pixels from the last paint: both anchors and the slope in y per x (1 when x1 = x2).
struct sLinePixels {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double slope = 1.0;
};

// Part hit at (x, y): 1 or 2 on an anchor's square, 0 on the line, -1 a miss. Bounded by the
// leftmost and rightmost anchor (a drag may leave anchor 2 left of anchor 1) unless extended,
// and never right of the plot.
int HitAnchoredLine(const sLinePixels& l, float x, float y, bool extendLeft, bool extendRight, int plotRight);

// The line as it would be dropped: part 1 through the pointer and anchor 2, part 2 through
// anchor 1 and the pointer, part 0 moved by the pointer's offset from the drag origin; each to `right`.
void DrawAnchoredLinePreview(Gdi& dc, const sLinePixels& l, int part, int x, int y, int dragX, int dragY, double right);

// A whole-line move by (dx, dy) pixels: times by whole bars (kept when moved off the bars),
// price 1 through the scale, price 2 keeping the height.
sAnchorPair MoveWholeLine(const CChartObjectView& view, sAnchorPair a, int dx, int dy);

// Price change per pixel along the line through the anchors' prices; 1 when they share an x.
double PricePerPixel(const sLinePixels& l, float p1, float p2);

// The anchors' periods (v >= 50; anchor 2's v > 50) and snap codes (v >= 50) of a class record.
bool SaveAnchorPeriods(QIODevice& file, uint32_t period1, uint32_t period2, int attach1, int attach2);
bool LoadAnchorPeriods(QIODevice& file, int version, uint32_t& period1, uint32_t& period2, int& attach1, int& attach2);

// The pixels of one bar: the distance between the chart's last two bars.
double BarPixels(const IChartWindow& chart);

// "<text>\n\nPrice: <price>\nSpeed: <speed>/bar" at the tool's digits (one more for the speed).
QString LineCursorText(const QString& text, float price, double speed, int digits);

// Re-fits a block's anchors time1/price1 and time2/price2 (packed: no references into it).
template <class P>
void RefitTwoAnchors(const CChartObjectView* view, ATOM key, P& p, uint32_t& period1, uint32_t& period2, int attach1,
                     int attach2)
{
    sAnchorFit a[2] = {{p.time1, p.price1, period1, attach1}, {p.time2, p.price2, period2, attach2}};
    RefitAnchors(view, key, a);
    p.time1 = a[0].time;
    p.price1 = CKitTool::SafePrice(a[0].price);
    period1 = a[0].period;
    p.time2 = a[1].time;
    p.price2 = CKitTool::SafePrice(a[1].price);
    period2 = a[1].period;
}

// The second creation click of such a block: anchor 2 when later than anchor 1; otherwise
// anchor 1 (with its snap code) becomes anchor 2 and the click anchor 1.
template <class P>
void PlaceSecondAnchor(P& p, int& attach1, int& attach2, FILETIME time, float value, int snap)
{
    if (time > p.time1) {
        p.time2 = time;
        p.price2 = value;
        attach2 = snap;
        return;
    }
    p.time2 = p.time1;
    p.price2 = p.price1;
    attach2 = attach1;
    p.time1 = time;
    p.price1 = value;
    attach1 = snap;
}

} // namespace kh
