/*
 * Ties the controls of the two Trend Signals dialogs to fields of the shared parameter and
 * appearance blocks. A common set of rows feeds both control tables, and each table goes into an
 * editor design with its dialog number. The modified kind's table differs only by one more row,
 * for the smoothing length.
 */
#pragma once
// The single-dialog editors of Trend Signals (dialog 292) and Trend Signals Modified (dialog
// 296) as control tables over the blocks of trendsignalsblocks.h; the kinds run them with
// `RunIndicatorEditor`. No input checks.

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/signals/trendsignalsblocks.h"
#include "resources/resource.h"

namespace kh::ts {

using res::IDC_LABEL;

// Rows that name no block hold offsets into sTrendSignalsParam; the two colours name the
// appearance block because theirs are into sTrendSignalsLook. The control type must follow the
// field: kmin and kmax are doubles and use FloatDouble, the shifts and the window are 32-bit
// integers and use Int.
#define KH_TREND_SIGNALS_ROWS                                                                                         \
    {.kind = eCtl::Int, .id = 1202, .offset = offsetof(sTrendSignalsParam, moveYlo), .label = IDC_LABEL + 0},       \
        {.kind = eCtl::Int, .id = 1261, .offset = offsetof(sTrendSignalsParam, moveBlu), .label = IDC_LABEL + 1},   \
        {.kind = eCtl::Int, .id = 1260, .offset = offsetof(sTrendSignalsParam, ssp), .label = IDC_LABEL + 2},       \
        {.kind = eCtl::FloatDouble, .id = 1571, .offset = offsetof(sTrendSignalsParam, kmin), .label = IDC_LABEL + 3,    \
         .decimals = 3},                                                                                            \
        {.kind = eCtl::FloatDouble, .id = 1262, .offset = offsetof(sTrendSignalsParam, kmax), .label = IDC_LABEL + 4,    \
         .decimals = 3},                                                                                            \
        {.kind = eCtl::Colour, .id = 1009, .offset = offsetof(sTrendSignalsLook, up), .block = eBlock::Appearance,  \
         .label = IDC_LABEL + 5},                                                                                   \
        {.kind = eCtl::Colour, .id = 1173, .offset = offsetof(sTrendSignalsLook, down), .block = eBlock::Appearance, \
         .label = IDC_LABEL + 6}

// Leaves out smooth, which the plain kind's Compute does not read.
inline constexpr sControl kTrendSignalsControls[] = {KH_TREND_SIGNALS_ROWS};
// The extra row takes label 7, the next after the shared rows' 0 to 6; a row added to the macro
// would need a label clear of it.
inline constexpr sControl kTrendSignalsMControls[] = {
    KH_TREND_SIGNALS_ROWS,
    {.kind = eCtl::Int, .id = 1588, .offset = offsetof(sTrendSignalsParam, smooth), .label = IDC_LABEL + 7},
};
#undef KH_TREND_SIGNALS_ROWS

// The design refers to the control array, so the array must be defined first and last as long as
// the design.
inline constexpr sEditorDesign kTrendSignalsEditor{.dialog = 292, .controls = kTrendSignalsControls};
inline constexpr sEditorDesign kTrendSignalsMEditor{.dialog = 296, .controls = kTrendSignalsMControls};

} // namespace kh::ts
