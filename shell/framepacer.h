#pragma once
// Paces the live-price paints of windows to the screen's frames. Prices mark a window due; the
// due windows are painted in rounds, a round starting a frame after the last one ended, so a
// window is painted at most once a frame however many prices come, and always with the latest.
// A round that runs long is cut into slices (kPaintSliceMs each) with the event loop between,
// so the prices keep flowing while many charts paint.

#include <functional>
#include <vector>

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QScreen;

namespace kh {

class CFramePacer {
public:
    // What the rounds run on: the time, and a tick asked for after a wait. The program's is a
    // timer on the monotonic clock; the tests step one of their own by hand.
    class IClock {
    public:
        virtual ~IClock() = default;
        virtual qint64 NowMs() const = 0;
        // One call of Tick() after `ms`, in place of any asked before.
        virtual void TickIn(int ms) = 0;
        virtual bool TickPending() const = 0;
    };

    static constexpr int kPaintSliceMs = 4;

    using PaintFn = std::function<void(QWidget&)>;
    using FrameFn = std::function<int()>;
    CFramePacer(PaintFn paint, FrameFn frameMs);
    ~CFramePacer();
    CFramePacer(const CFramePacer&) = delete;
    CFramePacer& operator=(const CFramePacer&) = delete;

    // A new price for the window: it is painted at the next round.
    void Due(QWidget* window);
    // A slice of the round under way, or a new round.
    void Tick();
    // The tests' clock in place of the timer (null: the timer again).
    void SetClock(IClock* clock);

    // A frame of the screen in whole milliseconds, rounded up so that a window painted once a
    // frame never outruns the screen; 60 Hz where the screen does not say.
    static int FrameMsOf(const QScreen* screen);

private:
    class CTimerClock final : public IClock {
    public:
        explicit CTimerClock(CFramePacer& pacer);
        qint64 NowMs() const override { return m_clock.elapsed(); }
        void TickIn(int ms) override { m_timer.start(ms); }
        bool TickPending() const override { return m_timer.isActive(); }

    private:
        QElapsedTimer m_clock;
        QTimer m_timer;
    };
    // A window shown: neither hidden nor minimised, nor inside a minimised frame. One that is not
    // paints in full when it shows again.
    static bool Shown(const QWidget& window);
    void Ask();

    PaintFn m_paint;
    FrameFn m_frameMs;
    CTimerClock m_timerClock;
    IClock* m_clock;
    std::vector<QPointer<QWidget>> m_due;        // in the round under way, or the next
    std::vector<QPointer<QWidget>> m_painted;    // in the round under way
    std::vector<QPointer<QWidget>> m_nextRound;  // due again after their paint in it
    qint64 m_roundEnd = -1;                      // none before the first round
    bool m_roundLeft = false;                    // the round under way has windows left to paint
};

} // namespace kh
