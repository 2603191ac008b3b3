/*
 * Lays out the swing editors as tables that tie each dialog control to a byte offset in a stored
 * block. The peak and count tables share the main line and series rows, and the count table adds
 * the level rows. One rule list serves both, because the main line sits at offset 0 in either
 * appearance block.
 */
#pragma once
// The editors of the four swing kinds (dialogs 395 to 398): the line, the data series, and for
// the counts the level group; a main width outside 0..100 is refused.

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/signals/sdswing.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh::sd {

using res::IDC_LABEL;
inline constexpr eBlock A = eBlock::Appearance;

// The sLineF offsets work unchanged for sSDCountLook only while `line` remains its first member.
// The series row names no block because its offset is into sSDParam, not the appearance. The last
// row has no trailing comma, so a table that adds rows supplies it.
#define KH_SD_LINE_ROWS                                                                                               \
    {.kind = eCtl::Float, .id = 1547, .offset = offsetof(sLineF, width), .block = A, .label = IDC_LABEL + 0,          \
     .decimals = 1},                                                                                                  \
        {.kind = eCtl::Style, .id = 1548, .offset = offsetof(sLineF, penStyle), .block = A, .label = IDC_LABEL + 1},  \
        {.kind = eCtl::Colour, .id = 1549, .offset = offsetof(sLineF, lineColor), .block = A, .label = IDC_LABEL + 2}, \
        {.kind = eCtl::Check, .id = 1550, .offset = offsetof(sLineF, showMarker), .block = A},                        \
        {.kind = eCtl::Colour, .id = 1012, .offset = offsetof(sLineF, markerTextColor), .block = A, .label = 1560,    \
         .enabledBy = 1550},                                                                                          \
        {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sSDParam, series), .label = 1264}

inline constexpr sControl kPeakControls[] = {KH_SD_LINE_ROWS};

// Added to an sLineF offset to reach the second line of the block. With a 20-byte sLineF and two
// 4-byte fields between, it is 20 + 4 + 4 = 28.
inline constexpr int kLevel = offsetof(sSDCountLook, level);
// Fits only an sSDCountLook block, as the rows after the shared ones lie beyond a bare sLineF.
// enabledBy takes a control id, so 1234 ties the level's marker colour to the check box two rows
// up.
inline constexpr sControl kCountControls[] = {
    KH_SD_LINE_ROWS,
    {.kind = eCtl::Check, .id = 1288, .offset = offsetof(sSDCountLook, showLevel), .block = A},
    {.kind = eCtl::Float, .id = 1225, .offset = offsetof(sSDCountLook, levelValue), .block = A, .label = IDC_LABEL + 3,
     .decimals = 1},
    {.kind = eCtl::Float, .id = 1554, .offset = kLevel + offsetof(sLineF, width), .block = A, .label = IDC_LABEL + 4,
     .decimals = 1},
    {.kind = eCtl::Style, .id = 1558, .offset = kLevel + offsetof(sLineF, penStyle), .block = A, .label = IDC_LABEL + 5},
    {.kind = eCtl::Colour, .id = 1333, .offset = kLevel + offsetof(sLineF, lineColor), .block = A, .label = IDC_LABEL + 6},
    {.kind = eCtl::Check, .id = 1234, .offset = kLevel + offsetof(sLineF, showMarker), .block = A},
    {.kind = eCtl::Colour, .id = 1700, .offset = kLevel + offsetof(sLineF, markerTextColor), .block = A, .label = 1233,
     .enabledBy = 1234},
};
#undef KH_SD_LINE_ROWS

// Both limits are allowed: a width of 0 or 100 passes. The level width has no rule, since its
// offset is kLevel further on.
inline constexpr sRule kRules[] = {
    {.block = A, .offset = offsetof(sLineF, width), .type = eField::F32, .lo = 0, .hi = 100, .message = res::IDS_WIDTH_RANGE},
};

} // namespace kh::sd
