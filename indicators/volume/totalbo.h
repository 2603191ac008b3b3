#pragma once
// Total Bid Volume (kind 84) and Total Offer Volume (kind 85): the bid and offer totals the feed
// reports for each bar, with its gaps repaired; both share one price scale.

#include "indicators/volume/volumefamily.h"

namespace kh {

class CTotalBid final : public CCopiedLine {
public:
    static constexpr uint32_t kTypeId = 84;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sSeriesParam kParamDefaults{14};
    static constexpr sPlotLook kAppearanceDefaults{{1, 0xF0F0F0, 0, 2.0f, 0x00C800}, 0};

    explicit CTotalBid(IChartHost& host) : CCopiedLine(host, kDescriptor, kParamDefaults, kAppearanceDefaults) {}
};

class CTotalOffer final : public CCopiedLine {
public:
    static constexpr uint32_t kTypeId = 85;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sSeriesParam kParamDefaults{15};
    static constexpr sPlotLook kAppearanceDefaults{{1, 0xF0F0F0, 0, 2.0f, 0x0000C8}, 0};

    explicit CTotalOffer(IChartHost& host) : CCopiedLine(host, kDescriptor, kParamDefaults, kAppearanceDefaults) {}
};

} // namespace kh
