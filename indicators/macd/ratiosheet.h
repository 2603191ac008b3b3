/*
 * Describes and opens a two-page settings sheet for the kinds that store sRatioParam and
 * sRatioAppearance. A kind supplies only its two dialog ids, as template arguments; the control
 * rows are common.
 */
#pragma once
// The sheet Momentum and ROC share: length and data series, then the whole-number line.

#include <cstddef>

#include "indicators/macd/ratiokind.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/sheetstrings.h"

namespace kh::macd {

inline constexpr sControl kRatioParams[] = {
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sRatioParam, length), .label = res::IDC_LABEL + 0},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sRatioParam, series), .label = 1264},
};

template <uint32_t ParamDialog, uint32_t AppearanceDialog>
bool OpenRatioSheet(const sSheetRequest& request)
{
    // Each pair of dialog ids is its own instantiation and so has its own copy of this list.
    static const std::vector<sControl> appearance = SingleLineControls(eWidth::I32, offsetof(sRatioAppearance, line));
    return RunIndicatorSheet(request, {.paramDialog = ParamDialog, .params = kRatioParams,
                                       .appearanceDialog = AppearanceDialog, .appearance = appearance});
}

} // namespace kh::macd
