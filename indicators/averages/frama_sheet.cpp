// The FRAMA sheet: fractal period, the two lengths and three data series (561), the single
// line (560).

#include <cstddef>
#include <cstring>

#include "indicators/averages/frama.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"

namespace kh {

namespace {

using res::IDC_LABEL;

constexpr sControl kFRAMAParams[] = {
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sFRAMAParam, series), .label = 1264},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sFRAMAParam, high), .label = 1265},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sFRAMAParam, low), .label = 1270},
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sFRAMAParam, period), .label = IDC_LABEL + 0},
    {.kind = eCtl::Float, .id = 1130, .offset = offsetof(sFRAMAParam, fast), .label = IDC_LABEL + 1, .decimals = 3},
    {.kind = eCtl::Float, .id = 1131, .offset = offsetof(sFRAMAParam, slow), .label = IDC_LABEL + 2, .decimals = 3},
};

// The fractal period is made even (an odd one lowered by one) and at least 2.
void CorrectFRAMA(std::span<uint8_t> param)
{
    int32_t t = 0;
    std::memcpy(&t, param.data() + offsetof(sFRAMAParam, period), 4);
    if (t % 2 != 0)
        t -= 1;
    if (t < 2)
        t = 2;
    std::memcpy(param.data() + offsetof(sFRAMAParam, period), &t, 4);
}

bool OpenFRAMASheet(const sSheetRequest& request)
{
    static const std::vector<sControl> appearance = SingleLineControls(eWidth::F32);
    return RunIndicatorSheet(request, {.paramDialog = 561, .params = kFRAMAParams, .appearanceDialog = 560,
                                       .appearance = appearance, .correct = CorrectFRAMA});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CFRAMA::kTypeId, kh::OpenFRAMASheet);
