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
#include <span>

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

// finish(i, count, centre, dev) for the bars from `from` (at least len - 1) to n, B at a time.
template <size_t B, class Finish>
[[gnu::always_inline]] inline void CCIBlocks(std::span<const float> x, size_t from, size_t n, size_t len, Finish& finish)
{
    float centre[B], dev[B];
    size_t i = from;
    for (; i + B <= n; i += B) {
        CCIWindows<B>(x, i, len, centre, dev);
        finish(i, B, centre, dev);
    }
    for (; i < n; ++i) {
        CCIWindows<1>(x, i, len, centre, dev);
        finish(i, 1, centre, dev);
    }
}

// Six registers of lanes in each build: enough sums side by side for the adders to be busy.
template <class Finish>
void CCIBlocksSse(std::span<const float> x, size_t from, size_t n, size_t len, Finish& finish)
{
    CCIBlocks<24>(x, from, n, len, finish);
}

#if defined(__x86_64__) && defined(__GNUC__)
template <class Finish>
__attribute__((target("avx"))) void CCIBlocksAvx(std::span<const float> x, size_t from, size_t n, size_t len, Finish& finish)
{
    CCIBlocks<48>(x, from, n, len, finish);
}

template <class Finish>
__attribute__((target("avx512f"))) void CCIBlocksAvx512(std::span<const float> x, size_t from, size_t n, size_t len,
                                                        Finish& finish)
{
    CCIBlocks<96>(x, from, n, len, finish);
}
#endif

template <class Finish>
void CCIBlocksOfThisProcessor(std::span<const float> x, size_t from, size_t n, size_t len, Finish finish)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (UseAvx512())
        return CCIBlocksAvx512(x, from, n, len, finish);
    if (UseAvx())
        return CCIBlocksAvx(x, from, n, len, finish);
#endif
    CCIBlocksSse(x, from, n, len, finish);
}

} // namespace kh
