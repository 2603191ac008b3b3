// The KAMA Binary Wave sheet: period, filter and data series (693); the line, the signals on the
// source's pane and their colours (694).

#include <cstddef>

#include "indicators/macd/kamabinary.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// The filter needs a Double row because its field is an 8-byte double, unlike the int32_t period.
// It is a percentage: 15 makes the wave's threshold 0.15 times the root mean square change. The
// Label row with id -1 edits no field.
constexpr sControl kKAMABinaryParams[] = {
    {.kind = eCtl::Int, .id = 1031, .offset = offsetof(sKAMABinaryParam, period), .label = IDC_LABEL + 0},
    {.kind = eCtl::Double, .id = 1523, .offset = offsetof(sKAMABinaryParam, filter), .label = IDC_LABEL + 1, .decimals = 2},
    {.kind = eCtl::Label, .id = -1, .label = IDC_LABEL + 2},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sKAMABinaryParam, series), .label = 1264},
};

std::vector<sControl> KAMABinaryAppearance()
{
    constexpr eBlock A = eBlock::Appearance;
    // The line record sits at the start of the struct, but its offset is still passed so that the
    // rows follow if it moves.
    std::vector<sControl> rows = SingleLineControls(eWidth::F32, offsetof(sKAMABinaryAppearance, line));
    // When this is cleared, Paint hands PaintSourceGlyphs a null view in place of the real one;
    // the wave itself is painted before that.
    rows.push_back({.kind = eCtl::Check, .id = 1657, .offset = offsetof(sKAMABinaryAppearance, showSignals), .block = A});
    // Colours both the arrow into +1 and the mark for leaving it; the sell colour below does the
    // same for -1.
    rows.push_back({.kind = eCtl::Colour, .id = 1552, .offset = offsetof(sKAMABinaryAppearance, buy), .block = A,
                    .label = IDC_LABEL + 5});
    rows.push_back({.kind = eCtl::Colour, .id = 1665, .offset = offsetof(sKAMABinaryAppearance, sell), .block = A,
                    .label = IDC_LABEL + 6});
    return rows;
}

bool OpenKAMABinarySheet(const sSheetRequest& request)
{
    // Built once, at the first opening, and kept for later ones.
    static const std::vector<sControl> appearance = KAMABinaryAppearance();
    return RunIndicatorSheet(request, {.paramDialog = 693, .params = kKAMABinaryParams, .appearanceDialog = 694,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CKAMABinary::kTypeId, kh::OpenKAMABinarySheet);
