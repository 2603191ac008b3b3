// Numeric kernels over 100,000 bars, each beside a plain loop that reads the input and writes the
// output once (the floor any kernel has to pay), and beside the same loop carrying one value from
// bar to bar.

#include <benchmark/benchmark.h>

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

// The same with one value carried from bar to bar, as every recurrence has: the floor of the
// kernels whose order of single-precision steps is fixed.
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

#define KERNEL(name, call)                                                                                         \
    void name(benchmark::State& state)                                                                             \
    {                                                                                                              \
        const Series& d = Data();                                                                                  \
        const FloatIn O = d.open, H = d.high, L = d.low, C = d.close, V = d.volume;                                \
        (void)O, (void)H, (void)L, (void)C, (void)V;                                                               \
        Run(state, [&](FloatOut a, FloatOut b, FloatOut c) {                                                       \
            (void)a, (void)b, (void)c;                                                                             \
            call;                                                                                                  \
        });                                                                                                        \
    }                                                                                                              \
    BENCHMARK(name);

KERNEL(SMA_14, CalcSMA(C, a, 14, 0))
KERNEL(MovingAverage_Simple_14, CalcMovingAverage(C, a, 14, 0, 0, 0))
KERNEL(MovingAverage_Exponential_14, CalcMovingAverage(C, a, 14, 1, 0, 0))
KERNEL(MovingAverage_Smoothed_14, CalcMovingAverage(C, a, 14, 2, 0, 0))
KERNEL(MovingAverage_Weighted_14, CalcMovingAverage(C, a, 14, 3, 0, 0))
KERNEL(MovingAverage_LeastSquares_14, CalcMovingAverage(C, a, 14, 4, 0, 0))
KERNEL(MovingAverage_Exponential_14_Shift5_Plus1, CalcMovingAverage(C, a, 14, 100001, 1.0f, 5))
KERNEL(Bollinger_Simple_20, CalcBollinger(C, a, b, 20, 2, 0))
KERNEL(Bollinger_Exponential_20, CalcBollinger(C, a, b, 20, 2, 1))
KERNEL(Keltner_20, CalcKeltner(C, H, L, a, b, c, 20, 1, 150))
KERNEL(ATR_14, CalcATR(C, H, L, a, 14))
KERNEL(RSI_14, CalcRSI(C, a, 14))
KERNEL(Stochastic_14_3_3, CalcStochastic(H, L, C, a, b, 14, 3, 3, 0, true))
KERNEL(SMI_13_25_2_9, CalcSMI(H, L, C, a, b, 13, 25, 2, 9))
KERNEL(Highest_20, CalcHighest(C, a, 20))
KERNEL(Lowest_20, CalcLowest(C, a, 20))
KERNEL(Aroon_25, CalcAroon(H, L, a, b, 25))
KERNEL(Awesome_5_34, CalcAwesome(C, a, 5, 34))
KERNEL(Accelerator_5_34_5, CalcAccelerator(C, a, 5, 34, 5))
KERNEL(MarketFacilitation, CalcMarketFacilitation(V, H, L, a, 1000))
KERNEL(DynamicRange_13_8_8, CalcDynamicRange(H, L, C, a, b, c, 13, 8, 8))
KERNEL(GannHiLo_10, CalcGannHiLo(C, H, L, a, 10))
KERNEL(HullMA_20, CalcHullMA(C, a, 20))
KERNEL(SwingIndex, CalcSwingIndex(O, H, L, C, a, 3))
KERNEL(GDStep_5, CalcGDStep(C, a, 5, 0.7f))
KERNEL(GDStepX_5, CalcGDStepX(C, a, 5, 0.7f))
KERNEL(T3_5_3passes, CalcT3(C, a, 5, 0.7f, 3))
KERNEL(T3X_5_3passes, CalcT3X(C, a, 5, 0.7f, 3))

} // namespace

BENCHMARK_MAIN();
