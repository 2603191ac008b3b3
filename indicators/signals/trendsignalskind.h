#pragma once
// What Trend Signals and Trend Signals Modified share: the level inside the recent high-low
// range kept with two bar shifts as the two lines, the Buy and Sell glyphs where line 1 crosses
// line 2 (hit-testable), the texts and the fixed high and low inputs.

#include <cstdint>
#include <vector>

#include "indicators/kit/kitindicator.h"
#include "indicators/signals/glyphhits.h"
#include "indicators/signals/trendsignalsblocks.h"

namespace kh {

// Line k at bar j holds the level HH − (HH − LL)·Kmax/100 of bar j + shift_k − 1 (the last
// bar's level past the end); lines the shifts leave unwritten keep 0. Nothing under SSP + 1 bars.
void CalcTrendLevels(std::span<const float> high, std::span<const float> low, std::span<float> line1,
                     std::span<float> line2, const sTrendSignalsParam& p, int shift1);

class CTrendSignalsKind : public CKitIndicator {
public:
    // moveYlo above this in a plain Trend Signals block: the ahead markers are on and the shift
    // is the rest.
    static constexpr int32_t kAheadCode = 750;

    const sTrendSignalsParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    int GetSourceSeries(int index) const override { return index ? m_param.low : m_param.high; }
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    // Line 1, a line break, line 2; the heading is not shown.
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    QString GetValueText(int line, int bar, int withPrefix) const override;
    COLORREF GetColor() const override { return kNoColor; }
    // Its lines are never drawn: no selection marks on them.
    int GetPlotStyle(int, CChartObjectView*) const override { return 2; }

    // The shift of line 1 and whether the ahead markers are on, from a block.
    int Shift1(const sTrendSignalsParam& p) const { return HasAheadCode() && p.moveYlo > kAheadCode ? p.moveYlo - kAheadCode : p.moveYlo; }
    bool Ahead(const sTrendSignalsParam& p) const { return HasAheadCode() && p.moveYlo > kAheadCode; }

protected:
    CTrendSignalsKind(IChartHost& host, const sIndicatorDescriptor& d, const sTrendSignalsParam& defaults);

    QString MakeLabel() const override { return {}; }
    virtual bool HasAheadCode() const = 0;
    virtual const char16_t* TextPrefix() const = 0;

    sTrendSignalsParam m_param;

private:
    sTrendSignalsLook m_appearance;
    CGlyphHits m_hits;  // made by every paint
};

} // namespace kh
