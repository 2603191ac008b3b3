#pragma once
// The sheet of the one-length kinds (Highest, Lowest, Hull MA, TSF, KAMA): a length and the data
// series on the parameters page, the single line on the appearance page.

#include <cstddef>

#include "indicators/averages/lengthkind.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"

namespace kh::averages {

inline constexpr sControl kLengthParams[] = {
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sLengthParam, series), .label = 1264},
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sLengthParam, length), .label = res::IDC_LABEL + 0},
};

template <uint32_t ParamDialog, uint32_t AppearanceDialog, eWidth Width>
bool OpenLengthSheet(const sSheetRequest& request)
{
    static const std::vector<sControl> appearance = SingleLineControls(Width);
    return RunIndicatorSheet(request, {.paramDialog = ParamDialog, .params = kLengthParams,
                                       .appearanceDialog = AppearanceDialog, .appearance = appearance});
}

} // namespace kh::averages
