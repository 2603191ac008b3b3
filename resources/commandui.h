#pragma once
// How a kind's command meets the user, stated beside the kind (its tool descriptor, its window
// kind): its menu item, its toolbar button, the button's picture and when the command is grey.
// The main window builds its menus, toolbars and enabling from these and from its own tables
// (resources/commands.h). Every entry of a menu or a toolbar stands at a place, a number: the
// frame's own entries at theirs, a kind's at the one it states, and the list shows them by place.

#include <cstdint>

namespace kh::res {

// The menus a kind's item can stand in: those of the main window's menu bar, and the chart
// menu's "Drawing Tools".
enum class eMenu : uint8_t { None, File, Workspace, View, Market, Tools, Window, Help, ChartTools };

// When a command can be given; its menu item and button are grey otherwise.
enum class eEnable : uint8_t {
    Always,
    WithChart,  // while a chart window is the active window of the page
};

struct sCommandUi {
    // The menu item: its menu, its place there and its text ("&" before the mnemonic, "&&" for
    // an ampersand, the accelerator's name after a tab). No menu: no item.
    eMenu menu = eMenu::None;
    uint16_t menuPlace = 0;
    const char16_t* menuText = nullptr;
    // The button: its toolbar (IDR_MAINFRAME, IDR_TB_TOOLS, ...) and its place there; 0: none.
    uint32_t toolbar = 0;
    uint16_t toolbarPlace = 0;
    // The button's tip and the command's name where the menu text says it otherwise; null: the
    // menu text.
    const char16_t* tip = nullptr;
    // The button's picture: the name of our SVG (resources/icons/<name>.svg), and the desktop
    // theme's icon that means the same, taken when the theme has it (null: ours).
    const char* icon = nullptr;
    const char* themeIcon = nullptr;
    eEnable enable = eEnable::Always;
};

// A kind's command with how it meets the user.
struct sKindCommand {
    uint32_t command = 0;
    sCommandUi ui;
};

} // namespace kh::res
