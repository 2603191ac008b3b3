// The Bollinger Bands' sheet: its parameters (542) and the two bands (541).

#include <cstddef>

#include "indicators/averages/bollinger.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// In sBollingerParam the type comes before the deviations, the reverse of the row order here. The
// offsets tie each row to its field, so rows can be reordered freely, but the block's layout is
// separate from that of sBBWidthParam.
constexpr sControl kBollingerParams[] = {
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sBollingerParam, series), .label = 1264},
    {.kind = eCtl::Float, .id = 1541, .offset = offsetof(sBollingerParam, length), .label = IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Float, .id = 1232, .offset = offsetof(sBollingerParam, deviations), .label = IDC_LABEL + 1,
     .decimals = 3},
    {.kind = eCtl::Enum, .id = 1546, .offset = offsetof(sBollingerParam, type), .label = IDC_LABEL + 2,
     .firstItem = res::IDS_MA_SIMPLE, .items = 4},
};

bool OpenBollingerSheet(const sSheetRequest& request)
{
    // The arguments are the byte offsets of the upper and lower line records in sBandsAppearance.
    // The list is built on the first opening and kept for later ones.
    static const std::vector<sControl> appearance = TwoLineControls(0, 20);
    return RunIndicatorSheet(request, {.paramDialog = 542, .params = kBollingerParams, .appearanceDialog = 541,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CBollinger::kTypeId, kh::OpenBollingerSheet);
