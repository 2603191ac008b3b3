// The Envelope's sheet: its parameters (555) and the two lines (554).

#include <cstddef>

#include "indicators/averages/envelope.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// k is edited as a whole number of thousandths: 5 makes Compute scale the average by 1.005 and
// 0.995. The type is passed on to CalcMovingAverage unchanged, so the order of the two items
// matters.
constexpr sControl kEnvelopeParams[] = {
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sEnvelopeParam, series), .label = 1264},
    {.kind = eCtl::Float, .id = 1541, .offset = offsetof(sEnvelopeParam, length), .label = IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Int, .id = 1176, .offset = offsetof(sEnvelopeParam, k), .label = IDC_LABEL + 1},
    {.kind = eCtl::Enum, .id = 1546, .offset = offsetof(sEnvelopeParam, type), .label = IDC_LABEL + 2,
     .firstItem = res::IDS_CALC_SIMPLE, .items = 2},
};

bool OpenEnvelopeSheet(const sSheetRequest& request)
{
    // Built on the first opening and kept for later ones. 0 and 20 are the byte offsets that
    // kEnvelopeOutputs gives its upper and lower lines, and must stay equal to them.
    static const std::vector<sControl> appearance = TwoLineControls(0, 20);
    return RunIndicatorSheet(request, {.paramDialog = 555, .params = kEnvelopeParams, .appearanceDialog = 554,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CEnvelope::kTypeId, kh::OpenEnvelopeSheet);
