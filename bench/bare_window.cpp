// The yardstick of the start-up benchmark: a bare Qt main window of the terminal's size, shown
// offscreen; prints when it has painted, as the benchmark's child does, and ends.

#include <chrono>
#include <cstdio>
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
            std::printf("painted %lld\n", now);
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Bare")));
    FirstPaint watch(window.centralWidget());
    app.installEventFilter(&watch);
    window.setGeometry(0, 0, 1920, 1080);
    window.show();
    return app.exec();
}
