#include "shell/framepacer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QScreen>

namespace kh {

CFramePacer::CTimerClock::CTimerClock(CFramePacer& pacer)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [&pacer] { pacer.Tick(); });
}

CFramePacer::CFramePacer(PaintFn paint, FrameFn frameMs)
    : m_paint(std::move(paint)), m_frameMs(std::move(frameMs)), m_timerClock(*this), m_clock(&m_timerClock)
{
}

CFramePacer::~CFramePacer() = default;

void CFramePacer::SetClock(IClock* clock) { m_clock = clock ? clock : &m_timerClock; }

int CFramePacer::FrameMsOf(const QScreen* screen)
{
    const qreal hz = screen ? screen->refreshRate() : 0;
    return int(std::ceil(1000 / (hz >= 1 ? hz : 60)));
}

bool CFramePacer::Shown(const QWidget& window)
{
    if (!window.isVisible())
        return false;
    // Up to its own window: a floating chart shows while the main window is minimised.
    for (const QWidget* w = &window; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->isMinimized())
            return false;
    return true;
}

void CFramePacer::Due(QWidget* window)
{
    auto it = std::find_if(m_windows.begin(), m_windows.end(), [window](const sWindow& w) { return w.window == window; });
    if (it == m_windows.end())
        it = m_windows.insert(m_windows.end(), {window, std::numeric_limits<qint64>::min() / 2, false});
    // Only a window that becomes due can bring the tick forward: the prices of a due one cost
    // nothing more.
    if (!it->due) {
        it->due = true;
        Ask();
    }
}

void CFramePacer::Ask()
{
    // The tick comes when the first due window's frame has come.
    const qint64 now = m_clock->NowMs(), frame = m_frameMs();
    qint64 at = std::numeric_limits<qint64>::max();
    for (const sWindow& w : m_windows)
        if (w.due && w.window)
            at = std::min(at, std::max(now, w.painted + frame));
    if (at != std::numeric_limits<qint64>::max())
        m_clock->TickIn(int(std::min<qint64>(at - now, frame)));
}

void CFramePacer::Tick()
{
    const qint64 start = m_clock->NowMs(), frame = m_frameMs();
    std::erase_if(m_windows, [](const sWindow& w) { return !w.window; });
    // By index: a paint may bring a price for a new window.
    const size_t count = m_windows.size(), first = m_next;
    for (size_t k = 0; k < count && m_clock->NowMs() - start < kPaintSliceMs; ++k) {
        const size_t i = (first + k) % count;
        if (!m_windows[i].due || m_clock->NowMs() < m_windows[i].painted + frame)
            continue;
        m_windows[i].due = false;
        QWidget* w = m_windows[i].window;
        if (!w)
            continue;
        if (!Shown(*w)) {
            // Marked for the paint Qt holds back until the window is shown: a restored window
            // would otherwise show its picture from before it was minimised.
            w->update();
            continue;
        }
        m_windows[i].painted = m_clock->NowMs();
        m_next = i + 1;
        m_paint(*w);
    }
    Ask();
}

} // namespace kh
