// The frame's own menu bar (menus 128 and 220), its six toolbars and accelerator table 128, each
// entry at its place; the kinds' items and buttons join them at theirs.

#include "resources/commands.h"

#include <algorithm>
#include <map>

namespace kh::res {

namespace {

using K = MenuEntry::Kind;

// An entry of the menu bar at its place in its menu; a popup holds its entries.
struct sNode {
    uint16_t place = 0;
    K kind = K::Item;
    uint32_t id = 0;
    const char16_t* text = nullptr;
    bool disabled = false;
    bool chartOnly = false;    // only in the menu of a chart (IDR_CHART_MENU)
    eMenu menu = eMenu::None;  // a popup: the menu kinds name to stand in it
    std::vector<sNode> entries{};
};

sNode Item(uint16_t place, uint32_t id, const char16_t* text) { return {place, K::Item, id, text}; }
sNode Separator(uint16_t place) { return {place, K::Separator}; }
sNode Popup(uint16_t place, eMenu menu, const char16_t* text, std::vector<sNode> entries)
{
    return {place, K::Popup, 0, text, false, false, menu, std::move(entries)};
}
sNode ChartOnly(sNode n)
{
    n.chartOnly = true;
    return n;
}
sNode Disabled(sNode n)
{
    n.disabled = true;
    return n;
}

const std::vector<sNode>& FrameMenuBar()
{
    static const std::vector<sNode> bar = {
        Popup(10, eMenu::File, u"&File",
              {
                  Item(10, cmd::NewChart, u"New Chart..."),
                  ChartOnly(Separator(20)),
                  ChartOnly(Item(30, cmd::Print, u"&Print...\tCtrl+P")),
                  ChartOnly(Item(40, cmd::PrintPreview, u"Print Pre&view")),
                  ChartOnly(Item(50, cmd::PrintSetup, u"P&rint Setup...")),
                  Separator(60),
                  Item(70, cmd::Exit, u"E&xit"),
              }),
        Popup(20, eMenu::Workspace, u"&Workspace",
              {
                  Item(10, cmd::PageNew, u"&New\tCtrl+N"),
                  Item(20, cmd::PageRename, u"Rename..."),
                  Item(30, cmd::PageSwitch, u"Switch to…\tCtrl-W"),
                  Item(40, cmd::PageDelete, u"&Delete"),
                  Separator(50),
                  Item(60, cmd::PageImport, u"Import from…"),
                  Item(70, cmd::PageExport, u"Export to…"),
                  Separator(80),
                  Item(90, cmd::PlaceAllWindows, u"Place all Windows to Screen"),
                  Item(100, cmd::CurrentValues, u"Generate current values"),
              }),
        // The tool windows' items stand between the separators (110 to 150).
        Popup(30, eMenu::View, u"&View",
              {
                  Item(10, cmd::MainToolbar, u"Main &Toolbar"),
                  Item(20, cmd::ActionsToolbar, u"Actions Toolbar"),
                  Item(30, cmd::ChartsToolbar, u"Charts Type Toolbar"),
                  Item(40, cmd::ToolsToolbar, u"Pointer Tools Toolbar"),
                  Item(50, cmd::TimeToolbar, u"Time Toolbar"),
                  Item(60, cmd::StatusBar, u"&Status Bar"),
                  Item(70, cmd::IndicatorsBars, u"Indicators Bars"),
                  Separator(100),
                  Separator(200),
                  Item(210, cmd::FullScreen, u"FullScreen Mode\tF9"),
              }),
        // The page windows' items come first (10 to 40).
        Popup(40, eMenu::Market, u"&Market",
              {
                  Separator(100),
                  Item(110, cmd::SyntheticSymbols, u"Synthetic Symbols Manager"),
                  Item(120, cmd::ReloadCatalogue, u"Reload Exchanges and Symbol's List"),
                  ChartOnly(Separator(130)),
                  ChartOnly(Item(140, cmd::ReplaceInCharts, u"Replace Tickers in Charts\tF5")),
                  ChartOnly(Item(150, cmd::ReplaceInQuotes, u"Replace Tickers in Quotes Windows\tF6")),
              }),
        Popup(50, eMenu::Tools, u"&Tools",
              {
                  Item(10, cmd::Settings, u"Se&ttings..."),
                  Item(20, cmd::SystemMessages, u"Read System Messages"),
                  Popup(30, eMenu::None, u"Language",
                        {
                            Item(10, cmd::LangEnglish, u"English"),
                            Item(20, cmd::LangRussian, u"Russian"),
                            Disabled(Item(30, cmd::LangSpanish, u"Spanish")),
                            Item(40, cmd::LangDeutsch, u"Deutsch"),
                        }),
              }),
        Popup(60, eMenu::Window, u"W&indow",
              {
                  Item(10, cmd::Cascade, u"&Cascade"),
                  Item(20, cmd::TileHorz, u"&Tile Horizontally"),
                  Item(30, cmd::TileVert, u"Tile &Vertically"),
                  Item(40, cmd::ArrangeIcons, u"Arrange &Icons"),
              }),
        Popup(70, eMenu::Help, u"&Help",
              {
                  Item(10, cmd::HelpIndex, u"Help Index"),
                  Separator(20),
                  Item(30, cmd::About, u"&About..."),
              }),
    };
    return bar;
}

// The kinds' entries, by place and then by command: the same order whatever order the kinds
// registered in.
std::vector<sKindCommand> ByPlace(std::vector<sKindCommand> kinds, uint16_t sCommandUi::*place)
{
    std::stable_sort(kinds.begin(), kinds.end(), [place](const sKindCommand& a, const sKindCommand& b) {
        return a.ui.*place != b.ui.*place ? a.ui.*place < b.ui.*place : a.command < b.command;
    });
    return kinds;
}

void Flatten(const sNode& node, bool withChart, const std::vector<sKindCommand>& kinds, std::vector<MenuEntry>& out)
{
    if (node.chartOnly && !withChart)
        return;
    if (node.kind != K::Popup) {
        out.push_back({node.kind, node.id, node.text, node.disabled});
        return;
    }
    out.push_back({K::Popup, 0, node.text});
    std::vector<sNode> entries;
    for (const sNode& e : node.entries)
        entries.push_back(e);
    if (node.menu != eMenu::None)
        for (const sKindCommand& k : kinds)
            if (k.ui.menu == node.menu && k.ui.menuText)
                entries.push_back(Item(k.ui.menuPlace, k.command, k.ui.menuText));
    // The frame's own first at a place both take.
    std::stable_sort(entries.begin(), entries.end(), [](const sNode& a, const sNode& b) { return a.place < b.place; });
    for (const sNode& e : entries)
        Flatten(e, withChart, kinds, out);
    out.push_back({K::End, 0, nullptr});
}

// A toolbar's own buttons at their places (command 0: a separator) and when they can be pressed.
struct sButton {
    uint16_t place;
    uint32_t command;
};
struct sToolBar {
    std::vector<sButton> buttons;
    eEnable enable = eEnable::Always;
};

const std::map<uint32_t, sToolBar>& FrameToolBars()
{
    static const std::map<uint32_t, sToolBar> bars = {
        // The tool windows' buttons stand between the separators (100 to 140); the video guide's
        // before the settings.
        {IDR_MAINFRAME,
         {{{10, cmd::NewChart},
           {20, cmd::PageNew},
           {30, 0},
           {40, cmd::Print},
           {50, 0},
           {60, cmd::MainGrey1},
           {70, cmd::MainGrey2},
           {80, 0},
           {200, 0},
           {210, cmd::NewScanner},
           {230, cmd::Settings}}}},
        {IDR_TB_ACTIONS,
         {{{10, cmd::ChartAddIndicator},
           {20, 32804},
           {30, cmd::ChartKPaintStrategies},
           {40, 0},
           {50, 32847},
           {60, 32848},
           {70, cmd::ChartGoToDate},
           {80, 32882},
           {90, 32883},
           {100, 0},
           {110, cmd::ChartZoom},
           {120, cmd::ChartCrop},
           {130, cmd::ChartToolsShown},
           {140, cmd::ChartPips}},
          eEnable::WithChart}},
        // The timeframes, then "Change Symbol/Timeframe".
        {IDR_TB_TIME,
         {{{10, 32816},
           {20, 32817},
           {30, 32818},
           {40, 32819},
           {50, 32820},
           {60, 32821},
           {70, 32822},
           {80, 32823},
           {90, 32824},
           {100, 32879},
           {110, 32825},
           {120, 33012},
           {130, 32826},
           {140, 32827},
           {150, 32828}},
          eEnable::WithChart}},
        {IDR_TB_CHARTS,
         {{{10, 32829},
           {20, 33064},
           {30, 32830},
           {40, 32856},
           {50, 32857},
           {60, 32987},
           {70, 32858},
           {80, 32859},
           {90, 32860},
           {100, 32861},
           {110, 32862},
           {120, 33044},
           {130, 33045}},
          eEnable::WithChart}},
        // "Deselect tool" first; the drawing tools' buttons follow at their places (20 on).
        {IDR_TB_TOOLS, {{{10, 32839}}, eEnable::WithChart}},
        {IDR_TB_EXTRA, {{{10, cmd::ReplaceInCharts}, {20, cmd::ReplaceInQuotes}, {30, cmd::CurrentValues}}}},
    };
    return bars;
}

// Tooltips of the commands that only toolbars carry.
const std::map<uint32_t, const char16_t*>& Tips()
{
    static const std::map<uint32_t, const char16_t*> tips = {
        {cmd::NewScanner, u"New Scanner"},
        {cmd::MainGrey1, u"Undo"},
        {cmd::MainGrey2, u"Redo"},
        // The chart buttons show the texts of their chart commands.
        {cmd::ChartAddIndicator, u"Add Indicator\u2026\tCtrl+I"},
        {32804, u"Overlay Symbol..."},
        {cmd::ChartKPaintStrategies, u"KPaint Trading Strategies\u2026\tCtrl+X"},
        {32847, u"Shift Back for 1 bar"},
        {32848, u"Shift Chart for 1 bar forward"},
        {cmd::ChartGoToDate, u"Scroll chart to Date\tCtrl+G"},
        {32882, u"Zoom in Chart"},
        {32883, u"Zoom out Chart"},
        {cmd::ChartZoom, u"Digital Zoom\tF12"},
        {cmd::ChartCrop, u"Crop the Chart"},
        {cmd::ChartToolsShown, u"Hide/Show Graphic Tools\tF11"},
        {cmd::ChartPips, u"Pips meter"},
        {32828, u"Change Symbol/Timeframe..."},
        {32839, u"Deselect tool"},
        {cmd::ClosePreview, u"Close Preview"},
        {cmd::OpenChartFromTree, u"Open Chart"},
    };
    return tips;
}

QString Clean(const char16_t* text)
{
    QString s = QString::fromUtf16(text);
    s = s.section(u'\t', 0, 0);
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(u'&');
    s.replace(u'\x01', u'&');
    return s.trimmed();
}

const char16_t* MenuText(const std::vector<sNode>& nodes, uint32_t command)
{
    for (const sNode& n : nodes) {
        if (n.kind == K::Item && n.id == command)
            return n.text;
        if (const char16_t* inner = MenuText(n.entries, command))
            return inner;
    }
    return nullptr;
}

} // namespace

std::vector<MenuEntry> MenuBar(uint32_t menu, const std::vector<sKindCommand>& kinds)
{
    std::vector<MenuEntry> out;
    if (menu != IDR_MAINFRAME && menu != IDR_CHART_MENU)
        return out;
    const std::vector<sKindCommand> placed = ByPlace(kinds, &sCommandUi::menuPlace);
    for (const sNode& popup : FrameMenuBar())
        Flatten(popup, menu == IDR_CHART_MENU, placed, out);
    return out;
}

const std::vector<MenuEntry>& Menu(uint32_t id)
{
    static const std::vector<MenuEntry> none;
    // The pending wave count's menu.
    static const std::vector<MenuEntry> wave = {{K::Popup, 0, u"SuperWave"}, {K::Item, 33053, u"Complete SuperWave"}, {K::End, 0, nullptr}};
    return id == 690 ? wave : none;
}

std::vector<uint32_t> ToolBar(uint32_t id, const std::vector<sKindCommand>& kinds)
{
    auto bar = FrameToolBars().find(id);
    if (bar == FrameToolBars().end())
        return {};
    std::vector<sButton> buttons = bar->second.buttons;
    for (const sKindCommand& k : ByPlace(kinds, &sCommandUi::toolbarPlace))
        if (k.ui.toolbar == id && k.command)
            buttons.push_back({k.ui.toolbarPlace, k.command});
    // The frame's own first at a place both take.
    std::stable_sort(buttons.begin(), buttons.end(), [](const sButton& a, const sButton& b) { return a.place < b.place; });
    std::vector<uint32_t> out;
    for (const sButton& b : buttons)
        out.push_back(b.command);
    return out;
}

std::vector<uint32_t> CommandsWithChart()
{
    std::vector<uint32_t> commands;
    for (const auto& [id, bar] : FrameToolBars())
        if (bar.enable == eEnable::WithChart)
            for (const sButton& b : bar.buttons)
                if (b.command)
                    commands.push_back(b.command);
    return commands;
}

const std::vector<ChartCommand>& ChartTimeframes()
{
    static const std::vector<ChartCommand> v = {
        {32816, u"1 min"},   {32817, u"3 min"},   {32818, u"5 min"},   {32819, u"10 min"},
        {32820, u"15 min"},  {32821, u"30 min"},  {32822, u"60 min"},  {32823, u"120 min"},
        {32824, u"240 min"}, {32879, u"360 min"}, {32825, u"Daily"},   {33012, u"Daily Continuation"},
        {32826, u"Weekly"},  {32827, u"Monthly"},
    };
    return v;
}

const std::vector<ChartCommand>& ChartTypes()
{
    static const std::vector<ChartCommand> v = {
        {32829, u"Bars"},
        {33064, u"Bars without Open prices"},
        {32955, u"Range Bars (Momentum Bars)"},
        {32830, u"Candles"},
        {32856, u"Linear"},
        {32857, u"Dots"},
        {32858, u"Point && Figure"},
        {32859, u"Kagi"},
        {32860, u"Renko"},
        {32861, u"Three Line Break"},
        {32862, u"Heikin Ashi"},
        {32987, u"Pit Bars"},
        {33045, u"Delta Bars (Footprint)"},
        {33044, u"Market Profile"},
    };
    return v;
}

const char16_t* ChartCommandText(uint32_t id)
{
    for (const auto* list : {&ChartTimeframes(), &ChartTypes()})
        for (const ChartCommand& c : *list)
            if (c.id == id)
                return c.text;
    return nullptr;
}

const std::vector<Accelerator>& Accelerators(uint32_t id)
{
    static const std::vector<Accelerator> frame = {
        {"Ctrl+I", cmd::ChartAddIndicator}, {"Ctrl+X", cmd::ChartKPaintStrategies},   {"Ctrl+G", cmd::ChartGoToDate},
        {"F11", cmd::ChartToolsShown},      {"F12", cmd::ChartZoom},        {"F9", cmd::FullScreen},
        {"F5", cmd::ReplaceInCharts},       {"F6", cmd::ReplaceInQuotes},   {"Ctrl+N", cmd::PageNew},
        {"Ctrl+W", cmd::PageSwitch},        {"Ctrl+P", cmd::Print},
    };
    static const std::vector<Accelerator> none;
    return id == IDR_MAINFRAME ? frame : none;
}

QString CommandLabel(uint32_t command)
{
    if (const char16_t* text = MenuText(FrameMenuBar(), command))
        return Clean(text);
    auto it = Tips().find(command);
    if (it != Tips().end())
        return Clean(it->second);
    const char16_t* text = ChartCommandText(command);
    return text ? Clean(text) : QString();
}

QString CommandLabel(const sCommandUi& ui)
{
    const char16_t* text = ui.tip ? ui.tip : ui.menuText;
    return text ? Clean(text) : QString();
}

} // namespace kh::res
