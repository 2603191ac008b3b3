// SMI's sheet: the four periods and three data series (532), %K and %D (531, as Stochastic's).

#include <cstddef>

#include "indicators/oscillators/smi.h"
#include "indicators/oscillators/oscsheet.h"
#include "resources/resource.h"

namespace kh {

namespace {

// Rows bind by offset, not position: the %D length is the second row although d is the last length
// in sSMIParam, behind both smoothings. The series rows do keep the block's order of series, high
// and low.
constexpr sControl kParams[] = {
    {.kind = eCtl::Int, .id = 1130, .offset = offsetof(sSMIParam, k), .label = res::IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1131, .offset = offsetof(sSMIParam, d), .label = res::IDC_LABEL + 1},
    {.kind = eCtl::Int, .id = 1428, .offset = offsetof(sSMIParam, smoothing1), .label = 1414},
    {.kind = eCtl::Int, .id = 1429, .offset = offsetof(sSMIParam, smoothing2), .label = 1416},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sSMIParam, series), .label = 1264},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sSMIParam, high), .label = 1265},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sSMIParam, low), .label = 1270},
};

bool OpenSMISheet(const sSheetRequest& request)
{
    // Stochastic's rows fit because CSMI keeps its look in the same sStochAppearance, from which
    // their offsets are taken. The vector is built once and reused at later openings.
    static const std::vector<sControl> appearance = StochAppearanceControls();
    return RunIndicatorSheet(request, {.paramDialog = 532, .params = kParams, .appearanceDialog = 531, .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CSMI::kTypeId, kh::OpenSMISheet);
