// The window under the quote server's full rate: the main frame with 100 chart windows
// (offscreen), logged in to the local quote server in blast mode (quotes for eight symbols as
// fast as the socket takes them). A 16 ms timer runs on the UI thread meanwhile; the benchmark
// reports how late it fired (50th and 99th percentile, largest), how many quotes the core took
// and the process's memory as the run began and ended (resident, in MB).

#include <benchmark/benchmark.h>

#include "bench/frame_support.h"
#include "bench/quoteserver_support.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "core/feed/feedrecords.h"
#include "platform/datafolder.h"
#include "platform/record.h"
#include "shell/mainframe.h"

using namespace kh;

namespace {

constexpr int kCharts = 100;
constexpr int kTimerMs = 16;
constexpr int kRunMs = 10'000;
const QString kProfile = QStringLiteral("UiLoad");

uint16_t g_port = 0;

// Resident memory in MB.
double ResidentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * 4096.0 / (1 << 20) : 0;
}

void TimerLatenessUnderBlast(benchmark::State& state)
{
    std::unique_ptr<CMainFrame> frame = bench::StartFrame(state, kProfile, g_port);
    if (!frame)
        return;
    const char* symbols[] = {"EURUSD", "GBPUSD", "USDJPY", "USDCHF", "AUDUSD", "USDCAD", "NZDUSD", "EURGBP"};
    const int periods[] = {1, 5, 15, 30, 60, 240, 1440, 2, 3, 10, 20, 120, 180};
    for (int i = 0; i < kCharts; ++i)
        frame->OpenChart(QString::fromLatin1(symbols[i % 8]), periods[(i / 8) % std::size(periods)]);
    auto* core = frame->Core();
    auto quotes = [&] { return core->DataFeed()->HandledMessages(msg::msgQuote) + core->DataFeed()->HandledMessages(msg::msgPackedQuote); };
    if (!bench::WaitFor([&] { return quotes() > 10'000; }, 30'000)) {
        state.SkipWithError("no blast from the server");
        return;
    }
    // Timed once every chart's history is in: the steady state of a trading day.
    auto synchronised = [&] {
        CHistoryBank& bank = frame->Core()->Histories();
        for (int i = 0; i < bank.GetCount(); ++i)
            if (const CHistory* h = bank.GetAt(i); !h->IsActive() || h->PendingCount() > 0)
                return false;
        return true;
    };
    bench::WaitFor(synchronised, 60'000);
    state.counters["synchronised"] = synchronised() ? 1 : 0;

    std::vector<double> late;
    late.reserve(size_t(kRunMs / kTimerMs) + 16);
    const double rssStart = ResidentMb();
    double rssMax = rssStart;
    uint64_t quotesInRun = 0;
    for (auto _ : state) {
        const uint64_t before = quotes();
        QElapsedTimer clock;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        qint64 last = 0;
        clock.start();
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            late.push_back(std::max(0.0, double(now - last) / 1e6 - kTimerMs));
            last = now;
            rssMax = std::max(rssMax, ResidentMb());
        });
        timer.start(kTimerMs);
        while (clock.elapsed() < kRunMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        timer.stop();
        quotesInRun = quotes() - before;
    }
    std::sort(late.begin(), late.end());
    auto at = [&](double q) { return late.empty() ? 0.0 : late[std::min(late.size() - 1, size_t(q * double(late.size())))]; };
    state.counters["fired"] = double(late.size());
    state.counters["late_p50_ms"] = at(0.50);
    state.counters["late_p99_ms"] = at(0.99);
    state.counters["late_max_ms"] = late.empty() ? 0.0 : late.back();
    state.counters["quotes_per_s"] = double(quotesInRun) * 1000.0 / kRunMs;
    state.counters["rss_start_mb"] = rssStart;
    state.counters["rss_max_mb"] = rssMax;
    frame->close();
    frame.reset();
}
BENCHMARK(TimerLatenessUnderBlast)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    // Settings and data in a folder of this run alone.
    QTemporaryDir home;
    bench::UseScratchHome(home);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KavelHalvora"));
    return bench::RunWithBlastServer(argc, argv, g_port);
}
