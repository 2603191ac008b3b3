#pragma once
// The main window's commands as the user meets them: the frame's own entries
// (resources/framecommandlist.inc), the chart's (resources/chartcommandlist.inc) and those the
// window kinds and the drawing-tool kinds state of theirs, each one `res::sCommand` (menu item,
// button, texts, picture, key, enable rule, target) standing in a named group of a menu or
// toolbar (resources/commands.h). Read from the registrations when made; nothing here lists a
// kind. Two entries with one id or one place are a fault of the build (`Clashes`, which the main
// window says and asserts at start); the first stays.

#include <cstdint>
#include <vector>

#include <QIcon>
#include <QString>

#include "chart/model/kinds.h"
#include "resources/commands.h"
#include "windows/windowkinds.h"

namespace kh {

class CFrameCommands {
public:
    explicit CFrameCommands(const CWindowKinds& windows = BuiltInWindowKinds(),
                            const CChartObjectKinds& tools = BuiltInToolKinds());

    // The menu bar: IDR_MAINFRAME, or IDR_CHART_MENU while a chart is active; flat, Popup ... End
    // nest.
    std::vector<res::MenuEntry> MenuBar(uint32_t menu) const { return res::MenuBar(menu, m_commands); }
    // The buttons of a toolbar, left to right; 0 is a separator.
    std::vector<uint32_t> ToolBar(uint32_t toolbar) const { return res::ToolBar(toolbar, m_commands); }
    // The command's entry; null for an id none states.
    const res::sCommand* Find(uint32_t command) const;
    // The command's name: its tip, else its menu text without "&" and the accelerator.
    QString Label(uint32_t command) const;
    // The picture of its button, and the name of ours; null and empty for a command without one.
    QIcon Icon(uint32_t command) const;
    QString IconName(uint32_t command) const;
    // The commands that are grey while no chart window is active: the frame's and the kinds'
    // whose rule says so, and the chart's that have a button.
    const std::vector<uint32_t>& ChartCommands() const { return m_chartCommands; }
    // The commands the program offers but does not do (`eEnable::Never`): grey for good.
    std::vector<uint32_t> NeverEnabled() const;
    // The accelerator keys (QKeySequence's portable form) and their commands.
    std::vector<std::pair<QString, uint32_t>> Accelerators() const;
    // Two entries with one id or one place, a group no menu or toolbar holds, a window kind the
    // registry refused; empty when all is well.
    const std::vector<QString>& Clashes() const { return m_clashes; }

private:
    std::vector<res::sCommand> m_commands;  // each id once: the first that states it
    std::vector<uint32_t> m_chartCommands;
    std::vector<QString> m_clashes;
};

} // namespace kh
