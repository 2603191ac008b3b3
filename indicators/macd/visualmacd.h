#pragma once
// Visual MACD (kind 99): a MACD shown on its source's price pane: the fast and slow moving
// averages as lines, and two signal averages of their difference put back into price units
// around the slow one, the area between them filled bar by bar in an up or a down colour.

#include <cstdint>

#include "indicators/kit/familykind.h"

namespace kh {

struct sVisualMACDParam {
    int32_t series = 3;
    int32_t ma1 = 28;
    int32_t ma2 = 144;
    int32_t method = 0;  // CalcMovingAverage methods 0..4, for both averages
    int32_t signal1 = 14;
    int32_t signal1Method = 0;
    int32_t signal2 = 70;
    int32_t signal2Method = 0;
};
static_assert(sizeof(sVisualMACDParam) == 32);

// Both lines are drawn with the MA1 width.
struct sVisualMACDAppearance {
    sLineI ma1{1, 0xF2F2F2, 0, 2, 0x960000};
    sLineI ma2{1, 0xF2F2F2, 0, 2, 0x0000B4};
    COLORREF up = 0x00DC00;    // Signal 1 not below Signal 2
    COLORREF down = 0x0080FF;  // Signal 2 above Signal 1
    int32_t showSignal1 = 0;
    COLORREF signal1Text = 0xF2F2F2;
    int32_t showSignal2 = 0;
    COLORREF signal2Text = 0xF2F2F2;
};
static_assert(sizeof(sVisualMACDAppearance) == 64);

struct sVisualMACDOut {
    std::span<float> ma1, ma2, signal1, signal2;
};
// MA1 and MA2 of x (one method), D = MA1 − MA2, Signal 1 and 2 = averages of D, then MA2
// added to both signals.
void CalcVisualMACD(std::span<const float> x, const sVisualMACDOut& out, const sVisualMACDParam& p);

class CVisualMACD final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 99;
    static const sIndicatorDescriptor kDescriptor;

    explicit CVisualMACD(IChartHost& host);

    const sVisualMACDParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    COLORREF GetColor() const override { return kNoColor; }
    // MA1 and MA2 at the bar, one a line; no heading and no label.
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sVisualMACDParam m_param;
    sVisualMACDAppearance m_appearance;
};

} // namespace kh
