// The application core under many symbols:
//  - CoreQuote: a live quote for a random symbol as the dispatcher hands it on (the symbol found by id and updated,
//    the histories of that id extended, the recalculation asked for), with 10, 100 and 1,000
//    symbols that each have a history; the pending recalculations are flushed after every run
//    of 100 quotes, as the feed's dispatcher flushes them after each turn;
//  - SymbolSetUp: 1,000 symbols set up as charts set them up: each history opened (or made) and
//    asked for, then the symbol's information (message 5) for each.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>

#include <QTemporaryDir>

#include "core/app/appcore.h"
#include "core/app/corehost.h"

using namespace kh;

namespace {

constexpr FILETIME kMinute = 600'000'000;
constexpr FILETIME kStart = 133'490'000'000'000'000ull;  // early 2024
constexpr int kQuotesPerRun = 100;
const QString kAppKey = QStringLiteral("Software\\Kavel Group\\Corvane4\\Bench");

QString SymbolName(int i)
{
    return QStringLiteral("SYM%1").arg(i, 4, 10, QLatin1Char('0'));
}

// Message 5 for symbol `i`: id i + 1, a session all day.
std::vector<uint8_t> SymbolInfo(int i)
{
    std::vector<uint8_t> m(kSymbolInfoSize, 0);
    sSymbolInfoHead h{};
    h.record.id = uint32_t(i + 1);
    const QByteArray code = SymbolName(i).toLatin1();
    std::memcpy(h.record.code, code.data(), size_t(code.size()));
    h.record.decimals = 5;
    h.record.quoteKind = 1;
    h.record.endHour = 23;
    h.record.endMinute = 59;
    std::memset(h.record.tradingDays, 1, 7);
    std::memcpy(m.data(), &h, sizeof h);
    return m;
}

void CoreQuote(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    CQuietCoreHost host(dir.path() + u'/');
    CAppCore core(host, kAppKey);
    std::vector<sBar> seed(100);
    for (size_t i = 0; i < seed.size(); ++i) {
        seed[i].time = kStart + i * kMinute;
        seed[i].open1 = seed[i].high1 = seed[i].low1 = seed[i].close1 = 1.0f;
        seed[i].flags = kBarValid;
    }
    for (int i = 0; i < n; ++i) {
        const QString name = SymbolName(i);
        CSymbol* s = core.FindOrCreateSymbol(name);
        core.SetSymbolInfo(SymbolInfo(i).data());
        CHistory* h = core.Histories().Open(name, 1, 0);
        h->SetSymbolRecord(s->GetRecord());
        h->BeginSync();
        h->AddPending();
        h->AddHistoryPart(seed);
        h->CompareBlock(sHistoryBlockHead{}, 0);
    }
    const FILETIME t = seed.back().time + kMinute / 2;  // inside the last bar
    // The feed ticks symbols in no order: the ids come from a fixed random draw, small enough
    // to stay cached itself.
    std::vector<uint16_t> ids(4096);
    std::mt19937 draw(31);
    std::uniform_int_distribution<int> pick(1, n);
    for (uint16_t& i : ids)
        i = uint16_t(pick(draw));
    size_t next = 0;
    float price = 1.0f;
    int inRun = 0;
    for (auto _ : state) {
        const uint32_t id = ids[next++ & (ids.size() - 1)];
        price += id & 1 ? 0.0001f : -0.0001f;
        core.OnQuote(sQuoteRecord{id, price, price + 0.0002f, t});
        if (++inRun == kQuotesPerRun) {
            core.OnDispatchEnd();
            inRun = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CoreQuote)->Arg(10)->Arg(100)->Arg(1000);

void SymbolSetUp(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<std::vector<uint8_t>> infos;
    for (int i = 0; i < n; ++i)
        infos.push_back(SymbolInfo(i));
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        auto host = std::make_unique<CQuietCoreHost>(dir->path() + u'/');
        auto core = std::make_unique<CAppCore>(*host, kAppKey);
        state.ResumeTiming();
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(core->FindOrCreateHistory(SymbolName(i), 1, 0));
        for (int i = 0; i < n; ++i)
            core->SetSymbolInfo(infos[size_t(i)].data());
        state.PauseTiming();
        core.reset();
        host.reset();
        dir.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(SymbolSetUp)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
