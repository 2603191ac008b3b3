#pragma once
// The sheet of T3 and T3X: length, volume factor, passes "T1" … "T6" and the data series (581),
// the single line (580).

#include <cstddef>

#include "indicators/averages/t3kind.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh::averages {

inline constexpr sControl kT3Params[] = {
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sT3Param, series), .label = 1264},
    {.kind = eCtl::Float, .id = 1541, .offset = offsetof(sT3Param, length), .label = res::IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Float, .id = 1281, .offset = offsetof(sT3Param, volumeFactor), .label = res::IDC_LABEL + 1,
     .decimals = 3},
    {.kind = eCtl::Enum, .id = 1546, .offset = offsetof(sT3Param, type), .label = res::IDC_LABEL + 2,
     .firstItem = res::IDS_T3_PASSES, .items = 6, .base = 1},
};

// The pages recalculate and repaint as they apply, so the opener answers false whatever the
// outcome.
inline bool OpenT3Sheet(const sSheetRequest& request)
{
    static const std::vector<sControl> appearance = SingleLineControls(eWidth::F32);
    RunIndicatorSheet(request, {.paramDialog = 581, .params = kT3Params, .appearanceDialog = 580, .appearance = appearance});
    return false;
}

} // namespace kh::averages
