#pragma once
// A command as the user meets it, stated once as one typed entry: in the frame's list
// (resources/framecommandlist.inc), the chart's (resources/chartcommandlist.inc) or a kind's
// registration (a drawing tool's descriptor, a window kind). The entry gives its menu item and
// toolbar button, each in a named group at an order there, their texts, the button's picture,
// the accelerator key, when the command is grey and who takes it. The main window builds its
// menus, toolbars, accelerators, labels and pictures from the entries, the chart the items of
// its menus.
//
// Menus and toolbars are laid out by named groups (`eGroup`): each menu and toolbar is a row of
// groups (resources/commands.cpp), and a separator parts two groups that show items. Within its
// group an entry stands at its order, a number of that group alone. Two entries with one id or
// one place are a fault the main window names and asserts at start (`CommandClashes`).

#include <cstdint>

namespace kh::res {

// The named groups of the main window's menus and toolbars and of the chart menu's submenus.
enum class eGroup : uint8_t {
    None,
    // The menu bar: "File", "Workspace", "View", "Market", "Tools" (with "Language"), "Window",
    // "Help".
    FileNew,
    FilePrint,  // only with an active chart
    FileExit,
    PagesEdit,
    PagesFiles,
    PagesScreen,
    ViewBars,
    ViewWindows,
    ViewScreen,
    MarketWindows,
    MarketSymbols,
    MarketReplace,  // only with an active chart
    ToolsSettings,
    ToolsLanguages,
    WindowArrange,
    HelpTopics,
    HelpAbout,
    // The main toolbar.
    MainNew,
    MainPrint,
    MainEdit,
    MainWindows,
    MainTools,
    // The chart's toolbars: actions, time, chart types, pointer tools.
    ActionsAdd,
    ActionsMove,
    ActionsModes,
    Timeframes,
    ChartTypes,
    PointerTools,
    // The toolbar made hidden: replacing tickers, current values.
    ExtraReplace,
    // The chart menu's "Chart Type", "Timeframe" and "Drawing Tools".
    ChartTypeMenu,
    TimeframeMenu,
    DrawingToolsMenu,
};

// Where a menu item or a button stands: its group, and its order among the group's entries.
struct sPlace {
    eGroup group = eGroup::None;
    uint16_t order = 0;
};

// When a command can be given; its menu item and button are grey otherwise.
enum class eEnable : uint8_t {
    Always,
    WithChart,  // while a chart window is the active window of the page
    Never,      // what the program offers but does not do (undo, a language not shipped)
};

// Who takes the command when the main window's router sends it.
enum class eTarget : uint8_t {
    Frame,        // a handler of the frame (`CCommandRouter::SetHandler`)
    ActiveChart,  // the active chart window (`ICommandTarget::OnCommand`)
    Kind,         // its kind: a window kind opens or shows its window, a tool kind is picked on the chart
};

struct sCommandUi {
    // The menu item and its text ("&" before the mnemonic, "&&" for an ampersand, the
    // accelerator's name after a tab); no group: no item in a built menu.
    sPlace menu{};
    const char16_t* menuText = nullptr;
    // The button; no group: none.
    sPlace toolbar{};
    // The button's tip and the command's name where the menu text says it otherwise; null: the
    // menu text.
    const char16_t* tip = nullptr;
    // The button's picture: the name of our SVG (resources/icons/<name>.svg), and the desktop
    // theme's icon that means the same, taken when the theme has it (null: ours).
    const char* icon = nullptr;
    const char* themeIcon = nullptr;
    // The accelerator of the main window, in QKeySequence's portable form; null: none.
    const char* key = nullptr;
    eEnable enable = eEnable::Always;
    eTarget target = eTarget::Frame;
};

// A command: its id (the number the files, menus and messages know) and how it meets the user.
struct sCommand {
    uint32_t id = 0;
    sCommandUi ui{};
};

} // namespace kh::res
