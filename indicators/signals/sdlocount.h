#pragma once
// LoCount (kind 60): bars since the last confirmed swing low, in a pane of its own.

#include "indicators/signals/sdswing.h"

namespace kh {

class CSDLowCount final : public CSDCountKind {
public:
    static constexpr uint32_t kTypeId = 60;
    static const sIndicatorDescriptor kDescriptor;

    explicit CSDLowCount(IChartHost& host);
};

} // namespace kh
