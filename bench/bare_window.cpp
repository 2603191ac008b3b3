// The yardstick of the start-up benchmark: a bare Qt main window of the terminal's size, shown
// offscreen (or on KH_BENCH_PLATFORM's platform); prints when it has painted and the processor
// time spent until then, as the benchmark's child does, and ends.

#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

namespace {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QObject* window) : m_window(window) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o == m_window) {
            const long long now =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
                    .count();
            rusage u{};
            getrusage(RUSAGE_SELF, &u);
            const long long cpu =
                (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1'000'000LL + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
            std::printf("painted %lld cpu %lld\n", now, cpu);
            std::fflush(stdout);
            _exit(0);
        }
        return false;
    }

private:
    QObject* m_window;
};

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless the benchmark names another platform (xcb: the X display).
    const QByteArray platform = qgetenv("KH_BENCH_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Bare")));
    FirstPaint watch(window.centralWidget());
    app.installEventFilter(&watch);
    window.setGeometry(0, 0, 1920, 1080);
    window.show();
    return app.exec();
}
