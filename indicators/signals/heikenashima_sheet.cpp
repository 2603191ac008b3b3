// Heiken Ashi MA's editor (400): length, step and average type, the two candle colours, and the
// four input series.

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/signals/heikenashima.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr eBlock A = eBlock::Appearance;

// Rows without a block address sHeikenAshiMAParam, those with A the look. The type list shows five
// consecutive strings from IDS_MA_SIMPLE, and the field holds 0 to 4, so the strings must keep the
// order of the average types.
constexpr sControl kHeikenAshiControls[] = {
    {.kind = eCtl::Float, .id = 1541, .offset = offsetof(sHeikenAshiMAParam, length), .label = IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Int, .id = 1378, .offset = offsetof(sHeikenAshiMAParam, step), .label = IDC_LABEL + 1},
    {.kind = eCtl::Enum, .id = 1546, .offset = offsetof(sHeikenAshiMAParam, type), .label = IDC_LABEL + 2,
     .firstItem = res::IDS_MA_SIMPLE, .items = 5},
    {.kind = eCtl::Colour, .id = 1561, .offset = offsetof(sHeikenAshiMALook, up), .block = A, .label = IDC_LABEL + 3},
    {.kind = eCtl::Colour, .id = 1568, .offset = offsetof(sHeikenAshiMALook, down), .block = A, .label = IDC_LABEL + 4},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sHeikenAshiMAParam, close), .label = 1264},
    {.kind = eCtl::Series, .id = 1272, .offset = offsetof(sHeikenAshiMAParam, open), .label = 1265},
    {.kind = eCtl::Series, .id = 1280, .offset = offsetof(sHeikenAshiMAParam, high), .label = 1271},
    {.kind = eCtl::Series, .id = 1284, .offset = offsetof(sHeikenAshiMAParam, low), .label = 1274},
};

// Only the length is limited, and as F32, because it is a float that may hold fractions such as
// 10.5. The step needs no lower bound: the calculation treats 0 or less as no filter.
constexpr sRule kHeikenAshiRules[] = {
    {.offset = offsetof(sHeikenAshiMAParam, length), .type = eField::F32, .lo = 1, .hi = 1000, .message = res::IDS_LENGTH_RANGE},
};

bool OpenHeikenAshiMAEditor(const sSheetRequest& request)
{
    // Controls and rules belong to one dialog and both address the same parameter block, so a
    // field that changes type needs both tables updated.
    return RunIndicatorEditor(request, {.dialog = 400, .controls = kHeikenAshiControls, .rules = kHeikenAshiRules});
}

} // namespace

} // namespace kh

// Has to stay beside the opener, which has internal linkage.
KH_OBJECT_SHEET(kh::CHeikenAshiMA::kTypeId, kh::OpenHeikenAshiMAEditor);
