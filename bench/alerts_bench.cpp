// One quote through the alerts window with 1,000 price alerts on 50 symbols: every alert is
// tested and every row shown again (the list is hidden, as the tool window usually is), beside
// the bare test of the same alerts. None of them fires.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <QApplication>

#include "alerts/alertswindow.h"
#include "alerts/quietservices.h"
#include "bench/bench_support.h"
#include "core/symbols/symbolrecord.h"

using namespace kh;
using namespace kh::alerts;

namespace {

constexpr int kAlerts = 1000;
constexpr int kSymbols = 50;

QString SymbolName(int i)
{
    return QStringLiteral("SYM%1").arg(i);
}

// The alerts of the benchmark, with a quote on each symbol far from every level.
std::vector<std::unique_ptr<CPriceAlert>> MakeAlerts(CAlertServices& services, CQuietAlertServices& symbols)
{
    std::vector<std::unique_ptr<CPriceAlert>> alerts;
    for (int i = 0; i < kAlerts; ++i) {
        auto a = std::make_unique<CPriceAlert>(services);
        a->SetSymbol(SymbolName(i % kSymbols));
        a->condition = i % 2 ? CPriceAlert::kBelow : CPriceAlert::kAbove;
        a->value = i % 2 ? 0.5f : 2.0f;
        alerts.push_back(std::move(a));
    }
    for (int s = 0; s < kSymbols; ++s)
        symbols.FindOrCreateSymbol(SymbolName(s))->OnQuote(1.0f, 1.0002f, 133'539'840'000'000'000ull);
    return alerts;
}

sAlertsShell Shell(CQuietAlertServices& symbols)
{
    sAlertsShell shell;
    shell.findOrCreateSymbol = [&symbols](const QString& name) { return symbols.FindOrCreateSymbol(name); };
    return shell;
}

void BM_QuoteThroughAlertsWindow(benchmark::State& state)
{
    CQuietAlertServices symbols;
    CAlertServices services(Shell(symbols));
    CAlertsView view(services, QString());
    for (auto& a : MakeAlerts(services, symbols))
        view.AddOwnedAlert(std::move(a));
    const QString quoted = SymbolName(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(view.CheckPriceAlerts(quoted));
    state.counters["alerts"] = kAlerts;
}
BENCHMARK(BM_QuoteThroughAlertsWindow);

void BM_PriceAlertTestsAlone(benchmark::State& state)
{
    CQuietAlertServices symbols;
    CAlertServices services(Shell(symbols));
    const auto alerts = MakeAlerts(services, symbols);
    for (auto _ : state) {
        int fired = 0;
        for (const auto& a : alerts)
            fired += a->Check(1);
        benchmark::DoNotOptimize(fired);
    }
    state.counters["alerts"] = kAlerts;
}
BENCHMARK(BM_PriceAlertTestsAlone);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunWithApplication<QApplication>(argc, argv);
}
