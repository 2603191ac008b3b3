#pragma once
// Momentum (kind 12): each bar of one input series as a percentage of the bar n back, in a pane
// of its own with a level at 100.

#include "indicators/macd/ratiokind.h"

namespace kh {

class CMomentum final : public CRatioKind {
public:
    static constexpr uint32_t kTypeId = 12;
    static const sIndicatorDescriptor kDescriptor;

    explicit CMomentum(IChartHost& host);
};

} // namespace kh
