/*
 * Describes two dialogs as constant data, so that an editor is changed by editing rows and not by
 * writing dialog code. Each control row ties a dialog item id to the byte offset of one field, and
 * each rule row gives a field's offset, type, two bounds and the message for it. Rows without a
 * block hold offsets into the parameter struct, while the others name the appearance block. The
 * two designs at the end join a dialog number to its tables, and an opener such as the one in
 * vkdiff_sheet.cpp passes a design to `RunIndicatorEditor`. An offset must come from the struct
 * that its row's block stands for, since a bare number carries no type to check.
 */
#pragma once
// The single-dialog editors of VK_ALL_2 (dialog 284) and VK Difference (dialog 286) as control
// tables and input checks over the blocks of vkblocks.h; the kinds run them with
// `RunIndicatorEditor`. The line and level looks fold away with "Show advanced options".

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/systems/vkblocks.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh::vk {

using res::IDC_LABEL;

// Steps over i whole sLineI records from the start of `lines`, then adds the field's offset inside
// one record. With sLineI at 20 bytes, Line(2, f) is 40 + f bytes past the start of `lines`. The
// index is not checked, and the tables below use 0 to 3. Being constexpr, it can fill the constant
// tables.
constexpr int Line(int i, size_t field) { return int(offsetof(sVK2Look, lines) + size_t(i) * sizeof(sLineI) + field); }
// The same step for the level looks, over sVKLevelLine records. A level's value is not reached
// this way: level1 and level2 are members of sVK2Look itself, so their rows take a plain offsetof.
constexpr int Level(int i, size_t field)
{
    return int(offsetof(sVK2Look, levels) + size_t(i) * sizeof(sVKLevelLine) + field);
}

inline constexpr sControl kVK2Controls[] = {
    {.kind = eCtl::Int, .id = 1130, .offset = offsetof(sVK2Param, length1), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1131, .offset = offsetof(sVK2Param, length2), .label = IDC_LABEL + 1},
#define KH_VK2_LINE(i, idW, idS, idC, idShow, idText, idLabel)                                                       \
    {.kind = eCtl::Int, .id = idW, .offset = Line(i, offsetof(sLineI, width)), .block = eBlock::Appearance,          \
     .label = IDC_LABEL + 2 + i, .advanced = true},                                                                     \
        {.kind = eCtl::StyleNoNull, .id = idS, .offset = Line(i, offsetof(sLineI, penStyle)),                          \
         .block = eBlock::Appearance, .advanced = true},                                                                \
        {.kind = eCtl::Colour, .id = idC, .offset = Line(i, offsetof(sLineI, lineColor)), .block = eBlock::Appearance, \
         .advanced = true},                                                                                             \
        {.kind = eCtl::Check, .id = idShow, .offset = Line(i, offsetof(sLineI, showMarker)), .block = eBlock::Appearance,  \
         .advanced = true},                                                                                             \
        {.kind = eCtl::Colour, .id = idText, .offset = Line(i, offsetof(sLineI, markerTextColor)),                         \
         .block = eBlock::Appearance, .label = idLabel, .enabledBy = idShow, .advanced = true}
    KH_VK2_LINE(0, 1216, 1217, 1561, 1221, 1223, 1222),
    KH_VK2_LINE(1, 1106, 1108, 1568, 1234, 1231, 1233),
    KH_VK2_LINE(2, 1110, 1112, 1553, 1237, 1235, 1236),
    KH_VK2_LINE(3, 1218, 1219, 1564, 1241, 1239, 1240),
#undef KH_VK2_LINE
    {.kind = eCtl::Float, .id = 1252, .offset = offsetof(sVK2Look, level1), .block = eBlock::Appearance,
     .label = IDC_LABEL + 6, .decimals = 3, .advanced = true},
    {.kind = eCtl::Int, .id = 1251, .offset = Level(0, offsetof(sVKLevelLine, width)), .block = eBlock::Appearance,
     .advanced = true},
    {.kind = eCtl::StyleNoNull, .id = 1250, .offset = Level(0, offsetof(sVKLevelLine, penStyle)),
     .block = eBlock::Appearance, .advanced = true},
    {.kind = eCtl::Colour, .id = 1247, .offset = Level(0, offsetof(sVKLevelLine, colour)), .block = eBlock::Appearance,
     .advanced = true},
    {.kind = eCtl::Float, .id = 1227, .offset = offsetof(sVK2Look, level2), .block = eBlock::Appearance,
     .label = IDC_LABEL + 7, .decimals = 3, .advanced = true},
    {.kind = eCtl::Int, .id = 1242, .offset = Level(1, offsetof(sVKLevelLine, width)), .block = eBlock::Appearance,
     .advanced = true},
    {.kind = eCtl::StyleNoNull, .id = 1243, .offset = Level(1, offsetof(sVKLevelLine, penStyle)),
     .block = eBlock::Appearance, .advanced = true},
    {.kind = eCtl::Colour, .id = 1244, .offset = Level(1, offsetof(sVKLevelLine, colour)), .block = eBlock::Appearance,
     .advanced = true},
};

// First failing speaks: level values, then line widths, then lengths.
inline constexpr sRule kVK2Rules[] = {
    {eBlock::Appearance, offsetof(sVK2Look, level1), eField::F32, 0, 100, res::IDS_LEVEL_RANGE},
    {eBlock::Appearance, offsetof(sVK2Look, level2), eField::F32, 0, 100, res::IDS_LEVEL_RANGE},
    {eBlock::Appearance, Line(0, offsetof(sLineI, width)), eField::I32, 0, 100, res::IDS_WIDTH_RANGE},
    {eBlock::Appearance, Line(1, offsetof(sLineI, width)), eField::I32, 0, 100, res::IDS_WIDTH_RANGE},
    {eBlock::Appearance, Line(2, offsetof(sLineI, width)), eField::I32, 0, 100, res::IDS_WIDTH_RANGE},
    {eBlock::Appearance, Line(3, offsetof(sLineI, width)), eField::I32, 0, 100, res::IDS_WIDTH_RANGE},
    {eBlock::Param, offsetof(sVK2Param, length1), eField::I32, 1, 1000, res::IDS_LENGTH_RANGE},
    {eBlock::Param, offsetof(sVK2Param, length2), eField::I32, 1, 1000, res::IDS_LENGTH_RANGE},
};

// Item ids count only within their own dialog: 1561 is a line's colour in the table above and
// Color 1 here. The two factors have no row in the rules below, so no range is set for them here;
// CVKdiff::FixParams passes them through its finite check. The level width has no rule either, and
// CVKdiff::Paint clamps it to 0..100 when it makes the pen, so -3 is drawn as 0.
inline constexpr sControl kVKdiffControls[] = {
    {.kind = eCtl::Int, .id = 1130, .offset = offsetof(sVKdiffParam, length1), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1131, .offset = offsetof(sVKdiffParam, length2), .label = IDC_LABEL + 1},
    {.kind = eCtl::Float, .id = 1198, .offset = offsetof(sVKdiffParam, f1), .label = IDC_LABEL + 2, .decimals = 4},
    {.kind = eCtl::Float, .id = 1570, .offset = offsetof(sVKdiffParam, f2), .label = IDC_LABEL + 3, .decimals = 4},
    {.kind = eCtl::Check, .id = 1103, .offset = offsetof(sVKdiffLook, showLevel), .block = eBlock::Appearance,
     .advanced = true},
    {.kind = eCtl::StyleNoNull, .id = 1577, .offset = offsetof(sVKdiffLook, levelStyle), .block = eBlock::Appearance,
     .advanced = true},
    {.kind = eCtl::Int, .id = 1096, .offset = offsetof(sVKdiffLook, levelWidth), .block = eBlock::Appearance,
     .advanced = true},
    {.kind = eCtl::Colour, .id = 1081, .offset = offsetof(sVKdiffLook, levelColour), .block = eBlock::Appearance,
     .advanced = true},
    {.kind = eCtl::Float, .id = 1095, .offset = offsetof(sVKdiffLook, levelValue), .block = eBlock::Appearance,
     .label = IDC_LABEL + 4, .decimals = 2, .advanced = true},
    {.kind = eCtl::Colour, .id = 1561, .offset = offsetof(sVKdiffLook, colour1), .block = eBlock::Appearance,
     .label = IDC_LABEL + 5, .advanced = true},
    {.kind = eCtl::Colour, .id = 1568, .offset = offsetof(sVKdiffLook, colour2), .block = eBlock::Appearance,
     .label = IDC_LABEL + 6, .advanced = true},
    {.kind = eCtl::Check, .id = 1550, .offset = offsetof(sVKdiffLook, showMarker), .block = eBlock::Appearance,
     .advanced = true},
    {.kind = eCtl::Colour, .id = 1012, .offset = offsetof(sVKdiffLook, textColor), .block = eBlock::Appearance,
     .label = 1560, .enabledBy = 1550, .advanced = true},
};

// The level value, then the lengths; a negative level width passes.
inline constexpr sRule kVKdiffRules[] = {
    {eBlock::Appearance, offsetof(sVKdiffLook, levelValue), eField::F32, 0, 100, res::IDS_LEVEL_RANGE},
    {eBlock::Param, offsetof(sVKdiffParam, length1), eField::I32, 1, 1000, res::IDS_LENGTH_RANGE},
    {eBlock::Param, offsetof(sVKdiffParam, length2), eField::I32, 1, 1000, res::IDS_LENGTH_RANGE},
};

// The dialog number has to match the resource whose item ids the table uses, so change the two
// together.
inline constexpr sEditorDesign kVK2Editor{.dialog = 284, .controls = kVK2Controls, .rules = kVK2Rules};
inline constexpr sEditorDesign kVKdiffEditor{.dialog = 286, .controls = kVKdiffControls, .rules = kVKdiffRules};

} // namespace kh::vk
