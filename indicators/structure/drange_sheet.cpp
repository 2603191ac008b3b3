// Dynamic Range's sheet: three lengths and three series (551) and the up, middle and down rows
// (550).

#include <cstddef>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/structure/drange.h"
#include "indicators/structure/linerows.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// Each control is bound to its field by offset, so the rows may stand in dialog order: the data
// series sits between high and low here but after both in sDRangeParam.
constexpr sControl kDRangeParams[] = {
    {.kind = eCtl::Int, .id = 1130, .offset = offsetof(sDRangeParam, length1), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1131, .offset = offsetof(sDRangeParam, length2), .label = IDC_LABEL + 1},
    {.kind = eCtl::Int, .id = 1132, .offset = offsetof(sDRangeParam, length3), .label = IDC_LABEL + 2},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sDRangeParam, high), .label = 1265},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sDRangeParam, data), .label = 1264},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sDRangeParam, low), .label = 1270},
};

bool OpenDRangeSheet(const sSheetRequest& request)
{
    // Built on the first opening and kept for later ones. The offsets go in as upper, middle,
    // lower, which is not the struct's order; swapping two would make a row edit another line's
    // record.
    static const std::vector<sControl> appearance = UpMiddleDownControls(
        offsetof(sDRangeAppearance, upper), offsetof(sDRangeAppearance, middle), offsetof(sDRangeAppearance, lower));
    return RunIndicatorSheet(request, {.paramDialog = 551, .params = kDRangeParams, .appearanceDialog = 550,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

// Ties the sheet to the indicator through the same kTypeId that registers the kind.
KH_OBJECT_SHEET(kh::CDRange::kTypeId, kh::OpenDRangeSheet);
