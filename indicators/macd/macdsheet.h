#pragma once
// Control rows the MACD and MACD Diamond sheets share: the three periods and the calculation,
// and the look (one width and style for both lines, their colours and markers, the display and
// the histogram colours).

#include <cstddef>
#include <cstring>
#include <span>
#include <vector>

#include "indicators/kit/descriptor.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/sheetstrings.h"

namespace kh {

// Fast, slow and signal periods at 4, 8 and 12 and the calculation at 16 of the parameter block.
inline constexpr sControl kMACDPeriodRows[] = {
    {.kind = eCtl::Int, .id = 1130, .offset = 4, .label = res::IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1131, .offset = 8, .label = res::IDC_LABEL + 1},
    {.kind = eCtl::Int, .id = 1132, .offset = 12, .label = res::IDC_LABEL + 2},
    {.kind = eCtl::Enum, .id = 1546, .offset = 16, .label = res::IDC_LABEL + 3, .firstItem = res::IDS_CALC_SIMPLE,
     .items = 2},
};

// The look over the display field at `displayAs`, the two line records and the two histogram
// colours of an appearance block.
inline std::vector<sControl> MACDLookRows(int displayAs, int main, int signal, int up, int down)
{
    using res::IDC_LABEL;
    constexpr eBlock A = eBlock::Appearance;
    return {
        {.kind = eCtl::Int, .id = 1135, .offset = main + int(offsetof(sLineI, width)), .block = A, .label = IDC_LABEL + 0},
        {.kind = eCtl::Style, .id = 1137, .offset = main + int(offsetof(sLineI, penStyle)), .block = A, .label = IDC_LABEL + 1},
        {.kind = eCtl::Colour, .id = 1139, .offset = main + int(offsetof(sLineI, lineColor)), .block = A, .label = 1415},
        {.kind = eCtl::Colour, .id = 1142, .offset = signal + int(offsetof(sLineI, lineColor)), .block = A,
         .label = IDC_LABEL + 2},
        {.kind = eCtl::Enum, .id = 1377, .offset = displayAs, .block = A, .label = IDC_LABEL + 3,
         .firstItem = res::IDS_MACD_LINES, .items = 3},
        {.kind = eCtl::Colour, .id = 1009, .offset = up, .block = A, .label = IDC_LABEL + 4},
        {.kind = eCtl::Colour, .id = 1010, .offset = down, .block = A, .label = 1418},
        {.kind = eCtl::Check, .id = 1143, .offset = main + int(offsetof(sLineI, showMarker)), .block = A,
         .label = IDC_LABEL + 5},
        {.kind = eCtl::Colour, .id = 1145, .offset = main + int(offsetof(sLineI, markerTextColor)), .block = A,
         .label = 1144, .enabledBy = 1143},
        {.kind = eCtl::Check, .id = 1111, .offset = signal + int(offsetof(sLineI, showMarker)), .block = A},
        {.kind = eCtl::Colour, .id = 1017, .offset = signal + int(offsetof(sLineI, markerTextColor)), .block = A,
         .enabledBy = 1111},
    };
}

// One width and one style for both lines: the main record's pen style and width (adjacent)
// copied into the signal record.
template <int kMain, int kSignal>
void MACDBothLines(std::span<uint8_t> appearance)
{
    std::memcpy(appearance.data() + kSignal + offsetof(sLineI, penStyle), appearance.data() + kMain + offsetof(sLineI, penStyle), 8);
}

} // namespace kh
