// RVI's sheet: period, multiplier, type and the four data series (534), the two lines (533).

#include <cstddef>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/systems/rvi.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// Each row ties a dialog control to a field by its offset in sRVIParam. The type row offers two
// items, for 0 (lines) and 1 (histogram); CRVI and CalcRVI test for exactly 1, so a further item
// would behave as lines.
constexpr sControl kRVIParams[] = {
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sRVIParam, period), .label = IDC_LABEL + 0},
    {.kind = eCtl::Float, .id = 1463, .offset = offsetof(sRVIParam, multiplier), .label = 1414, .decimals = 3},
    {.kind = eCtl::Enum, .id = 1546, .offset = offsetof(sRVIParam, type), .label = IDC_LABEL + 1,
     .firstItem = res::IDS_DISPLAY_LINES, .items = 2},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1272, .offset = offsetof(sRVIParam, open), .label = 1268},
    {.kind = eCtl::Series, .id = 1280, .offset = offsetof(sRVIParam, high), .label = 1275},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sRVIParam, close), .label = 1267},
    {.kind = eCtl::Series, .id = 1284, .offset = offsetof(sRVIParam, low), .label = 1283},
};

std::vector<sControl> RVIAppearance()
{
    std::vector<sControl> rows{{.kind = eCtl::Label, .id = -1, .label = IDC_LABEL + 3}};
    // The offset says which record of sRVIAppearance the rows edit, so one helper serves both
    // lines with different control ids. `flag`, `third` and `thirdValue` get no rows.
    for (const sControl& c : LineRecordControls(eWidth::F32, offsetof(sRVIAppearance, rvi), {1216, 1217, 1561, 1221, 1223}, 1144))
        rows.push_back(c);
    rows.push_back({.kind = eCtl::Label, .id = -1, .label = IDC_LABEL + 4});
    for (const sControl& c :
         LineRecordControls(eWidth::F32, offsetof(sRVIAppearance, signal), {1106, 1108, 1568, 1234, 1231}, 1144))
        rows.push_back(c);
    return rows;
}

bool OpenRVISheet(const sSheetRequest& request)
{
    // Built on the first opening and kept for the rest of the run, so the rows outlive the sheet
    // that uses them and later openings do not build them again.
    static const std::vector<sControl> appearance = RVIAppearance();
    return RunIndicatorSheet(request, {.paramDialog = 534, .params = kRVIParams, .appearanceDialog = 533,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CRVI::kTypeId, kh::OpenRVISheet);
