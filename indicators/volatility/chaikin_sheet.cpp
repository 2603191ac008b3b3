// The Chaikin Oscillator's sheet: its two lengths and three series (710) and the single-line
// appearance with a decimal width (709).

#include <cstddef>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/volatility/chaikin.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// The control kind has to agree with the field's type: fast and slow are doubles, the series
// fields int32_t. The volume series has no row, so the page leaves it out.
constexpr sControl kChaikinParams[] = {
    {.kind = eCtl::Double, .id = 1130, .offset = offsetof(sChaikinParam, fast), .label = IDC_LABEL + 0, .decimals = 2},
    {.kind = eCtl::Double, .id = 1131, .offset = offsetof(sChaikinParam, slow), .label = IDC_LABEL + 1, .decimals = 2},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sChaikinParam, series), .label = 1264},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sChaikinParam, high), .label = 1265},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sChaikinParam, low), .label = 1270},
};

bool OpenChaikinSheet(const sSheetRequest& request)
{
    // Built on the first call and kept for the program's life, so later openings reuse the list.
    // F32 goes with the sLineF record, whose width is a float.
    static const std::vector<sControl> appearance = SingleLineControls(eWidth::F32);
    return RunIndicatorSheet(request, {.paramDialog = 710, .params = kChaikinParams, .appearanceDialog = 709,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CChaikin::kTypeId, kh::OpenChaikinSheet);
