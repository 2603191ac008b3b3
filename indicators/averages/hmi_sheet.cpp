// The HMI sheet: the price (617) and the single line with a whole-number width (519).

#include <cstddef>

#include "indicators/averages/hmi.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"

namespace kh {

namespace {

constexpr sControl kHMIParams[] = {
    {.kind = eCtl::Float, .id = 1273, .offset = offsetof(sHMIParam, price), .label = res::IDC_LABEL + 0, .decimals = 4},
};

bool OpenHMISheet(const sSheetRequest& request)
{
    static const std::vector<sControl> appearance = SingleLineControls(eWidth::I32);
    return RunIndicatorSheet(request, {.paramDialog = 617, .params = kHMIParams, .appearanceDialog = 519,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CHMI::kTypeId, kh::OpenHMISheet);
