#include "indicators/averages/kamacalc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "chart/model/scratch.h"
#include "core/kit/vectorwidth.h"

namespace kh {

namespace {

using F4 = float __attribute__((vector_size(16)));
using F8 = float __attribute__((vector_size(32)));

// Loaded through a reference: a wide vector returned by value would take a different calling
// convention in the code built for the narrow ones.
template <class V>
[[gnu::always_inline]] inline void Load(V& v, const float* p)
{
    std::memcpy(&v, p, sizeof v);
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

template <class V>
[[gnu::always_inline]] inline void SmoothingSquaredBlock(const float* x, const float* moves, int64_t i, int64_t n,
                                                         float* out)
{
    constexpr int kWidth = int(sizeof(V) / sizeof(float));
    constexpr int kVectors = int(kBlock) / kWidth;
    V volatility[kVectors] = {};
    for (int64_t j = i - n + 1; j <= i; ++j)
        for (int v = 0; v < kVectors; ++v) {
            V m;
            Load(m, moves + j + kWidth * v);
            volatility[v] += m;
        }
    for (int v = 0; v < kVectors; ++v) {
        V now, then;
        Load(now, x + i + kWidth * v);
        Load(then, x + i - n + kWidth * v);
        const V vol = volatility[v] == 0 ? V{} + 0.0001f : volatility[v];
        const V e = (now - then) / vol;
        const V sc = (e < 0 ? -e : e) * kKamaFastLessSlow + kKamaSlow;
        const V sc2 = sc * sc;
        std::memcpy(out + kWidth * v, &sc2, sizeof sc2);
    }
}

// Bars n up to `ends`, a whole number of blocks, from k[n - 1] on. The average waits on the bar
// before; each block's smoothing factors do not, so they are worked out block by block in the
// same loop, where the processor runs them meanwhile. The moves they add up are worked out once
// each, a stretch of bars at a time before its blocks: read right after being written, they would
// wait for the writes.
template <class V>
[[gnu::always_inline]] inline void Blocks(const float* in, float* k, float* moves, int64_t n, int64_t ends)
{
    constexpr int64_t kStretch = 64 * kBlock;
    auto move = [&](int64_t from, int64_t to) {
        for (int64_t j = from; j < to; ++j) {
            const float d = in[j] - in[j - 1];
            moves[j] = d < 0 ? -d : d;
        }
    };
    move(1, std::min(n, ends));
    float sc2[kBlock];
    float prev = k[n - 1];
    int64_t i = n;
    while (i < ends) {
        const int64_t stretchEnd = std::min(i + kStretch, ends);
        move(i, stretchEnd);
        for (; i < stretchEnd; i += kBlock) {
            SmoothingSquaredBlock<V>(in, moves, i, n, sc2);
            for (int64_t j = 0; j < kBlock; ++j) {
                prev = prev + sc2[j] * (in[i + j] - prev);
                k[i + j] = prev;
            }
        }
    }
}

void BlocksOfFour(const float* in, float* k, float* moves, int64_t n, int64_t ends)
{
    Blocks<F4>(in, k, moves, n, ends);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight lanes take half the instructions for the factors, which then keep up with the average's
// chain. Only vector instructions change: no fused multiply-add, so the same roundings.
[[gnu::target("avx")]] void BlocksOfEight(const float* in, float* k, float* moves, int64_t n, int64_t ends)
{
    Blocks<F8>(in, k, moves, n, ends);
}
#else
void BlocksOfEight(const float* in, float* k, float* moves, int64_t n, int64_t ends)
{
    BlocksOfFour(in, k, moves, n, ends);
}
#endif

} // namespace

bool KamaLanesRun(eKamaLanes lanes)
{
#if defined(__x86_64__) && defined(__GNUC__)
    const bool avx = UseAvx();
#else
    constexpr bool avx = false;
#endif
    return lanes == eKamaLanes::Four || avx;
}

void CalcKAMA(FloatIn x, FloatOut k, int n)
{
    CalcKAMA(x, k, n, eKamaLanes::Eight);  // four where the processor has no eight
}

void CalcKAMA(FloatIn x, FloatOut k, int n, eKamaLanes lanes)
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
    const int64_t ends = n + (bars - n) / kBlock * kBlock;  // bars up to here go in blocks
    Scratch<float> moves(ends);
    if (lanes == eKamaLanes::Eight && KamaLanesRun(lanes))
        BlocksOfEight(in, k.data(), moves.data(), n, ends);
    else
        BlocksOfFour(in, k.data(), moves.data(), n, ends);
    float prev = k[size_t(ends - 1)];
    for (int64_t i = ends; i < bars; ++i) {
        prev = prev + SmoothingSquared(in, i, n) * (in[i] - prev);
        k[size_t(i)] = prev;
    }
}

} // namespace kh
