// Aroon's editor (357): period and the two lines, and under "Show advanced options" their
// markers, the two levels and the high and low series.

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/volatility/aroon.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
// Rows that leave out the block hold offsets into sAroonParam instead, as the period and the two
// series do.
constexpr eBlock A = eBlock::Appearance;
// Start of each line's sLineI; a row adds the field's own offset to it. Two 4-byte flags come
// first and sLineI takes 20 bytes, so `up` starts at 8 and `down` at 28.
constexpr int kUp = offsetof(sAroonAppearance, up), kDown = offsetof(sAroonAppearance, down);
// By the same count the levels start at 48 and 68. Their values are separate floats behind them,
// at 88 and 92, so those rows use offsetof on sAroonAppearance directly.
constexpr int kLevel1 = offsetof(sAroonAppearance, level1), kLevel2 = offsetof(sAroonAppearance, level2);

// Within a group the first row carries the label, and the rows after it go without one. An
// enabledBy names the check box that governs a row: marker text colour 1223 follows 1221, and
// level colour 1081 follows 1103. Such an id must be that of a Check row in this table, so
// renumber both together. The marker text and series rows use label ids of their own, outside the
// IDC_LABEL run.
constexpr sControl kAroonControls[] = {
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sAroonParam, period), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1216, .offset = kUp + offsetof(sLineI, width), .block = A, .label = IDC_LABEL + 1},
    {.kind = eCtl::Style, .id = 1217, .offset = kUp + offsetof(sLineI, penStyle), .block = A},
    {.kind = eCtl::Colour, .id = 1561, .offset = kUp + offsetof(sLineI, lineColor), .block = A},
    {.kind = eCtl::Int, .id = 1106, .offset = kDown + offsetof(sLineI, width), .block = A, .label = IDC_LABEL + 2},
    {.kind = eCtl::Style, .id = 1108, .offset = kDown + offsetof(sLineI, penStyle), .block = A},
    {.kind = eCtl::Colour, .id = 1568, .offset = kDown + offsetof(sLineI, lineColor), .block = A},
    {.kind = eCtl::Check, .id = 1221, .offset = kUp + offsetof(sLineI, showMarker), .block = A, .advanced = true},
    {.kind = eCtl::Colour, .id = 1223, .offset = kUp + offsetof(sLineI, markerTextColor), .block = A, .label = 1222,
     .enabledBy = 1221, .advanced = true},
    {.kind = eCtl::Check, .id = 1234, .offset = kDown + offsetof(sLineI, showMarker), .block = A, .advanced = true},
    {.kind = eCtl::Colour, .id = 1231, .offset = kDown + offsetof(sLineI, markerTextColor), .block = A, .label = 1233,
     .enabledBy = 1234, .advanced = true},
    {.kind = eCtl::Check, .id = 1103, .offset = offsetof(sAroonAppearance, showLevel1), .block = A, .label = IDC_LABEL + 3,
     .advanced = true},
    {.kind = eCtl::Float, .id = 1095, .offset = offsetof(sAroonAppearance, level1Value), .block = A, .decimals = 2,
     .advanced = true},
    {.kind = eCtl::Int, .id = 1096, .offset = kLevel1 + offsetof(sLineI, width), .block = A, .advanced = true},
    {.kind = eCtl::Style, .id = 1577, .offset = kLevel1 + offsetof(sLineI, penStyle), .block = A, .advanced = true},
    {.kind = eCtl::Colour, .id = 1081, .offset = kLevel1 + offsetof(sLineI, lineColor), .block = A, .enabledBy = 1103,
     .advanced = true},
    {.kind = eCtl::Check, .id = 1117, .offset = offsetof(sAroonAppearance, showLevel2), .block = A, .label = IDC_LABEL + 4,
     .advanced = true},
    {.kind = eCtl::Float, .id = 1100, .offset = offsetof(sAroonAppearance, level2Value), .block = A, .decimals = 2,
     .advanced = true},
    {.kind = eCtl::Int, .id = 1101, .offset = kLevel2 + offsetof(sLineI, width), .block = A, .advanced = true},
    {.kind = eCtl::Style, .id = 1086, .offset = kLevel2 + offsetof(sLineI, penStyle), .block = A, .advanced = true},
    {.kind = eCtl::Colour, .id = 1092, .offset = kLevel2 + offsetof(sLineI, lineColor), .block = A, .enabledBy = 1117,
     .advanced = true},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sAroonParam, high), .label = 1265, .advanced = true},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sAroonParam, low), .label = 1270, .advanced = true},
};

// Either level's value, then either line's width, then the period.
constexpr sRule kAroonRules[] = {
    {.block = A, .offset = offsetof(sAroonAppearance, level1Value), .type = eField::F32, .lo = 0, .hi = 100,
     .message = res::IDS_LEVEL_RANGE},
    {.block = A, .offset = offsetof(sAroonAppearance, level2Value), .type = eField::F32, .lo = 0, .hi = 100,
     .message = res::IDS_LEVEL_RANGE},
    {.block = A, .offset = kUp + offsetof(sLineI, width), .type = eField::I32, .lo = 0, .hi = 100,
     .message = res::IDS_WIDTH_RANGE},
    {.block = A, .offset = kDown + offsetof(sLineI, width), .type = eField::I32, .lo = 0, .hi = 100,
     .message = res::IDS_WIDTH_RANGE},
    {.offset = offsetof(sAroonParam, period), .type = eField::I32, .lo = 1, .hi = 1000, .message = res::IDS_LENGTH_RANGE},
};

// Gives the generic editor the form that the registration below takes: a request in, and the
// editor's own result handed back unchanged.
bool OpenAroonEditor(const sSheetRequest& request)
{
    // The design is a temporary that lasts until the call returns, while the tables it refers to
    // are constants with static lifetime.
    return RunIndicatorEditor(request, {.dialog = 357, .controls = kAroonControls, .rules = kAroonRules});
}

} // namespace

} // namespace kh

// Stands outside the namespace, hence the full names. The opener has internal linkage, so this
// line must stay in the same source file. The id is the one aroon.cpp registers the class under,
// 33.
KH_OBJECT_SHEET(kh::CAroon::kTypeId, kh::OpenAroonEditor);
