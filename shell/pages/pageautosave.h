#pragma once
// The active page is written while the trader works, not only when it is left: a kill, a power
// cut or the out-of-memory killer then loses the last few seconds of drawings and windows, not
// all since the page was opened. A timer on the UI thread serializes the page and compares the
// bytes with what its file holds; changed bytes are written on a thread of the page's own
// (CWorkspace::StartBackgroundSave), so the disk never holds up the window.

#include <functional>
#include <memory>

#include <QObject>
#include <QTimer>

namespace kh {

class CWorkspace;

class CPageAutoSave final : public QObject {
public:
    // How often the page is looked at: a change is on disk this long after it at most.
    static constexpr int kCheckMs = 15000;

    // `activePage` gives the page to keep written (null: none); `saved` runs after a background
    // save of it worked; `others` runs at each look too, for the pages that are not active.
    CPageAutoSave(std::function<CWorkspace*()> activePage, std::function<void()> saved,
                  std::function<void()> others = {});

    void Start() { m_timer.start(); }
    // One look at the active page. Nothing while the user is in the middle of something: a
    // dialog, a menu or a mouse button held down (a drag, a tool being placed).
    void Check();

private:
    // A background save ended: its outcome is taken.
    void Ended();

    std::function<CWorkspace*()> m_activePage;
    std::function<void()> m_saved;
    std::function<void()> m_others;
    QTimer m_timer;
    // The write's thread posts its end to the UI thread; once this object is gone it is dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kh
