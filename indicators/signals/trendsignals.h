#pragma once
// Trend Signals (kind 34): Buy and Sell glyphs where the range level taken with the first shift
// crosses it taken with the second; moveYlo above 750 also marks the bar the first shift reaches.

#include "indicators/signals/trendsignalskind.h"

namespace kh {

class CTrendSignals final : public CTrendSignalsKind {
public:
    static constexpr uint32_t kTypeId = 34;
    static const sIndicatorDescriptor kDescriptor;

    explicit CTrendSignals(IChartHost& host);

protected:
    void Compute() override;
    bool HasAheadCode() const override { return true; }
    const char16_t* TextPrefix() const override { return u"TSig"; }
};

} // namespace kh
