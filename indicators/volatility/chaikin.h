#pragma once
// Chaikin Oscillator (kind 100): a fast less a slow exponential average of the accumulation /
// distribution line, in a pane of its own with levels at 100, 0 and -100.

#include <cstdint>

#include "indicators/kit/familykind.h"

namespace kh {

struct sChaikinParam {
    int32_t series = 3;  // the price placed in the bar's range
    int32_t high = 1;
    int32_t low = 2;
    int32_t volume = 4;
    double fast = 3.0;
    double slow = 10.0;
};
static_assert(sizeof(sChaikinParam) == 32);

// The oscillator over price, high, low and volume into `out` (the bars all four have, within
// `out`); bar 0 is 0.
void CalcChaikin(std::span<const float> price, std::span<const float> high, std::span<const float> low,
                 std::span<const float> volume, std::span<float> out, double fast, double slow);

class CChaikin final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 100;
    static const sIndicatorDescriptor kDescriptor;

    explicit CChaikin(IChartHost& host);

    const sChaikinParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    bool HasSourceConditions() const override { return false; }

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sChaikinParam m_param;
    sLineF m_appearance{1, 0xF0F0F0, 0, 1.0f, 0xDC0000};
};

} // namespace kh
