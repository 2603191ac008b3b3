#pragma once
// The mean and mean deviation of the windows of CCI and Woodie's CCI, many bars at a time.
//
// Each bar's mean and mean deviation over its window are summed in float from its own bar back,
// as the values were always made. B bars at once run their sums side by side (the same order
// within each bar), so the additions of one bar no longer wait on each other. A distance taken in
// float is the one taken in double and rounded to float (exactly so unless a window holds values
// 2^29 apart), and stays in vector registers. The widest vector registers the processor has run
// the lanes (KH_VECTOR_WIDTH may cap them): the values are the same in any of them.

#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>

#include "core/kit/vectorlanes.h"
#include "core/kit/vectorwidth.h"

namespace kh {

// The most bars a block holds in any build.
inline constexpr size_t kCCIMaxBlock = 96;

// The B bars from i, each with a window of `len` bars (i >= len - 1): `centre` the window's sum
// over len, `dev` the sum of the distances from it.
template <size_t B>
[[gnu::always_inline]] inline void CCIWindows(std::span<const float> x, size_t i, size_t len, float* centre, float* dev)
{
    float sum[B] = {};
    for (size_t j = 0; j < len; ++j)
        for (size_t k = 0; k < B; ++k)
            sum[k] += x[i + k - j];
    for (size_t k = 0; k < B; ++k) {
        centre[k] = sum[k] / float(len);
        dev[k] = 0;
    }
    for (size_t j = 0; j < len; ++j)
        for (size_t k = 0; k < B; ++k)
            dev[k] += std::fabs(x[i + k - j] - centre[k]);
}

// The same for kVectors vectors of kLanes bars, written with explicit vectors so that the sums stay
// in registers: the centres are read from memory by the subtractions (loads are cheap here, the
// adders are what the windows wait on), which leaves registers for enough sums side by side to
// cover the adders' latency.
template <size_t kLanes, size_t kVectors>
[[gnu::always_inline]] inline void CCIWindowLanes(const float* x, size_t i, size_t len, float* centre, float* dev)
{
    using Lanes = FloatLanes<kLanes>;
    using Mask = IntLanes<kLanes>;
    Lanes sum[kVectors] = {};
    const float* at = x + i;
    for (size_t j = 0; j < len; ++j, --at)
        for (size_t v = 0; v < kVectors; ++v) {
            Lanes w;
            std::memcpy(&w, at + v * kLanes, sizeof w);
            sum[v] += w;
        }
    alignas(64) Lanes c[kVectors];
    for (size_t v = 0; v < kVectors; ++v) {
        c[v] = sum[v] / float(len);
        sum[v] = Lanes{};
    }
    const Mask magnitude = Mask{} + 0x7fffffff;
    at = x + i;
    for (size_t j = 0; j < len; ++j, --at)
        for (size_t v = 0; v < kVectors; ++v) {
            Lanes w;
            std::memcpy(&w, at + v * kLanes, sizeof w);
            sum[v] += Lanes(Mask(w - c[v]) & magnitude);
        }
    std::memcpy(centre, c, sizeof c);
    std::memcpy(dev, sum, sizeof sum);
}

// finish(i, count, centre, dev) for the bars from `from` (at least len - 1) to n, kLanes ×
// kVectors at a time.
template <size_t kLanes, size_t kVectors, class Finish>
[[gnu::always_inline]] inline void CCIBlocks(std::span<const float> x, size_t from, size_t n, size_t len, Finish& finish)
{
    constexpr size_t B = kLanes * kVectors;
    static_assert(B <= kCCIMaxBlock);
    float centre[B], dev[B];
    size_t i = from;
    for (; i + B <= n; i += B) {
        CCIWindowLanes<kLanes, kVectors>(x.data(), i, len, centre, dev);
        finish(i, B, centre, dev);
    }
    for (; i < n; ++i) {
        CCIWindows<1>(x, i, len, centre, dev);
        finish(i, 1, centre, dev);
    }
}

// Eight registers of sums in each build: two adders of three cycles' latency are busy with six.
template <class Finish>
void CCIBlocksSse(std::span<const float> x, size_t from, size_t n, size_t len, Finish& finish)
{
    CCIBlocks<4, 8>(x, from, n, len, finish);
}

#if defined(__x86_64__) && defined(__GNUC__)
template <class Finish>
__attribute__((target("avx"))) void CCIBlocksAvx(std::span<const float> x, size_t from, size_t n, size_t len, Finish& finish)
{
    CCIBlocks<8, 8>(x, from, n, len, finish);
}

template <class Finish>
__attribute__((target("avx512f"))) void CCIBlocksAvx512(std::span<const float> x, size_t from, size_t n, size_t len,
                                                        Finish& finish)
{
    CCIBlocks<16, 6>(x, from, n, len, finish);
}
#endif

// The blocks on the widest vectors `width` allows of those the processor has.
template <class Finish>
void CCIBlocksOfWidth(eVectorCap width, std::span<const float> x, size_t from, size_t n, size_t len, Finish finish)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (width == eVectorCap::Avx512 && ProcessorVectorUnits().avx512f)
        return CCIBlocksAvx512(x, from, n, len, finish);
    if (width != eVectorCap::Plain && ProcessorVectorUnits().avx)
        return CCIBlocksAvx(x, from, n, len, finish);
#endif
    CCIBlocksSse(x, from, n, len, finish);
}

// The width the run-time dispatches take (KH_VECTOR_WIDTH).
inline eVectorCap CCIWidthInUse() { return UseAvx512() ? eVectorCap::Avx512 : UseAvx() ? eVectorCap::Avx2 : eVectorCap::Plain; }

} // namespace kh
