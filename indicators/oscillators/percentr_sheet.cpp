// Williams %R's sheet: period and the three data series (515), the single line (516).

#include <cstddef>

#include "indicators/oscillators/percentr.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"

namespace kh {

namespace {

// Each offset ties a control to its field of sPercentRParam, so the rows need not follow the
// block: period comes first here but last in the struct. The heading has no field.
constexpr sControl kParams[] = {
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sPercentRParam, period), .label = res::IDC_LABEL + 0},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sPercentRParam, series), .label = 1264},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sPercentRParam, high), .label = 1265},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sPercentRParam, low), .label = 1270},
};

bool OpenPercentRSheet(const sSheetRequest& request)
{
    // Built at the first opening and reused, as the rows depend only on constant offsets. I32 goes
    // with an sLineI record, F32 with sLineF.
    static const std::vector<sControl> appearance = SingleLineControls(eWidth::I32, offsetof(sPercentRAppearance, line));
    return RunIndicatorSheet(request, {.paramDialog = 515, .params = kParams, .appearanceDialog = 516, .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CPercentR::kTypeId, kh::OpenPercentRSheet);
