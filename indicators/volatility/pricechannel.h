#pragma once
// Price Channel (kind 94): over the source, the highest of one series and the lowest of another
// over the last n bars, the current bar included.

#include <cstdint>

#include "indicators/kit/familykind.h"

namespace kh {

struct sPriceChannelParam {
    int32_t upper = 1;
    int32_t lower = 2;
    int32_t period = 14;  // 1 or less: each line is its input
};
static_assert(sizeof(sPriceChannelParam) == 12);

struct sPriceChannelAppearance {
    sLineI upper{1, 0xF0F0F0, 0, 1, 0x000096};
    sLineI lower{1, 0xF0F0F0, 0, 1, 0x960000};
};
static_assert(sizeof(sPriceChannelAppearance) == 40);

class CPriceChannel final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 94;
    static const sIndicatorDescriptor kDescriptor;

    explicit CPriceChannel(IChartHost& host);

    const sPriceChannelParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    // The lower series for index 1, the upper otherwise.
    int GetSourceSeries(int index) const override { return index == 1 ? m_param.lower : m_param.upper; }

protected:
    QString MakeLabel() const override { return QStringLiteral("Period: %1").arg(m_param.period); }
    void Compute() override;

private:
    sPriceChannelParam m_param;
    sPriceChannelAppearance m_appearance;
};

} // namespace kh
