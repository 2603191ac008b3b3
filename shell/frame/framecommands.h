#pragma once
// The main window's commands as the user meets them: the frame's own menu bar, toolbars, names
// and pictures (resources/commands.h, resources/icons/icons.h) with those the window kinds and
// the drawing-tool kinds state of theirs (`res::sCommandUi`: menu item, button, picture, enable
// rule), each at its place. Read from the registrations when made; nothing here lists a kind.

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
    std::vector<res::MenuEntry> MenuBar(uint32_t menu) const { return res::MenuBar(menu, m_kinds); }
    // The buttons of a toolbar, left to right; 0 is a separator.
    std::vector<uint32_t> ToolBar(uint32_t toolbar) const { return res::ToolBar(toolbar, m_kinds); }
    // The command's name: its menu text without "&" and the accelerator, else its tip.
    QString Label(uint32_t command) const;
    // The picture of its button, and the name of ours; null and empty for a command without one.
    QIcon Icon(uint32_t command) const;
    QString IconName(uint32_t command) const;
    // The commands that are grey while no chart window is active: the frame's own buttons of the
    // chart's toolbars and the kinds' commands whose rule says so.
    std::vector<uint32_t> ChartCommands() const;

private:
    const res::sCommandUi* KindUi(uint32_t command) const;

    std::vector<res::sKindCommand> m_kinds;
};

} // namespace kh
