#pragma once
// What the start-up benchmark's children share: the application that ends the process once its
// first frame is done, saying when: "painted <steady-clock µs> cpu <µs of every thread> wait <µs
// the main thread waited for a processor>" on stdout. The first frame is the event in which the
// first watched widget painted, to its end: the window paints all its widgets in that one pass,
// so a page of ten charts is timed to its tenth, not its first.

#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QThread>
#include <QWidget>

#include "bench/schedstat.h"

namespace kh::bench {

class FirstFrameApplication : public QApplication {
public:
    using QApplication::QApplication;
    // Whether a paint of this object is the one to wait for.
    std::function<bool(QObject*)> watched;

    bool notify(QObject* receiver, QEvent* e) override
    {
        // Other threads' events (the pool's) are no part of the window's frame.
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, e);
        if (e->type() == QEvent::Paint && watched && watched(receiver))
            m_painted = true;
        ++m_depth;
        const bool done = QApplication::notify(receiver, e);
        if (--m_depth == 0 && m_painted) {
            std::printf("painted %lld cpu %lld wait %lld\n", Now(), CpuMicros(), RunQueueWaitNs() / 1000);
            std::fflush(stdout);
            SaveFrame();
            // What follows (the page saved, the windows closed) is not start-up.
            _exit(0);
        }
        return done;
    }

private:
    // KH_FIRST_FRAME_PNG=path: the first frame drawn again into that file, to compare two
    // builds' or two settings' first frames pixel by pixel.
    void SaveFrame()
    {
        const QByteArray path = qgetenv("KH_FIRST_FRAME_PNG");
        if (path.isEmpty())
            return;
        // The grab paints again through notify: that is no first frame.
        watched = nullptr;
        m_painted = false;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->inherits("QMainWindow")) {
                w->grab().save(QString::fromLocal8Bit(path));
                return;
            }
        }
    }

    static long long Now()
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // User and system time of every thread of the process so far.
    static long long CpuMicros()
    {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1'000'000LL + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
    }

    int m_depth = 0;
    bool m_painted = false;
};

} // namespace kh::bench
