// A leg quote of a synthetic symbol whose legs hold 5,000-bar histories, through the application
// core as the dispatcher hands it on: the leg and its history, the synthetic price and its trade,
// and the synthetic history built again from both legs. Beside it, the build alone, into storage
// kept between builds as the core keeps it.

#include <benchmark/benchmark.h>

#include <cstring>

#include <QTemporaryDir>

#include "core/app/appcore.h"
#include "core/app/corehost.h"

using namespace kh;

namespace {

// FILETIME counts steps of 100 ns, so 600,000,000 of them make 60 s.
constexpr FILETIME kMinute = 600'000'000;
constexpr FILETIME kStart = 133'490'000'000'000'000ull;  // early 2024
constexpr int kBars = 5000;

// Stands in for the program's shell so that the core runs without windows: notices are dropped,
// and there is no message box owner or login dialog to hand out.
class BenchHost final : public ICoreHost {
public:
    explicit BenchHost(QString folder) : m_folder(std::move(folder)) {}
    QString DataFolder() const override { return m_folder; }
    void* MessageBoxOwner() override { return nullptr; }
    void ShowToast(const QString&, const QString&, const QString&) override {}
    login::ILoginDialogs* LoginDialogs() override { return nullptr; }
    void ShowUpdateInfo(const QString&) override {}

private:
    QString m_folder;
};

// Builds the record as a zeroed buffer of kSymbolInfoSize bytes with the head copied over its
// front; whatever lies past the head stays zero. The head must not be larger than that size.
std::vector<uint8_t> SymbolInfo(uint32_t id, const char* name)
{
    std::vector<uint8_t> m(kSymbolInfoSize, 0);
    sSymbolInfoHead h{};
    h.record.id = id;
    // Copies one byte less than the field holds: the last one stays zero from h{}, so a long name
    // is cut but still terminated.
    std::strncpy(h.record.code, name, sizeof h.record.code - 1);
    h.record.decimals = 5;
    h.record.quoteKind = 1;
    h.record.endHour = 23;
    h.record.endMinute = 59;
    std::memset(h.record.tradingDays, 1, 7);
    h.day.hasQuotes = 1;
    h.day.last1 = h.day.last2 = 1.0f;
    std::memcpy(m.data(), &h, sizeof h);
    return m;
}

// Prices climb in steps of 0.001 and start over every 50 bars: from 1.08, bar 49 is at 1.129 and
// bar 50 at 1.08 again. Times depend on the index alone, so the bars of both legs match minute for
// minute.
std::vector<sBar> Bars(float price)
{
    std::vector<sBar> bars(kBars);
    for (int i = 0; i < kBars; ++i) {
        sBar& b = bars[size_t(i)];
        b.time = kStart + FILETIME(i) * kMinute;
        b.open1 = b.high1 = b.low1 = b.close1 = price + float(i % 50) * 0.001f;
        b.volume = 1;
        b.flags = kBarValid;
    }
    return bars;
}

void Seed(CHistory& h, const std::vector<sBar>& bars)
{
    h.BeginSync();
    h.AddPending();
    h.AddHistoryPart(bars);
    h.CompareBlock(sHistoryBlockHead{}, 0);
}

void LegQuote(benchmark::State& state)
{
    QTemporaryDir dir;
    BenchHost host(dir.path() + u'/');
    // Declared after the host and the folder, so it is destroyed before them.
    CAppCore core(host, QStringLiteral("Software\\Kavel Group\\Corvane4\\Bench"));
    core.FindOrCreateSymbol(QStringLiteral("EURUSD"));
    core.FindOrCreateSymbol(QStringLiteral("GBPUSD"));
    // Ids 1 and 2 are the ones the quotes below carry.
    core.SetSymbolInfo(SymbolInfo(1, "EURUSD").data());
    core.SetSymbolInfo(SymbolInfo(2, "GBPUSD").data());
    Seed(*core.FindOrCreateHistory(QStringLiteral("EURUSD"), 1, 0), Bars(1.08f));
    Seed(*core.FindOrCreateHistory(QStringLiteral("GBPUSD"), 1, 0), Bars(1.27f));
    sSyntFields f;
    f.name = QStringLiteral("EURGBP.S");
    f.first = QStringLiteral("EURUSD");
    f.second = QStringLiteral("GBPUSD");
    f.between = kSyntDivide;
    auto s = std::make_unique<CSyntSymbol>();
    s->SetFields(f);
    core.Synthetics().Add(std::move(s));
    CHistory* syn = core.FindOrCreateHistory(f.name, 1, 0);
    const FILETIME t = kStart + FILETIME(kBars - 1) * kMinute + kMinute / 2;  // inside the last bar
    // Both legs seen once: every leg quote from here on builds the synthetic history again.
    core.OnQuote(sQuoteRecord{1, 1.08f, 1.0802f, t});
    core.OnQuote(sQuoteRecord{2, 1.27f, 1.2702f, t});
    // No return is needed: after SkipWithError the loop below runs no iteration.
    if (syn->GetCount() < size_t(kBars))
        state.SkipWithError("the synthetic history was not built");
    uint32_t id = 0;
    float price = 1.0f;
    for (auto _ : state) {
        // The legs alternate: id goes 0, 1, 2, 1. The price rises for leg 1 and falls back for leg
        // 2 (1.0001, then 1.0), so it does not drift however many iterations run.
        id = id % 2 + 1;
        price += id & 1 ? 0.0001f : -0.0001f;
        core.OnQuote(sQuoteRecord{id, price, price + 0.0002f, t});
    }
    state.counters["bars"] = double(syn->GetCount());
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(LegQuote)->Unit(benchmark::kMicrosecond);

// Needs no core: the bars go straight to the builder, and the symbol serves only to turn the
// fields into a formula.
void BuildOnly(benchmark::State& state)
{
    const std::vector<sBar> a = Bars(1.08f), b = Bars(1.27f);
    sSyntFields f;
    f.first = QStringLiteral("A");
    f.second = QStringLiteral("B");
    f.between = kSyntDivide;
    CSyntSymbol s;
    s.SetFields(f);
    const sSyntFormula formula = s.Formula();
    std::vector<sBar> out;
    for (auto _ : state) {
        BuildSyntheticBars(formula, a, b, out);
        benchmark::DoNotOptimize(out.data());
    }
    // Items here are bars, 5,000 a build, whereas LegQuote counts quotes; the two rates do not
    // compare directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * kBars);
}
BENCHMARK(BuildOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
