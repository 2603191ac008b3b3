#pragma once
// ROC, Rate of Change (kind 21): the percentage change of one input series over n bars, in a
// pane of its own with a level at 0.

#include "indicators/macd/ratiokind.h"

namespace kh {

class CROC final : public CRatioKind {
public:
    static constexpr uint32_t kTypeId = 21;
    static const sIndicatorDescriptor kDescriptor;

    explicit CROC(IChartHost& host);
};

} // namespace kh
