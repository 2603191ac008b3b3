// The MACD Diamond sheet: three periods, the calculation, the noise band and trip values, and
// the data series (704); the MACD look as MACD's page has it, and the diamonds' colours (705).

#include "indicators/macd/macddiamond.h"
#include "indicators/macd/macdsheet.h"

namespace kh {

namespace {

using res::IDC_LABEL;
// Constants rather than plain values because MACDBothLines also takes them as template arguments.
constexpr int kMain = offsetof(sMACDDiamondAppearance, macd);
constexpr int kSignal = offsetof(sMACDDiamondAppearance, signal);

std::vector<sControl> MACDDiamondParams()
{
    // The shared rows carry the fixed offsets 4, 8, 12 and 16, which fit only while series comes
    // first in sMACDDiamondParam and fast, slow, signal and type follow in that order.
    std::vector<sControl> rows(std::begin(kMACDPeriodRows), std::end(kMACDPeriodRows));
    // Five decimals show the default trip of 0.00009 in full; four would round it to 0.0001. The
    // labels start at IDC_LABEL + 4 because the shared rows use + 0 to + 3.
    auto band = [&](int id, size_t offset, uint32_t label) {
        rows.push_back({.kind = eCtl::Double, .id = id, .offset = int(offset), .label = label, .decimals = 5});
    };
    band(1706, offsetof(sMACDDiamondParam, noiseUp), IDC_LABEL + 4);
    band(1572, offsetof(sMACDDiamondParam, noiseDown), IDC_LABEL + 5);
    band(1590, offsetof(sMACDDiamondParam, tripUp), IDC_LABEL + 6);
    band(1594, offsetof(sMACDDiamondParam, tripDown), IDC_LABEL + 7);
    rows.push_back({.kind = eCtl::Heading, .id = 1513});
    rows.push_back({.kind = eCtl::Series, .id = 1263, .offset = offsetof(sMACDDiamondParam, series), .label = 1264});
    return rows;
}

std::vector<sControl> MACDDiamondLook()
{
    std::vector<sControl> rows = MACDLookRows(offsetof(sMACDDiamondAppearance, displayAs), kMain, kSignal,
                                              offsetof(sMACDDiamondAppearance, up), offsetof(sMACDDiamondAppearance, down));
    // The shared look rows already take IDC_LABEL + 0 to + 5, so the diamond colours go on from +
    // 6.
    rows.push_back({.kind = eCtl::Colour, .id = 1552, .offset = offsetof(sMACDDiamondAppearance, buy),
                    .block = eBlock::Appearance, .label = IDC_LABEL + 6});
    rows.push_back({.kind = eCtl::Colour, .id = 1665, .offset = offsetof(sMACDDiamondAppearance, sell),
                    .block = eBlock::Appearance, .label = IDC_LABEL + 7});
    return rows;
}

bool OpenMACDDiamondSheet(const sSheetRequest& request)
{
    // Built on the first opening and kept for later ones; nothing in the rows depends on the
    // request.
    static const std::vector<sControl> params = MACDDiamondParams();
    static const std::vector<sControl> appearance = MACDDiamondLook();
    // The look page has width and style rows for the main line only; MACDBothLines copies both
    // into the signal record, which would otherwise keep its old ones.
    return RunIndicatorSheet(request, {.paramDialog = 704, .params = params, .appearanceDialog = 705,
                                       .appearance = appearance, .correctAppearance = MACDBothLines<kMain, kSignal>});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CMACDDiamond::kTypeId, kh::OpenMACDDiamondSheet);
