// Gann HiLo Activator's editor (303): length, the line, and the three input series.

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/signals/gannhilo.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr eBlock A = eBlock::Appearance;

// Offsets count from sGannHiLoParam, or from the bare sLineI look where the block is A, so the two
// must be kept in step. The marker colour depends on check 1550 through enabledBy.
constexpr sControl kGannHiLoControls[] = {
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sGannHiLoParam, length), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1547, .offset = offsetof(sLineI, width), .block = A, .label = IDC_LABEL + 1},
    {.kind = eCtl::StyleNoNull, .id = 1548, .offset = offsetof(sLineI, penStyle), .block = A, .label = IDC_LABEL + 2},
    {.kind = eCtl::Colour, .id = 1549, .offset = offsetof(sLineI, lineColor), .block = A, .label = IDC_LABEL + 3},
    {.kind = eCtl::Check, .id = 1550, .offset = offsetof(sLineI, showMarker), .block = A},
    {.kind = eCtl::Colour, .id = 1012, .offset = offsetof(sLineI, markerTextColor), .block = A, .label = 1560,
     .enabledBy = 1550},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sGannHiLoParam, series), .label = 1264},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sGannHiLoParam, high), .label = 1265},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sGannHiLoParam, low), .label = 1270},
};

// The width speaks before the length.
constexpr sRule kGannHiLoRules[] = {
    {.block = A, .offset = offsetof(sLineI, width), .type = eField::I32, .lo = 0, .hi = 100, .message = res::IDS_WIDTH_RANGE},
    {.offset = offsetof(sGannHiLoParam, length), .type = eField::I32, .lo = 1, .hi = 1000, .message = res::IDS_LENGTH_RANGE},
};

bool OpenGannHiLoEditor(const sSheetRequest& request)
{
    // The Int rows carry no limits of their own; the bounds of 0 to 100 for the width and 1 to
    // 1000 for the length come from the rules table, so it has to be passed along with the
    // controls.
    return RunIndicatorEditor(request, {.dialog = 303, .controls = kGannHiLoControls, .rules = kGannHiLoRules});
}

} // namespace

} // namespace kh

// The opener sits in the unnamed namespace, so this line cannot move to another source file.
KH_OBJECT_SHEET(kh::CGannHiLo::kTypeId, kh::OpenGannHiLoEditor);
