#pragma once
// What KAMA Binary Wave and MACD Diamond share: signal glyphs drawn on the source's price pane
// after the kind's own paint, above the bar's high or below its low, each kept as a hit
// rectangle so that a click on a glyph selects the kind.

#include <functional>

#include "indicators/kit/kitindicator.h"
#include "indicators/signals/glyphhits.h"

namespace kh {

class CSourceGlyphKind : public CKitIndicator {
public:
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;

protected:
    using CKitIndicator::CKitIndicator;

    // One glyph to draw: its kind (CSignal), colour, side and the bar's y it starts from.
    struct sGlyph {
        int kind;
        COLORREF colour;
        bool above;
        int y;
    };
    // The glyphs of visible bar i (from the source's high and low, already on its view's scale).
    using GlyphsOf = std::function<void(int bar, int yHigh, int yLow, std::vector<sGlyph>& glyphs)>;
    // The source's view, clipped to its plot area, gets the glyphs of every visible bar from
    // `firstBar` on; the last paint's hit rectangles are replaced. Call after the kind's paint
    // (which fixes the visible range), with the buffer lock not held.
    void PaintSourceGlyphs(Gdi& dc, CChartObjectView* view, int firstBar, const GlyphsOf& glyphsOf);

private:
    CGlyphHits m_hits;  // made by every paint
};

} // namespace kh
