/*
 * Draws the pointer's price beside the price scale and the horizontal line that goes with it. Both
 * line functions hand the text to DrawPointerPrice, which puts back the device context state it
 * changes; the rubber band selects its own pen, while the drag preview relies on the caller's.
 */
#include "tools/kit/pricetrack.h"

#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"

namespace kh {

double PointSize(int digits)
{
    // Two digits give 1, 0.1, 0.01; each division rounds, so the last bits may differ from a
    // literal.
    double p = 1.0;
    for (int i = 0; i < digits; ++i)
        p /= 10;
    return p;
}

void DrawPointerPrice(Gdi& dc, const CChartObjectView* view, const QFont& font, COLORREF colour, int y, float value,
                      int digits)
{
    IChartPane* pane = view ? view->GetPane() : nullptr;
    if (!pane)
        return;
    const QFont oldFont = dc.SelectFont(font);
    const COLORREF oldColour = dc.SetTextColor(colour);
    const int oldMode = dc.SetBkMode(BkTransparent);
    // The x passed to TextOut is the text's right edge, so longer prices grow to the left, away
    // from the scale.
    const unsigned oldAlign = dc.SetTextAlign(TaRight | TaTop);
    dc.TextOut(pane->GetRect().right() - pane->GetPriceScaleWidth() - 8, y, FormatNumber(value, digits));
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColour);
    dc.SelectFont(oldFont);
}

void DrawPriceRubberBand(Gdi& dc, const CChartObjectView& view, const QFont& font, const sLineAppearance& a, float value,
                         int digits)
{
    if (!view.GetPane())
        return;
    const int y = view.PriceToY(value);
    // A stored style outside PenSolid up to, but not including, PenNull would give no usable line,
    // so it is drawn solid.
    const int style = a.penStyle >= PenSolid && a.penStyle < PenNull ? a.penStyle : int(PenSolid);
    const GdiPen old = dc.SelectPen(GdiPen::Cosmetic(style, 1, a.lineColor));
    dc.Line(0, y, view.GetPane()->GetRect().right() + 1, y);
    dc.SelectPen(old);
    DrawPointerPrice(dc, &view, font, a.lineColor, y, value, digits);
}

void DrawPriceDragPreview(Gdi& dc, const CChartObjectView* view, const QFont& font, COLORREF colour, int y, int right,
                          float value, int digits)
{
    // The line needs no view, so it is drawn even where the price is skipped for want of a pane.
    dc.Line(0, y, right, y);
    DrawPointerPrice(dc, view, font, colour, y, value, digits);
}

} // namespace kh
