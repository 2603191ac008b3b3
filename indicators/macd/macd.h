#pragma once
// MACD (kind 11): a fast less a slow average of one input series, its signal average and the
// difference of the two, in a pane of its own with a level at 0; shown as two lines, two lines
// over a histogram of the difference, or the MACD as a histogram under the signal line.

#include <cstdint>

#include "indicators/macd/ratiokind.h"

namespace kh {

struct sMACDParam {
    int32_t series = 0;
    int32_t fast = 12;
    int32_t slow = 26;
    int32_t signal = 9;
    int32_t type = 1;  // 0 simple, 1 exponential
};
static_assert(sizeof(sMACDParam) == 20);

struct sMACDAppearance {
    int32_t displayAs = 0;  // 0 lines, 1 lines + difference, 2 histogram
    int32_t flag = 1;
    sLineI macd{1, 0xF0F0F0, 0, 1, 0x0000DC};
    sLineI signal{1, 0xF0F0F0, 0, 1, 0xDC0000};
    int32_t trail[4] = {0, 0, 2, 1};
    COLORREF trailColour = 0xFFFFFF;
    float trailValue = 0.0f;
    COLORREF up = 0xFF8000;
    COLORREF down = 0x800000;
};
static_assert(sizeof(sMACDAppearance) == 80);

class CMACD final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 11;
    static const sIndicatorDescriptor kDescriptor;

    explicit CMACD(IChartHost& host);

    const sMACDParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    bool HasSourceConditions() const override { return false; }
    COLORREF GetColor() const override { return kNoColor; }
    QString GetValueText(int line, int bar, int withPrefix) const override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sMACDParam m_param;
    sMACDAppearance m_appearance;
};

} // namespace kh
