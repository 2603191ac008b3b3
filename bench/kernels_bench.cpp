// Numeric kernels over 100,000 bars at lengths 14 and 200, each beside a plain loop that reads
// the input and writes the output once (the floor any kernel has to pay), and beside the same
// loop carrying one value from bar to bar (the pass a kernel is measured against). The time per
// bar is the time of one call over 100,000.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "chart/model/kernels.h"

using namespace kh;

namespace {

constexpr size_t kBars = 100'000;

struct Series {
    std::vector<float> open, high, low, close, volume;
    Series()
    {
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);  // 0 .. 1
        };
        float price = 100.0f;
        for (size_t i = 0; i < kBars; ++i) {
            const float o = price;
            price += (next() - 0.5f) * 2.0f;
            const float c = price;
            open.push_back(o);
            close.push_back(c);
            high.push_back(std::max(o, c) + next());
            low.push_back(std::min(o, c) - next());
            volume.push_back(float(int(next() * 1000)));
        }
    }
};

const Series& Data()
{
    static const Series s;
    return s;
}

template <class F>
void Run(benchmark::State& state, F kernel)
{
    std::vector<float> a(kBars + 16), b(kBars + 16), c(kBars + 16);
    for (auto _ : state) {
        kernel(FloatOut(a), FloatOut(b), FloatOut(c));
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        benchmark::DoNotOptimize(c.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kBars));
}

void PlainLoop(benchmark::State& state)
{
    const std::vector<float>& x = Data().close;
    Run(state, [&](FloatOut a, FloatOut, FloatOut) {
        for (size_t i = 0; i < kBars; ++i)
            a[i] = x[i] * 0.5f;
    });
}
BENCHMARK(PlainLoop);

// The same with one value carried from bar to bar, as every recurrence has: the pass every
// kernel is measured against.
void PlainRunningLoop(benchmark::State& state)
{
    const std::vector<float>& x = Data().close;
    Run(state, [&](FloatOut a, FloatOut, FloatOut) {
        float carry = 0.0f;
        for (size_t i = 0; i < kBars; ++i) {
            carry = carry * 0.5f + x[i];
            a[i] = carry;
        }
    });
}
BENCHMARK(PlainRunningLoop);

// A kernel at the length of the benchmark's argument (L) and at L / 3 where it takes a second,
// shorter one.
#define KERNEL(name, call)                                                                                         \
    void name(benchmark::State& state)                                                                             \
    {                                                                                                              \
        const Series& d = Data();                                                                                  \
        const FloatIn O = d.open, H = d.high, L = d.low, C = d.close, V = d.volume;                                \
        const int n = int(state.range(0)), third = std::max(1, n / 3);                                             \
        (void)O, (void)H, (void)L, (void)C, (void)V, (void)n, (void)third;                                         \
        Run(state, [&](FloatOut a, FloatOut b, FloatOut c) {                                                       \
            (void)a, (void)b, (void)c;                                                                             \
            call;                                                                                                  \
        });                                                                                                        \
    }                                                                                                              \
    BENCHMARK(name)->Arg(14)->Arg(200);

KERNEL(SMA, CalcSMA(C, a, n, 0))
KERNEL(MovingAverage_Simple, CalcMovingAverage(C, a, float(n), 0, 0, 0))
KERNEL(MovingAverage_Exponential, CalcMovingAverage(C, a, float(n), 1, 0, 0))
KERNEL(MovingAverage_Smoothed, CalcMovingAverage(C, a, float(n), 2, 0, 0))
KERNEL(MovingAverage_Weighted, CalcMovingAverage(C, a, float(n), 3, 0, 0))
KERNEL(MovingAverage_LeastSquares, CalcMovingAverage(C, a, float(n), 4, 0, 0))
KERNEL(MovingAverage_Weighted_Shift5_Plus1, CalcMovingAverage(C, a, float(n), 100003, 1.0f, 5))
KERNEL(Bollinger_Simple, CalcBollinger(C, a, b, float(n), 2, 0))
KERNEL(Bollinger_Exponential, CalcBollinger(C, a, b, float(n), 2, 1))
KERNEL(Bollinger_Smoothed, CalcBollinger(C, a, b, float(n), 2, 2))
KERNEL(Bollinger_Weighted, CalcBollinger(C, a, b, float(n), 2, 3))
KERNEL(Keltner_Exponential, CalcKeltner(C, H, L, a, b, c, float(n), 1, 150))
KERNEL(ATR, CalcATR(C, H, L, a, float(n)))
KERNEL(RSI, CalcRSI(C, a, float(n)))
KERNEL(Stochastic_Smoothed, CalcStochastic(H, L, C, a, b, n, n, n, 0, true))
KERNEL(Stochastic_ExponentialD, CalcStochastic(H, L, C, a, b, n, n, n, 1, true))
KERNEL(SMI, CalcSMI(H, L, C, a, b, n, n, n, n))
KERNEL(Highest, CalcHighest(C, a, n))
KERNEL(Lowest, CalcLowest(C, a, n))
KERNEL(Aroon, CalcAroon(H, L, a, b, n))
KERNEL(Awesome, CalcAwesome(C, a, third, n))
KERNEL(Accelerator, CalcAccelerator(C, a, third, n, n))
KERNEL(DynamicRange, CalcDynamicRange(H, L, C, a, b, c, n, n, n))
KERNEL(GannHiLo, CalcGannHiLo(C, H, L, a, n))
KERNEL(HullMA, CalcHullMA(C, a, n))
KERNEL(GDStep, CalcGDStep(C, a, float(n), 0.7f))
KERNEL(GDStepX, CalcGDStepX(C, a, float(n), 0.7f))
KERNEL(T3_3passes, CalcT3(C, a, float(n), 0.7f, 3))
KERNEL(T3X_3passes, CalcT3X(C, a, float(n), 0.7f, 3))
// No length: both runs do the same.
KERNEL(MarketFacilitation, CalcMarketFacilitation(V, H, L, a, 1000))
KERNEL(SwingIndex, CalcSwingIndex(O, H, L, C, a, 3))

} // namespace

BENCHMARK_MAIN();
