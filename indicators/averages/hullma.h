#pragma once
// Hull Moving Average (kind 36): the weighted average over √n bars of twice the half-length
// weighted average less the full-length one.

#include "indicators/averages/lengthkind.h"

namespace kh {

class CHullMA final : public CLengthKind {
public:
    static constexpr uint32_t kTypeId = 36;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sLengthParam kParamDefaults{0, 20};
    static constexpr sLineF kAppearanceDefaults{1, 0xF0F0F0, 0, 1.0f, 0x000096};

    explicit CHullMA(IChartHost& host);

protected:
    void Compute() override;
};

} // namespace kh
