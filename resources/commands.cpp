// The main window's menu bar (menus 128 and 220) and its six toolbars laid out by named groups,
// the frame's own command entries, and what is built from the entries: the menus' items, the
// bars' buttons, the labels and the check that no two entries share an id or a place.

#include "resources/commands.h"

#include <algorithm>
#include <map>
#include <set>

#include "resources/chartcommandlist.h"

namespace kh::res {

namespace {

using K = MenuEntry::Kind;
using enum eGroup;
using enum eEnable;

constexpr sCommand kFrameCommands[] = {
#define KH_COMMAND(name, number, ...) {cmd::name, {__VA_ARGS__}},
#include "resources/framecommandlist.inc"
#undef KH_COMMAND
};

// A popup of the menu bar: a row of groups (a separator parts two that show items) and
// submenus. `chartOnly`: a group shown only in the menu of a chart (IDR_CHART_MENU).
struct sSlot {
    // A slot is one of two things: with popup set it is a submenu made of slots, and group stays
    // None; with popup null it is a group, and slots stays empty. Flatten tells them apart by
    // popup alone.
    eGroup group = None;
    bool chartOnly = false;
    const char16_t* popup = nullptr;
    std::vector<sSlot> slots{};
};

sSlot Group(eGroup g) { return {g}; }
sSlot ChartOnly(eGroup g) { return {g, true}; }
sSlot Popup(const char16_t* text, std::vector<sSlot> slots) { return {None, false, text, std::move(slots)}; }

const std::vector<sSlot>& FrameMenuBar()
{
    static const std::vector<sSlot> bar = {
        Popup(u"&File", {Group(FileNew), ChartOnly(FilePrint), Group(FileExit)}),
        Popup(u"&Workspace", {Group(PagesEdit), Group(PagesFiles), Group(PagesScreen)}),
        Popup(u"&View", {Group(ViewBars), Group(ViewWindows), Group(ViewScreen)}),
        Popup(u"&Market", {Group(MarketWindows), Group(MarketSymbols), ChartOnly(MarketReplace)}),
        Popup(u"&Tools", {Group(ToolsSettings), Popup(u"Language", {Group(ToolsLanguages)})}),
        Popup(u"W&indow", {Group(WindowArrange)}),
        Popup(u"&Help", {Group(HelpTopics), Group(HelpAbout)}),
    };
    return bar;
}

// The toolbars' groups, left to right (a separator parts two that show buttons).
const std::map<uint32_t, std::vector<eGroup>>& FrameToolBars()
{
    static const std::map<uint32_t, std::vector<eGroup>> bars = {
        {IDR_MAINFRAME, {MainNew, MainPrint, MainEdit, MainWindows, MainTools}},
        {IDR_TB_ACTIONS, {ActionsAdd, ActionsMove, ActionsModes}},
        {IDR_TB_TIME, {Timeframes}},
        {IDR_TB_CHARTS, {ChartTypes}},
        {IDR_TB_TOOLS, {PointerTools}},
        {IDR_TB_EXTRA, {ExtraReplace}},
    };
    return bars;
}

// The chart menu's submenus, built by the chart from the same entries.
constexpr eGroup kChartMenuGroups[] = {ChartTypeMenu, TimeframeMenu, DrawingToolsMenu};

// The entries of a group at their places, by order (by id at one order, which the check refuses).
std::vector<const sCommand*> InGroup(std::span<const sCommand> commands, eGroup group, sPlace sCommandUi::*place)
{
    std::vector<const sCommand*> out;
    // None is the default place, so without this return every entry that has no item or no button
    // would be gathered as one group.
    if (group == None)
        return out;
    // The place argument selects the menu or the toolbar member, so one loop serves both. The
    // pointers gathered lead into the caller's span and hold only while its entries do.
    for (const sCommand& c : commands)
        if ((c.ui.*place).group == group)
            out.push_back(&c);
    std::stable_sort(out.begin(), out.end(), [place](const sCommand* a, const sCommand* b) {
        const uint16_t oa = (a->ui.*place).order, ob = (b->ui.*place).order;
        return oa != ob ? oa < ob : a->id < b->id;
    });
    return out;
}

void Flatten(const sSlot& popup, bool withChart, std::span<const sCommand> commands, std::vector<MenuEntry>& out)
{
    out.push_back({K::Popup, 0, popup.popup});
    // Turns true at the first group that shows items; each later one then puts a separator before
    // itself. A skipped or empty group leaves no separator behind: File without a chart, with
    // items in FileNew and FileExit, gives those of FileNew, one separator, then those of
    // FileExit. A submenu neither sets nor reads the flag, so Language follows the settings items
    // without a separator, and its own call starts from false.
    bool shown = false;
    for (const sSlot& slot : popup.slots) {
        if (slot.popup) {
            Flatten(slot, withChart, commands, out);
            continue;
        }
        if (slot.chartOnly && !withChart)
            continue;
        const std::vector<const sCommand*> items = InGroup(commands, slot.group, &sCommandUi::menu);
        if (items.empty())
            continue;
        if (shown)
            out.push_back({K::Separator, 0, nullptr});
        shown = true;
        for (const sCommand* c : items)
            out.push_back({K::Item, c->id, c->ui.menuText, c->ui.enable == eEnable::Never});
    }
    out.push_back({K::End, 0, nullptr});
}

// Gathers the groups of a slot and of the slots below it, chartOnly ones included, so the check
// accepts an entry in FilePrint whether or not a chart is active.
void MenuGroups(const sSlot& slot, std::set<eGroup>& groups)
{
    if (slot.group != None)
        groups.insert(slot.group);
    for (const sSlot& s : slot.slots)
        MenuGroups(s, groups);
}

// A group as the check names it.
const char* GroupName(eGroup g)
{
    // There is no default case, so a compiler that warns of unhandled enumerators points here when
    // eGroup grows; until its case is added, a new group appears as "?" in the clash texts.
    switch (g) {
    case None: return "None";
    case FileNew: return "FileNew";
    case FilePrint: return "FilePrint";
    case FileExit: return "FileExit";
    case PagesEdit: return "PagesEdit";
    case PagesFiles: return "PagesFiles";
    case PagesScreen: return "PagesScreen";
    case ViewBars: return "ViewBars";
    case ViewWindows: return "ViewWindows";
    case ViewScreen: return "ViewScreen";
    case MarketWindows: return "MarketWindows";
    case MarketSymbols: return "MarketSymbols";
    case MarketReplace: return "MarketReplace";
    case ToolsSettings: return "ToolsSettings";
    case ToolsLanguages: return "ToolsLanguages";
    case WindowArrange: return "WindowArrange";
    case HelpTopics: return "HelpTopics";
    case HelpAbout: return "HelpAbout";
    case MainNew: return "MainNew";
    case MainPrint: return "MainPrint";
    case MainEdit: return "MainEdit";
    case MainWindows: return "MainWindows";
    case MainTools: return "MainTools";
    case ActionsAdd: return "ActionsAdd";
    case ActionsMove: return "ActionsMove";
    case ActionsModes: return "ActionsModes";
    case Timeframes: return "Timeframes";
    case ChartTypes: return "ChartTypes";
    case PointerTools: return "PointerTools";
    case ExtraReplace: return "ExtraReplace";
    case ChartTypeMenu: return "ChartTypeMenu";
    case TimeframeMenu: return "TimeframeMenu";
    case DrawingToolsMenu: return "DrawingToolsMenu";
    }
    return "?";
}

QString Clean(const char16_t* text)
{
    QString s = QString::fromUtf16(text);
    s = s.section(u'\t', 0, 0);
    // The double ampersand is parked as \x01 while the single ones go, since removing them first
    // would take both of its halves. For example, "&Save && Close" becomes "&Save \x01 Close",
    // then "Save \x01 Close", and ends as "Save & Close".
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(u'&');
    s.replace(u'\x01', u'&');
    return s.trimmed();
}

} // namespace

std::span<const sCommand> FrameCommands() { return kFrameCommands; }

std::vector<MenuEntry> MenuBar(uint32_t menu, std::span<const sCommand> commands)
{
    std::vector<MenuEntry> out;
    if (menu != IDR_MAINFRAME && menu != IDR_CHART_MENU)
        return out;
    for (const sSlot& popup : FrameMenuBar())
        Flatten(popup, menu == IDR_CHART_MENU, commands, out);
    return out;
}

const std::vector<MenuEntry>& Menu(uint32_t id)
{
    // Built at the first call and kept, so the returned reference stays good for later use. The
    // wave menu reads its text through the pointer Ui returns, so kPlacePendingTool must keep its
    // entry in the chart's list.
    static const std::vector<MenuEntry> none;
    // The pending wave count's menu.
    static const std::vector<MenuEntry> wave = {{K::Popup, 0, u"SuperWave"},
                                                {K::Item, chartcmd::kPlacePendingTool, chartcmd::Ui(chartcmd::kPlacePendingTool)->menuText},
                                                {K::End, 0, nullptr}};
    return id == 690 ? wave : none;
}

std::vector<uint32_t> ToolBar(uint32_t id, std::span<const sCommand> commands)
{
    auto bar = FrameToolBars().find(id);
    if (bar == FrameToolBars().end())
        return {};
    std::vector<uint32_t> out;
    for (eGroup group : bar->second) {
        const std::vector<const sCommand*> buttons = InGroup(commands, group, &sCommandUi::toolbar);
        if (buttons.empty())
            continue;
        // A separator goes in only between groups that have buttons: with ids 5 and 6 in the first
        // group, none in the second and 9 in the third, the bar is 5, 6, 0, 9. This needs 0 never
        // to be a command's id, which is why CommandClashes reports one.
        if (!out.empty())
            out.push_back(0);
        for (const sCommand* c : buttons)
            out.push_back(c->id);
    }
    return out;
}

std::vector<sCommand> GroupEntries(std::span<const sCommand> commands, eGroup group)
{
    std::vector<sCommand> out;
    // Entries with a menu place in the group come before those with a toolbar place, and each part
    // is sorted by itself. An entry with both places in the group is returned twice.
    for (sPlace sCommandUi::*place : {&sCommandUi::menu, &sCommandUi::toolbar})
        for (const sCommand* c : InGroup(commands, group, place))
            out.push_back(*c);
    return out;
}

std::vector<QString> CommandClashes(std::span<const sCommand> commands)
{
    std::vector<QString> clashes;
    std::map<uint32_t, const sCommand*> ids;
    std::map<std::pair<eGroup, uint16_t>, const sCommand*> menuPlaces, barPlaces;
    std::set<eGroup> menuGroups(std::begin(kChartMenuGroups), std::end(kChartMenuGroups));
    for (const sSlot& popup : FrameMenuBar())
        MenuGroups(popup, menuGroups);
    std::set<eGroup> barGroups;
    for (const auto& [id, bar] : FrameToolBars())
        barGroups.insert(bar.begin(), bar.end());
    const auto name = [](const sCommand& c) {
        const char16_t* text = c.ui.tip ? c.ui.tip : c.ui.menuText;
        return text ? QStringLiteral("%1 (%2)").arg(c.id).arg(Clean(text)) : QString::number(c.id);
    };
    for (const sCommand& c : commands) {
        if (c.id == 0) {
            clashes.push_back(QStringLiteral("a command without an id: %1").arg(name(c)));
            continue;
        }
        // The map keeps the first entry, so each repeat is reported against that one: three
        // entries with one id give two texts. A repeat still goes on to the place check and can
        // add texts there.
        if (auto [it, added] = ids.emplace(c.id, &c); !added)
            clashes.push_back(QStringLiteral("command %1 is stated twice: %2 and %3").arg(c.id).arg(name(*it->second), name(c)));
        // The array is made anew for each command, but taken refers to the maps declared before
        // the loop, so the places of earlier commands are still there to compare with.
        const struct {
            sPlace sCommandUi::*place;
            const std::set<eGroup>& groups;
            std::map<std::pair<eGroup, uint16_t>, const sCommand*>& taken;
            const char* what;
        } places[] = {{&sCommandUi::menu, menuGroups, menuPlaces, "menu"}, {&sCommandUi::toolbar, barGroups, barPlaces, "toolbar"}};
        for (const auto& p : places) {
            const sPlace at = c.ui.*p.place;
            if (at.group == None)
                continue;
            // Menu groups and toolbar groups are separate sets, so a button put in TimeframeMenu
            // instead of Timeframes is reported here. Its place is not recorded, so it cannot also
            // count as taken twice.
            if (!p.groups.count(at.group)) {
                clashes.push_back(QStringLiteral("%1 stands in %2, which no %3 holds")
                                      .arg(name(c), QLatin1String(GroupName(at.group)), QLatin1String(p.what)));
                continue;
            }
            // Each arg call fills the lowest-numbered marks still left, so the calls must stay in
            // this order: %1 and %2 take the kind of place and the group, %3 the order, %4 and %5
            // the first holder and the newcomer.
            if (auto [it, added] = p.taken.emplace(std::pair(at.group, at.order), &c); !added)
                clashes.push_back(QStringLiteral("%1 place %2 %3 is taken twice: %4 and %5")
                                      .arg(QLatin1String(p.what), QLatin1String(GroupName(at.group)))
                                      .arg(at.order)
                                      .arg(name(*it->second), name(c)));
        }
    }
    return clashes;
}

QString CommandLabel(const sCommandUi& ui)
{
    const char16_t* text = ui.tip ? ui.tip : ui.menuText;
    return text ? Clean(text) : QString();
}

QString CommandLabel(uint32_t command)
{
    // The frame's list is searched first, so its entry wins if a chart entry has the same id.
    for (std::span<const sCommand> list : {FrameCommands(), chartcmd::Commands()})
        for (const sCommand& c : list)
            if (c.id == command)
                return CommandLabel(c.ui);
    return {};
}

} // namespace kh::res
