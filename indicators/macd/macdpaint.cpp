/*
 * Paints a MACD, its signal and, in one display mode, their difference from value arrays the
 * caller supplies. The series are drawn from back to front, clipped to the plot area, with the
 * signal last; then the pen and the pane clip are set back and the two value labels follow.
 */
#include "indicators/macd/macdpaint.h"

#include "chart/model/gdi.h"
#include "chart/model/objectview.h"
#include "indicators/kit/familykind.h"

namespace kh {

void PaintMACDLines(CIndicator& k, Gdi& dc, CChartObjectView& view, const sMACDLook& a,
                    const float* line, const float* sig, const float* difference)
{
    const int n = k.GetBarCount();
    // The labels at the end read element n - 1, so n must be positive and both line and sig must
    // hold at least n values.
    if (n <= 0)
        return;
    const int width = PaintWidth(float(a.macd.width), view);
    const GdiPen pen1 = GdiPen::Geometric(PenStyleOf(a.macd.penStyle), width, a.macd.lineColor);
    const GdiPen pen2 = GdiPen::Geometric(PenStyleOf(a.signal.penStyle), PaintWidth(float(a.signal.width), view),
                                          a.signal.lineColor);
    view.ClipToPlotArea(dc);
    const GdiPen old = dc.SelectPen(pen1);
    // Painted before the lines so that they lie on top of the histogram.
    if (a.displayAs == kMACDLinesAndDifference)
        k.DrawSeries(dc, difference, &view, CIndicator::kHistogram, pen1, width, a.up, a.down, 2, 0);
    if (a.displayAs == kMACDHistogram) {
        k.DrawSeries(dc, line, &view, CIndicator::kHistogram, pen1, width, a.up, a.down, 0, 0);
    } else {
        k.DrawSeries(dc, line, &view, CIndicator::kLine, pen1, width, a.macd.lineColor, a.macd.lineColor, 0, 0);
        if (view.IsSelected())
            k.DrawPointMarkers(dc, line, &view, a.macd.lineColor);
    }
    dc.SelectPen(pen2);
    k.DrawSeries(dc, sig, &view, CIndicator::kLine, pen2, width, a.signal.lineColor, a.signal.lineColor, 1, 0);
    if (view.IsSelected())
        k.DrawPointMarkers(dc, sig, &view, a.signal.lineColor);
    // The earlier pen goes back in before pen1 and pen2 leave scope: GDI must not delete a pen
    // that is still selected.
    dc.SelectPen(old);
    view.ClipToPane(dc);
    view.DrawPriceLabel(dc, a.macd.showMarker, a.macd.lineColor, a.macd.markerTextColor, line[n - 1], k.GetDigits());
    view.DrawPriceLabel(dc, a.signal.showMarker, a.signal.lineColor, a.signal.markerTextColor, sig[n - 1], k.GetDigits());
}

} // namespace kh
