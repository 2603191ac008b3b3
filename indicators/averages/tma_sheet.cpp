// The TMA sheet: period and data series (571), the single line (570); the averaging method
// stays as it is.

#include <cstddef>

#include "indicators/averages/tma.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"

namespace kh {

namespace {

constexpr sControl kTMAParams[] = {
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sTMAParam, series), .label = 1264},
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sTMAParam, period), .label = res::IDC_LABEL + 0},
};

bool OpenTMASheet(const sSheetRequest& request)
{
    static const std::vector<sControl> appearance = SingleLineControls(eWidth::F32);
    return RunIndicatorSheet(request, {.paramDialog = 571, .params = kTMAParams, .appearanceDialog = 570,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CTMA::kTypeId, kh::OpenTMASheet);
