#pragma once
// T3X (kind 82): T3's passes with a blended step, (1 − v)·e1 + v·e2, over the source's pane.

#include "indicators/averages/t3kind.h"

namespace kh {

class CT3X final : public CT3Kind {
public:
    static constexpr uint32_t kTypeId = 82;
    static const sIndicatorDescriptor kDescriptor;

    explicit CT3X(IChartHost& host);

protected:
    void Compute() override;
};

} // namespace kh
