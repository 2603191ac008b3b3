#include "platform/coredumps.h"
#include "platform/heap.h"
#include "platform/msgbox_gui.h"
#include "shell/appsetup.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"

#include <QApplication>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "chart/view/chartview.h"

int main(int argc, char* argv[])
{
    // Before anything holds a password: no core file may hold one (KH_ALLOW_CORE_DUMPS=1 keeps them).
    if (!kh::TurnOffCoreDumps())
        std::fputs("kavel: core dumps could not be turned off\n", stderr);
    // Sends on a dropped connection must fail with EPIPE, not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    kh::TuneAllocator();
    QApplication app(argc, argv);
    kh::SetUpApplication();
    kh::InstallGuiMessageBoxes();

    // The whole command line names the profile folder.
    QStringList args = QApplication::arguments();
    args.removeFirst();
    // "--chart SYMBOL[,PERIOD]" opens a chart at start (minutes; 60 when left out).
    QString chartSymbol;
    int chartPeriod = 60;
    if (const qsizetype at = args.indexOf(QStringLiteral("--chart")); at >= 0 && at + 1 < args.size()) {
        const QStringList parts = args[at + 1].split(u',');
        chartSymbol = parts[0].trimmed();
        if (parts.size() > 1)
            chartPeriod = std::max(1, parts[1].toInt());
        args.remove(at, 2);
    }
    const QString profile = args.join(u' ');

    int code = 0;
    bool relaunch = false;
    {
        kh::CMainFrame frame(profile);
        if (!frame.OnCreate())
            return 0;
        frame.Ui().ShowMainWindow(kh::SW_SHOWNORMAL);
        if (!chartSymbol.isEmpty())
            if (kh::CChartView* chart = frame.OpenChart(chartSymbol, chartPeriod))
                if (QWidget* sub = chart->parentWidget())
                    sub->showMaximized();
        // The program ends with its main window, whatever tool windows are still shown.
        frame.SetEndsRunOnClose(true);
        app.exec();
        // The loop may end without the frame's close (the last window shown was a dialog, or
        // the session ended): the page and the settings are saved all the same.
        frame.close();
        relaunch = frame.Ui().RelaunchRequested();
        // A normal close ends with exit code 1.
        code = 1;
    }
    // After a language change the program starts again, once every file of this run is closed.
    if (relaunch)
        QProcess::startDetached(QApplication::applicationFilePath(), QApplication::arguments().mid(1));
    return code;
}
