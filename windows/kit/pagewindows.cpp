#include "windows/kit/pagewindows.h"

#include <algorithm>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/msgbox.h"
#include "resources/icons/icons.h"
#include "windows/windowkinds.h"

namespace kh {

namespace {

// Our own icon in the title bar, never the toolkit's: an MDI window keeps the style's picture
// unless it is given one of its own.
void JoinArea(QMdiArea* mdi, QMdiSubWindow* window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowIcon(icons::Program());
    mdi->addSubWindow(window);
}

} // namespace

std::vector<const IPageWindow*> PageWindows(const QMdiArea* mdi, int section)
{
    std::vector<const IPageWindow*> out;
    if (!mdi)
        return out;
    for (QMdiSubWindow* w : mdi->subWindowList(QMdiArea::CreationOrder))
        if (const auto* p = dynamic_cast<const IPageWindow*>(w); p && p->PageSection() == section)
            out.push_back(p);
    return out;
}

void ClosePageWindows(QMdiArea* mdi)
{
    if (!mdi)
        return;
    for (QMdiSubWindow* w : mdi->subWindowList())
        if (dynamic_cast<IPageWindow*>(w)) {
            mdi->removeSubWindow(w);
            delete w;
        }
}

void AddPageWindow(QMdiArea* mdi, QMdiSubWindow* window)
{
    JoinArea(mdi, window);
    window->show();
}

bool RoomForPageWindow(QMdiArea* mdi, size_t open, const QString& what)
{
    if (open < kMostPageWindows)
        return true;
    MessageBox(mdi ? mdi->window() : nullptr,
               QStringLiteral("A page holds at most %1 %2 windows. Close one to open another.").arg(kMostPageWindows).arg(what),
               QStringLiteral("Kavel Halvora"), MB_OK | MB_ICONWARNING);
    return false;
}

void OpenPageWindow(QMdiArea* mdi, QMdiSubWindow* window, const QSize& size, std::optional<QPoint> at)
{
    // The area places a window only while it is shown (else when it shows).
    const bool shown = mdi->isVisible();
    const QSize area = mdi->viewport()->size();
    // Sized before it joins the area: the area places it by its size, and the place is where a
    // restore brings it back when it shows maximised.
    window->resize(shown ? size.boundedTo(area) : size);
    JoinArea(mdi, window);
    if (at)
        window->move(*at);
    if (shown) {
        const QRect r = window->geometry();
        window->move(std::clamp(r.left(), 0, std::max(0, area.width() - r.width())),
                     std::clamp(r.top(), 0, std::max(0, area.height() - r.height())));
    }
    window->show();
}

} // namespace kh
