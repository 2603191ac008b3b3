// Start-up to the first painted window, each sample a fresh process: the terminal on a page of
// 1, 10 or 30 charts (5,000 one-minute bars each, a Moving Average, a Bollinger band and an RSI
// on each) against a bare Qt main window of the same size (kh-bench-bare-window). Timed from the
// spawn to the child's word that its first chart window (the bare window) has painted, and the
// processor time the child spent until then (all its threads). Offscreen, the feed pointed at a
// port where nothing listens; KH_BENCH_PLATFORM=xcb runs the children on the X display instead
// (under xvfb-run, say). BM_StartupPageOverBare takes a bare sample and a page sample in turn and
// gives the medians and their ratios, both ways; the others run with
// --benchmark_enable_random_interleaving=true and repetitions so that the baseline's samples sit
// among the measured ones.
//
//   kh_bench_startup --child PROFILE   the terminal as main() starts it, reporting its paints

#include "bench/bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "chart/view/chartview.h"
#include "core/app/appcore.h"
#include "core/history/history.h"
#include "platform/datafolder.h"
#include "platform/heap.h"
#include "platform/registry.h"
#include "shell/appsetup.h"
#include "shell/charts/registries.h"
#include "shell/chartwindows.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"

using namespace kh;

namespace {

constexpr size_t kBars = 5000;
const uint32_t kIndicators[] = {2, 3, 5};  // Moving Average, RSI, Bollinger Bands

QString ProfileOf(int charts) { return QStringLiteral("Startup%1").arg(charts); }

// The feed's server: port 9 of the loopback, where nothing listens.
void PointFeedNowhere()
{
    auto feed = reg::Key::Create(QLatin1String(kRegistryRoot) + QStringLiteral("\\DataFeed"));
    feed->SetDword(QStringLiteral("PS_Manual"), 1);
    feed->SetString(QStringLiteral("PS_Address"), QStringLiteral("127.0.0.1"));
    feed->SetDword(QStringLiteral("PS_Port"), 9);
}

// ---------------------------------------------------------------- the child

// Notes the first paint of a chart window; says so on stdout and ends.
class PaintWatch : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->inherits("kh::CChartView")) {
            const long long now = Now();
            std::printf("painted %lld cpu %lld\n", now, CpuMicros());
            std::fflush(stdout);
            // What follows (the page saved, the windows closed) is not start-up.
            _exit(0);
        }
        return false;
    }

private:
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
};

// main()'s start, as the terminal does it.
int RunChild(int argc, char** argv, const QString& profile)
{
    TuneAllocator();
    QApplication app(argc, argv);
    SetUpApplication();
    PaintWatch watch;
    app.installEventFilter(&watch);
    CMainFrame frame(profile);
    if (!frame.OnCreate())
        return 2;
    frame.setGeometry(0, 0, 1920, 1080);
    frame.show();
    QTimer::singleShot(60'000, [] { _exit(3); });
    app.exec();
    return 4;
}

// ---------------------------------------------------------------- the parent

// The profiles' pages, written once by the terminal itself.
struct Profiles {
    bool ok = false;

    Profiles()
    {
        reg::Store::Instance().SetFile(reg::Store::DefaultFile());
        reg::Store::Instance().SetWriteDelay(0);
        PointFeedNowhere();
        ok = true;
        for (int charts : {1, 10, 30})
            ok = ok && Make(charts);
        reg::Store::Instance().Flush();
    }

    static bool Make(int charts)
    {
        // A kept folder (KH_STARTUP_HOME) holds the last run's page: the charts would be added
        // to it, and the page grow by as many at every run.
        QDir(DataFolderPath(ProfileOf(charts))).removeRecursively();
        auto frame = std::make_unique<CMainFrame>(ProfileOf(charts));
        if (!frame->OnCreate())
            return false;
        frame->setGeometry(0, 0, 1920, 1080);
        frame->show();
        for (int i = 0; i < charts; ++i) {
            const QString symbol = QStringLiteral("SYM%1").arg(i);
            CHistory* h = frame->Core()->FindOrCreateHistory(symbol, 1, 0);
            h->BeginSync();
            h->AddPending();
            h->AddHistoryPart(bench::Walk(kBars, 1.0f + 0.05f * float(i)));
            h->CompareBlock(sHistoryBlockHead{}, 0);
            CChartView* chart = frame->Charts().OpenChart(symbol, 1);
            if (!chart || !chart->GetOnlyMainSeries())
                return false;
            for (uint32_t kind : kIndicators) {
                std::unique_ptr<CChartObject> made = frame->Factory().CreateChartObject(kind);
                if (!made)
                    return false;
                made->SetSource(chart->GetOnlyMainSeries(), 3);
                CChartObject* o = frame->Registries().RegisterChartObject(std::shared_ptr<CChartObject>(std::move(made)));
                chart->AddObjectView(o, o->HasOwnPane() ? nullptr : chart->Panes().GetAt(0));
            }
        }
        frame->RecalcSymbol(QString(), -10);
        // Closing saves the page and the histories, as at the end of a day.
        frame->close();
        return true;
    }
};

Profiles& TheProfiles()
{
    static Profiles p;
    return p;
}

// One child from spawn to its line; the seconds to its first paint and the processor seconds
// it spent until then.
bool Sample(const QString& program, const QStringList& args, double& first, double& cpu)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto start = std::chrono::steady_clock::now();
    const long long startUs =
        std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch()).count();
    child.start(program, args);
    if (!child.waitForFinished(120'000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    long long f = 0, c = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "painted %lld cpu %lld", &f, &c) != 2)
        return false;
    first = double(f - startUs) / 1e6;
    cpu = double(c) / 1e6;
    return true;
}

void Measure(benchmark::State& state, const QString& program, const QStringList& args)
{
    if (!TheProfiles().ok) {
        state.SkipWithError("the pages could not be made");
        return;
    }
    std::vector<double> cpu;
    for (auto _ : state) {
        double first = 0, spent = 0;
        if (!Sample(program, args, first, spent)) {
            state.SkipWithError("the child did not paint");
            return;
        }
        state.SetIterationTime(first);
        cpu.push_back(spent * 1e3);
    }
    state.counters["cpu_ms"] = bench::Median(cpu);
}

void BM_StartupBareWindow(benchmark::State& state)
{
    Measure(state, QStringLiteral(KH_BARE_WINDOW), {});
}
BENCHMARK(BM_StartupBareWindow)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_StartupPage(benchmark::State& state)
{
    const int charts = int(state.range(0));
    Measure(state, QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child"), ProfileOf(charts)});
    state.counters["charts"] = charts;
}
BENCHMARK(BM_StartupPage)->Arg(1)->Arg(10)->Arg(30)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A bare window and the page in turn, each sample a new process: the medians of both, by the
// clock and by processor time, and the page's over the bare window's.
void BM_StartupPageOverBare(benchmark::State& state)
{
    if (!TheProfiles().ok) {
        state.SkipWithError("the pages could not be made");
        return;
    }
    const int charts = int(state.range(0));
    std::vector<double> bareWall, bareCpu, pageWall, pageCpu;
    for (auto _ : state) {
        double wall = 0, cpu = 0;
        if (!Sample(QStringLiteral(KH_BARE_WINDOW), {}, wall, cpu)) {
            state.SkipWithError("the bare window did not paint");
            return;
        }
        bareWall.push_back(wall * 1e3);
        bareCpu.push_back(cpu * 1e3);
        if (!Sample(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), ProfileOf(charts)}, wall, cpu)) {
            state.SkipWithError("the child did not paint");
            return;
        }
        pageWall.push_back(wall * 1e3);
        pageCpu.push_back(cpu * 1e3);
        state.SetIterationTime(wall);
    }
    const double bw = bench::Median(bareWall), bc = bench::Median(bareCpu);
    const double pw = bench::Median(pageWall), pc = bench::Median(pageCpu);
    state.counters["charts"] = charts;
    state.counters["bare_ms"] = bw;
    state.counters["page_ms"] = pw;
    state.counters["page_over_bare"] = bw > 0 ? pw / bw : 0;
    state.counters["bare_cpu_ms"] = bc;
    state.counters["page_cpu_ms"] = pc;
    state.counters["page_over_bare_cpu"] = bc > 0 ? pc / bc : 0;
}
BENCHMARK(BM_StartupPageOverBare)->Arg(10)->Arg(30)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--child") {
        qputenv("QT_QPA_PLATFORM", bench::ChildPlatform());
        return RunChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    // The children inherit these folders. KH_STARTUP_HOME names a folder that is kept, so that
    // one child can be run again by hand (under perf, strace, LD_DEBUG) on the same pages:
    //   XDG_DATA_HOME=$KH_STARTUP_HOME/data XDG_CONFIG_HOME=$KH_STARTUP_HOME/config kh_bench_startup --child Startup10
    QTemporaryDir temporary;
    const QByteArray kept = qgetenv("KH_STARTUP_HOME");
    const QString home = kept.isEmpty() ? temporary.path() : QFile::decodeName(kept);
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
    return bench::RunWithApplication<QApplication>(argc, argv);
}
