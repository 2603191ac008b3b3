// Dynamic Range's sheet: three lengths and three series (551) and the up, middle and down rows
// (550).

#include <cstddef>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/structure/drange.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

constexpr sControl kDRangeParams[] = {
    {.kind = eCtl::Int, .id = 1130, .offset = offsetof(sDRangeParam, length1), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1131, .offset = offsetof(sDRangeParam, length2), .label = IDC_LABEL + 1},
    {.kind = eCtl::Int, .id = 1132, .offset = offsetof(sDRangeParam, length3), .label = IDC_LABEL + 2},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sDRangeParam, high), .label = 1265},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sDRangeParam, data), .label = 1264},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sDRangeParam, low), .label = 1270},
};

std::vector<sControl> DRangeAppearance()
{
    std::vector<sControl> rows = TwoLineControls(offsetof(sDRangeAppearance, upper), offsetof(sDRangeAppearance, lower));
    // The middle row between the two, on the third record.
    const int m = offsetof(sDRangeAppearance, middle);
    constexpr eBlock A = eBlock::Appearance;
    const std::vector<sControl> middle = {
        {.kind = eCtl::Label, .id = -1, .label = IDC_LABEL + 7},
        {.kind = eCtl::Int, .id = 1178, .offset = m + int(offsetof(sLineI, width)), .block = A, .lo = 0, .hi = 100},
        {.kind = eCtl::StyleNoNull, .id = 1179, .offset = m + int(offsetof(sLineI, penStyle)), .block = A},
        {.kind = eCtl::Colour, .id = 1698, .offset = m + int(offsetof(sLineI, lineColor)), .block = A},
        {.kind = eCtl::Check, .id = 1183, .offset = m + int(offsetof(sLineI, showMarker)), .block = A},
        {.kind = eCtl::Colour, .id = 1181, .offset = m + int(offsetof(sLineI, markerTextColor)), .block = A,
         .enabledBy = 1183},
    };
    rows.insert(rows.begin() + ptrdiff_t(rows.size() / 2), middle.begin(), middle.end());
    return rows;
}

bool OpenDRangeSheet(const sSheetRequest& request)
{
    static const std::vector<sControl> appearance = DRangeAppearance();
    return RunIndicatorSheet(request, {.paramDialog = 551, .params = kDRangeParams, .appearanceDialog = 550,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CDRange::kTypeId, kh::OpenDRangeSheet);
