// The averages family over 100,000 bars.

#include "bench/indicators/kindbench.h"
#include "indicators/averages/bbwidth.h"
#include "indicators/averages/bollinger.h"
#include "indicators/averages/dema.h"
#include "indicators/averages/envelope.h"
#include "indicators/averages/frama.h"
#include "indicators/averages/highest.h"
#include "indicators/averages/hmi.h"
#include "indicators/averages/hullma.h"
#include "indicators/averages/kama.h"
#include "indicators/averages/kamacalc.h"
#include "indicators/averages/keltner.h"
#include "indicators/averages/lowest.h"
#include "indicators/averages/moving.h"
#include "indicators/averages/t3.h"
#include "indicators/averages/t3x.h"
#include "indicators/averages/tma.h"
#include "indicators/averages/tsf.h"

#include <cmath>
#include <vector>

namespace kh::bench {
namespace {

void Moving(benchmark::State& state)
{
    BenchKind<CMoving>(state, [&](CMoving& ma) {
        sMovingParam p{3, float(state.range(1)), 0, int32_t(state.range(0)), 0};
        ma.ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&p), sizeof p));
    });
}
// Method (simple, exponential, smoothed, weighted, least squares) by length 14 and 200.
BENCHMARK(Moving)->ArgsProduct({{0, 1, 2, 3, 4}, {14, 200}})->Unit(benchmark::kMicrosecond);

// KAMA's step alone, its smoothing factors worked out beforehand: per bar a subtraction, a product
// and a sum, each waiting on the one before, which no reordering may shorten without changing the
// values to the bit. BuiltIn<CKAMA> is read against this floor; PlainPass carries two operations.
void KamaStepAlone(benchmark::State& state)
{
    const float* x = Bars().GetSeries(3);
    const size_t n = size_t(Bars().GetBarCount());
    std::vector<float> sc2(n), y(n);
    for (size_t i = 0; i < n; ++i)
        sc2[i] = 0.01f + 0.05f * float(i % 7);
    for (auto _ : state) {
        float prev = x[0];
        for (size_t i = 0; i < n; ++i) {
            prev = prev + sc2[i] * (x[i] - prev);
            y[i] = prev;
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(KamaStepAlone)->Unit(benchmark::kMicrosecond);

// KAMA 10 as a C library computes it: in double, the window's volatility kept as a running sum
// (one move in, one out a bar). Its values drift from the summed-window form, which is why the
// kind does not take it; its time is what "as fast as the C library" means.
void KamaRunningSumDouble(benchmark::State& state)
{
    constexpr size_t kLength = 10;
    const float* x = Bars().GetSeries(3);
    const size_t n = size_t(Bars().GetBarCount());
    std::vector<double> y(n);
    for (auto _ : state) {
        double volatility = 0;
        for (size_t j = 1; j <= kLength; ++j)
            volatility += std::fabs(double(x[j]) - x[j - 1]);
        double prev = x[kLength];
        for (size_t i = kLength + 1; i < n; ++i) {
            volatility += std::fabs(double(x[i]) - x[i - 1]) - std::fabs(double(x[i - kLength]) - x[i - kLength - 1]);
            const double er = volatility > 0 ? std::fabs(double(x[i]) - x[i - kLength]) / volatility : 0;
            const double sc = er * kKamaFastLessSlow + kKamaSlow;
            prev = prev + sc * sc * (x[i] - prev);
            y[i] = prev;
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(KamaRunningSumDouble)->Unit(benchmark::kMicrosecond);

// T3 10 (volume factor 0.7) as a C library computes it: six exponential averages in a row, in
// double, each taking the one before at the same bar, and the last four mixed by Tillson's
// weights. Read against BuiltIn<CT3>, which makes three passes of the generalised DEMA.
void T3SixAveragesDouble(benchmark::State& state)
{
    const float* x = Bars().GetSeries(3);
    const size_t n = size_t(Bars().GetBarCount());
    const double k = 2.0 / (10 + 1), keep = 1.0 - k, a = 0.7;
    const double c1 = -a * a * a, c2 = 3 * a * a + 3 * a * a * a, c3 = -6 * a * a - 3 * a - 3 * a * a * a,
                 c4 = 1 + 3 * a + a * a * a + 3 * a * a;
    std::vector<float> y(n);
    for (auto _ : state) {
        double e[6];
        for (double& v : e)
            v = x[0];
        for (size_t i = 0; i < n; ++i) {
            double in = x[i];
            for (double& v : e)
                in = v = k * in + keep * v;
            y[i] = float(c1 * e[5] + c2 * e[4] + c3 * e[3] + c4 * e[2]);
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(T3SixAveragesDouble)->Unit(benchmark::kMicrosecond);

// The triangular average of 12 as a C library computes it: one weighted sum in double (weights
// 1 … 6, 6 … 1 over 42), moved a bar at a time by the halves whose weights fall and rise. Read
// against BuiltIn<CTMA>, an average of 7 of an average of 6 over the same 12 bars.
void TrimaRunningHalvesDouble(benchmark::State& state)
{
    constexpr size_t kHalf = 6, kWindow = 2 * kHalf;
    const float* x = Bars().GetSeries(3);
    const size_t n = size_t(Bars().GetBarCount());
    const double factor = 1.0 / double(kHalf * (kHalf + 1));
    std::vector<float> y(n);
    for (auto _ : state) {
        // Window x[i - 11] … x[i]: `falling` holds the six bars whose weight drops at the next
        // bar (the oldest leaves), `rising` the five whose weight grows; the newest comes in.
        double sum = 0, falling = 0, rising = 0;
        for (size_t j = 0; j < kWindow; ++j) {
            sum += double(j < kHalf ? j + 1 : kWindow - j) * x[j];
            if (j < kHalf)
                falling += x[j];
            else if (j > kHalf)
                rising += x[j];
        }
        y[kWindow - 1] = float(sum * factor);
        for (size_t i = kWindow; i < n; ++i) {
            sum -= falling;
            falling -= x[i - kWindow];
            falling += x[i - kHalf];
            sum += rising;
            rising -= x[i - kHalf + 1];
            const double in = x[i];
            sum += in;
            rising += in;
            y[i] = float(sum * factor);
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(TrimaRunningHalvesDouble)->Unit(benchmark::kMicrosecond);

// Each kind with its built-in parameters.
KH_BENCH_KIND(CBollinger);
KH_BENCH_KIND(CBBWidth);
KH_BENCH_KIND(CDEMA);
KH_BENCH_KIND(CEnvelope);
KH_BENCH_KIND(CHighest);
KH_BENCH_KIND(CHullMA);
KH_BENCH_KIND(CKeltner);
KH_BENCH_KIND(CLowest);
KH_BENCH_KIND(CT3);
KH_BENCH_KIND(CTSF);
KH_BENCH_KIND(CFRAMA);
KH_BENCH_KIND(CHMI);
KH_BENCH_KIND(CKAMA);
KH_BENCH_KIND(CT3X);
KH_BENCH_KIND(CTMA);

} // namespace
} // namespace kh::bench
