/*
 * A timer tick first lets the other pages be written, then has the active page start its
 * background save. The end of that save arrives through a callback and leads to Ended, which takes
 * the outcome from the page active at that moment and runs the saved hook only on success.
 */
#include "shell/pages/pageautosave.h"

#include <QApplication>

#include "shell/pages/workspace.h"

namespace kh {

CPageAutoSave::CPageAutoSave(std::function<CWorkspace*()> activePage, std::function<void()> saved,
                             std::function<void()> others)
    : m_activePage(std::move(activePage)), m_saved(std::move(saved)), m_others(std::move(others))
{
    m_timer.setInterval(kCheckMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { Check(); });
}

void CPageAutoSave::Check()
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
        QApplication::mouseButtons() != Qt::NoButton)
        return;
    // Runs before the active page is asked for, so it happens even when there is none.
    if (m_others)
        m_others();
    CWorkspace* page = m_activePage();
    if (!page)
        return;
    page->StartBackgroundSave([alive = std::weak_ptr<bool>(m_alive), this] {
        if (alive.lock())
            Ended();
    });
}

void CPageAutoSave::Ended()
{
    // The page the save was of may have been left meanwhile, which took its outcome.
    CWorkspace* page = m_activePage();
    if (page && page->FinishBackgroundSave())
        m_saved();
}

} // namespace kh
