// Start-up to the first frame, each sample a fresh process: the terminal on a page of 1, 10 or
// 30 charts (5,000 one-minute bars each, a Moving Average, a Bollinger band and an RSI on each)
// against a bare Qt main window of the same size (kh-bench-bare-window). Timed from the spawn to
// the child's word that its first frame is done (the pass that painted its first chart window
// and every other chart it shows; the bare window's label), and the processor time the child
// spent until then (all its threads). Offscreen, the feed pointed at a port where nothing
// listens; KH_BENCH_PLATFORM=xcb runs the children on the X display instead (under xvfb-run,
// say). BM_StartupPageOverBare takes a bare sample and a page sample in turn and prints a line for
// each side and one for their ratio; the others run with
// --benchmark_enable_random_interleaving=true and repetitions so that the baseline's samples sit
// among the measured ones.
//
//   kh_bench_startup --child PROFILE   the terminal as main() starts it, reporting its first frame

#include "bench/bench_support.h"
#include "bench/firstframe.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QDir>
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

// main()'s start, as the terminal does it.
int RunChild(int argc, char** argv, const QString& profile)
{
    TuneAllocator();
    bench::FirstFrameApplication app(argc, argv);
    app.watched = [](QObject* o) { return o->inherits("kh::CChartView"); };
    SetUpApplication();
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

// One start, in ms: the spawn to the end of the first frame, the processor time of all the
// child's threads until then, and how long its main thread waited for a processor meanwhile (the
// machine's load, not the program's work).
struct sStart {
    double firstMs = 0, cpuMs = 0, waitMs = 0;
};

// One child from spawn to its line; nothing when it ends otherwise.
std::optional<sStart> Sample(const QString& program, const QStringList& args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto start = std::chrono::steady_clock::now();
    const long long startUs =
        std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch()).count();
    child.start(program, args);
    if (!child.waitForFinished(120'000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    long long f = 0, c = 0, w = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "painted %lld cpu %lld wait %lld", &f, &c, &w) != 3)
        return std::nullopt;
    return sStart{double(f - startUs) / 1e3, double(c) / 1e3, double(w) / 1e3};
}

void Measure(benchmark::State& state, const QString& program, const QStringList& args)
{
    if (!TheProfiles().ok) {
        state.SkipWithError("the pages could not be made");
        return;
    }
    std::vector<double> cpu;
    for (auto _ : state) {
        const std::optional<sStart> s = Sample(program, args);
        if (!s) {
            state.SkipWithError("the child did not paint");
            return;
        }
        state.SetIterationTime(s->firstMs / 1e3);
        cpu.push_back(s->cpuMs);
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

// A bare window and the page in turn, each sample a new process. Prints a line for each side
// (the medians of its first frame after the spawn, of its processor time and of its main
// thread's wait for a processor) and one for the page over the bare window (the median of the
// pairs' ratios, both ways: a pair shares the machine's moment). The Time column is the page's.
void BM_StartupPageOverBare(benchmark::State& state)
{
    if (!TheProfiles().ok) {
        state.SkipWithError("the pages could not be made");
        return;
    }
    const int charts = int(state.range(0));
    std::vector<sStart> bare, page;
    std::vector<double> wallRatio, cpuRatio;
    for (auto _ : state) {
        const std::optional<sStart> b = Sample(QStringLiteral(KH_BARE_WINDOW), {});
        if (!b) {
            state.SkipWithError("the bare window did not paint");
            return;
        }
        const std::optional<sStart> p =
            Sample(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), ProfileOf(charts)});
        if (!p) {
            state.SkipWithError("the child did not paint");
            return;
        }
        bare.push_back(*b);
        page.push_back(*p);
        wallRatio.push_back(b->firstMs > 0 ? p->firstMs / b->firstMs : 0);
        cpuRatio.push_back(b->cpuMs > 0 ? p->cpuMs / b->cpuMs : 0);
        state.SetIterationTime(p->firstMs / 1e3);
    }
    auto median = [](const std::vector<sStart>& starts, double sStart::*field) {
        std::vector<double> v;
        for (const sStart& s : starts)
            v.push_back(s.*field);
        return bench::Median(v);
    };
    const std::string name = "BM_StartupPageOverBare/" + std::to_string(charts);
    const std::string pageName = "page of " + std::to_string(charts) + " charts";
    auto side = [&](const std::string& label, const std::vector<sStart>& starts) {
        std::printf("%s | %-18s | first frame %.1f ms after the spawn, processor %.1f ms | main thread waited for a "
                    "processor %.1f ms (median of %zu starts)\n",
                    name.c_str(), label.c_str(), median(starts, &sStart::firstMs), median(starts, &sStart::cpuMs),
                    median(starts, &sStart::waitMs), starts.size());
    };
    side("bare Qt window", bare);
    side(pageName, page);
    std::printf("%s | %-18s | %.2f by the clock, %.2f by processor time (median of the %zu pairs' ratios)\n",
                name.c_str(), "page over bare", bench::Median(wallRatio), bench::Median(cpuRatio), wallRatio.size());
    std::fflush(stdout);
    state.counters["charts"] = charts;
    state.counters["bare_ms"] = median(bare, &sStart::firstMs);
    state.counters["page_ms"] = median(page, &sStart::firstMs);
    state.counters["page_over_bare"] = bench::Median(wallRatio);
    state.counters["bare_cpu_ms"] = median(bare, &sStart::cpuMs);
    state.counters["page_cpu_ms"] = median(page, &sStart::cpuMs);
    state.counters["page_over_bare_cpu"] = bench::Median(cpuRatio);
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
    // On the children's display the parent holds a connection of its own for the run: an X
    // server whose last client leaves resets, and a child that connects meanwhile cannot start.
    return bench::RunWithApplication<QApplication>(argc, argv, {}, bench::ChildPlatform());
}
