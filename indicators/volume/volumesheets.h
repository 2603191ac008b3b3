#pragma once
// Control rows the volume family's sheets share: the parameter page without fields, the
// two-colour histogram look and the "Show as:" list.

#include <cstddef>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/volume/volumefamily.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

// "There is no parameters for this indicator".
inline constexpr sControl kNoParamRows[] = {{.kind = eCtl::Label, .id = -1, .label = res::IDC_LABEL + 0}};

// The two colours, "Show marker" and the text colour it enables (labels 0 and 1 name the colours).
inline constexpr sControl kVolumeLookRows[] = {
    {.kind = eCtl::Colour, .id = 1561, .offset = offsetof(sVolumeLook, up), .block = eBlock::Appearance,
     .label = res::IDC_LABEL + 0},
    {.kind = eCtl::Colour, .id = 1568, .offset = offsetof(sVolumeLook, down), .block = eBlock::Appearance,
     .label = res::IDC_LABEL + 1},
    {.kind = eCtl::Check, .id = 1550, .offset = offsetof(sVolumeLook, showMarker), .block = eBlock::Appearance},
    {.kind = eCtl::Colour, .id = 1012, .offset = offsetof(sVolumeLook, textColor), .block = eBlock::Appearance,
     .label = 1560, .enabledBy = 1550},
};

// A single line at `lineOffset` and its "Show as:" plot type at `plotOffset`.
inline std::vector<sControl> PlotLookRows(int lineOffset, int plotOffset)
{
    std::vector<sControl> rows = SingleLineControls(eWidth::F32, lineOffset);
    rows.push_back({.kind = eCtl::Enum, .id = 1467, .offset = plotOffset, .block = eBlock::Appearance,
                    .label = res::IDC_LABEL + 10, .firstItem = res::IDS_SHOW_AS_LINE, .items = 3});
    return rows;
}

} // namespace kh
