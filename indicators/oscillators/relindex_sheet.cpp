// Relative Index's editor (422): the line, its marker and the reference line; the parameter
// block is not edited. The first failing check speaks: level value, then width.

#include <cstddef>

#include "indicators/oscillators/relindex.h"
#include "indicators/sheetkit/editor.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using A = sRelIndexAppearance;
constexpr eBlock kLook = eBlock::Appearance;

constexpr sControl kControls[] = {
    {.kind = eCtl::Float, .id = 1547, .offset = offsetof(A, line.width), .block = kLook, .label = res::IDC_LABEL + 0, .decimals = 1},
    {.kind = eCtl::StyleNoNull, .id = 1548, .offset = offsetof(A, line.penStyle), .block = kLook, .label = res::IDC_LABEL + 1},
    {.kind = eCtl::Colour, .id = 1549, .offset = offsetof(A, line.lineColor), .block = kLook, .label = res::IDC_LABEL + 2},
    {.kind = eCtl::Check, .id = 1550, .offset = offsetof(A, line.showMarker), .block = kLook},
    {.kind = eCtl::Colour, .id = 1012, .offset = offsetof(A, line.markerTextColor), .block = kLook, .label = 1560, .enabledBy = 1550},
    {.kind = eCtl::Check, .id = 1103, .offset = offsetof(A, referenceShown), .block = kLook, .label = res::IDC_LABEL + 3},
    {.kind = eCtl::Float, .id = 1095, .offset = offsetof(A, referenceValue), .block = kLook, .decimals = 2},
    {.kind = eCtl::Float, .id = 1096, .offset = offsetof(A, reference.width), .block = kLook, .decimals = 1},
    {.kind = eCtl::StyleNoNull, .id = 1577, .offset = offsetof(A, reference.penStyle), .block = kLook},
    {.kind = eCtl::Colour, .id = 1081, .offset = offsetof(A, reference.lineColor), .block = kLook},
};

constexpr sRule kRules[] = {
    {.block = kLook, .offset = offsetof(A, referenceValue), .type = eField::F32, .lo = 0, .hi = 100, .message = res::IDS_LEVEL_RANGE},
    {.block = kLook, .offset = offsetof(A, line.width), .type = eField::F32, .lo = 0, .hi = 100, .message = res::IDS_WIDTH_RANGE},
};

bool OpenRelIndexEditor(const sSheetRequest& request)
{
    // No fold: the dialog is always whole, and its "Dialogs" value says so.
    return RunIndicatorEditor(request, {.dialog = 422, .controls = kControls, .rules = kRules, .fold = eFold::None});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CRelIndex::kTypeId, kh::OpenRelIndexEditor);
