#pragma once
// HiPeak Tracks (kind 59): the price of the last confirmed swing high as a step line over the source.

#include "indicators/signals/sdswing.h"

namespace kh {

class CSDHiPeak final : public CSDPeakKind {
public:
    static constexpr uint32_t kTypeId = 59;
    static const sIndicatorDescriptor kDescriptor;

    explicit CSDHiPeak(IChartHost& host);
};

} // namespace kh
