// Woodie's CCI's sheet: the three periods and data series (445), the CCI and TCCI lines and the
// three trend colours (446).

#include <cstddef>

#include "indicators/oscillators/woodiescci.h"
#include "indicators/oscillators/oscsheet.h"
#include "resources/resource.h"

namespace kh {

namespace {

// The carried field has no row, so the sheet leaves it as it is. No row sets a range either:
// periods of 0 and below have a meaning, as CalcWoodiesCCI then uses a window of one bar.
constexpr sControl kParams[] = {
    {.kind = eCtl::Int, .id = 1490, .offset = offsetof(sWoodiesCCIParam, cciPeriod), .label = res::IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1491, .offset = offsetof(sWoodiesCCIParam, tcciPeriod), .label = res::IDC_LABEL + 1},
    {.kind = eCtl::Int, .id = 1492, .offset = offsetof(sWoodiesCCIParam, lsmaPeriod), .label = res::IDC_LABEL + 2},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sWoodiesCCIParam, series), .label = 1264},
};

std::vector<sControl> Appearance()
{
    // Widths are shown and typed as whole numbers over the f32 fields.
    std::vector<sControl> rows;
    // F32 has to agree with sLineF, which holds its width as a float.
    AddLineRows(rows, kRowCaption1, eWidth::F32, offsetof(sWoodiesCCIAppearance, cci), {1493, 1500, 1495, 1503, 1504}, 1560);
    AddLineRows(rows, kRowCaption2, eWidth::F32, offsetof(sWoodiesCCIAppearance, tcci), {1494, 1501, 1496, 1502, 1505}, 1560);
    // Has to follow both AddLineRows calls, as it converts the rows they added. A width of 1.5 is
    // then shown as 1, and storing the page writes 1.0 back.
    for (sControl& c : rows)
        if (c.kind == eCtl::Float)
            c.kind = eCtl::WholeFloat;
    // The three colours lie directly behind the two line records and belong to no line, so they
    // are added by hand.
    rows.push_back({.kind = eCtl::Colour, .id = 1497, .offset = offsetof(sWoodiesCCIAppearance, trendDown),
                    .block = eBlock::Appearance, .label = res::IDC_LABEL + 5});
    rows.push_back({.kind = eCtl::Colour, .id = 1498, .offset = offsetof(sWoodiesCCIAppearance, trendUp),
                    .block = eBlock::Appearance, .label = res::IDC_LABEL + 6});
    rows.push_back({.kind = eCtl::Colour, .id = 1499, .offset = offsetof(sWoodiesCCIAppearance, neutral),
                    .block = eBlock::Appearance, .label = res::IDC_LABEL + 7});
    return rows;
}

bool OpenWoodiesCCISheet(const sSheetRequest& request)
{
    // Built once, on the first opening, and kept for later ones.
    static const std::vector<sControl> appearance = Appearance();
    return RunIndicatorSheet(request, {.paramDialog = 445, .params = kParams, .appearanceDialog = 446, .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CSuperWoodiesCCI::kTypeId, kh::OpenWoodiesCCISheet);
