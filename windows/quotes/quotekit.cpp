/*
 * Keeps a page window's placement stable between reading and writing, and builds context menus
 * from resource texts. Read remembers both the placement record and the geometry the frame got
 * from it; Write compares the frame with these to choose between the old record and a fresh one.
 */
#include "windows/quotes/quotekit.h"

#include <QMdiSubWindow>
#include <QMenu>

#include "resources/resource.h"
#include "resources/resources.h"

namespace kh {

bool sKeptPlacement::Read(QIODevice& file, QMdiSubWindow& frame)
{
    sWindowPlacement p;
    if (!ReadPlacement(file, p))
        return false;
    ApplyPlacement(frame, p);
    m_read = p;
    m_applied = frame.geometry();
    return true;
}

bool sKeptPlacement::Write(QIODevice& file, const QMdiSubWindow& frame) const
{
    // Without a successful Read, m_applied is a default QRect and not valid, so the placement is
    // taken from the frame.
    const bool unchanged = m_applied.isValid() && frame.geometry() == m_applied &&
                           frame.isMaximized() == (m_read.showCmd == kShowMaximized) &&
                           frame.isMinimized() == (m_read.showCmd == kShowMinimized);
    return WritePlacement(file, unchanged ? m_read : PlacementOf(frame, frame.isMaximized(), frame.isMinimized()));
}

void FillContextMenu(QMenu& menu, uint32_t menuId, std::initializer_list<sMenuEntry> entries,
                     const std::function<void(uint32_t)>& command)
{
    uint32_t position = 0;
    for (const sMenuEntry& e : entries) {
        if (!e.id) {
            menu.addSeparator();
            // A separator takes a place in the resource's menu too: in entry, separator, entry the
            // second text is at position 2.
            ++position;
            continue;
        }
        QAction* a = menu.addAction(res::String(res::MenuText(menuId, position++)));
        a->setData(e.id);
        a->setObjectName(QString::number(e.id));
        a->setEnabled(e.enabled);
        QObject::connect(a, &QAction::triggered, &menu, [command, id = e.id] { command(id); });
        if (!menu.defaultAction()) {
            menu.setDefaultAction(a);
            QFont bold = a->font();
            bold.setBold(true);
            a->setFont(bold);
        }
    }
}

} // namespace kh
