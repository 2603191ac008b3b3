#pragma once
// What a drawing-tool kind is, stated once as a constexpr table: ids, texts, the stored-default
// names and block sizes, the version gates of its class record. The kit's generic slots
// (kittool.h) read it; a kind adds its anchors, painting, hit test and drop. The kind's
// registration reads its names, command, cursor and the command's item and button from here
// (chart/model/kinds.h).

#include <cstdint>

#include "resources/commandui.h"

namespace kh {

// How a tool's command meets the user: its item in the chart menu's "Drawing Tools" and its
// button on the pointer-tools toolbar, each at its order among the tools' (0: none; "Deselect
// tool" stands first, at 10), the button's picture and, where the item says it otherwise, its
// tip. A tool is picked on the active chart: without one the command is grey.
constexpr res::sCommandUi ToolCommandUi(uint16_t menuOrder, const char16_t* text, uint16_t buttonOrder,
                                        const char* icon = nullptr, const char16_t* tip = nullptr)
{
    return {.menu = {menuOrder ? res::eGroup::DrawingToolsMenu : res::eGroup::None, menuOrder},
            .menuText = text,
            .toolbar = {buttonOrder ? res::eGroup::PointerTools : res::eGroup::None, buttonOrder},
            .tip = tip,
            .icon = icon,
            .enable = res::eEnable::WithChart,
            .target = res::eTarget::Kind};
}

struct sToolDescriptor {
    uint32_t kindId = 0;
    const char16_t* className = nullptr;    // "CToolTrend"
    const char16_t* headerName = nullptr;   // kind name of the object header, "TrendLine"
    const char16_t* nameString = nullptr;   // name atom and name, "TrendLine"
    const char16_t* kindName = nullptr;     // "Trendline" (Objects Manager, layers)
    const char16_t* outputName = nullptr;   // its one output line; null: none
    const char16_t* paramDefault = nullptr; // "TrendParam"
    const char16_t* appearanceDefault = nullptr;  // "TrendAppearance"
    uint32_t paramSize = 0;
    uint32_t appearanceSize = 20;
    // The scale-key name is read when the file version is above this (-1: always).
    int nameAfterVersion = 16;
    // False: the class record carries no scale-key name at all.
    bool hasScaleName = true;
    // Appearance blocks of files below this version hold the width as an integer (0: never).
    int intWidthBefore = 0;
    const char16_t* sheetCaption = nullptr;  // "Trendline Settings"
    // The command that picks the tool for placing (tools toolbar, chart menu) and the cursor
    // resource shown while it is placed.
    uint32_t command = 0;
    int cursor = 288;
    // Its menu item, button and picture (`ToolCommandUi`); none: the user cannot pick the tool.
    res::sCommandUi ui{};
};

} // namespace kh
