#include "platform/msgbox_gui.h"
#include "platform/registry.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QStringList>

#include <csignal>

int main(int argc, char* argv[])
{
    // Sends on a dropped connection must fail with EPIPE, not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KavelHalvora"));
    kh::InstallGuiMessageBoxes();
    // Settings are written in batches, shortly after a change and at the end.
    kh::reg::Store::Instance().SetWriteDelay(200);

    // The whole command line names the profile folder.
    QStringList args = QApplication::arguments();
    args.removeFirst();
    const QString profile = args.join(u' ');

    int code = 0;
    bool relaunch = false;
    {
        kh::CMainFrame frame(profile);
        if (!frame.OnCreate())
            return 0;
        // The stored placement; without one the window opens maximised.
        if (!frame.Ui().ApplyMainPlacement(kh::SW_SHOWNORMAL)) {
            // Without a window manager (Xvfb) "maximized" means nothing: fill the screen ourselves.
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                frame.setGeometry(screen->availableGeometry());
            frame.showMaximized();
        }
        app.exec();
        relaunch = frame.RelaunchRequested();
        // A normal close ends with exit code 1.
        code = 1;
    }
    // After a language change the program starts again, once every file of this run is closed.
    if (relaunch)
        QProcess::startDetached(QApplication::applicationFilePath(), QApplication::arguments().mid(1));
    return code;
}
