#pragma once
// Open Interest (kind 83): the source's open-interest line with the feed's gaps repaired, as a
// line, histogram or dots in a pane and scale of its own.

#include "indicators/volume/volumefamily.h"

namespace kh {

class COpenInt final : public CCopiedLine {
public:
    static constexpr uint32_t kTypeId = 83;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sSeriesParam kParamDefaults{13};
    static constexpr sPlotLook kAppearanceDefaults{};

    explicit COpenInt(IChartHost& host) : CCopiedLine(host, kDescriptor, kParamDefaults, kAppearanceDefaults) {}
};

} // namespace kh
