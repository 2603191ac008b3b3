// Candlesticks Patterns' sheet: the trend length and "Use Volume" (447), the nine patterns shown
// and the four colours (448), with the shared Levels and Alerts pages. A typed trend length is
// brought into 0..100000 (below 0 the tests would read bars that do not exist).

#include <cstddef>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/systems/candles.h"
#include "resources/resource.h"

namespace kh {

namespace {

using res::IDC_LABEL;
using A = sCandlesAppearance;
constexpr eBlock kLook = eBlock::Appearance;

constexpr sControl kCandlesParams[] = {
    {.kind = eCtl::Int, .id = 288, .offset = offsetof(sCandlesParam, trend), .label = IDC_LABEL + 0, .lo = 0,
     .hi = float(kMaxKindLength)},
    {.kind = eCtl::Check, .id = 1276, .offset = offsetof(sCandlesParam, useVolume)},
};

constexpr sControl kCandlesLook[] = {
    {.kind = eCtl::Heading, .id = 1152},
    {.kind = eCtl::Check, .id = 1294, .offset = offsetof(A, showHarami), .block = kLook},
    {.kind = eCtl::Check, .id = 1298, .offset = offsetof(A, showDoji), .block = kLook},
    {.kind = eCtl::Check, .id = 1301, .offset = offsetof(A, showLarge), .block = kLook},
    {.kind = eCtl::Check, .id = 1303, .offset = offsetof(A, showDarkCloud), .block = kLook},
    {.kind = eCtl::Check, .id = 1306, .offset = offsetof(A, showEngulfing), .block = kLook},
    {.kind = eCtl::Check, .id = 1310, .offset = offsetof(A, showTwin), .block = kLook},
    {.kind = eCtl::Check, .id = 1315, .offset = offsetof(A, showStars), .block = kLook},
    {.kind = eCtl::Check, .id = 1317, .offset = offsetof(A, showWindow), .block = kLook},
    {.kind = eCtl::Check, .id = 1319, .offset = offsetof(A, showHammers), .block = kLook},
    {.kind = eCtl::Heading, .id = 1154},
    {.kind = eCtl::Colour, .id = 1497, .offset = offsetof(A, up), .block = kLook, .label = IDC_LABEL + 0},
    {.kind = eCtl::Colour, .id = 1498, .offset = offsetof(A, down), .block = kLook, .label = IDC_LABEL + 1},
    {.kind = eCtl::Colour, .id = 1499, .offset = offsetof(A, neutral), .block = kLook, .label = IDC_LABEL + 2},
    {.kind = eCtl::Colour, .id = 1012, .offset = offsetof(A, text), .block = kLook, .label = 1560},
};

bool OpenCandlesSheet(const sSheetRequest& request)
{
    return RunIndicatorSheet(request,
                             {.paramDialog = 447, .params = kCandlesParams, .appearanceDialog = 448, .appearance = kCandlesLook});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CCandles::kTypeId, kh::OpenCandlesSheet);
