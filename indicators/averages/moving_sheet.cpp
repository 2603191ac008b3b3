// The Moving Average's sheet: its parameters (476) and the single-line appearance (475).

#include <cstddef>

#include "indicators/averages/moving.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// Two of the lists share the type field. The unit list works in steps of 100000 and the method
// list on the remainder, so a type of 100003 shows value units and method 3, and the same method
// with a percentage shift is plain 3. Both rows must use CMoving::kValueUnits, or one choice would
// disturb the other.
constexpr sControl kMovingParams[] = {
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sMovingParam, series), .label = 1264},
    {.kind = eCtl::Float, .id = 1541, .offset = offsetof(sMovingParam, length), .label = IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Int, .id = 1542, .offset = offsetof(sMovingParam, shiftX), .label = IDC_LABEL + 1},
    {.kind = eCtl::Float, .id = 1545, .offset = offsetof(sMovingParam, shiftY), .label = IDC_LABEL + 2, .decimals = 2},
    {.kind = eCtl::Enum, .id = 1278, .offset = offsetof(sMovingParam, type), .firstItem = res::IDS_UNIT_PERCENT, .items = 2,
     .unit = CMoving::kValueUnits},
    {.kind = eCtl::Enum, .id = 1546, .offset = offsetof(sMovingParam, type), .label = IDC_LABEL + 3,
     .firstItem = res::IDS_MA_SIMPLE, .items = 5, .modulo = CMoving::kValueUnits},
};

bool OpenMovingSheet(const sSheetRequest& request)
{
    // Built on the first opening and kept for later ones, as the list does not depend on the
    // request.
    static const std::vector<sControl> appearance = SingleLineControls(eWidth::F32);
    return RunIndicatorSheet(request, {.paramDialog = 476, .params = kMovingParams, .appearanceDialog = 475,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CMoving::kTypeId, kh::OpenMovingSheet);
