#include "indicators/averages/kamacalc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "chart/model/scratch.h"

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
// order: the same values to the bit). `moves` holds each bar's |x[j] - x[j - 1]|, worked out once
// for all the windows that hold it.
constexpr int64_t kBlock = 16;

void SmoothingSquaredBlock(const float* x, const float* moves, int64_t i, int64_t n, float* out)
{
    constexpr int kVectors = kBlock / 4;
    F4 volatility[kVectors] = {};
    for (int64_t j = i - n + 1; j <= i; ++j)
        for (int v = 0; v < kVectors; ++v)
            volatility[v] += Load4(moves + j + 4 * v);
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
    // The windows read bars the average has written by then: an input that is the output is
    // read from a copy.
    std::vector<float> copy;
    const float* in = x.data();
    if (in == k.data()) {
        copy.assign(x.begin(), x.begin() + bars);
        in = copy.data();
    }
    for (int64_t i = 0; i < std::min<int64_t>(n, bars); ++i)
        k[size_t(i)] = in[i];
    if (bars <= n)
        return;
    // The average waits on the bar before; each block's smoothing factors do not, so they are
    // worked out block by block in the same loop, where the processor runs them meanwhile. The
    // moves they add up are worked out once each, a stretch of bars at a time before its blocks:
    // read right after being written, they would wait for the writes.
    constexpr int64_t kStretch = 64 * kBlock;
    const int64_t ends = n + (bars - n) / kBlock * kBlock;  // bars up to here go in blocks
    Scratch<float> moves(ends);
    auto move = [&](int64_t from, int64_t to) {
        for (int64_t j = from; j < to; ++j) {
            const float d = in[j] - in[j - 1];
            moves[size_t(j)] = d < 0 ? -d : d;
        }
    };
    move(1, std::min<int64_t>(n, ends));
    float sc2[kBlock];
    float prev = k[size_t(n - 1)];
    int64_t i = n;
    while (i < ends) {
        const int64_t stretchEnd = std::min(i + kStretch, ends);
        move(i, stretchEnd);
        for (; i < stretchEnd; i += kBlock) {
            SmoothingSquaredBlock(in, moves.data(), i, n, sc2);
            for (int64_t j = 0; j < kBlock; ++j) {
                prev = prev + sc2[j] * (in[i + j] - prev);
                k[size_t(i + j)] = prev;
            }
        }
    }
    for (; i < bars; ++i) {
        prev = prev + SmoothingSquared(in, i, n) * (in[i] - prev);
        k[size_t(i)] = prev;
    }
}

} // namespace kh
