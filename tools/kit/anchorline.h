#pragma once
// What the tools drawn as a line between two anchors share (the trend line, the regression
// lines): the line's pixels, the hit test on those of the last paint, the drag preview and the
// whole-line move.

#include <cstdint>
#include <optional>
#include <span>

#include <QString>

class QIODevice;

#include "chart/model/chartobject.h"
#include "tools/kit/anchorpair.h"
#include "tools/kit/anchortool.h"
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

// The line through the first two anchors of a paint: their bar-centre x and y.
sLinePixels LinePixels(const sAnchorPixels& px);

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


// The pixels of one bar: the distance between the chart's last two bars.
double BarPixels(const IChartWindow& chart);

// "<text>\n\nPrice: <price>\nSpeed: <speed>/bar" at the tool's digits (one more for the speed).
QString LineCursorText(const QString& text, float price, double speed, int digits);

} // namespace kh
