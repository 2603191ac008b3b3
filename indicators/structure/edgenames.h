#pragma once
// Line names written at the right edge of the plot area by the pivot-style overlays, in their
// "Book Antiqua" font, right-aligned with their top `below` pixels under the line's last value.

#include <QString>

#include "chart/model/gdi.h"
#include "chart/model/objectview.h"

namespace kh {

struct sEdgeName {
    const char* name;
    float value;
    COLORREF colour;
};

inline void DrawEdgeNames(Gdi& dc, const CChartObjectView& view, std::span<const sEdgeName> names, int below = 1)
{
    const QFont old = dc.SelectFont(MakeGdiFont(QStringLiteral("Book Antiqua"), 15));
    const unsigned align = dc.SetTextAlign(TaRight | TaTop);
    const int mode = dc.SetBkMode(BkTransparent);
    const COLORREF text = dc.TextColor();
    for (const sEdgeName& n : names) {
        dc.SetTextColor(n.colour);
        dc.TextOut(view.GetPlotRight(), view.PriceToY(n.value) + below, QString::fromLatin1(n.name));
    }
    dc.SetTextColor(text);
    dc.SetBkMode(mode);
    dc.SetTextAlign(align);
    dc.SelectFont(old);
}

} // namespace kh
