// Clarity's sheet: the two lengths and data series (536), the Clarity and Signal lines (535).

#include <cstddef>

#include "indicators/oscillators/clarity.h"
#include "indicators/oscillators/oscsheet.h"
#include "resources/resource.h"

namespace kh {

namespace {

// There is no row for the volatility length, so this sheet leaves that field at its default or
// loaded value. Both lengths are whole bars and therefore Int rows.
constexpr sControl kParams[] = {
    {.kind = eCtl::Int, .id = 1130, .offset = offsetof(sClarityParam, smoothing), .label = res::IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1131, .offset = offsetof(sClarityParam, rsiLength), .label = res::IDC_LABEL + 1},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sClarityParam, series), .label = 1264},
};

std::vector<sControl> Appearance()
{
    std::vector<sControl> rows;
    // One dialog edits two line records, so both sets of rows go into a single list. Each call
    // pairs a record's offset with its own control ids; swapping the offsets would make the
    // Clarity controls edit the Signal line.
    AddLineRows(rows, kRowCaption1, eWidth::I32, offsetof(sClarityAppearance, clarity), {1135, 1137, 1139, 1143, 1145}, 1144);
    AddLineRows(rows, kRowCaption2, eWidth::I32, offsetof(sClarityAppearance, signal), {1140, 1141, 1142, 1111, 1017}, 1107);
    return rows;
}

bool OpenClaritySheet(const sSheetRequest& request)
{
    // Appearance() runs once, at the first opening.
    static const std::vector<sControl> appearance = Appearance();
    return RunIndicatorSheet(request, {.paramDialog = 536, .params = kParams, .appearanceDialog = 535, .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CClarity::kTypeId, kh::OpenClaritySheet);
