// Camarilla Equation's sheet: type, day start and data series (619) and the four level rows
// (620); the pivot's record has no row.

#include <cstddef>
#include <cstring>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/structure/camarilla.h"
#include "indicators/structure/linerows.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
using P = sCamarillaParam;
using A = sCamarillaAppearance;

constexpr sControl kCamarillaParams[] = {
    {.kind = eCtl::Enum, .id = 1546, .offset = offsetof(P, type), .label = IDC_LABEL + 0,
     .firstItem = res::IDS_CAMARILLA_TYPES, .items = 4},
    // The start hour is the low half of its word: the end hour beside it is kept.
    {.kind = eCtl::Enum, .id = 1395, .offset = offsetof(P, startHour), .label = IDC_LABEL + 1,
     .firstItem = res::IDS_GMT_ZONES, .items = 24, .modulo = 0x10000},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(P, close), .label = 1264},
};

// A day runs from the chosen hour to the minute before it.
void CorrectCamarilla(std::span<uint8_t> param)
{
    P p;
    std::memcpy(&p, param.data(), sizeof p);
    p.endHour = p.startHour == 0 ? 23 : uint16_t(p.startHour - 1);
    p.startMinute = 0;
    p.endMinute = 59;
    std::memcpy(param.data(), &p, sizeof p);
}

std::vector<sControl> CamarillaAppearance()
{
    std::vector<sControl> rows;
    AddLineRow(rows, offsetof(A, level1), IDC_LABEL + 0, {1216, 1217, 1561, 1221, 1223});
    AddLineRow(rows, offsetof(A, level2), IDC_LABEL + 1, {1106, 1108, 1568, 1234, 1231});
    AddLineRow(rows, offsetof(A, level3), IDC_LABEL + 2, {1110, 1112, 1553, 1237, 1235});
    AddLineRow(rows, offsetof(A, level45), IDC_LABEL + 3, {1218, 1219, 1564, 1241, 1239});
    return rows;
}

bool OpenCamarillaSheet(const sSheetRequest& request)
{
    static const std::vector<sControl> appearance = CamarillaAppearance();
    return RunIndicatorSheet(request, {.paramDialog = 619, .params = kCamarillaParams, .appearanceDialog = 620,
                                       .appearance = appearance, .correct = CorrectCamarilla});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CCamarilla::kTypeId, kh::OpenCamarillaSheet);
