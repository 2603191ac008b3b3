// CCI's sheet: length, "Modified CCI" and data series (511), the line (510).

#include <cstddef>

#include "indicators/oscillators/cci.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"

namespace kh {

namespace {

// The check box writes an int32, and Compute takes any value but 0 as modified. The length row is
// an Int because the field is a whole number of bars.
constexpr sControl kParams[] = {
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sCCIParam, length), .label = res::IDC_LABEL + 0},
    {.kind = eCtl::Check, .id = 1153, .offset = offsetof(sCCIParam, modified)},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sCCIParam, series), .label = 1264},
};

bool OpenCCISheet(const sSheetRequest& request)
{
    // The rows describe an sLineI, hence the integer width. The offset skips the `leading` field,
    // and the list is built once, at the first opening.
    static const std::vector<sControl> appearance =
        LineRecordControls(eWidth::I32, offsetof(sCCIAppearance, line), {1171, 1175, 1009, 1165, 1169}, 1167);
    return RunIndicatorSheet(request, {.paramDialog = 511, .params = kParams, .appearanceDialog = 510, .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CCCI::kTypeId, kh::OpenCCISheet);
