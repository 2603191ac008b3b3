#pragma once
// The main window's commands: the frame's own, each one entry of resources/framecommandlist.inc
// (its name here, `res::cmd::<name>`, its id, how it meets the user), and the layout of the menu
// bar and the toolbars by named groups (resources/commandui.h), in which the frame's entries, the
// chart's (resources/chartcommandlist.h) and the kinds' (a tool's descriptor, a window kind)
// stand. A toolbar button or an accelerator carries the id of its menu item; a command's label is
// its tip, else its menu text.

#include <cstdint>
#include <span>
#include <vector>

#include <QString>

#include "resources/commandui.h"

namespace kh::res {

// Menus, toolbars and accelerator tables are keyed by (type, id): the same number names a menu,
// a toolbar, an accelerator table and a string.
inline constexpr uint32_t IDR_MAINFRAME = 128;   // menu, toolbar "Main", accelerators
inline constexpr uint32_t IDR_CHART_MENU = 220;  // menu: with an active chart
inline constexpr uint32_t IDR_TB_ACTIONS = 237;
inline constexpr uint32_t IDR_TB_TIME = 257;
inline constexpr uint32_t IDR_TB_CHARTS = 259;
inline constexpr uint32_t IDR_TB_TOOLS = 261;
inline constexpr uint32_t IDR_TB_EXTRA = 589;    // created hidden

// Rebar bands, in order of addition.
inline constexpr uint32_t ID_BAND_COMMANDBAR = 60160;
inline constexpr uint32_t ID_BAND_MAIN = 60161;
inline constexpr uint32_t ID_BAND_ACTIONS = 60162;
inline constexpr uint32_t ID_BAND_TIME = 60163;
inline constexpr uint32_t ID_BAND_CHARTS = 60164;
inline constexpr uint32_t ID_BAND_TOOLS = 60165;
inline constexpr uint32_t ID_BAND_EXTRA = 60166;

namespace cmd {
#define KH_COMMAND(name, number, ...) inline constexpr uint32_t name = number;
#include "resources/framecommandlist.inc"
#undef KH_COMMAND

// The window kinds' commands; each kind states its own entry (windows/windowkinds.h).
inline constexpr uint32_t Rates = 32773;
inline constexpr uint32_t MarketWatch = 32945;
inline constexpr uint32_t TimeAndSales = 32988;
inline constexpr uint32_t News = 33013;
inline constexpr uint32_t Layers = 32797;
inline constexpr uint32_t TrafficLight = 33022;
inline constexpr uint32_t SymbolsExchanges = 32888;
inline constexpr uint32_t Portfolios = 32898;
inline constexpr uint32_t Alerts = 32956;
inline constexpr uint32_t VideoGuide = 32914;

// The Window menu's list of open windows: the n-th (creation order) is FirstMdiChild + n.
inline constexpr uint32_t FirstMdiChild = 0xFF00;
inline constexpr uint32_t LastMdiChild = 0xFFFF;
} // namespace cmd

// The frame's own entries, in the list's order.
std::span<const sCommand> FrameCommands();

struct MenuEntry {
    enum Kind { Popup, Item, Separator, End };
    Kind kind;
    uint32_t id;           // Item: the command
    const char16_t* text;  // Popup and Item
    bool disabled = false;
};

// The menu bar of the main window as a flat list (Popup ... End nests): IDR_MAINFRAME, or
// IDR_CHART_MENU (with an active chart: printing and replacing), each menu's groups with the
// entries that stand in them, by order.
std::vector<MenuEntry> MenuBar(uint32_t menu, std::span<const sCommand> commands);
// A menu held whole here (the pending wave count's, 690), as a flat list; empty for another id.
const std::vector<MenuEntry>& Menu(uint32_t id);
// Buttons of a toolbar, left to right (0 is a separator): its groups' entries, by order.
std::vector<uint32_t> ToolBar(uint32_t id, std::span<const sCommand> commands);
// The entries that stand in one group, by order: the chart menu's submenus.
std::vector<sCommand> GroupEntries(std::span<const sCommand> commands, eGroup group);

// What is wrong with a set of entries, one text each: an id stated twice, a place (group and
// order) taken twice, a group no menu or toolbar holds. Empty when nothing is.
std::vector<QString> CommandClashes(std::span<const sCommand> commands);

// A command's label: its tip, else its menu text, without "&" and the accelerator part.
QString CommandLabel(const sCommandUi& ui);
// The label of one of the frame's or the chart's own commands; empty for another id.
QString CommandLabel(uint32_t command);

} // namespace kh::res
