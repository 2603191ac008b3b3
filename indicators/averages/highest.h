#pragma once
// Highest (kind 30): the largest value of the input over the last n bars, this bar included.

#include "indicators/averages/lengthkind.h"

namespace kh {

class CHighest final : public CLengthKind {
public:
    static constexpr uint32_t kTypeId = 30;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sLengthParam kParamDefaults{1, 14};
    static constexpr sLineF kAppearanceDefaults{1, 0xF0F0F0, 0, 1.0f, 0x000096};

    explicit CHighest(IChartHost& host);

protected:
    void Compute() override;
};

} // namespace kh
