// The chart operations that mouse clicks start: the choice of a drawing tool, a resource menu
// a drawing tool offers, and the link to a quotes window.

#include <QMenu>
#include <QWidget>

#include "chart/model/chartobject.h"
#include "chart/model/chartservices.h"
#include "chart/model/drawingtool.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/view/mousecontroller.h"
#include "chart/view/mouseview.h"
#include "resources/commands.h"

namespace kh {

// Clears the view, tool and cursor together, but leaves toolCommand and toolKey alone;
// SetToolChoice changes those.
void CMouseController::DropPendingTool()
{
    m_m.pendingView.reset();
    m_m.pendingTool.reset();
    m_m.toolCursor = 0;
    SetChartCursor(kCursorArrow);
}

void CMouseController::PendTool(std::shared_ptr<CChartObject> tool, int cursor)
{
    // The previous tool's view goes first, so a null tool ends with neither view nor tool pending.
    m_m.pendingView.reset();
    m_m.pendingTool = std::move(tool);
    m_m.toolCursor = cursor;
    SetChartCursor(m_m.pendingTool ? kCursorTool : kCursorArrow);
    if (!m_m.pendingTool)
        return;
    m_m.pendingView = m_m.pendingTool->CreateView(&m_v.Window());
    // Keeps only the low 16 bits of the type id: 0x12345 would be stored as 0x2345.
    m_m.toolKey = uint16_t(m_m.pendingTool->GetTypeId() & 0xFFFF);
}

void CMouseController::SetToolChoice(uint32_t command, uint16_t key)
{
    m_m.toolCommand = command;
    m_m.toolKey = key;
}

// The move leaves pendingView null, so a second call returns null until PendTool makes another
// view.
std::unique_ptr<CChartObjectView> CMouseController::TakePendingView() { return std::move(m_m.pendingView); }

void CMouseController::OnToolCommand(uint32_t command)
{
    m_v.ChooseTool(command);
    // Read after ChooseTool, since the choice may have set or dropped the pending tool.
    SetChartCursor(m_m.pendingTool ? kCursorTool : kCursorArrow);
    m_v.Widget().update();
}

QMenu* CMouseController::MakeMenu(uint32_t id)
{
    auto* menu = new QMenu(&m_v.Widget());
    menu->setObjectName(QString::number(id));
    // The first popup of the resource menu.
    int depth = 0;
    // Depth counts open popups: the first raises it to 1, where entries are added. A nested popup
    // raises it to 2, so its entries are skipped until its End brings it back to 1. The End that
    // reaches 0 stops the walk, leaving later popups out.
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
            // The entry's command id travels as the action's data, so whoever runs the menu can
            // tell which entry was picked.
            a->setData(uint(e.id));
            a->setEnabled(!e.disabled);
        }
    }
    return menu;
}

void CMouseController::LinkToQuotesWindowAt(const QPoint& p)
{
    // The view expects a screen point, whereas p is in the widget's coordinates.
    m_v.LinkToQuotesWindow(m_v.Widget().mapToGlobal(p));
    m_v.Widget().update();
}

} // namespace kh
