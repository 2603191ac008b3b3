#pragma once
// Trend Signals Modified (kind 37): Trend Signals with both lines smoothed by a Hull average.

#include "indicators/signals/trendsignalskind.h"

namespace kh {

class CTrendSignalsM final : public CTrendSignalsKind {
public:
    static constexpr uint32_t kTypeId = 37;
    static const sIndicatorDescriptor kDescriptor;

    explicit CTrendSignalsM(IChartHost& host);

protected:
    void Compute() override;
    bool HasAheadCode() const override { return false; }
    const char16_t* TextPrefix() const override { return u"TSigM"; }
};

} // namespace kh
