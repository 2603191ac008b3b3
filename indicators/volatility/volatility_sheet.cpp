// Volatility's sheet: its period and three series (573) and the single-line appearance with a
// decimal width (574).

#include <cstddef>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/volatility/volatility.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// The offsets follow sVolatilityParam (reference 0, high 4, low 8, period 12), not the order of
// the rows. A field that moves in the struct takes its row along through offsetof.
constexpr sControl kVolatilityParams[] = {
    {.kind = eCtl::Int, .id = 1031, .offset = offsetof(sVolatilityParam, period), .label = IDC_LABEL + 0},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sVolatilityParam, high), .label = 1265},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sVolatilityParam, reference), .label = 1264},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sVolatilityParam, low), .label = 1270},
};

bool OpenVolatilitySheet(const sSheetRequest& request)
{
    // F32 because the appearance block is an sLineF, whose width is a float; the descriptor's
    // output line names the same kind, and the two must agree. The rows are built once and reused.
    static const std::vector<sControl> appearance = SingleLineControls(eWidth::F32);
    return RunIndicatorSheet(request, {.paramDialog = 573, .params = kVolatilityParams, .appearanceDialog = 574,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CVolatility::kTypeId, kh::OpenVolatilitySheet);
