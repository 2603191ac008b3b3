#include "indicators/averages/kamacalc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kh {

namespace {

using F4 = float __attribute__((vector_size(16)));

F4 Load4(const float* p)
{
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// sc² of bar i: the efficiency ratio over the window summed from its first bar on, as the one-bar
// form always did.
float SmoothingSquared(const float* x, int64_t i, int64_t n)
{
    const float change = x[i] - x[i - n];
    float volatility = 0.0f;
    for (int64_t j = i - n + 1; j <= i; ++j)
        volatility += std::fabs(x[j] - x[j - 1]);
    if (volatility == 0.0f)
        volatility = 0.0001f;
    const float sc = std::fabs(change / volatility) * kKamaFastLessSlow + kKamaSlow;
    return sc * sc;
}

// The same for the 16 bars from i, side by side in vector lanes (the same additions in the same
// order: the same values to the bit).
constexpr int64_t kBlock = 16;

void SmoothingSquaredBlock(const float* x, int64_t i, int64_t n, float* out)
{
    constexpr int kVectors = kBlock / 4;
    F4 volatility[kVectors] = {};
    for (int64_t j = i - n + 1; j <= i; ++j)
        for (int v = 0; v < kVectors; ++v) {
            const F4 d = Load4(x + j + 4 * v) - Load4(x + j - 1 + 4 * v);
            volatility[v] += d < 0 ? -d : d;
        }
    for (int v = 0; v < kVectors; ++v) {
        const F4 vol = volatility[v] == 0 ? F4{} + 0.0001f : volatility[v];
        const F4 e = (Load4(x + i + 4 * v) - Load4(x + i - n + 4 * v)) / vol;
        const F4 sc = (e < 0 ? -e : e) * kKamaFastLessSlow + kKamaSlow;
        const F4 sc2 = sc * sc;
        std::memcpy(out + 4 * v, &sc2, sizeof sc2);
    }
}

} // namespace

void CalcKAMA(FloatIn x, FloatOut k, int n)
{
    if (n < 1)
        return;
    const int64_t bars = int64_t(std::min(x.size(), k.size()));
    // The smoothing factors are kept in the output until the average replaces them, so the input
    // must not be the output.
    std::vector<float> copy;
    const float* in = x.data();
    if (in == k.data()) {
        copy.assign(x.begin(), x.begin() + bars);
        in = copy.data();
    }
    for (int64_t i = 0; i < std::min<int64_t>(n, bars); ++i)
        k[size_t(i)] = in[i];
    // Every bar's window first, in vector lanes and off the average's chain; then the average,
    // which waits on the bar before.
    int64_t i = n;
    for (; i + kBlock <= bars; i += kBlock)
        SmoothingSquaredBlock(in, i, n, k.data() + i);
    for (; i < bars; ++i)
        k[size_t(i)] = SmoothingSquared(in, i, n);
    if (bars <= n)
        return;
    float prev = k[size_t(n - 1)];
    for (i = n; i < bars; ++i) {
        prev = prev + k[size_t(i)] * (in[i] - prev);
        k[size_t(i)] = prev;
    }
}

} // namespace kh
