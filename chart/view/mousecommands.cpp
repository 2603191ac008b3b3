// The chart operations that mouse clicks start: the choice of a drawing tool, a new pane, the
// crop, the symbol-and-period button and the context menus.

#include <QMenu>

#include "chart/model/chartobject.h"
#include "chart/model/chartservices.h"
#include "chart/model/drawingtool.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "resources/commands.h"

namespace kh {

namespace {

struct sToolCommand {
    uint32_t command;
    uint32_t kind;
};

// Drawing-tool commands and the tool kinds they make.
constexpr sToolCommand kToolCommands[] = {
    {32838, 1},  {32870, 2},  {32871, 3},  {32876, 4},  {32877, 5},  {32894, 6},  {32970, 7},  {32984, 8},
    {33001, 9},  {33002, 10}, {33003, 11}, {33048, 12}, {33049, 13}, {33050, 14}, {33051, 15}, {33054, 16},
};

uint32_t ToolKindOf(uint32_t command)
{
    for (const sToolCommand& c : kToolCommands)
        if (c.command == command)
            return c.kind;
    return 0;
}

} // namespace

QAction* IChartViewHost::RunMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

void CChartView::DropPendingTool()
{
    m_pendingView.reset();
    m_pendingTool.reset();
}

void CChartView::OnToolCommand(uint32_t command)
{
    ChooseTool(command);
    SetChartCursor(m_pendingTool ? kCursorTool : kCursorArrow);
    update();
}

QMenu* CChartView::MakeMenu(uint32_t id)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::number(id));
    // The first popup of the resource menu.
    int depth = 0;
    for (const res::MenuEntry& e : res::Menu(id)) {
        if (e.kind == res::MenuEntry::Popup) {
            ++depth;
            continue;
        }
        if (e.kind == res::MenuEntry::End) {
            if (--depth == 0)
                break;
            continue;
        }
        if (depth != 1)
            continue;
        if (e.kind == res::MenuEntry::Separator) {
            menu->addSeparator();
        } else {
            QAction* a = menu->addAction(QString::fromUtf16(e.text));
            a->setData(uint(e.id));
            a->setEnabled(!e.disabled);
        }
    }
    return menu;
}

void CChartView::LinkToQuotesWindowAt(const QPoint& p)
{
    m_host.LinkChartToQuotesWindowAt(this, mapToGlobal(p));
    update();
}

} // namespace kh
