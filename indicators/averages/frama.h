#pragma once
// FRAMA, Fractal Adaptive Moving Average (kind 76): an exponential average whose constant slides
// between a fast and a slow length with the fractal dimension of the recent high-low ranges.

#include <cstdint>

#include "chart/model/kernels.h"
#include "indicators/kit/kitindicator.h"

namespace kh {

// out[i] = x[i] for the first T bars (bar 0 always). Later, over the T bars before bar i in two
// halves of T − T/2 and T/2 bars, R1, R2 and R the high-low ranges of the halves and of the
// whole (extremes started at ∓1e9, so an empty half reads −2e9); D = log2((R1 + R2) / R) + 1 when
// both are positive, at least 1, else 1; a = 2/(T1 + 1) · ((T1 + 1)/(T2 + 1))^(D − 1) and
// out[i] = (1 − a)·out[i − 1] + a·x[i]. A fast or slow length of −1 or below (or not finite)
// has no constant: nothing is written.
void CalcFRAMA(FloatIn x, FloatIn high, FloatIn low, FloatOut out, int period, float fast, float slow);

struct sFRAMAParam {
    int32_t series = 0;
    int32_t high = 1;
    int32_t low = 2;
    int32_t period = 4;  // T
    float fast = 2.0f;   // T1
    float slow = 100.0f; // T2
    int32_t reserved[3] = {0, 0, 0};
};
static_assert(sizeof(sFRAMAParam) == 36);

class CFRAMA final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 76;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sLineF kAppearanceDefaults{1, 0xF0F0F0, 0, 1.0f, 0x0000F0};

    explicit CFRAMA(IChartHost& host);

    const sFRAMAParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sFRAMAParam m_param;
    sLineF m_appearance = kAppearanceDefaults;
};

} // namespace kh
