// The MACD sheet: three periods, the calculation and the data series (507); one width and
// style for both lines, their colours and markers, the display and the histogram colours (506).

#include "indicators/macd/macd.h"
#include "indicators/macd/macdsheet.h"

namespace kh {

namespace {

constexpr int kMain = offsetof(sMACDAppearance, macd);
constexpr int kSignal = offsetof(sMACDAppearance, signal);

std::vector<sControl> MACDParams()
{
    std::vector<sControl> rows(std::begin(kMACDPeriodRows), std::end(kMACDPeriodRows));
    rows.push_back({.kind = eCtl::Heading, .id = 1513});
    rows.push_back({.kind = eCtl::Series, .id = 1263, .offset = offsetof(sMACDParam, series), .label = 1264});
    return rows;
}

bool OpenMACDSheet(const sSheetRequest& request)
{
    static const std::vector<sControl> params = MACDParams();
    static const std::vector<sControl> appearance = MACDLookRows(offsetof(sMACDAppearance, displayAs), kMain, kSignal,
                                                                 offsetof(sMACDAppearance, up), offsetof(sMACDAppearance, down));
    return RunIndicatorSheet(request, {.paramDialog = 507, .params = params, .appearanceDialog = 506,
                                       .appearance = appearance, .correctAppearance = MACDBothLines<kMain, kSignal>});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CMACD::kTypeId, kh::OpenMACDSheet);
