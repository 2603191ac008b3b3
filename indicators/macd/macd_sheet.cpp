// The MACD sheet: three periods, the calculation and the data series (507); one width and
// style for both lines, their colours and markers, the display and the histogram colours (506).

#include <cstddef>
#include <cstring>

#include "indicators/macd/macd.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr eBlock A = eBlock::Appearance;
constexpr int kMain = offsetof(sMACDAppearance, macd);
constexpr int kSignal = offsetof(sMACDAppearance, signal);

constexpr sControl kMACDParams[] = {
    {.kind = eCtl::Int, .id = 1130, .offset = offsetof(sMACDParam, fast), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1131, .offset = offsetof(sMACDParam, slow), .label = IDC_LABEL + 1},
    {.kind = eCtl::Int, .id = 1132, .offset = offsetof(sMACDParam, signal), .label = IDC_LABEL + 2},
    {.kind = eCtl::Enum, .id = 1546, .offset = offsetof(sMACDParam, type), .label = IDC_LABEL + 3,
     .firstItem = res::IDS_CALC_SIMPLE, .items = 2},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sMACDParam, series), .label = 1264},
};

constexpr sControl kMACDAppearance[] = {
    {.kind = eCtl::Int, .id = 1135, .offset = kMain + offsetof(sLineI, width), .block = A, .label = IDC_LABEL + 0},
    {.kind = eCtl::Style, .id = 1137, .offset = kMain + offsetof(sLineI, penStyle), .block = A, .label = IDC_LABEL + 1},
    {.kind = eCtl::Colour, .id = 1139, .offset = kMain + offsetof(sLineI, lineColor), .block = A, .label = 1415},
    {.kind = eCtl::Colour, .id = 1142, .offset = kSignal + offsetof(sLineI, lineColor), .block = A, .label = IDC_LABEL + 2},
    {.kind = eCtl::Enum, .id = 1377, .offset = offsetof(sMACDAppearance, displayAs), .block = A, .label = IDC_LABEL + 3,
     .firstItem = res::IDS_MACD_LINES, .items = 3},
    {.kind = eCtl::Colour, .id = 1009, .offset = offsetof(sMACDAppearance, up), .block = A, .label = IDC_LABEL + 4},
    {.kind = eCtl::Colour, .id = 1010, .offset = offsetof(sMACDAppearance, down), .block = A, .label = 1418},
    {.kind = eCtl::Check, .id = 1143, .offset = kMain + offsetof(sLineI, showMarker), .block = A, .label = IDC_LABEL + 5},
    {.kind = eCtl::Colour, .id = 1145, .offset = kMain + offsetof(sLineI, markerTextColor), .block = A, .label = 1144,
     .enabledBy = 1143},
    {.kind = eCtl::Check, .id = 1111, .offset = kSignal + offsetof(sLineI, showMarker), .block = A},
    {.kind = eCtl::Colour, .id = 1017, .offset = kSignal + offsetof(sLineI, markerTextColor), .block = A, .enabledBy = 1111},
};

// One width and one style for both lines.
void BothLines(std::span<uint8_t> appearance)
{
    std::memcpy(appearance.data() + kSignal + offsetof(sLineI, penStyle), appearance.data() + kMain + offsetof(sLineI, penStyle), 8);
}

bool OpenMACDSheet(const sSheetRequest& request)
{
    return RunIndicatorSheet(request, {.paramDialog = 507, .params = kMACDParams, .appearanceDialog = 506,
                                       .appearance = kMACDAppearance, .correctAppearance = BothLines});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CMACD::kTypeId, kh::OpenMACDSheet);
