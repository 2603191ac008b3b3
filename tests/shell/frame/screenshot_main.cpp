// Starts the program against the local quote server, waits for the catalogue, shows the
// exchanges window and saves a picture of the whole screen. Run under an X server (Xvfb):
//   frame_screenshot OUT.png

#include "platform/msgbox_gui.h"
#include "resources/commands.h"
#include "shell/frame/exchangeswnd.h"
#include "shell/frame/frameui.h"
#include "tests/shell/mainframe_live.h"
#include "tests/support/temp_env.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

using namespace kh;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: frame_screenshot OUT.png\n");
        return 2;
    }
    test::TempEnv env;
    test::LoggingQuoteServer server({QStringLiteral("--symbols"), QStringLiteral("80")});
    if (!server.Port()) {
        std::fprintf(stderr, "kh-quoteserver did not start\n");
        return 1;
    }
    test::LiveFrame run(QStringLiteral("Screenshot"), server.Port());
    if (!run.Start())
        return 1;
    QScreen* screen = QGuiApplication::primaryScreen();
    run->setGeometry(screen->availableGeometry());
    run->show();
    test::WaitFor([&] { return run->Ui().Exchanges()->View()->SymbolCount() > 0; }, 30000);
    // The guide of a first start goes; the exchanges window comes, beside the MDI client.
    run->Ui().Router().Dispatch(res::cmd::VideoGuide);
    run->Ui().Router().Dispatch(res::cmd::SymbolsExchanges);
    CExchangesFrame* ex = run->Ui().Exchanges();
    ex->window()->setGeometry(40, 150, 340, 520);
    QTreeWidget* tree = ex->View()->Tree();
    if (tree->topLevelItemCount() > 1)
        tree->topLevelItem(1)->setExpanded(true);
    test::WaitFor([] { return false; }, 2500);
    const QPixmap shot = screen->grabWindow(0);
    const bool ok = shot.save(QString::fromLocal8Bit(argv[1]));
    std::printf("%s %dx%d\n", ok ? "saved" : "failed", shot.width(), shot.height());
    run.Close();
    return ok ? 0 : 1;
}
