/*
 * Draws signal glyphs on the source's view and remembers where they landed, so that CheckPoint can
 * find them. Each paint rebuilds the hit list that later clicks are tested against.
 */
#include "indicators/macd/sourceglyphs.h"

#include <algorithm>
#include <mutex>

#include "chart/model/objectview.h"
#include "chart/model/signal.h"

namespace kh {

int CSourceGlyphKind::CheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    if (m_hits.Contains(x, y))
        return 1;
    return CKitIndicator::CheckPoint(bar, x, y, view);
}

void CSourceGlyphKind::PaintSourceGlyphs(Gdi& dc, CChartObjectView* view, int firstBar, const GlyphsOf& glyphsOf)
{
    // Cleared before the early return, so a paint that draws nothing leaves no old rectangles to
    // click.
    m_hits.Clear();
    CChartObject* source = GetSource();
    CChartObjectView* sourceView = source ? source->GetCurrentView() : nullptr;
    if (!view || !sourceView || GetBarCount() <= 0 || m_firstVisible < 0)
        return;
    std::lock_guard g(BufferLock());
    const std::span<const FILETIME> times = GetTimes();
    const std::span<const float> high = Input(1), low = Input(2);
    // The end is exclusive and bounded by the shortest input, since all three are indexed below.
    const int end = std::min({m_lastVisible + 1, GetBarCount(), int(times.size()), int(high.size()), int(low.size())});
    std::vector<sGlyph> glyphs;
    sourceView->ClipToPlotArea(dc);
    for (int i = std::max(m_firstVisible, firstBar); i < end; ++i) {
        glyphs.clear();
        glyphsOf(i, sourceView->PriceToY(high[size_t(i)]), sourceView->PriceToY(low[size_t(i)]), glyphs);
        const int x = int(sourceView->TimeToX(times[size_t(i)], GetPeriod()));
        for (const sGlyph& glyph : glyphs) {
            int pos = glyph.y;
            CSignal(i, glyph.kind, glyph.colour, glyph.above).Draw(dc, i, x, &pos, &pos);
            // Draw may move pos, so the box covers both ends: y 100 and pos 80 at x 200 give
            // 189..211 by 72..108.
            m_hits.Add(x - 11, std::min(glyph.y, pos) - 8, x + 11, std::max(glyph.y, pos) + 8);
        }
    }
    // Puts the clip back to the kind's own pane.
    view->ClipToPane(dc);
}

} // namespace kh
