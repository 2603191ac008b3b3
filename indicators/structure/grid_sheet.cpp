// Grid's sheet: base, line count, step, day start and data series (612) and the single-line
// appearance with a whole-number width (611).

#include <cstddef>
#include <cstring>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/structure/grid.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
using P = sGridParam;

constexpr sControl kGridParams[] = {
    {.kind = eCtl::CheckNot, .id = 1654, .offset = offsetof(P, compute)},
    {.kind = eCtl::Float, .id = 1653, .offset = offsetof(P, fixedBase), .label = IDC_LABEL + 0, .decimals = 4},
    {.kind = eCtl::Int, .id = 1655, .offset = offsetof(P, lines), .label = IDC_LABEL + 1},
    {.kind = eCtl::Float, .id = 1378, .offset = offsetof(P, step), .label = IDC_LABEL + 2, .decimals = 4},
    // The start hour is the low half of its word: the minute beside it is set below.
    {.kind = eCtl::Enum, .id = 1395, .offset = offsetof(P, startHour), .label = IDC_LABEL + 3,
     .firstItem = res::IDS_GMT_ZONES, .items = 24, .modulo = 0x10000},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(P, first), .label = 1264},
};

// A day runs from the chosen hour to the minute before it.
void CorrectGrid(std::span<uint8_t> param)
{
    P p;
    std::memcpy(&p, param.data(), sizeof p);
    p.startMinute = 0;
    p.endHour = p.startHour == 0 ? 23 : uint16_t(p.startHour - 1);
    p.endMinute = 59;
    std::memcpy(param.data(), &p, sizeof p);
}

bool OpenGridSheet(const sSheetRequest& request)
{
    static const std::vector<sControl> appearance = SingleLineControls(eWidth::I32);
    return RunIndicatorSheet(request, {.paramDialog = 612, .params = kGridParams, .appearanceDialog = 611,
                                       .appearance = appearance, .correct = CorrectGrid});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CGrid::kTypeId, kh::OpenGridSheet);
