#include "shell/framepacer.h"

#include <algorithm>
#include <cmath>

#include <QScreen>

namespace kh {

namespace {
bool Holds(const std::vector<QPointer<QWidget>>& list, const QWidget* w)
{
    return std::find(list.begin(), list.end(), w) != list.end();
}
} // namespace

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
    for (const QWidget* w = &window; w; w = w->parentWidget())
        if (w->isMinimized())
            return false;
    return true;
}

void CFramePacer::Due(QWidget* window)
{
    // A window the round under way has painted waits for the next one: one paint a frame each.
    auto& due = m_roundLeft && Holds(m_painted, window) ? m_nextRound : m_due;
    if (!Holds(due, window))
        due.emplace_back(window);
    if (!m_due.empty() && !m_clock->TickPending())
        Ask();
}

void CFramePacer::Ask()
{
    // The rest of a round goes on at the next pass; a new round waits a frame after the last
    // one ended, so prices get the thread between rounds however long the paints take.
    qint64 wait = 0;
    if (!m_roundLeft && m_roundEnd >= 0)
        wait = std::clamp<qint64>(m_frameMs() - (m_clock->NowMs() - m_roundEnd), 0, m_frameMs());
    m_clock->TickIn(int(wait));
}

void CFramePacer::Tick()
{
    const qint64 start = m_clock->NowMs();
    size_t done = 0;
    while (done < m_due.size() && m_clock->NowMs() - start < kPaintSliceMs) {
        QWidget* w = m_due[done++];
        if (w && Shown(*w)) {
            m_paint(*w);
            m_painted.emplace_back(w);
        }
    }
    m_due.erase(m_due.begin(), m_due.begin() + ptrdiff_t(done));
    m_roundLeft = !m_due.empty();
    if (m_roundLeft) {
        Ask();
        return;
    }
    m_roundEnd = m_clock->NowMs();
    m_painted.clear();
    // The windows that had a price again after their paint are the next round, a frame on.
    m_due.swap(m_nextRound);
    if (!m_due.empty())
        Ask();
}

} // namespace kh
