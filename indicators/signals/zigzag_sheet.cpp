// ZigZag's editor (428): the high and low lines, the deviation in percent or in value (the radio
// enables its edit), the retracement lines, and the legs' pen.

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/signals/zigzag.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr eBlock A = eBlock::Appearance;

constexpr sControl kZigZagControls[] = {
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sZigZagParam, high), .label = 1264},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sZigZagParam, low), .label = 1265},
    {.kind = eCtl::Radio, .id = 1278, .offset = offsetof(sZigZagParam, mode), .value = 0},
    {.kind = eCtl::Float, .id = 1232, .offset = offsetof(sZigZagParam, percent), .label = 1476, .decimals = 2,
     .enabledBy = 1278},
    {.kind = eCtl::Radio, .id = 1195, .offset = offsetof(sZigZagParam, mode), .value = 1},
    {.kind = eCtl::Float, .id = 1378, .offset = offsetof(sZigZagParam, value), .label = IDC_LABEL + 0, .decimals = 4,
     .enabledBy = 1195},
    {.kind = eCtl::Check, .id = 1291, .offset = offsetof(sZigZagParam, showRetracement)},
    {.kind = eCtl::StyleNoNull, .id = 1548, .offset = offsetof(sLineF, penStyle), .block = A, .label = IDC_LABEL + 1},
    {.kind = eCtl::Float, .id = 1547, .offset = offsetof(sLineF, width), .block = A, .label = IDC_LABEL + 2, .decimals = 1},
    {.kind = eCtl::Colour, .id = 1549, .offset = offsetof(sLineF, lineColor), .block = A, .label = IDC_LABEL + 3},
};

// Width 0 is accepted: it follows the bar spacing.
constexpr sRule kZigZagRules[] = {
    {.block = A, .offset = offsetof(sLineF, width), .type = eField::F32, .lo = 0, .hi = 100, .message = res::IDS_WIDTH_RANGE},
};

bool OpenZigZagEditor(const sSheetRequest& request)
{
    return RunIndicatorEditor(request, {.dialog = 428, .controls = kZigZagControls, .rules = kZigZagRules});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CZigZag::kTypeId, kh::OpenZigZagEditor);
