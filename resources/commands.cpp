// Menus 128 and 220, the six toolbars and accelerator table 128 of the main window.

#include "resources/commands.h"

#include <algorithm>
#include <map>
#include <set>

namespace kh::res {

namespace {

using K = MenuEntry::Kind;

// Menu 128 without the chart commands; menu 220 adds printing, arrangement, replace and charts.
std::vector<MenuEntry> FrameMenu(bool withChart)
{
    std::vector<MenuEntry> m = {
        {K::Popup, 0, u"&File"},
        {K::Item, cmd::NewChart, u"New Chart..."},
    };
    if (withChart) {
        m.push_back({K::Separator, 0, nullptr});
        m.push_back({K::Item, cmd::Print, u"&Print...\tCtrl+P"});
        m.push_back({K::Item, cmd::PrintPreview, u"Print Pre&view"});
        m.push_back({K::Item, cmd::PrintSetup, u"P&rint Setup..."});
    }
    const std::vector<MenuEntry> rest = {
        {K::Separator, 0, nullptr},
        {K::Item, cmd::Exit, u"E&xit"},
        {K::End, 0, nullptr},
        {K::Popup, 0, u"&Workspace"},
        {K::Item, cmd::PageNew, u"&New\tCtrl+N"},
        {K::Item, cmd::PageRename, u"Rename..."},
        {K::Item, cmd::PageSwitch, u"Switch to…\tCtrl-W"},
        {K::Item, cmd::PageDelete, u"&Delete"},
        {K::Separator, 0, nullptr},
        {K::Item, cmd::PageImport, u"Import from…"},
        {K::Item, cmd::PageExport, u"Export to…"},
        {K::Separator, 0, nullptr},
        {K::Item, cmd::PlaceAllWindows, u"Place all Windows to Screen"},
        {K::Item, cmd::CurrentValues, u"Generate current values"},
        {K::End, 0, nullptr},
        {K::Popup, 0, u"&View"},
        {K::Item, cmd::MainToolbar, u"Main &Toolbar"},
        {K::Item, cmd::ActionsToolbar, u"Actions Toolbar"},
        {K::Item, cmd::ChartsToolbar, u"Charts Type Toolbar"},
        {K::Item, cmd::ToolsToolbar, u"Pointer Tools Toolbar"},
        {K::Item, cmd::TimeToolbar, u"Time Toolbar"},
        {K::Item, cmd::StatusBar, u"&Status Bar"},
        {K::Item, cmd::IndicatorsBars, u"Indicators Bars"},
        {K::Separator, 0, nullptr},
        {K::Item, cmd::Layers, u"Layers"},
        {K::Item, cmd::TrafficLight, u"Traffic Light"},
        {K::Item, cmd::SymbolsExchanges, u"Symbols && Exchanges"},
        {K::Item, cmd::Portfolios, u"Portfolios"},
        {K::Item, cmd::Alerts, u"Alerts"},
        {K::Separator, 0, nullptr},
        {K::Item, cmd::FullScreen, u"FullScreen Mode\tF9"},
        {K::End, 0, nullptr},
        {K::Popup, 0, u"&Market"},
        {K::Item, cmd::Rates, u"Rates"},
        {K::Item, cmd::MarketWatch, u"Market Watch"},
        {K::Item, cmd::TimeAndSales, u"Time && Sales"},
        {K::Item, cmd::News, u"News"},
        {K::Separator, 0, nullptr},
        {K::Item, cmd::SyntheticSymbols, u"Synthetic Symbols Manager"},
        {K::Item, cmd::ReloadCatalogue, u"Reload Exchanges and Symbol's List"},
    };
    m.insert(m.end(), rest.begin(), rest.end());
    if (withChart) {
        m.push_back({K::Separator, 0, nullptr});
        m.push_back({K::Item, cmd::ReplaceInCharts, u"Replace Tickers in Charts\tF5"});
        m.push_back({K::Item, cmd::ReplaceInQuotes, u"Replace Tickers in Quotes Windows\tF6"});
    }
    const std::vector<MenuEntry> tail = {
        {K::End, 0, nullptr},
        {K::Popup, 0, u"&Tools"},
        {K::Item, cmd::Settings, u"Se&ttings..."},
        {K::Item, cmd::SystemMessages, u"Read System Messages"},
        {K::Popup, 0, u"Language"},
        {K::Item, cmd::LangEnglish, u"English"},
        {K::Item, cmd::LangRussian, u"Russian"},
        {K::Item, cmd::LangSpanish, u"Spanish", true},
        {K::Item, cmd::LangDeutsch, u"Deutsch"},
        {K::End, 0, nullptr},
        {K::End, 0, nullptr},
        {K::Popup, 0, u"W&indow"},
        {K::Item, cmd::Cascade, u"&Cascade"},
        {K::Item, cmd::TileHorz, u"&Tile Horizontally"},
        {K::Item, cmd::TileVert, u"Tile &Vertically"},
        {K::Item, cmd::ArrangeIcons, u"Arrange &Icons"},
        {K::End, 0, nullptr},
        {K::Popup, 0, u"&Help"},
        {K::Item, cmd::HelpIndex, u"Help Index"},
        {K::Separator, 0, nullptr},
        {K::Item, cmd::About, u"&About..."},
        {K::End, 0, nullptr},
    };
    m.insert(m.end(), tail.begin(), tail.end());
    return m;
}

std::vector<uint32_t> Range(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> v;
    for (uint32_t i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

} // namespace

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

const std::vector<ChartCommand>& ChartTools()
{
    static const std::vector<ChartCommand> v = {
        {32839, u"Deselect tool"},
        {32838, u"Trendline"},
        {32894, u"Channel"},
        {32870, u"Fibonacci Retracement"},
        {33001, u"Fibonacci Extension"},
        {32871, u"DiNapoli Retracement"},
        {32876, u"Horizontal Line"},
        {32877, u"Fibo Spiral"},
        {32970, u"Vertical Line"},
        {32984, u"Fibonacci Fan Lines"},
        {33002, u"Andrew's Pitchfork Lines"},
        {33050, u"Text Tool"},
        {33003, u"Draw Figure Tool"},
        {33048, u"HSI"},
        {33049, u"PAT"},
        {33054, u"Regression Lines"},
    };
    return v;
}

const char16_t* ChartCommandText(uint32_t id)
{
    for (const auto* list : {&ChartTimeframes(), &ChartTypes(), &ChartTools()})
        for (const ChartCommand& c : *list)
            if (c.id == id)
                return c.text;
    return nullptr;
}

namespace {

// Tooltips of the commands that only toolbars carry.
const std::map<uint32_t, const char16_t*>& Tips()
{
    static const std::map<uint32_t, const char16_t*> tips = {
        {cmd::NewScanner, u"New Scanner"},
        {cmd::VideoGuide, u"Video Guide"},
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

} // namespace

const std::vector<MenuEntry>& Menu(uint32_t id)
{
    static const std::vector<MenuEntry> frame = FrameMenu(false);
    static const std::vector<MenuEntry> chart = FrameMenu(true);
    static const std::vector<MenuEntry> none;
    // The pending wave count's menu.
    static const std::vector<MenuEntry> wave = {{K::Popup, 0, u"SuperWave"}, {K::Item, 33053, u"Complete SuperWave"}, {K::End, 0, nullptr}};
    if (id == 690)
        return wave;
    return id == IDR_MAINFRAME ? frame : id == IDR_CHART_MENU ? chart : none;
}

const std::vector<uint32_t>& ToolBar(uint32_t id)
{
    static const std::map<uint32_t, std::vector<uint32_t>> bars = [] {
        std::map<uint32_t, std::vector<uint32_t>> b;
        b[IDR_MAINFRAME] = {cmd::NewChart,   cmd::PageNew, 0,           cmd::Print,     0,
                            cmd::MainGrey1,  cmd::MainGrey2, 0,         cmd::SymbolsExchanges, cmd::Layers,
                            cmd::Alerts,     cmd::TrafficLight, cmd::Portfolios, 0, cmd::NewScanner,
                            cmd::VideoGuide, cmd::Settings};
        b[IDR_TB_ACTIONS] = {cmd::ChartAddIndicator, 32804, cmd::ChartKPaintStrategies, 0,   32847,         32848,
                             cmd::ChartGoToDate,         32882, 32883,            0,   cmd::ChartZoom, cmd::ChartCrop,
                             cmd::ChartToolsShown,   cmd::ChartPips};
        std::vector<uint32_t> time = Range(32816, 32824);
        for (uint32_t id : {32879u, 32825u, 33012u, 32826u, 32827u, 32828u})
            time.push_back(id);
        b[IDR_TB_TIME] = time;
        std::vector<uint32_t> charts = {32829, 33064, 32830, 32856, 32857, 32987};
        for (uint32_t id : Range(32858, 32862))
            charts.push_back(id);
        charts.push_back(33044);
        charts.push_back(33045);
        b[IDR_TB_CHARTS] = charts;
        b[IDR_TB_TOOLS] = {32839, 32876, 32970, 32838, 33054, 33051, 32894, 32870,
                           33001, 32984, 32871, 33002, 33050, 33003, 33048, 33049};
        b[IDR_TB_EXTRA] = {cmd::ReplaceInCharts, cmd::ReplaceInQuotes, cmd::CurrentValues};
        return b;
    }();
    static const std::vector<uint32_t> none;
    auto it = bars.find(id);
    return it != bars.end() ? it->second : none;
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
    for (uint32_t menu : {IDR_MAINFRAME, IDR_CHART_MENU})
        for (const MenuEntry& e : Menu(menu))
            if (e.kind == K::Item && e.id == command)
                return Clean(e.text);
    auto it = Tips().find(command);
    if (it != Tips().end())
        return Clean(it->second);
    const char16_t* text = ChartCommandText(command);
    return text ? Clean(text) : QString();
}

std::vector<uint32_t> AllCommands()
{
    std::set<uint32_t> ids;
    for (const MenuEntry& e : Menu(IDR_CHART_MENU))
        if (e.kind == K::Item)
            ids.insert(e.id);
    for (uint32_t bar : {IDR_MAINFRAME, IDR_TB_ACTIONS, IDR_TB_TIME, IDR_TB_CHARTS, IDR_TB_TOOLS, IDR_TB_EXTRA})
        for (uint32_t id : ToolBar(bar))
            if (id)
                ids.insert(id);
    for (const Accelerator& a : Accelerators(IDR_MAINFRAME))
        ids.insert(a.command);
    return {ids.begin(), ids.end()};
}

} // namespace kh::res
