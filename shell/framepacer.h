#pragma once
// Paces the live-price paints of windows to the screen's frames. A price marks its window due;
// a due window is painted a frame after its last paint (at once when that is longer ago), so it
// is painted at most once a frame however many prices come, and always with the latest. The
// paints of one tick stop after kPaintSliceMs and the rest go on at the next pass of the event
// loop, so the prices keep flowing while many charts paint.

#include <functional>
#include <cstddef>
#include <vector>

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QScreen;

namespace kh {

class CFramePacer {
public:
    // What the pacer runs on: the time, and a tick asked for after a wait. The program's is a
    // timer on the monotonic clock; the tests step one of their own by hand.
    class IClock {
    public:
        virtual ~IClock() = default;
        virtual qint64 NowMs() const = 0;
        // One call of Tick() after `ms`, in place of any asked before.
        virtual void TickIn(int ms) = 0;
    };

    static constexpr int kPaintSliceMs = 4;

    using PaintFn = std::function<void(QWidget&)>;
    using FrameFn = std::function<int()>;
    CFramePacer(PaintFn paint, FrameFn frameMs);
    ~CFramePacer();
    CFramePacer(const CFramePacer&) = delete;
    CFramePacer& operator=(const CFramePacer&) = delete;

    // A new price for the window: it is painted a frame after its last paint, or at once.
    void Due(QWidget* window);
    // Paints the due windows whose frame has come, for a slice at most.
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

    private:
        QElapsedTimer m_clock;
        QTimer m_timer;
    };
    // A window shown: neither hidden nor minimised, nor inside a minimised frame of its window.
    // One that is not is marked dirty and paints in full when it shows again.
    static bool Shown(const QWidget& window);
    void Ask();

    PaintFn m_paint;
    FrameFn m_frameMs;
    CTimerClock m_timerClock;
    IClock* m_clock;
    struct sWindow {
        QPointer<QWidget> window;
        qint64 painted;  // when its last paint began
        bool due;        // a price came after it
    };
    std::vector<sWindow> m_windows;  // every window a price came for, while it lives
    size_t m_next = 0;               // where the next tick starts, so a slice cut short is fair
};

} // namespace kh
