#pragma once
// The VK lines shared by VK_ALL_2 and VK Difference: a CCI-like oscillator of one series over
// windows of P − 1 bars, averaged over P bars, as e^(avg/100) and e^(−avg/100). Single
// precision in the order written but for the mean's sum; the exponential in double.
//
// Each window is summed from its own bar back, as the values were always made; many bars' windows
// run side by side in vector lanes, so a bar's additions no longer wait on each other (the same
// additions in the same order: the same values to the bit).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>

#include "core/kit/vectorwidth.h"

namespace kh::vk {

namespace detail {

constexpr float kFactor = 0.015f;  // 0x3C75C28F

using F4 = float __attribute__((vector_size(16)));
using D2 = double __attribute__((vector_size(16)));

inline F4 Load4(const float* p)
{
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

constexpr size_t kBlock = 16;
constexpr size_t kFloats = kBlock / 4, kDoubles = kBlock / 2;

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

// The same for the bars from `from` to n, B at a time, side by side in vector lanes (the same
// additions in the same order as one bar's); the bars left over are for the one-bar form. The
// lanes are as wide as the registers of the build the caller is made for.
template <size_t B>
[[gnu::always_inline]] inline size_t OscillatorBlocks(const float* x, size_t from, size_t n, size_t m, float* osc)
{
    size_t i = from;
    for (; i + B <= n; i += B) {
        double sum[B] = {};
        for (size_t j = 0; j < m; ++j)
            for (size_t k = 0; k < B; ++k)
                sum[k] += double(x[i + k - j]);
        float mean[B], dev[B] = {};
        for (size_t k = 0; k < B; ++k)
            mean[k] = float(sum[k] / double(m));
        for (size_t j = 0; j < m; ++j)
            for (size_t k = 0; k < B; ++k) {
                const float d = x[i + k - j] - mean[k];
                dev[k] += d < 0 ? -d : d;
            }
        for (size_t k = 0; k < B; ++k) {
            const float d = dev[k] / float(m);
            const float o = (x[i + k] - mean[k]) / (kFactor * d);
            osc[i + k] = d != 0 ? o : 0.0f;
        }
    }
    return i;
}

inline size_t OscillatorBlocksSse(const float* x, size_t from, size_t n, size_t m, float* osc)
{
    return OscillatorBlocks<16>(x, from, n, m, osc);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) inline size_t OscillatorBlocksAvx2(const float* x, size_t from, size_t n, size_t m,
                                                                   float* osc)
{
    return OscillatorBlocks<32>(x, from, n, m, osc);
}

__attribute__((target("avx512f"))) inline size_t OscillatorBlocksAvx512(const float* x, size_t from, size_t n, size_t m,
                                                                       float* osc)
{
    return OscillatorBlocks<64>(x, from, n, m, osc);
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

// e^y and e^−y for the kBlock values of `y`, each within ±80 (the lines past that are beyond
// what a float holds, or 0, and take the library's): 2^±k · e^±r with r within ±ln2/2, e^±r the
// even part of its series to the 12th power plus or minus the odd part to the 11th: within 1e-14
// of the library's, far below a float's rounding step. All the block's values at once, so their
// chains of multiplications run side by side.
inline void ExpBoth(const D2 (&y)[kDoubles], D2 (&up)[kDoubles], D2 (&down)[kDoubles])
{
    using I2 = long long __attribute__((vector_size(16)));
    constexpr double kShift = 0x1.8p52;  // adding it rounds to a whole number in the low bits
    constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
    constexpr double kEven[] = {1.0 / 479001600, 1.0 / 3628800, 1.0 / 40320, 1.0 / 720, 1.0 / 24, 0.5, 1.0};
    constexpr double kOdd[] = {1.0 / 39916800, 1.0 / 362880, 1.0 / 5040, 1.0 / 120, 1.0 / 6, 1.0};
    D2 kd[kDoubles], r[kDoubles], r2[kDoubles], even[kDoubles], odd[kDoubles];
    for (size_t k = 0; k < kDoubles; ++k) {
        kd[k] = y[k] * 1.4426950408889634 + kShift;
        const D2 whole = kd[k] - kShift;
        r[k] = (y[k] - whole * kLn2Hi) - whole * kLn2Lo;
        r2[k] = r[k] * r[k];
        even[k] = r2[k] * kEven[0] + kEven[1];
        odd[k] = r2[k] * kOdd[0] + kOdd[1];
    }
    for (size_t t = 2; t < std::size(kEven); ++t)
        for (size_t k = 0; k < kDoubles; ++k) {
            even[k] = even[k] * r2[k] + kEven[t];
            if (t < std::size(kOdd))
                odd[k] = odd[k] * r2[k] + kOdd[t];
        }
    const D2 shift = {kShift, kShift};
    I2 shiftBits;
    std::memcpy(&shiftBits, &shift, sizeof shiftBits);
    for (size_t k = 0; k < kDoubles; ++k) {
        odd[k] *= r[k];
        I2 bits;
        std::memcpy(&bits, &kd[k], sizeof bits);
        const I2 whole = bits - shiftBits;
        const I2 upBits = (whole + 1023) << 52, downBits = (1023 - whole) << 52;
        D2 upScale, downScale;
        std::memcpy(&upScale, &upBits, sizeof upScale);
        std::memcpy(&downScale, &downBits, sizeof downScale);
        up[k] = (even[k] + odd[k]) * upScale;
        down[k] = (even[k] - odd[k]) * downScale;
    }
}

// The oscillator's means over the `p` bars ending at each of the kBlock bars from `i`, divided by
// 100 (the exponent of the up line), as doubles in pairs.
inline void Exponents(const float* osc, size_t i, size_t p, D2 (&y)[kDoubles])
{
    F4 acc[kFloats] = {};
    for (size_t j = 0; j < p; ++j)
        for (size_t k = 0; k < kFloats; ++k)
            acc[k] += Load4(osc + i - j + 4 * k);
    for (size_t k = 0; k < kFloats; ++k) {
        const F4 v = acc[k] / float(p) / 100.0f;
        y[2 * k] = D2{v[0], v[1]};
        y[2 * k + 1] = D2{v[2], v[3]};
    }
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
        // e^(-s/100) is the reciprocal of e^(s/100).
        const auto lines = [&](size_t i, double y) {
            const double e = std::exp(y);
            up[i] = float(e);
            down[i] = float(1.0 / e);
        };
        size_t i = n;
        for (; i >= p + kBlock;) {
            i -= kBlock;
            D2 y[kDoubles], e[kDoubles], d[kDoubles];
            Exponents(osc, i, p, y);
            bool inRange = true;
            for (const D2& v : y)
                inRange &= std::fabs(v[0]) <= 80 && std::fabs(v[1]) <= 80;
            if (!inRange) {
                for (size_t k = 0; k < kBlock; ++k)
                    lines(i + k, y[k / 2][k % 2]);
                continue;
            }
            ExpBoth(y, e, d);
            for (size_t k = 0; k < kDoubles; ++k) {
                up[i + 2 * k] = float(e[k][0]);
                up[i + 2 * k + 1] = float(e[k][1]);
                down[i + 2 * k] = float(d[k][0]);
                down[i + 2 * k + 1] = float(d[k][1]);
            }
        }
        while (i-- > p) {
            float t = 0;
            for (size_t j = 0; j < p; ++j)
                t += osc[i - j];
            lines(i, double(t / float(p) / 100.0f));
        }
    }
    std::fill_n(up.begin(), p, 0.0f);
    std::fill_n(down.begin(), p, 0.0f);
}

} // namespace kh::vk
