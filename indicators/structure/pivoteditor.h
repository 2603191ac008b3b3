#pragma once
// The Pivot Points editor's table (dialog 367) over the Pivot blocks: the day-start hour and the
// three data series, the supports, pivot-point and resistances rows, and its input checks (the
// pivot-point width first, then the hour). The Pivot kind runs it with RunIndicatorEditor and
// adds its "Show current day only" check (1714), a flag outside both blocks. "Show advanced
// options" opens ticked every time and folds the data series and the marker rows.

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/structure/pivotblocks.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

inline constexpr uint32_t kPivotEditorDialog = 367;
inline constexpr int kPivotCurrentDayOnlyControl = 1714;

namespace pivot_editor {
using A = sPivotAppearance;
constexpr eBlock kLook = eBlock::Appearance;
} // namespace pivot_editor

inline constexpr sControl kPivotEditorControls[] = {
    {.kind = eCtl::Int, .id = 1395, .offset = offsetof(sPivotParam, dayStartHour), .label = res::IDC_LABEL + 0},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sPivotParam, highSeries), .label = 1265, .advanced = true},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sPivotParam, lowSeries), .label = 1270, .advanced = true},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sPivotParam, closeSeries), .label = 1264, .advanced = true},
    {.kind = eCtl::Style, .id = 1408, .offset = offsetof(pivot_editor::A, supports.penStyle), .block = pivot_editor::kLook,
     .label = res::IDC_LABEL + 1},
    {.kind = eCtl::Colour, .id = 1398, .offset = offsetof(pivot_editor::A, supports.lineColor), .block = pivot_editor::kLook},
    {.kind = eCtl::Check, .id = 1402, .offset = offsetof(pivot_editor::A, supports.showMarker), .block = pivot_editor::kLook, .advanced = true},
    {.kind = eCtl::Colour, .id = 1401, .offset = offsetof(pivot_editor::A, supports.markerTextColor),
     .block = pivot_editor::kLook, .label = 1560, .enabledBy = 1402, .advanced = true},
    {.kind = eCtl::Style, .id = 1407, .offset = offsetof(pivot_editor::A, pivot.penStyle), .block = pivot_editor::kLook,
     .label = res::IDC_LABEL + 2},
    {.kind = eCtl::Int, .id = 1405, .offset = offsetof(pivot_editor::A, pivot.width), .block = pivot_editor::kLook,
     .label = res::IDC_LABEL + 3},
    {.kind = eCtl::Colour, .id = 1397, .offset = offsetof(pivot_editor::A, pivot.lineColor), .block = pivot_editor::kLook},
    {.kind = eCtl::Check, .id = 1404, .offset = offsetof(pivot_editor::A, pivot.showMarker), .block = pivot_editor::kLook, .advanced = true},
    {.kind = eCtl::Colour, .id = 1400, .offset = offsetof(pivot_editor::A, pivot.markerTextColor), .block = pivot_editor::kLook,
     .label = 1561, .enabledBy = 1404, .advanced = true},
    {.kind = eCtl::Style, .id = 1406, .offset = offsetof(pivot_editor::A, resistances.penStyle), .block = pivot_editor::kLook,
     .label = res::IDC_LABEL + 4},
    {.kind = eCtl::Colour, .id = 1396, .offset = offsetof(pivot_editor::A, resistances.lineColor), .block = pivot_editor::kLook},
    {.kind = eCtl::Check, .id = 1403, .offset = offsetof(pivot_editor::A, resistances.showMarker), .block = pivot_editor::kLook, .advanced = true},
    {.kind = eCtl::Colour, .id = 1399, .offset = offsetof(pivot_editor::A, resistances.markerTextColor),
     .block = pivot_editor::kLook, .label = 1562, .enabledBy = 1403, .advanced = true},
};

inline constexpr sRule kPivotEditorRules[] = {
    {.block = pivot_editor::kLook, .offset = offsetof(pivot_editor::A, pivot.width), .type = eField::I32, .lo = 0, .hi = 100,
     .message = res::IDS_WIDTH_RANGE},
    {.offset = offsetof(sPivotParam, dayStartHour), .type = eField::I32, .lo = 0, .hi = 23, .message = res::IDS_HOUR_RANGE},
};

} // namespace kh
