// Swing Index's editor (351): limit and the line, and below the fold the marker, the level line
// and the four data series. The first failing check speaks: level, width, limit.

#include <cstddef>

#include "indicators/oscillators/swing.h"
#include "indicators/sheetkit/editor.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using A = sSwingAppearance;
// Marks offsets that count from the start of sSwingAppearance; the rows and rules without it count
// from the start of sSwingParam. Block and offset have to be changed together, or a row edits
// unrelated bytes of the other struct.
constexpr eBlock kLook = eBlock::Appearance;

// Each kind has to match the type of its field: the widths are Int because sLineI keeps them as
// integers, while the limit and the level value are Float. The limit takes 3 decimals, as the
// label in CSwing::MakeLabel does. The marker colour follows tick box 1550, whereas the level's
// rows name no such box and can be edited while the level is switched off.
constexpr sControl kControls[] = {
    {.kind = eCtl::Float, .id = 1330, .offset = offsetof(sSwingParam, limit), .label = res::IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Int, .id = 1547, .offset = offsetof(A, line.width), .block = kLook, .label = res::IDC_LABEL + 1},
    {.kind = eCtl::StyleNoNull, .id = 1548, .offset = offsetof(A, line.penStyle), .block = kLook, .label = res::IDC_LABEL + 2},
    {.kind = eCtl::Colour, .id = 1549, .offset = offsetof(A, line.lineColor), .block = kLook, .label = res::IDC_LABEL + 3},
    {.kind = eCtl::Check, .id = 1550, .offset = offsetof(A, line.showMarker), .block = kLook, .advanced = true},
    {.kind = eCtl::Colour, .id = 1012, .offset = offsetof(A, line.markerTextColor), .block = kLook, .label = 1560,
     .enabledBy = 1550, .advanced = true},
    {.kind = eCtl::Check, .id = 1226, .offset = offsetof(A, levelShown), .block = kLook, .label = res::IDC_LABEL + 4,
     .advanced = true},
    {.kind = eCtl::Float, .id = 1225, .offset = offsetof(A, levelValue), .block = kLook, .decimals = 2, .advanced = true},
    {.kind = eCtl::Int, .id = 1224, .offset = offsetof(A, level.width), .block = kLook, .advanced = true},
    {.kind = eCtl::StyleNoNull, .id = 1230, .offset = offsetof(A, level.penStyle), .block = kLook, .advanced = true},
    {.kind = eCtl::Colour, .id = 1220, .offset = offsetof(A, level.lineColor), .block = kLook, .advanced = true},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sSwingParam, close), .label = 1264, .advanced = true},
    {.kind = eCtl::Series, .id = 1280, .offset = offsetof(sSwingParam, high), .label = 1275, .advanced = true},
    {.kind = eCtl::Series, .id = 1284, .offset = offsetof(sSwingParam, low), .label = 1283, .advanced = true},
    {.kind = eCtl::Series, .id = 1272, .offset = offsetof(sSwingParam, open), .label = 1266, .advanced = true},
};

// The order of the rows decides which message appears when several values are wrong. The limit's
// range is narrower than the calculation needs: 0.5 is positive and could be divided by, but lies
// below the 1 asked for here. The type must match the field, since a float read as an integer
// would compare a meaningless number.
constexpr sRule kRules[] = {
    {.block = kLook, .offset = offsetof(A, levelValue), .type = eField::F32, .lo = 0, .hi = 100, .message = res::IDS_LEVEL_RANGE},
    {.block = kLook, .offset = offsetof(A, line.width), .type = eField::I32, .lo = 0, .hi = 100, .message = res::IDS_WIDTH_RANGE},
    {.offset = offsetof(sSwingParam, limit), .type = eField::F32, .lo = 1, .hi = 1000, .message = res::IDS_LENGTH_RANGE},
};

bool OpenSwingEditor(const sSheetRequest& request)
{
    // The tables have static storage, so the spans in this temporary description stay valid.
    return RunIndicatorEditor(request, {.dialog = 351, .controls = kControls, .rules = kRules});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CSwing::kTypeId, kh::OpenSwingEditor);
