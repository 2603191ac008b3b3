#pragma once
// T3 (kind 19): Tillson's T3, one to six passes of the generalised double exponential average,
// over the source's pane.

#include "indicators/averages/t3kind.h"

namespace kh {

class CT3 final : public CT3Kind {
public:
    static constexpr uint32_t kTypeId = 19;
    static const sIndicatorDescriptor kDescriptor;

    explicit CT3(IChartHost& host);
    void UpgradeAppearance(int version, std::vector<uint8_t>& block) override;

protected:
    void Compute() override;
};

} // namespace kh
