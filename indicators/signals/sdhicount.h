#pragma once
// HiCount (kind 61): bars since the last confirmed swing high, in a pane of its own.

#include "indicators/signals/sdswing.h"

namespace kh {

class CSDHiCount final : public CSDCountKind {
public:
    static constexpr uint32_t kTypeId = 61;
    static const sIndicatorDescriptor kDescriptor;

    explicit CSDHiCount(IChartHost& host);
};

} // namespace kh
