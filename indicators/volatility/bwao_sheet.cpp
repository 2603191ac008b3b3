// The BW Awesome Oscillator's sheet: its two lengths and data series (546) and its histogram
// colours and marker (545).

#include <cstddef>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/volatility/bwao.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr eBlock A = eBlock::Appearance;

// Each row ties a dialog control to a field by byte offset, so rows need not follow the struct:
// fast lies at 4, slow at 8, series at 0.
constexpr sControl kBWAOParams[] = {
    {.kind = eCtl::Int, .id = 1130, .offset = offsetof(sBWAOParam, fast), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1131, .offset = offsetof(sBWAOParam, slow), .label = IDC_LABEL + 1},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sBWAOParam, series), .label = 1264},
};

// Offsets here count within sBWAppearance, so each row needs .block = A. The zero line's style,
// width and colour have no row, and the label's text colour depends on check 1550, which is
// showLabel.
constexpr sControl kBWAOAppearance[] = {
    {.kind = eCtl::Colour, .id = 1009, .offset = offsetof(sBWAppearance, upColour), .block = A, .label = IDC_LABEL + 0},
    {.kind = eCtl::Colour, .id = 1010, .offset = offsetof(sBWAppearance, downColour), .block = A, .label = IDC_LABEL + 1},
    {.kind = eCtl::Check, .id = 1550, .offset = offsetof(sBWAppearance, showLabel), .block = A, .label = IDC_LABEL + 2},
    {.kind = eCtl::Colour, .id = 1012, .offset = offsetof(sBWAppearance, labelTextColour), .block = A, .label = 1560,
     .enabledBy = 1550},
};

bool OpenBWAOSheet(const sSheetRequest& request)
{
    return RunIndicatorSheet(request, {.paramDialog = 546, .params = kBWAOParams, .appearanceDialog = 545,
                                       .appearance = kBWAOAppearance});
}

} // namespace

} // namespace kh

// The opener sits in an unnamed namespace, so its registration has to stay in this source file.
KH_OBJECT_SHEET(kh::CBWAO::kTypeId, kh::OpenBWAOSheet);
