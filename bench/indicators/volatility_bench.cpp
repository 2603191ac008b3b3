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

#include <vector>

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
// The Chaikin oscillator 3/10 as a C library computes it: the accumulation line and both
// exponential averages in double, one bar at a time. Read against Builtin<CChaikin>; the ratio to
// PlainPass moves with the machine (Chaikin's lanes are bound by throughput, the pass by latency),
// this one far less.
void ChaikinOneLoopDouble(benchmark::State& state)
{
    const float* high = Bars().GetSeries(1);
    const float* low = Bars().GetSeries(2);
    const float* close = Bars().GetSeries(3);
    const float* volume = Bars().GetSeries(4);
    const size_t n = size_t(Bars().GetBarCount());
    const double kf = 2.0 / (3 + 1), ks = 2.0 / (10 + 1);
    std::vector<float> y(n);
    for (auto _ : state) {
        double ad = 0, fast = 0, slow = 0;
        for (size_t i = 0; i < n; ++i) {
            const double h = high[i], l = low[i], c = close[i];
            if (h > l)
                ad += ((c - l) - (h - c)) / (h - l) * volume[i];
            fast = kf * ad + (1 - kf) * fast;
            slow = ks * ad + (1 - ks) * slow;
            y[i] = float(fast - slow);
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(ChaikinOneLoopDouble)->Unit(benchmark::kMicrosecond);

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
