// ATR's editor (273): length and line, and under "Show advanced options" its level line.

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/volatility/atr.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
// The line record starts at byte 4, after showLevel. The level has no such record here: its style,
// width, colour and value are separate fields, so their rows use plain offsets.
constexpr int kLine = offsetof(sATRAppearance, line);
constexpr eBlock A = eBlock::Appearance;

// Rows without a block address sATRParam, those marked A sATRAppearance. Length is the only
// parameter edited here; the close, high and low series have no row. The two colours with
// enabledBy name their check by control id, 1550 for the marker and 1103 for the level.
constexpr sControl kATRControls[] = {
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sATRParam, length), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1547, .offset = kLine + offsetof(sLineI, width), .block = A, .label = IDC_LABEL + 1},
    {.kind = eCtl::StyleNoNull, .id = 1548, .offset = kLine + offsetof(sLineI, penStyle), .block = A, .label = IDC_LABEL + 2},
    {.kind = eCtl::Colour, .id = 1549, .offset = kLine + offsetof(sLineI, lineColor), .block = A, .label = IDC_LABEL + 3},
    {.kind = eCtl::Check, .id = 1550, .offset = kLine + offsetof(sLineI, showMarker), .block = A},
    {.kind = eCtl::Colour, .id = 1012, .offset = kLine + offsetof(sLineI, markerTextColor), .block = A, .label = 1560,
     .enabledBy = 1550},
    {.kind = eCtl::Check, .id = 1103, .offset = offsetof(sATRAppearance, showLevel), .block = A, .label = IDC_LABEL + 4,
     .advanced = true},
    {.kind = eCtl::Float, .id = 1095, .offset = offsetof(sATRAppearance, levelValue), .block = A, .label = IDC_LABEL + 5,
     .decimals = 2, .advanced = true},
    {.kind = eCtl::Int, .id = 1096, .offset = offsetof(sATRAppearance, levelWidth), .block = A, .label = IDC_LABEL + 6,
     .advanced = true},
    {.kind = eCtl::StyleNoNull, .id = 1577, .offset = offsetof(sATRAppearance, levelStyle), .block = A,
     .label = IDC_LABEL + 7, .advanced = true},
    {.kind = eCtl::Colour, .id = 1081, .offset = offsetof(sATRAppearance, levelColour), .block = A, .label = IDC_LABEL + 8,
     .enabledBy = 1103, .advanced = true},
};

// The level's value first, then the line's width, then the length.
constexpr sRule kATRRules[] = {
    {.block = A, .offset = offsetof(sATRAppearance, levelValue), .type = eField::F32, .lo = 0, .hi = 100,
     .message = res::IDS_LEVEL_RANGE},
    {.block = A, .offset = kLine + offsetof(sLineI, width), .type = eField::I32, .lo = 0, .hi = 100,
     .message = res::IDS_WIDTH_RANGE},
    {.offset = offsetof(sATRParam, length), .type = eField::I32, .lo = 1, .hi = 1000, .message = res::IDS_LENGTH_RANGE},
};

// The limits in kATRRules belong to this editor. CATR::FixParams checks the length on its own
// through fix.Length, so a new limit in the table does not reach that check.
bool OpenATREditor(const sSheetRequest& request)
{
    return RunIndicatorEditor(request, {.dialog = 273, .controls = kATRControls, .rules = kATRRules});
}

} // namespace

} // namespace kh

// The kind id comes from the class, so the editor and the registration in atr.cpp stay on the same
// number, 13.
KH_OBJECT_SHEET(kh::CATR::kTypeId, kh::OpenATREditor);
