#pragma once
// LoPeak Tracks (kind 58): the price of the last confirmed swing low as a step line over the source.

#include "indicators/signals/sdswing.h"

namespace kh {

class CSDLowPeak final : public CSDPeakKind {
public:
    static constexpr uint32_t kTypeId = 58;
    static const sIndicatorDescriptor kDescriptor;

    explicit CSDLowPeak(IChartHost& host);
};

} // namespace kh
