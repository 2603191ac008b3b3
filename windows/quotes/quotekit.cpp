#include "windows/quotes/quotekit.h"

#include <QMdiSubWindow>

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
    const bool unchanged = m_applied.isValid() && frame.geometry() == m_applied &&
                           frame.isMaximized() == (m_read.showCmd == kShowMaximized) &&
                           frame.isMinimized() == (m_read.showCmd == kShowMinimized);
    return WritePlacement(file, unchanged ? m_read : PlacementOf(frame, frame.isMaximized(), frame.isMinimized()));
}

} // namespace kh
