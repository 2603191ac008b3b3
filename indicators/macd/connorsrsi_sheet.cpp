// The Connors RSI sheet: three periods and the data series (697), the line (478, RSI's page).

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "indicators/macd/connorsrsi.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// The offsets come from offsetof, so the rows follow a reordering of sConnorsRSIParam; each Int
// row needs an int32_t field behind it. The Heading row has no offset, as it edits no field.
constexpr sControl kConnorsParams[] = {
    {.kind = eCtl::Int, .id = 1031, .offset = offsetof(sConnorsRSIParam, rsi), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1697, .offset = offsetof(sConnorsRSIParam, streak), .label = IDC_LABEL + 1},
    {.kind = eCtl::Int, .id = 1033, .offset = offsetof(sConnorsRSIParam, rank), .label = IDC_LABEL + 2},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sConnorsRSIParam, series), .label = 1264},
};

// The page raises every period below 1 to 1.
void RaiseToOne(std::span<uint8_t> param)
{
    sConnorsRSIParam p;
    // The sheet's block is raw bytes, so it is copied into a typed local and back instead of being
    // cast. The span must hold all 16 bytes of the struct.
    std::memcpy(&p, param.data(), sizeof p);
    // A typed 0 or -3 becomes 1 and 14 stays 14; the series field goes back untouched.
    p.rsi = std::max(p.rsi, 1);
    p.streak = std::max(p.streak, 1);
    p.rank = std::max(p.rank, 1);
    std::memcpy(param.data(), &p, sizeof p);
}

bool OpenConnorsRSISheet(const sSheetRequest& request)
{
    // Built at the first opening and reused by later ones.
    static const std::vector<sControl> appearance = SingleLineControls(eWidth::F32);
    return RunIndicatorSheet(request, {.paramDialog = 697, .params = kConnorsParams, .appearanceDialog = 478,
                                       .appearance = appearance, .correct = RaiseToOne});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CConnorsRSI::kTypeId, kh::OpenConnorsRSISheet);
