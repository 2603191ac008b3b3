#pragma once
// Lowest (kind 31): the smallest value of the input over the last n bars, this bar included.

#include "indicators/averages/lengthkind.h"

namespace kh {

class CLowest final : public CLengthKind {
public:
    static constexpr uint32_t kTypeId = 31;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sLengthParam kParamDefaults{2, 14};
    static constexpr sLineF kAppearanceDefaults{1, 0xF0F0F0, 0, 1.0f, 0x960000};

    explicit CLowest(IChartHost& host);

protected:
    void Compute() override;
};

} // namespace kh
