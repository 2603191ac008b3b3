#pragma once
// What the BW Awesome Oscillator and the BW Accelerator share: the appearance record, the label
// of the two lengths, and the drawing — a zero line, then one bar per visible bar from the zero
// line to the value, in the up colour when the value rose from the bar before and in the down
// colour otherwise, then the last value on the price scale over the up colour.

#include <cstdint>

#include "indicators/kit/familykind.h"

namespace kh {

struct sBWAppearance {
    int32_t unused0 = 0;
    int32_t unused4 = 1;
    int32_t unused8[2] = {0, 0};
    int32_t zeroStyle = 2;
    int32_t zeroWidth = 1;
    COLORREF zeroColour = 0xFFFFFF;
    COLORREF upColour = 0x009600;
    COLORREF downColour = 0x0000DC;
    int32_t showLabel = 1;
    COLORREF labelTextColour = 0xF2F2F2;
};
static_assert(sizeof(sBWAppearance) == 44);

class CBWHistogram : public CFamilyKind {
public:
    COLORREF GetColor() const override { return kNoColor; }
    // No selection squares on the bars.
    int GetPlotStyle(int, CChartObjectView*) const override { return kHistogram; }

    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override
    {
        if (!PaintBegins(first, last, view))
            return;
        const int n = GetBarCount();
        const sBWAppearance a = LookOf<sBWAppearance>(view);
        view->ClipToPlotArea(dc);
        DrawLevelLine(dc, *view, a.zeroStyle, a.zeroWidth, a.zeroColour, 0.0f);
        const std::span<const float> out = OutputValues(0);
        DrawSeries(dc, out.data(), view, kHistogram, GdiPen::Solid(a.upColour), 1, a.upColour, a.downColour, 0, 0);
        view->ClipToPane(dc);
        view->DrawPriceLabel(dc, a.showLabel, a.upColour, a.labelTextColour, out[size_t(n - 1)], GetDigits());
    }

protected:
    CBWHistogram(IChartHost& host, const sIndicatorDescriptor& d, void* param, void* appearance)
        : CFamilyKind(host, d, param, appearance, eCursor::Named)
    {
    }
    // "5, 34": the fast and the slow length.
    static QString LengthsLabel(int32_t fast, int32_t slow) { return QStringLiteral("%1, %2").arg(fast).arg(slow); }
};

} // namespace kh
