/*
 * Saves, loads, mends and draws one horizontal level. Write and Read go through the fields in the
 * same fixed order, so a change to one needs the same change in the other. FixLoaded is meant to
 * follow a read and tells whether the level can be kept; Draw takes its pixels from the view's
 * price scale.
 */
#include "chart/model/level.h"

#include <cmath>

#include "chart/model/chartio.h"
#include "chart/model/paramfix.h"
#include "chart/model/gdi.h"
#include "chart/model/objectview.h"

namespace kh {

CLevel::CLevel(double v) : value(v) {}

CLevel::CLevel(double v, float w, uint32_t style, COLORREF colour) : value(v), penStyle(style), width(w), lineColor(colour)
{
}

int CLevel::PenWidth(float w)
{
    // The negated test also catches NaN, and the cap is tested before the cast, so int() gets only
    // values between 0 and 100: 2.9 gives 2, 0.5 gives 0.
    if (!(w > 0))
        return 0;
    return w >= 100.f ? 100 : int(w);
}

bool CLevel::Write(QIODevice& file) const
{
    return chartio::Put(file, value) && chartio::Put(file, showMarker) && chartio::Put(file, markerTextColor) &&
           chartio::Put(file, penStyle) && chartio::Put(file, width) && chartio::Put(file, lineColor);
}

bool CLevel::Read(QIODevice& file, int version)
{
    if (version < kDoubleValueVersion) {
        float v = 0;
        if (!chartio::Get(file, v))
            return false;
        value = v;
    } else if (!chartio::Get(file, value)) {
        return false;
    }
    return chartio::Get(file, showMarker) && chartio::Get(file, markerTextColor) && chartio::Get(file, penStyle) &&
           chartio::Get(file, width) && chartio::Get(file, lineColor);
}

bool CLevel::FixLoaded(QStringList& notes)
{
    if (!std::isfinite(value)) {
        notes << QStringLiteral("Value %1 \u2192 left out").arg(NoteNumber(value));
        return false;
    }
    if (!(width >= 0 && std::isfinite(width))) {
        notes << QStringLiteral("Width %1 \u2192 1").arg(NoteNumber(width));
        width = 1.0f;
    }
    return true;
}

void CLevel::Draw(Gdi& dc, CChartObjectView* view)
{
    if (!view)
        return;
    view->ClipToPlotArea(dc);
    // A style from a file outside the combo's list draws as a solid line.
    const int style = PenStyleOf(penStyle);
    const GdiPen old = dc.SelectPen(GdiPen::Cosmetic(style, PenWidth(width), lineColor));
    const float v = float(value);
    const int y = view->PriceToY(v);
    // GetPlotBottom() returns the pane's GetRightLimit(), so it serves as an x here: the right end
    // of the line before clipping.
    dc.Line(1, y, view->GetPlotBottom() + 10, y);
    view->ClipToPane(dc);
    view->DrawPriceLabel(dc, int(showMarker), lineColor, markerTextColor, v, view->GetDigits());
    dc.SelectPen(old);
}

} // namespace kh
