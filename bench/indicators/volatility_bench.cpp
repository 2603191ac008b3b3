// The volatility family over 100,000 bars.

#include "bench/indicators/kindbench.h"
#include "chart/model/basedata.h"
#include "indicators/volatility/aroon.h"
#include "indicators/volatility/aroonosc.h"
#include "indicators/volatility/atr.h"
#include "indicators/volatility/atrx.h"
#include "indicators/volatility/bwac.h"
#include "indicators/volatility/bwao.h"
#include "indicators/volatility/chaikin.h"
#include "indicators/volatility/currentday.h"
#include "indicators/volatility/mfi.h"
#include "indicators/volatility/pricechannel.h"
#include "indicators/volatility/volatility.h"
#include "indicators/volatility/vortex.h"

namespace kh::bench {
namespace {

// A kind with its built-in parameters. (KH_BENCH_KIND pastes a qualified name into the
// benchmark's identifier, and BenchKind's second parameter keeps it from the template macro.)
template <class Kind>
void Builtin(benchmark::State& state)
{
    BenchKind<Kind>(state);
}

BENCHMARK_TEMPLATE(Builtin, CATR)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Builtin, CAroon)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Builtin, CAroonOsc)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Builtin, CBWAO)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Builtin, CBWAC)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Builtin, CMFI)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Builtin, CChaikin)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Builtin, CPriceChannel)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Builtin, CVolatility)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Builtin, CVortex)->Unit(benchmark::kMicrosecond);

// The stops over every bar, not only the last 1000.
void ATRXAllBars(benchmark::State& state)
{
    BenchKind<CATRX>(state, [](CATRX& k) {
        sATRXParam p = k.Param();
        p.barsBack = 100'000;
        k.ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&p), sizeof p));
    });
}
BENCHMARK_TEMPLATE(Builtin, CATRX)->Unit(benchmark::kMicrosecond);
BENCHMARK(ATRXAllBars)->Unit(benchmark::kMicrosecond);

// Current Day reads the trading days of a main series: its calculation over the bars' times, the
// days counted by a main series' own arithmetic.
void CurrentDay(benchmark::State& state)
{
    CBaseData days(Host());
    const size_t n = size_t(Bars().GetBarCount());
    std::vector<float> high(n), low(n), middle(n), typical(n), weighted(n);
    for (auto _ : state) {
        CalcCurrentDay(days, Bars().GetTimes(), {Bars().GetSeries(0), n}, {Bars().GetSeries(1), n},
                       {Bars().GetSeries(2), n}, {Bars().GetSeries(3), n}, {high, low, middle, typical, weighted});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(CurrentDay)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kh::bench
