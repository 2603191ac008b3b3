// The RSI sheet: period and data series (479), the line (478).

#include <cstddef>
#include <cstring>

#include "indicators/macd/rsi.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

constexpr sControl kRSIParams[] = {
    {.kind = eCtl::Float, .id = 1031, .offset = offsetof(sRSIParam, period), .label = res::IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sRSIParam, series), .label = 1264},
};

// The page has no smoothing choice: an applied block always has the one smoothing.
void ClearType(std::span<uint8_t> param)
{
    const int32_t type = 0;
    std::memcpy(param.data() + offsetof(sRSIParam, type), &type, sizeof type);
}

bool OpenRSISheet(const sSheetRequest& request)
{
    static const std::vector<sControl> appearance = SingleLineControls(eWidth::F32, offsetof(sRSIAppearance, line));
    return RunIndicatorSheet(request, {.paramDialog = 479, .params = kRSIParams, .appearanceDialog = 478,
                                       .appearance = appearance, .correct = ClearType});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CRSI::kTypeId, kh::OpenRSISheet);
