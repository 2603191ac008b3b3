// What a hidden tool window's content costs when it is built (exchanges, portfolios, video guide,
// layers): the time its first show takes off the start. Each sample a fresh process (fonts,
// styles and files are read once a process): the terminal started on an empty page as main()
// starts it, then one window's content built.
//
//   kh_bench_toolwindows --child COMMAND   starts, builds the content of COMMAND's window and
//                                          says how long that took

#include "bench/bench_support.h"

#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/registry.h"
#include "resources/commands.h"
#include "shell/appsetup.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"

using namespace kh;

namespace {

const QString kProfile = QStringLiteral("ToolWindows");

int RunChild(int argc, char** argv, uint32_t command)
{
    QApplication app(argc, argv);
    SetUpApplication();
    CMainFrame frame(kProfile);
    if (!frame.OnCreate())
        return 2;
    QElapsedTimer timer;
    timer.start();
    frame.Ui().BuildToolContent(command);
    std::printf("built %lld\n", static_cast<long long>(timer.nsecsElapsed()));
    std::fflush(stdout);
    // What follows (the windows closed, the settings saved) is not measured.
    _exit(0);
}

// The settings every child reads: the feed at port 9 of the loopback, where nothing listens, and
// this build already run (the new version's guide would be built at start).
void WriteSettings()
{
    reg::Store::Instance().SetFile(reg::Store::DefaultFile());
    reg::Store::Instance().SetWriteDelay(0);
    const QString root = QLatin1String(kRegistryRoot);
    auto feed = reg::Key::Create(root + QStringLiteral("\\DataFeed"));
    feed->SetDword(QStringLiteral("PS_Manual"), 1);
    feed->SetString(QStringLiteral("PS_Address"), QStringLiteral("127.0.0.1"));
    feed->SetDword(QStringLiteral("PS_Port"), 9);
    reg::Key::Create(root + QStringLiteral("\\PopupWindows"))->SetDword(QStringLiteral("LastVersion"), KH_BUILD_NUMBER);
    reg::Store::Instance().Flush();
}

void BM_ToolWindowContent(benchmark::State& state)
{
    static const bool written = (WriteSettings(), true);
    (void)written;
    const QString command = QString::number(state.range(0));
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), command});
        long long ns = 0;
        if (!child.waitForFinished(120'000) || child.exitCode() != 0 ||
            std::sscanf(child.readAllStandardOutput().constData(), "built %lld", &ns) != 1) {
            state.SkipWithError("the child did not build the window");
            return;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
}
BENCHMARK(BM_ToolWindowContent)
    ->ArgName("command")
    ->Arg(res::cmd::SymbolsExchanges)
    ->Arg(res::cmd::Portfolios)
    ->Arg(res::cmd::VideoGuide)
    ->Arg(res::cmd::Layers)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--child") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return RunChild(argc, argv, QByteArray(argv[2]).toUInt());
    }
    // The children inherit these folders; the first child makes the profile, the others find it.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    return bench::RunWithApplication<QApplication>(argc, argv);
}
