// The Price Channel's sheet: its period and two series (698) and the two-line appearance (541).

#include <cstddef>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/volatility/pricechannel.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// Each offset is a byte position in sPriceChannelParam (upper 0, lower 4, period 8), so the rows
// may stand in another order than the fields. The heading edits nothing and has no offset.
constexpr sControl kPriceChannelParams[] = {
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sPriceChannelParam, period), .label = IDC_LABEL + 0},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1280, .offset = offsetof(sPriceChannelParam, upper), .label = 1264},
    {.kind = eCtl::Series, .id = 1284, .offset = offsetof(sPriceChannelParam, lower), .label = 1265},
};

bool OpenPriceChannelSheet(const sSheetRequest& request)
{
    // Built on the first opening and kept until the program ends, so later openings reuse the same
    // rows. The first offset is the upper line's, the second the lower's.
    static const std::vector<sControl> appearance =
        TwoLineControls(offsetof(sPriceChannelAppearance, upper), offsetof(sPriceChannelAppearance, lower));
    return RunIndicatorSheet(request, {.paramDialog = 698, .params = kPriceChannelParams, .appearanceDialog = 541,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CPriceChannel::kTypeId, kh::OpenPriceChannelSheet);
