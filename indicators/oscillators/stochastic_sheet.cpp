// Stochastic's sheet: periods, "Slow Stochastic" with its slowing, calculation and the three data
// series (481), %K and %D (482). The fast/slow selector word is written 0 on Apply, as the page
// always did.

#include <cstddef>
#include <cstring>

#include "indicators/oscillators/stochastic.h"
#include "indicators/oscillators/oscsheet.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

// Item i is loaded from this id plus i, so the two strings need consecutive ids, in the order of
// the values 0 and 1 of calculation.
constexpr uint32_t kCalculationItems = res::IDS_STOCH_SIMPLE;  // "Simple", "Modified"

// Offsets into sStochParam also hold for sStochBlock because param is its first member; only the
// slow flag, at offset 32, is taken from the outer struct. The slowing can be edited only while
// box 1413 is ticked.
constexpr sControl kParams[] = {
    {.kind = eCtl::Int, .id = 1130, .offset = offsetof(sStochParam, k), .label = res::IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1131, .offset = offsetof(sStochParam, d), .label = res::IDC_LABEL + 1},
    {.kind = eCtl::Check, .id = 1413, .offset = offsetof(sStochBlock, slow)},
    {.kind = eCtl::Int, .id = 1132, .offset = offsetof(sStochParam, slowing), .label = 1414, .enabledBy = 1413},
    {.kind = eCtl::Enum, .id = 1133, .offset = offsetof(sStochParam, calculation), .label = res::IDC_LABEL + 2,
     .firstItem = kCalculationItems, .items = 2},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sStochParam, series), .label = 1264},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sStochParam, high), .label = 1265},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sStochParam, low), .label = 1270},
};

// Needs a span of at least 32 bytes, as the selector occupies bytes 28 to 31. The copy goes
// through memcpy because a byte span promises no alignment for an int32_t.
void ClearSelector(std::span<uint8_t> param)
{
    const int32_t zero = 0;
    std::memcpy(param.data() + offsetof(sStochParam, selector), &zero, sizeof zero);
}

bool OpenStochasticSheet(const sSheetRequest& request)
{
    // Static, so the rows are built on the first opening and stay alive after this call returns.
    static const std::vector<sControl> appearance = StochAppearanceControls();
    return RunIndicatorSheet(request, {.paramDialog = 481, .params = kParams, .appearanceDialog = 482,
                                       .appearance = appearance, .correct = ClearSelector});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CStochastic::kTypeId, kh::OpenStochasticSheet);
