// The Visual MACD sheet: four periods, three averaging methods and the data series (706); one
// width and style for both lines and the MA1, MA2, Up and Down rows of colour and marker (707).

#include <cstddef>

#include "indicators/macd/macdsheet.h"
#include "indicators/macd/visualmacd.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr eBlock A = eBlock::Appearance;
// Byte offsets of the two line blocks. Added to an offset inside sLineI they address a nested
// field, and MACDBothLines takes them as template arguments.
constexpr int kMA1 = offsetof(sVisualMACDAppearance, ma1);
constexpr int kMA2 = offsetof(sVisualMACDAppearance, ma2);

// A control finds its field by offset, not by its place in the table: series is the first field of
// the struct but the last row here. The three method lists have five items each, which matches the
// 0 to 4 that FixParams accepts.
constexpr sControl kVisualMACDParams[] = {
    {.kind = eCtl::Int, .id = 1707, .offset = offsetof(sVisualMACDParam, ma1), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1696, .offset = offsetof(sVisualMACDParam, ma2), .label = IDC_LABEL + 1},
    {.kind = eCtl::Enum, .id = 1546, .offset = offsetof(sVisualMACDParam, method), .firstItem = res::IDS_MA_SIMPLE, .items = 5},
    {.kind = eCtl::Int, .id = 1708, .offset = offsetof(sVisualMACDParam, signal1), .label = IDC_LABEL + 2},
    {.kind = eCtl::Enum, .id = 1373, .offset = offsetof(sVisualMACDParam, signal1Method), .firstItem = res::IDS_MA_SIMPLE,
     .items = 5},
    {.kind = eCtl::Int, .id = 1709, .offset = offsetof(sVisualMACDParam, signal2), .label = IDC_LABEL + 3},
    {.kind = eCtl::Enum, .id = 1375, .offset = offsetof(sVisualMACDParam, signal2Method), .firstItem = res::IDS_MA_SIMPLE,
     .items = 5},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sVisualMACDParam, series), .label = 1264},
};

// A row: its caption, colour swatch, "Show" and the text-colour swatch it enables.
#define KH_VISUALMACD_ROW(n, colourId, colour, showId, show, textId, text)                                         \
    {.kind = eCtl::Label, .id = -1, .label = IDC_LABEL + (n)},                                                       \
        {.kind = eCtl::Colour, .id = colourId, .offset = int(colour), .block = A},                                   \
        {.kind = eCtl::Check, .id = showId, .offset = int(show), .block = A},                                        \
        {.kind = eCtl::Colour, .id = textId, .offset = int(text), .block = A, .enabledBy = showId}

// The width and style controls edit MA1's block only. Paint takes MA2's pen style from its own
// block, which has no control here, so MACDBothLines must be given both offsets. In each colour
// row the check box enables the text colour: in row 4, 1221 governs 1223. The Up row carries the
// marker settings of Signal 1 and the Down row those of Signal 2, the same pairs that Paint uses
// for the labels.
constexpr sControl kVisualMACDLook[] = {
    {.kind = eCtl::Int, .id = 1547, .offset = kMA1 + int(offsetof(sLineI, width)), .block = A, .label = IDC_LABEL + 0},
    {.kind = eCtl::Style, .id = 1548, .offset = kMA1 + int(offsetof(sLineI, penStyle)), .block = A, .label = IDC_LABEL + 1},
    KH_VISUALMACD_ROW(4, 1561, kMA1 + offsetof(sLineI, lineColor), 1221, kMA1 + offsetof(sLineI, showMarker), 1223,
                      kMA1 + offsetof(sLineI, markerTextColor)),
    KH_VISUALMACD_ROW(5, 1568, kMA2 + offsetof(sLineI, lineColor), 1234, kMA2 + offsetof(sLineI, showMarker), 1231,
                      kMA2 + offsetof(sLineI, markerTextColor)),
    KH_VISUALMACD_ROW(6, 1009, offsetof(sVisualMACDAppearance, up), 1165, offsetof(sVisualMACDAppearance, showSignal1), 1169,
                      offsetof(sVisualMACDAppearance, signal1Text)),
    KH_VISUALMACD_ROW(7, 1010, offsetof(sVisualMACDAppearance, down), 1166, offsetof(sVisualMACDAppearance, showSignal2),
                      1170, offsetof(sVisualMACDAppearance, signal2Text)),
};

#undef KH_VISUALMACD_ROW

// Joins each table to the dialog that holds its control ids, so a table and its dialog number have
// to change together. The runner's result is returned as it is.
bool OpenVisualMACDSheet(const sSheetRequest& request)
{
    return RunIndicatorSheet(request, {.paramDialog = 706, .params = kVisualMACDParams, .appearanceDialog = 707,
                                       .appearance = kVisualMACDLook, .correctAppearance = MACDBothLines<kMA1, kMA2>});
}

} // namespace

} // namespace kh

// The sheet and the chart object share kTypeId. The function has internal linkage, so this line
// has to stay in the same source file, after the definition.
KH_OBJECT_SHEET(kh::CVisualMACD::kTypeId, kh::OpenVisualMACDSheet);
