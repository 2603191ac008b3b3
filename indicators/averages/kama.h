#pragma once
// KAMA, Kaufman Adaptive Moving Average (kind 77), over one input line of its source.

#include "indicators/averages/lengthkind.h"

namespace kh {

class CKAMA final : public CLengthKind {
public:
    static constexpr uint32_t kTypeId = 77;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sLengthParam kParamDefaults{0, 10};
    static constexpr sLineF kAppearanceDefaults{1, 0xF0F0F0, 0, 1.0f, 0x00C800};

    explicit CKAMA(IChartHost& host);

protected:
    void Compute() override;
};

} // namespace kh
