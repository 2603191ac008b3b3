#pragma once
// Command ids of the main window and the frame's own menus, toolbars and accelerators that send
// them. A toolbar button or an accelerator carries the id of its menu item; labels of commands
// without a menu item (toolbar buttons) are their tooltips. The window and drawing-tool kinds
// state their commands' items and buttons beside their code (resources/commandui.h); the menu
// bar and toolbars here take them at their places.

#include <cstdint>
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
inline constexpr uint32_t NewChart = 32774;
inline constexpr uint32_t Rates = 32773;
inline constexpr uint32_t NewScanner = 32895;
inline constexpr uint32_t MarketWatch = 32945;
inline constexpr uint32_t TimeAndSales = 32988;
inline constexpr uint32_t News = 33013;
inline constexpr uint32_t MainToolbar = 59392;
inline constexpr uint32_t ActionsToolbar = 33040;
inline constexpr uint32_t ChartsToolbar = 33041;
inline constexpr uint32_t ToolsToolbar = 33042;
inline constexpr uint32_t TimeToolbar = 33043;
inline constexpr uint32_t StatusBar = 59393;
inline constexpr uint32_t IndicatorsBars = 33038;
inline constexpr uint32_t Layers = 32797;
inline constexpr uint32_t TrafficLight = 33022;
inline constexpr uint32_t SymbolsExchanges = 32888;
inline constexpr uint32_t Portfolios = 32898;
inline constexpr uint32_t FullScreen = 32967;
inline constexpr uint32_t VideoGuide = 32914;
inline constexpr uint32_t Alerts = 32956;
inline constexpr uint32_t ReloadCatalogue = 32885;
inline constexpr uint32_t About = 57664;
inline constexpr uint32_t Exit = 57665;
inline constexpr uint32_t HelpIndex = 57666;
inline constexpr uint32_t Cascade = 57650;
inline constexpr uint32_t TileHorz = 57651;
inline constexpr uint32_t TileVert = 57652;
inline constexpr uint32_t ArrangeIcons = 57649;
// The Window menu's list of open windows: the n-th (creation order) is FirstMdiChild + n.
inline constexpr uint32_t FirstMdiChild = 0xFF00;
inline constexpr uint32_t LastMdiChild = 0xFFFF;
inline constexpr uint32_t PageNew = 32792;
inline constexpr uint32_t PageRename = 32794;
inline constexpr uint32_t PageSwitch = 32889;
inline constexpr uint32_t PageDelete = 32793;
inline constexpr uint32_t PageImport = 32917;
inline constexpr uint32_t PageExport = 32918;
inline constexpr uint32_t PlaceAllWindows = 32939;
inline constexpr uint32_t Settings = 32837;
inline constexpr uint32_t LangEnglish = 32974;
inline constexpr uint32_t LangRussian = 32975;
inline constexpr uint32_t LangSpanish = 32976;
inline constexpr uint32_t LangDeutsch = 33007;
inline constexpr uint32_t SyntheticSymbols = 32855;
inline constexpr uint32_t SystemMessages = 32973;
inline constexpr uint32_t CurrentValues = 33071;
inline constexpr uint32_t ReplaceInCharts = 33030;
inline constexpr uint32_t ReplaceInQuotes = 33031;
inline constexpr uint32_t Print = 57607;
inline constexpr uint32_t PrintPreview = 57609;
inline constexpr uint32_t PrintSetup = 57606;
inline constexpr uint32_t ClosePreview = 33037;
inline constexpr uint32_t OpenChartFromTree = 32890;
// Toolbar 128 buttons kept grey.
inline constexpr uint32_t MainGrey1 = 32922;
inline constexpr uint32_t MainGrey2 = 32923;
// Chart commands (handled by the active chart).
inline constexpr uint32_t ChartZoom = 32800;
inline constexpr uint32_t ChartCrop = 32880;
inline constexpr uint32_t ChartToolsShown = 32941;
inline constexpr uint32_t ChartPips = 32881;
inline constexpr uint32_t ChartAddIndicator = 32798;
inline constexpr uint32_t ChartKPaintStrategies = 32865;
inline constexpr uint32_t ChartGoToDate = 32919;
inline constexpr uint32_t ChartApplyTemplate = 32863;
inline constexpr uint32_t ChartSaveTemplate = 32864;
inline constexpr uint32_t ChartReplicate = 32934;
} // namespace cmd

struct MenuEntry {
    enum Kind { Popup, Item, Separator, End };
    Kind kind;
    uint32_t id;           // Item: the command
    const char16_t* text;  // Popup and Item
    bool disabled = false;
};

// The menu bar of the main window as a flat list (Popup ... End nests): IDR_MAINFRAME, or
// IDR_CHART_MENU (with an active chart: printing and replacing), the frame's own entries and the
// kinds' items of its menus, each menu's entries by place.
std::vector<MenuEntry> MenuBar(uint32_t menu, const std::vector<sKindCommand>& kinds);
// A menu held whole here (the pending wave count's, 690), as a flat list; empty for another id.
const std::vector<MenuEntry>& Menu(uint32_t id);
// Buttons of a toolbar, left to right (0 is a separator): the frame's own and the kinds', by place.
std::vector<uint32_t> ToolBar(uint32_t id, const std::vector<sKindCommand>& kinds);
// The frame's own commands that can be given only with an active chart: the buttons of the
// chart's toolbars (actions, time, chart types, pointer tools).
std::vector<uint32_t> CommandsWithChart();

struct Accelerator {
    const char* key;  // in QKeySequence's portable form
    uint32_t command;
};
const std::vector<Accelerator>& Accelerators(uint32_t id);

// The chart's timeframe and chart-type commands in the order of their submenus, with their texts
// (the toolbars show the same as tips).
struct ChartCommand {
    uint32_t id;
    const char16_t* text;
};
const std::vector<ChartCommand>& ChartTimeframes();
const std::vector<ChartCommand>& ChartTypes();
// The text of one of those commands; null for another id.
const char16_t* ChartCommandText(uint32_t id);

// The label of one of the frame's own commands: its menu text without "&" and the accelerator
// part, else its tooltip.
QString CommandLabel(uint32_t command);
// The label of a kind's command: its tip, else its menu text, without "&" and the accelerator.
QString CommandLabel(const sCommandUi& ui);

} // namespace kh::res
