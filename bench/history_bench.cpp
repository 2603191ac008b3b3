// Bar histories: loading and saving 100k bars of ".KHHM" files, and live quotes applied across
// many histories, each beside the plain file operation on the same bytes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include "core/history/historybank.h"

using namespace kh;

namespace {

constexpr int kFiles = 20;
constexpr size_t kBarsPerFile = kHistoryKeptBars;  // 20 x 5000 = 100k bars
constexpr FILETIME kMinute = 600'000'000;
constexpr FILETIME kStart = 133'490'000'000'000'000ull;  // early 2024

QString Name(int i) { return QStringLiteral("SYM%1").arg(i, 4, 10, QLatin1Char('0')); }

std::vector<sBar> MakeBars(size_t n, float base)
{
    std::vector<sBar> bars(n);
    for (size_t i = 0; i < n; ++i) {
        sBar& b = bars[i];
        b.time = kStart + i * kMinute;
        b.open1 = b.high1 = b.low1 = b.close1 = base + float(i % 97) * 0.01f;
        for (int k = 0; k < 4; ++k)
            b.SetSecond(k, b.open1 + 0.0002f);
        b.volume = b.ticks = uint32_t(i % 50 + 1);
        b.flags = kBarValid;
    }
    return bars;
}

void Activate(CHistory& h, const std::vector<sBar>& bars, uint32_t id)
{
    sSymbolRecord r{};
    r.id = id;
    r.endHour = 23;
    r.endMinute = 59;
    h.SetSymbolRecord(r);
    h.BeginSync();
    h.AddPending();
    h.AddHistoryPart(bars);
    sHistoryBlockHead end{};
    h.CompareBlock(end, 0);
}

// A data folder with 20 saved histories of 5000 one-minute bars each.
struct SavedHistories {
    QTemporaryDir dir;
    QString data;
    QStringList files;

    SavedHistories() : data(dir.path() + u'/')
    {
        CHistoryBank bank(data);
        for (int i = 0; i < kFiles; ++i) {
            CHistory* h = bank.Open(Name(i), 1, 0);
            Activate(*h, MakeBars(kBarsPerFile, 1.0f + float(i)), uint32_t(i + 1));
            files << h->FilePath();
        }
    }
    static SavedHistories& Get()
    {
        static SavedHistories s;
        return s;
    }
    int64_t Bytes() const { return int64_t(kFiles) * int64_t(sizeof(sHistoryHeader) + kBarsPerFile * sizeof(sBar)); }
};

void BM_LoadHistories(benchmark::State& state)
{
    SavedHistories& s = SavedHistories::Get();
    for (auto _ : state) {
        CHistoryBank bank(s.data);
        for (int i = 0; i < kFiles; ++i)
            benchmark::DoNotOptimize(bank.Open(Name(i), 1, 0));
    }
    state.SetBytesProcessed(state.iterations() * s.Bytes());
    state.SetItemsProcessed(state.iterations() * int64_t(kFiles * kBarsPerFile));
}
BENCHMARK(BM_LoadHistories)->Unit(benchmark::kMillisecond);

// The bytes are kept until all files are read, as the bank keeps its histories.
void BM_PlainReadSameFiles(benchmark::State& state)
{
    SavedHistories& s = SavedHistories::Get();
    for (auto _ : state) {
        std::vector<QByteArray> contents;
        for (const QString& path : s.files) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            contents.push_back(f.readAll());
        }
        benchmark::DoNotOptimize(contents.data());
    }
    state.SetBytesProcessed(state.iterations() * s.Bytes());
}
BENCHMARK(BM_PlainReadSameFiles)->Unit(benchmark::kMillisecond);

void BM_SaveHistories(benchmark::State& state)
{
    SavedHistories& s = SavedHistories::Get();
    CHistoryBank bank(s.data);
    std::vector<CHistory*> histories;
    for (int i = 0; i < kFiles; ++i)
        histories.push_back(bank.Open(Name(i), 1, 0));
    for (auto _ : state)
        for (CHistory* h : histories)
            benchmark::DoNotOptimize(h->Save());
    state.SetBytesProcessed(state.iterations() * s.Bytes());
}
BENCHMARK(BM_SaveHistories)->Unit(benchmark::kMillisecond);

// The same bytes written to another file, without and with what an atomic replacement adds
// (a temporary file synced to disk, then renamed).
void BM_PlainCopySameBytes(benchmark::State& state)
{
    SavedHistories& s = SavedHistories::Get();
    const bool atomic = state.range(0) != 0;
    std::vector<QByteArray> contents;
    for (const QString& path : s.files) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        contents.push_back(f.readAll());
    }
    QTemporaryDir out;
    for (auto _ : state) {
        for (size_t i = 0; i < contents.size(); ++i) {
            const QString target = out.path() + QStringLiteral("/copy%1").arg(i);
            if (atomic) {
                QSaveFile f(target);
                f.open(QIODevice::WriteOnly);
                f.write(contents[i]);
                benchmark::DoNotOptimize(f.commit());
            } else {
                QFile f(target);
                f.open(QIODevice::WriteOnly | QIODevice::Truncate);
                benchmark::DoNotOptimize(f.write(contents[i]));
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * s.Bytes());
    state.SetLabel(atomic ? "QSaveFile" : "QFile");
}
BENCHMARK(BM_PlainCopySameBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Quotes that extend the current bar, spread over the histories of many symbols.
void BM_ApplyQuoteExtend(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    CHistoryBank bank(dir.path() + u'/');
    const std::vector<sBar> seed = MakeBars(100, 1.0f);
    for (int i = 0; i < n; ++i)
        Activate(*bank.Open(Name(i), 1, 0), seed, uint32_t(i + 1));
    const FILETIME t = seed.back().time + kMinute / 2;  // inside the last bar
    uint32_t id = 0;
    float price = 1.0f;
    bool has = false;
    for (auto _ : state) {
        id = id % uint32_t(n) + 1;
        price += id & 1 ? 0.0001f : -0.0001f;
        std::lock_guard lock(bank.HistoryLock());
        benchmark::DoNotOptimize(bank.ApplyQuote(id, price, price + 0.0002f, t, has));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyQuoteExtend)->Arg(10)->Arg(100)->Arg(1000);

// Every quote opens a new one-minute bar of a full history, so every quote has its file
// rewritten: by the saver thread as in the program (1), or on the calling thread (0).
void BM_ApplyQuoteNewBar(benchmark::State& state)
{
    QTemporaryDir dir;
    CHistoryBank bank(dir.path() + u'/');
    const std::vector<sBar> seed = MakeBars(kBarsPerFile, 1.0f);
    Activate(*bank.Open(Name(0), 1, 0), seed, 1);
    const bool saver = state.range(0) != 0;
    if (saver)
        bank.StartSaver();
    FILETIME t = seed.back().time;
    bool has = false;
    for (auto _ : state) {
        t += kMinute;
        std::lock_guard lock(bank.HistoryLock());
        benchmark::DoNotOptimize(bank.ApplyQuote(1, 1.0f, 1.0002f, t, has));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(saver ? "saver thread (the program)" : "written on the calling thread");
}
BENCHMARK(BM_ApplyQuoteNewBar)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A download of 5,500 one-minute bars: the server's list of four-hour blocks compared with what
// the history holds, then the parts of the blocks merged in the order they arrive (0 oldest
// first, 1 newest first, 2 shuffled), into an empty history (range 1 = 0) or over 5,500 bars that
// all differ (1). Beside it in the same loop, the yardstick: the same bars copied, in the order
// they arrive, into a buffer kept from one round to the next and sorted by time. The history too
// is kept from round to round, emptied or given the 5,500 bars again by a synchronisation before
// the clock starts, so both sides write into storage they had before.
void BM_HistoryDownloadMerge(benchmark::State& state)
{
    const int order = int(state.range(0));
    const bool resync = state.range(1) != 0;
    const std::vector<sBar> served = MakeBars(kHistoryMaxBars, 2.0f), held = MakeBars(kHistoryMaxBars, 1.0f);
    std::vector<std::vector<sBar>> parts;
    for (const sBar& b : served) {
        if (parts.empty() || HistoryBucketKey(1, parts.back().front().time) != HistoryBucketKey(1, b.time))
            parts.emplace_back();
        parts.back().push_back(b);
    }
    if (order == 1)
        std::reverse(parts.begin(), parts.end());
    if (order == 2)
        std::shuffle(parts.begin(), parts.end(), std::mt19937(7));
    using Clock = std::chrono::steady_clock;
    double merge = 0, yardstick = 0;
    std::vector<sBar> copy;
    copy.reserve(served.size());
    CHistory h(Name(0), 1, 0, QString());
    sHistoryBlockHead end{};
    for (auto _ : state) {
        // The bars a list that brings only `held` (or nothing) leaves.
        h.BeginSync();
        if (resync) {
            h.AddPending();
            h.AddHistoryPart(held);
        }
        h.CompareBlock(end, 0);
        const auto t0 = Clock::now();
        h.BeginSync();
        for (const std::vector<sBar>& part : parts) {
            sHistoryBlockHead head{};
            head.period = 1;
            head.time = part.front().time;
            head.crc = 1;
            if (!h.CompareBlock(head, 0))
                h.CompareBlock(head, 1);
            h.AddPending();
        }
        for (const std::vector<sBar>& part : parts)
            h.AddHistoryPart(part);
        const auto t1 = Clock::now();
        copy.clear();
        for (const std::vector<sBar>& part : parts)
            copy.insert(copy.end(), part.begin(), part.end());
        std::sort(copy.begin(), copy.end(), [](const sBar& a, const sBar& b) { return a.time < b.time; });
        benchmark::DoNotOptimize(copy.data());
        const auto t2 = Clock::now();
        const double m = std::chrono::duration<double>(t1 - t0).count(), y = std::chrono::duration<double>(t2 - t1).count();
        merge += m;
        yardstick += y;
        state.SetIterationTime(m);
        benchmark::DoNotOptimize(h.GetCount());
    }
    state.counters["copy_sort_us"] = benchmark::Counter(yardstick * 1e6 / double(state.iterations()));
    state.counters["x_copy_sort"] = benchmark::Counter(yardstick > 0 ? merge / yardstick : 0);
    static const char* const kOrders[] = {"oldest first", "newest first", "shuffled"};
    state.SetLabel(std::string(kOrders[order]) + (resync ? ", over 5,500 bars" : ", empty history"));
}
BENCHMARK(BM_HistoryDownloadMerge)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
