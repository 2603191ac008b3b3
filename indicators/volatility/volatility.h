#pragma once
// Volatility (kind 80): each bar's true range as a percentage of the midpoint of the pair that
// forms it, smoothed Wilder's way over a period, in a pane of its own with a level at 0.

#include <cstdint>

#include "indicators/kit/familykind.h"

namespace kh {

struct sVolatilityParam {
    int32_t reference = 0;  // the previous close (the source's series)
    int32_t high = 1;
    int32_t low = 2;
    int32_t period = 10;
};
static_assert(sizeof(sVolatilityParam) == 16);

// The smoothed percentages over reference, high and low (the bars all three have, within
// `out`). Nothing for a period below 1.
void CalcVolatility(std::span<const float> reference, std::span<const float> high, std::span<const float> low,
                    std::span<float> out, int period);

class CVolatility final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 80;
    static const sIndicatorDescriptor kDescriptor;

    explicit CVolatility(IChartHost& host);

    const sVolatilityParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    bool HasSourceConditions() const override { return false; }

protected:
    QString MakeLabel() const override { return QStringLiteral("Len: %1").arg(m_param.period); }
    void Compute() override;

private:
    sVolatilityParam m_param;
    sLineF m_appearance{1, 0xF0F0F0, 0, 1.0f, 0xDC0000};
};

} // namespace kh
