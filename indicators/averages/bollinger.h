#pragma once
// Bollinger Bands (kind 16): bands K standard deviations above and below an average of the
// input, over the source's pane.

#include <cstdint>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sBollingerParam {
    int32_t series = 0;
    float length = 7.0f;
    int32_t type = 0;  // middle line: 0 simple, 1 exponential, 2 smoothed, 3 weighted
    float deviations = 2.0f;
};
static_assert(sizeof(sBollingerParam) == 16);

// Two line records, upper then lower; both bands are drawn with the upper record's width.
struct sBandsAppearance {
    sLineI upper{1, 0xF0F0F0, 0, 1, 0x000096};
    sLineI lower{1, 0xF0F0F0, 0, 1, 0x960000};
};
static_assert(sizeof(sBandsAppearance) == 40);

class CBollinger final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 16;
    static const sIndicatorDescriptor kDescriptor;

    explicit CBollinger(IChartHost& host);

    const sBollingerParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;

protected:
    bool PaintsOwnLinesOnly() const override { return true; }
    QString MakeLabel() const override;
    void Compute() override;

private:
    sBollingerParam m_param;
    sBandsAppearance m_appearance;
};

} // namespace kh
