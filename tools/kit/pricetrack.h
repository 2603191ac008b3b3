#pragma once
// What the tools placed at one price share while they are placed or dragged (the horizontal
// line, HSI, the trade plan): a line across the pane at the pointer's price, and that price
// written beside the price scale.

#include <QFont>

#include "chart/model/chartobject.h"

namespace kh {

class CChartObjectView;
class Gdi;

// One point of a price with that many decimals, 10^-digits, by repeated division of 1 by 10
// (1 for no or negative digits).
double PointSize(int digits);

// The price right-aligned 8 pixels left of the pane's price strip, its top at y.
void DrawPointerPrice(Gdi& dc, const CChartObjectView* view, const QFont& font, COLORREF colour, int y, float value,
                      int digits);
// While placed: a 1-pixel line of the appearance's style and colour across the pane at the
// pointer's price, and the price.
void DrawPriceRubberBand(Gdi& dc, const CChartObjectView& view, const QFont& font, const sLineAppearance& a, float value,
                         int digits);
// While dragged: with the current pen, the line from x 0 to `right` at y, and the price.
void DrawPriceDragPreview(Gdi& dc, const CChartObjectView* view, const QFont& font, COLORREF colour, int y, int right,
                          float value, int digits);

} // namespace kh
