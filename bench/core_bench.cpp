// A live quote through the application core, as the dispatcher hands it on: the symbol found by
// id and updated, then the histories of that id extended.

#include <benchmark/benchmark.h>

#include <cstring>

#include <QTemporaryDir>

#include "core/app/appcore.h"
#include "core/app/corehost.h"

using namespace kh;

namespace {

constexpr FILETIME kMinute = 600'000'000;
constexpr FILETIME kStart = 133'490'000'000'000'000ull;  // early 2024

// Message 5 for symbol `i`: id i + 1, a session all day.
std::vector<uint8_t> SymbolInfo(int i, const QString& name)
{
    std::vector<uint8_t> m(kSymbolInfoSize, 0);
    sSymbolInfoHead h{};
    h.record.id = uint32_t(i + 1);
    const QByteArray code = name.toLatin1();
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
    CAppCore core(host, QStringLiteral("Software\\Kavel Group\\Corvane4\\Bench"));
    std::vector<sBar> seed(100);
    for (size_t i = 0; i < seed.size(); ++i) {
        seed[i].time = kStart + i * kMinute;
        seed[i].open1 = seed[i].high1 = seed[i].low1 = seed[i].close1 = 1.0f;
        seed[i].flags = kBarValid;
    }
    for (int i = 0; i < n; ++i) {
        const QString name = QStringLiteral("SYM%1").arg(i, 4, 10, QLatin1Char('0'));
        CSymbol* s = core.FindOrCreateSymbol(name);
        core.SetSymbolInfo(SymbolInfo(i, name).data());
        CHistory* h = core.Histories().Open(name, 1, 0);
        h->SetSymbolRecord(s->GetRecord());
        h->BeginSync();
        h->AddPending();
        h->AddHistoryPart(seed);
        h->CompareBlock(sHistoryBlockHead{}, 0);
    }
    const FILETIME t = seed.back().time + kMinute / 2;  // inside the last bar
    uint32_t id = 0;
    float price = 1.0f;
    for (auto _ : state) {
        id = id % uint32_t(n) + 1;
        price += id & 1 ? 0.0001f : -0.0001f;
        core.OnQuote(sQuoteRecord{id, price, price + 0.0002f, t});
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CoreQuote)->Arg(10)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
