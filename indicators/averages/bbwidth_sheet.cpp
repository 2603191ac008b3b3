// The Bollinger Bands Width's sheet: its parameters (540) and the line or histogram (539).

#include <cstddef>

#include "indicators/averages/bbwidth.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// Rows reach their fields through offsetof, so fields of sBBWidthParam can move without an edit
// here. The four items of the last row stand for the type values 0 to 3, so a new averaging type
// needs a new item too.
constexpr sControl kBBWidthParams[] = {
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sBBWidthParam, series), .label = 1264},
    {.kind = eCtl::Float, .id = 1541, .offset = offsetof(sBBWidthParam, length), .label = IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Float, .id = 1232, .offset = offsetof(sBBWidthParam, deviations), .label = IDC_LABEL + 1, .decimals = 3},
    {.kind = eCtl::Enum, .id = 1546, .offset = offsetof(sBBWidthParam, type), .label = IDC_LABEL + 2,
     .firstItem = res::IDS_CALC_SIMPLE, .items = 4},
};

// Starts from the shared controls of one line record, placed at the value field, and appends the
// rows only this kind has. Those rows name the appearance block explicitly, as their offsets count
// from the start of sBBWidthAppearance.
std::vector<sControl> BBWidthAppearance()
{
    std::vector<sControl> rows = SingleLineControls(eWidth::I32, offsetof(sBBWidthAppearance, value));
    // The two items match the stored display values, 0 for lines and 1 for the histogram.
    rows.push_back({.kind = eCtl::Enum, .id = 1377, .offset = offsetof(sBBWidthAppearance, display),
                    .block = eBlock::Appearance, .label = IDC_LABEL + 5, .firstItem = res::IDS_DISPLAY_LINES, .items = 2});
    rows.push_back({.kind = eCtl::Colour, .id = 1009, .offset = offsetof(sBBWidthAppearance, up), .block = eBlock::Appearance,
                    .label = IDC_LABEL + 6});
    rows.push_back({.kind = eCtl::Colour, .id = 1010, .offset = offsetof(sBBWidthAppearance, down),
                    .block = eBlock::Appearance, .label = IDC_LABEL + 7});
    return rows;
}

bool OpenBBWidthSheet(const sSheetRequest& request)
{
    // Built once, on the first opening of the sheet, and reused by later ones.
    static const std::vector<sControl> appearance = BBWidthAppearance();
    return RunIndicatorSheet(request, {.paramDialog = 540, .params = kBBWidthParams, .appearanceDialog = 539,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CBBWidth::kTypeId, kh::OpenBBWidthSheet);
