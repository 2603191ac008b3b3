// The Elliott Wave Oscillator sheet: three lengths, the two averaging methods and the data series
// (559); the oscillator's line and "Show as:", and one "Signal:" row for both bands (558).

#include <cstddef>
#include <cstring>

#include "indicators/macd/ewo.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// The lengths are Float rows because the struct stores them as float. The five items of each
// method list stand for the values 0..4 that FixParams accepts, so a new averaging method has to
// change both places.
constexpr sControl kEWOParams[] = {
    {.kind = eCtl::Float, .id = 1130, .offset = offsetof(sEWOParam, fast), .label = IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Float, .id = 1131, .offset = offsetof(sEWOParam, slow), .label = IDC_LABEL + 1, .decimals = 3},
    {.kind = eCtl::Float, .id = 1132, .offset = offsetof(sEWOParam, band), .label = IDC_LABEL + 2, .decimals = 3},
    {.kind = eCtl::Enum, .id = 1373, .offset = offsetof(sEWOParam, fastMethod), .label = IDC_LABEL + 3,
     .firstItem = res::IDS_MA_SIMPLE, .items = 5},
    {.kind = eCtl::Enum, .id = 1375, .offset = offsetof(sEWOParam, slowMethod), .firstItem = res::IDS_MA_SIMPLE, .items = 5},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sEWOParam, series), .label = 1264},
};

// Lists the page's rows in order: the oscillator's line, its display type, then the band line.
// Offsets count from the start of sEWOAppearance.
std::vector<sControl> EWOAppearance()
{
    std::vector<sControl> rows{{.kind = eCtl::Label, .id = -1, .label = IDC_LABEL + 4}};
    for (const sControl& c : LineRecordControls(eWidth::F32, offsetof(sEWOAppearance, ewo), {1547, 1548, 1549, 1550, 1012}, 1144))
        rows.push_back(c);
    // The block is named because this offset lies in the appearance, not in the parameters. The
    // three items map to plotType 0..2, the range PlotStyleOf lets through.
    rows.push_back({.kind = eCtl::Enum, .id = 1467, .offset = offsetof(sEWOAppearance, plotType), .block = eBlock::Appearance,
                    .label = IDC_LABEL + 10, .firstItem = res::IDS_SHOW_AS_LINE, .items = 3});
    rows.push_back({.kind = eCtl::Label, .id = -1, .label = IDC_LABEL + 5});
    // Only the upper band gets rows; CopyUpperToLower fills the lower one from them.
    for (const sControl& c :
         LineRecordControls(eWidth::F32, offsetof(sEWOAppearance, upper), {1106, 1108, 1568, 1234, 1231}, 1144))
        rows.push_back(c);
    return rows;
}

// The "Signal:" row edits the upper band; the lower band takes the same look.
void CopyUpperToLower(std::span<uint8_t> appearance)
{
    // A block shorter than the struct is left alone, since the copy would run past its end. The 20
    // bytes at offset 24 go to offset 44; the two records touch but do not overlap, as memcpy
    // requires. Any separate look the lower band had is replaced.
    if (appearance.size() >= sizeof(sEWOAppearance))
        std::memcpy(appearance.data() + offsetof(sEWOAppearance, lower), appearance.data() + offsetof(sEWOAppearance, upper),
                    sizeof(sLineF));
}

bool OpenEWOSheet(const sSheetRequest& request)
{
    // The rows do not depend on the request, so one list serves each opening.
    static const std::vector<sControl> appearance = EWOAppearance();
    return RunIndicatorSheet(request, {.paramDialog = 559, .params = kEWOParams, .appearanceDialog = 558,
                                       .appearance = appearance, .correctAppearance = CopyUpperToLower});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CEWO::kTypeId, kh::OpenEWOSheet);
