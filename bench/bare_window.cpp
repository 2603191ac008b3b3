// The yardstick of the start-up benchmark: a bare Qt main window of the terminal's size, shown
// offscreen (or on KH_BENCH_PLATFORM's platform); prints when its first frame is done and the
// processor time spent until then, as the benchmark's child does, and ends.

#include "bench/firstframe.h"

#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    // Offscreen unless the benchmark names another platform (xcb: the X display).
    const QByteArray platform = qgetenv("KH_BENCH_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    kh::bench::FirstFrameApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Bare")));
    app.watched = [&](QObject* o) { return o == window.centralWidget(); };
    window.setGeometry(0, 0, 1920, 1080);
    window.show();
    return app.exec();
}
