#include "windows/kit/pagewindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace kh {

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
    window->setAttribute(Qt::WA_DeleteOnClose);
    mdi->addSubWindow(window);
    window->show();
}

} // namespace kh
