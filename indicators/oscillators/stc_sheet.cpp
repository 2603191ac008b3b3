// STC's sheet: the three lengths and data series (518), the single line (517).

#include <cstddef>

#include "indicators/oscillators/stc.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"

namespace kh {

namespace {

// The three lengths are edited in the block's order, fast, slow, cycle, each tied to its field by
// offset. The heading edits nothing and so has no offset.
constexpr sControl kParams[] = {
    {.kind = eCtl::Int, .id = 1130, .offset = offsetof(sSTCParam, fast), .label = res::IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1131, .offset = offsetof(sSTCParam, slow), .label = res::IDC_LABEL + 1},
    {.kind = eCtl::Int, .id = 1386, .offset = offsetof(sSTCParam, cycle), .label = res::IDC_LABEL + 2},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sSTCParam, series), .label = 1264},
};

bool OpenSTCSheet(const sSheetRequest& request)
{
    // The line record is found by its offset in sSTCAppearance; the flags before it and the levels
    // behind it get no row here. Built once, then reused.
    static const std::vector<sControl> appearance =
        LineRecordControls(eWidth::I32, offsetof(sSTCAppearance, line), {1547, 1548, 1549, 1550, 1012}, 1144);
    return RunIndicatorSheet(request, {.paramDialog = 518, .params = kParams, .appearanceDialog = 517, .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CSTC::kTypeId, kh::OpenSTCSheet);
