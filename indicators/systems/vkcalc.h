#pragma once
// The VK lines shared by VK_ALL_2 and VK Difference: a CCI-like oscillator of one series over
// windows of P − 1 bars, averaged over P bars, as e^(avg/100) and e^(−avg/100). Single
// precision in the order written but for the mean's sum; the exponential in double.
//
// Each window is summed from its own bar back, as the values were always made; many bars' windows
// run side by side in vector lanes, so a bar's additions no longer wait on each other (the same
// additions in the same order: the same values to the bit). The mean's double sums move with
// their window where every such sum is exact, so that no order can change them. Every step is
// made at each register width the processor may take (KH_VECTOR_WIDTH), with the same operations
// in the same order: each width gives the same bits.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "core/kit/vectorwidth.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace kh::vk {

namespace detail {

constexpr float kFactor = 0.015f;  // 0x3C75C28F

// The registers of one width: W floats, or W / 2 doubles (told once per width: the compiler
// loses a vector size that depends on a template's argument).
template <size_t W>
struct Lanes;
#define KH_VK_LANES(W)                                                  \
    template <>                                                         \
    struct Lanes<W> {                                                   \
        using F = float __attribute__((vector_size(4 * W)));           \
        using H = float __attribute__((vector_size(2 * W)));           \
        using D = double __attribute__((vector_size(4 * W)));          \
        using I = long long __attribute__((vector_size(4 * W)));       \
        using I32 = int __attribute__((vector_size(4 * W)));           \
    };
KH_VK_LANES(4)
KH_VK_LANES(8)
KH_VK_LANES(16)
#undef KH_VK_LANES

// A register of floats as two of doubles, and back (rounded to nearest). The build's own SSE2
// registers are told by hand: the compiler makes scalar conversions of a pair of floats.
template <size_t W>
[[gnu::always_inline]] inline void Widen(const typename Lanes<W>::F& v, typename Lanes<W>::D& lo, typename Lanes<W>::D& hi)
{
    using L = Lanes<W>;
#if defined(__x86_64__) && defined(__GNUC__)
    if constexpr (W == 4) {
        lo = typename L::D(_mm_cvtps_pd(__m128(v)));
        hi = typename L::D(_mm_cvtps_pd(_mm_movehl_ps(__m128(v), __m128(v))));
        return;
    }
#endif
    typename L::H l, h;
    std::memcpy(&l, &v, sizeof l);
    std::memcpy(&h, reinterpret_cast<const char*>(&v) + sizeof l, sizeof h);
    lo = __builtin_convertvector(l, typename L::D);
    hi = __builtin_convertvector(h, typename L::D);
}

template <size_t W>
[[gnu::always_inline]] inline void Narrow(const typename Lanes<W>::D& lo, const typename Lanes<W>::D& hi,
                                          typename Lanes<W>::F& v)
{
    using L = Lanes<W>;
#if defined(__x86_64__) && defined(__GNUC__)
    if constexpr (W == 4) {
        v = typename L::F(_mm_movelh_ps(_mm_cvtpd_ps(__m128d(lo)), _mm_cvtpd_ps(__m128d(hi))));
        return;
    }
#endif
    const typename L::H l = __builtin_convertvector(lo, typename L::H), h = __builtin_convertvector(hi, typename L::H);
    std::memcpy(&v, &l, sizeof l);
    std::memcpy(reinterpret_cast<char*>(&v) + sizeof l, &h, sizeof h);
}

// The oscillator at one bar over the `m` bars ending at it. The mean's sum is in double: a flat
// window's mean is then its value and its oscillator 0 (in single precision it missed the value
// and swung the lines widely).
inline float Oscillator(const float* x, size_t i, size_t m)
{
    double sum = 0;
    for (size_t j = 0; j < m; ++j)
        sum += x[i - j];
    const float mean = float(sum / double(m));
    float dev = 0;
    for (size_t j = 0; j < m; ++j)
        dev += std::fabs(x[i - j] - mean);
    dev /= float(m);
    return dev != 0.0f ? (x[i] - mean) / (kFactor * dev) : 0.0f;
}

// Whether every sum of up to m + 2 of the `count` values from `x` on, added or taken away, is
// exact in double: then a window's sum is the same in any order, and moves with its window.
// Each value is a whole multiple of the smallest one's last bit and the largest is below
// 2^(its exponent + 1); the sums stay within 53 bits of that last bit. Values that are not
// finite never are. On the bits of |x|, ordered as the values are; 0 counts as the largest for
// the least.
template <size_t W>
[[gnu::always_inline]] inline bool SumsAreExact(const float* x, size_t count, size_t m)
{
    using V = typename Lanes<W>::I32;
    constexpr int32_t kNone = std::numeric_limits<int32_t>::max();
    V top = {}, least = V{} + kNone;
    size_t i = 0;
    for (; i + W <= count; i += W) {
        V a;
        std::memcpy(&a, x + i, sizeof a);
        a &= 0x7fffffff;
        const V higher = a > top, zero = a == 0;
        top = (a & higher) | (top & ~higher);
        const V key = a | zero;  // 0 becomes -1, all bits set
        const V lower = (key < least) & ~zero;
        least = (key & lower) | (least & ~lower);
    }
    int32_t tops[W], leasts[W];
    std::memcpy(tops, &top, sizeof tops);
    std::memcpy(leasts, &least, sizeof leasts);
    int32_t hi = *std::max_element(tops, tops + W), lo = *std::min_element(leasts, leasts + W);
    for (; i < count; ++i) {
        const int32_t a = std::bit_cast<int32_t>(x[i]) & 0x7fffffff;
        hi = std::max(hi, a);
        lo = std::min(lo, a == 0 ? kNone : a);
    }
    if (hi >= 0x7f800000)
        return false;
    if (hi == 0)
        return true;
    const int high = hi >> 23, low = std::max(lo >> 23, 1);
    return high - low + int(std::bit_width(m + 2)) <= 29;
}

// The window sums of the bars from `a` to `b` (a multiple of 4 bars) into `sums`, each from the
// one before it: four runs side by side, each from a sum of its first window. Only for exact sums.
inline void MovingSums(const float* x, size_t a, size_t b, size_t m, double* sums)
{
    const size_t q = (b - a) / 4;
    double s[4] = {};
    for (size_t c = 0; c < 4; ++c) {
        for (size_t j = 0; j < m; ++j)
            s[c] += double(x[a + c * q - j]);
        sums[c * q] = s[c];
    }
    for (size_t t = 1; t < q; ++t)
        for (size_t c = 0; c < 4; ++c) {
            const size_t i = a + c * q + t;
            s[c] += double(x[i]) - double(x[i - m]);
            sums[c * q + t] = s[c];
        }
}

// From this window on, a moving sum costs less than summing each window in lanes.
constexpr size_t kMovingFrom = 6;

// The oscillator for the bars from `from` to n, 4·W at a time, side by side in vector lanes (the
// same operations in the same order as one bar's, the window sums taken as they move where they
// are exact); the bars left over are for the one-bar form.
template <size_t W>
[[gnu::always_inline]] inline size_t OscillatorBlocks(const float* x, size_t from, size_t n, size_t m, float* osc)
{
    using L = Lanes<W>;
    using F = typename L::F;
    using D = typename L::D;
    constexpr size_t N = 4, kBars = N * W, kChunk = 256;
    static_assert(kChunk % kBars == 0);
    double sums[kChunk];
    size_t i = from;
    while (i + kBars <= n) {
        const size_t start = i, end = i + std::min(kChunk, (n - i) / kBars * kBars);
        const bool moving = m >= kMovingFrom && SumsAreExact<W>(x + start + 1 - m, end - start + m - 1, m);
        if (moving)
            MovingSums(x, start, end, m, sums);
        for (; i < end; i += kBars) {
            D sum[2 * N] = {};
            if (moving) {
                std::memcpy(&sum, sums + (i - start), sizeof sum);
            } else {
                for (size_t j = 0; j < m; ++j)
                    for (size_t k = 0; k < N; ++k) {
                        F v;
                        std::memcpy(&v, x + i + W * k - j, sizeof v);
                        D lo, hi;
                        Widen<W>(v, lo, hi);
                        sum[2 * k] += lo;
                        sum[2 * k + 1] += hi;
                    }
            }
            F mean[N], dev[N] = {};
            for (size_t k = 0; k < N; ++k)
                Narrow<W>(sum[2 * k] / double(m), sum[2 * k + 1] / double(m), mean[k]);
            for (size_t j = 0; j < m; ++j)
                for (size_t k = 0; k < N; ++k) {
                    F v;
                    std::memcpy(&v, x + i + W * k - j, sizeof v);
                    const F d = v - mean[k];
                    // |d|: the sign bit cleared
                    typename L::I32 bits;
                    std::memcpy(&bits, &d, sizeof bits);
                    bits &= 0x7fffffff;
                    F a;
                    std::memcpy(&a, &bits, sizeof a);
                    dev[k] += a;
                }
            for (size_t k = 0; k < N; ++k) {
                F v;
                std::memcpy(&v, x + i + W * k, sizeof v);
                const F d = dev[k] / float(m);
                const F o = (v - mean[k]) / (kFactor * d);
                typename L::I32 keep = d != 0.0f, bits;
                std::memcpy(&bits, &o, sizeof bits);
                bits &= keep;
                std::memcpy(osc + i + W * k, &bits, sizeof bits);
            }
        }
    }
    return i;
}

inline size_t OscillatorBlocksSse(const float* x, size_t from, size_t n, size_t m, float* osc)
{
    return OscillatorBlocks<4>(x, from, n, m, osc);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) inline size_t OscillatorBlocksAvx2(const float* x, size_t from, size_t n, size_t m,
                                                                   float* osc)
{
    return OscillatorBlocks<8>(x, from, n, m, osc);
}

__attribute__((target("avx512f"))) inline size_t OscillatorBlocksAvx512(const float* x, size_t from, size_t n, size_t m,
                                                                       float* osc)
{
    return OscillatorBlocks<16>(x, from, n, m, osc);
}
#endif

// The widest registers the processor has, under KH_VECTOR_WIDTH.
inline size_t OscillatorBlocksOfThisProcessor(const float* x, size_t from, size_t n, size_t m, float* osc)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (UseAvx512())
        return OscillatorBlocksAvx512(x, from, n, m, osc);
    if (UseAvx2())
        return OscillatorBlocksAvx2(x, from, n, m, osc);
#endif
    return OscillatorBlocksSse(x, from, n, m, osc);
}

// e^y and e^−y of each lane of `y` within ±80 (the lines past that are beyond what a float holds,
// or 0, and take the library's): 2^±k · e^±r with r within ±ln2/2, e^±r the even part of its series
// to the 12th power plus or minus the odd part to the 11th: within 1e-14 of the library's, far
// below a float's rounding step. The same operations in the same order at every width.
template <size_t W>
[[gnu::always_inline]] inline void ExpBoth(const typename Lanes<W>::D& y, typename Lanes<W>::D& up, typename Lanes<W>::D& down)
{
    using D = typename Lanes<W>::D;
    using I = typename Lanes<W>::I;
    constexpr double kShift = 0x1.8p52;  // adding it rounds to a whole number in the low bits
    constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
    constexpr double kEven[] = {1.0 / 479001600, 1.0 / 3628800, 1.0 / 40320, 1.0 / 720, 1.0 / 24, 0.5, 1.0};
    constexpr double kOdd[] = {1.0 / 39916800, 1.0 / 362880, 1.0 / 5040, 1.0 / 120, 1.0 / 6, 1.0};
    const D kd = y * 1.4426950408889634 + kShift;
    const D whole = kd - kShift;
    const D r = (y - whole * kLn2Hi) - whole * kLn2Lo;
    const D r2 = r * r;
    D even = r2 * kEven[0] + kEven[1];
    D odd = r2 * kOdd[0] + kOdd[1];
    for (size_t t = 2; t < std::size(kEven); ++t) {
        even = even * r2 + kEven[t];
        if (t < std::size(kOdd))
            odd = odd * r2 + kOdd[t];
    }
    odd *= r;
    I bits, shiftBits;
    std::memcpy(&bits, &kd, sizeof bits);
    const D shift = D{} + kShift;
    std::memcpy(&shiftBits, &shift, sizeof shiftBits);
    const I k = bits - shiftBits;
    const I upBits = (k + 1023) << 52, downBits = (1023 - k) << 52;
    D upScale, downScale;
    std::memcpy(&upScale, &upBits, sizeof upScale);
    std::memcpy(&downScale, &downBits, sizeof downScale);
    up = (even + odd) * upScale;
    down = (even - odd) * downScale;
}

// The lines of `count` bars (at most N·W) from `up` on, from the exponents `y` (s/100 of each bar,
// W to a register): the series above within ±80, the library's beyond, whatever the width.
template <size_t W, size_t N>
[[gnu::always_inline]] inline void LinesOfExponents(const typename Lanes<W>::F (&y)[N], float* up, float* down,
                                                    size_t count)
{
    using L = Lanes<W>;
    constexpr size_t kHalf = W / 2;
    float ups[N * W], downs[N * W];
    const bool whole = count == N * W;
    float* const u = whole ? up : ups;
    float* const d = whole ? down : downs;
    typename L::I inRange = {};
    inRange = ~inRange;
    for (size_t k = 0; k < N; ++k) {
        typename L::D v[2], e[2], r[2];
        Widen<W>(y[k], v[0], v[1]);
        for (size_t h = 0; h < 2; ++h) {
            ExpBoth<W>(v[h], e[h], r[h]);
            inRange &= (v[h] <= 80.0) & (v[h] >= -80.0);
        }
        typename L::F eu, ed;
        Narrow<W>(e[0], e[1], eu);
        Narrow<W>(r[0], r[1], ed);
        std::memcpy(u + k * W, &eu, sizeof eu);
        std::memcpy(d + k * W, &ed, sizeof ed);
    }
    long long lanes[kHalf];
    std::memcpy(lanes, &inRange, sizeof lanes);
    if (std::find(lanes, lanes + kHalf, 0) != lanes + kHalf) {
        float all[N * W];
        std::memcpy(all, &y, sizeof all);
        for (size_t l = 0; l < N * W; ++l) {
            const double v = all[l];
            if (!(std::fabs(v) <= 80)) {
                // e^(-s/100) is the reciprocal of e^(s/100).
                const double e = std::exp(v);
                u[l] = float(e);
                d[l] = float(1.0 / e);
            }
        }
    }
    if (!whole) {
        std::copy_n(ups, count, up);
        std::copy_n(downs, count, down);
    }
}

// The lines of the bars from `p` to n over the oscillator held in `down`, from the last bar back
// (a bar's line reads the oscillator of its own bar and of those before it only), N·W bars at a
// time. Each exponent is the oscillator's mean over the `p` bars ending at its bar, summed from
// that bar back, divided by 100.
template <size_t W>
[[gnu::always_inline]] inline void LinesOfOscillator(float* up, float* down, size_t n, size_t p)
{
    using F = typename Lanes<W>::F;
    constexpr size_t N = 8, kBars = N * W;
    const float* const osc = down;
    size_t i = n;
    while (i > p) {
        const size_t count = std::min(kBars, i - p);
        i -= count;
        F y[N] = {};
        if (count == kBars) {
            for (size_t j = 0; j < p; ++j)
                for (size_t k = 0; k < N; ++k) {
                    F v;
                    std::memcpy(&v, osc + i - j + W * k, sizeof v);
                    y[k] += v;
                }
            for (F& v : y)
                v = v / float(p) / 100.0f;
        } else {
            float part[kBars] = {};
            for (size_t b = 0; b < count; ++b) {
                float t = 0;
                for (size_t j = 0; j < p; ++j)
                    t += osc[i + b - j];
                part[b] = t / float(p) / 100.0f;
            }
            std::memcpy(&y, part, sizeof y);
        }
        LinesOfExponents<W, N>(y, up + i, down + i, count);
    }
}

inline void LinesOfOscillatorSse(float* up, float* down, size_t n, size_t p)
{
    LinesOfOscillator<4>(up, down, n, p);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) inline void LinesOfOscillatorAvx2(float* up, float* down, size_t n, size_t p)
{
    LinesOfOscillator<8>(up, down, n, p);
}

__attribute__((target("avx512f"))) inline void LinesOfOscillatorAvx512(float* up, float* down, size_t n, size_t p)
{
    LinesOfOscillator<16>(up, down, n, p);
}
#endif

inline void LinesOfOscillatorOfThisProcessor(float* up, float* down, size_t n, size_t p)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (UseAvx512())
        return LinesOfOscillatorAvx512(up, down, n, p);
    if (UseAvx2())
        return LinesOfOscillatorAvx2(up, down, n, p);
#endif
    LinesOfOscillatorSse(up, down, n, p);
}

} // namespace detail

// up[i] = e^(s/100), down[i] = e^(s/−100) with s the mean of the oscillator over the `length`
// bars ending at i, from bar `length` on; 0 before it and everywhere for a length below 1. A
// length of 1 has an empty window: its oscillator is 0 and both lines are 1.
inline void CalcVKLines(std::span<const float> x, int length, std::span<float> up, std::span<float> down)
{
    using namespace detail;
    const size_t n = std::min({x.size(), up.size(), down.size()});
    const size_t p = length < 1 ? n : std::min(size_t(length), n);
    if (p < n) {
        // The oscillator is kept in `down` until the lines replace it, from the last bar back: a
        // bar's line reads the oscillator of its own bar and of those before it only.
        float* osc = down.data();
        const size_t m = p - 1;
        std::fill_n(osc, m == 0 ? n : m, 0.0f);
        if (m > 0) {
            size_t i = OscillatorBlocksOfThisProcessor(x.data(), m, n, m, osc);
            for (; i < n; ++i)
                osc[i] = Oscillator(x.data(), i, m);
        }
        LinesOfOscillatorOfThisProcessor(up.data(), down.data(), n, p);
    }
    std::fill_n(up.begin(), p, 0.0f);
    std::fill_n(down.begin(), p, 0.0f);
}

} // namespace kh::vk
