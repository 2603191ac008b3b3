#pragma once
// The calculations of the volume family as pure functions over spans: copies with the feed's
// gaps repaired, buy/sell splits, the volume-at-price bins and the volume-weighted average.
// Every function writes only inside its outputs and reads only the bars all its inputs have.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/kit/vectorwidth.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kh {

// Values the feed leaves empty (0) or fills with nonsense (above 500,000,000) take the previous
// output; bar 0 is kept as it is.
inline constexpr float kRepairAbove = 500'000'000.0f;

inline void CopyRepaired(std::span<const float> in, std::span<float> out)
{
    const size_t n = std::min(in.size(), out.size());
    for (size_t i = 0; i < n; ++i) {
        out[i] = in[i];
        if (i > 0 && (in[i] == 0.0f || in[i] > kRepairAbove))
            out[i] = out[i - 1];
    }
}

inline void CopyPlain(std::span<const float> in, std::span<float> out)
{
    const size_t n = std::min(in.size(), out.size());
    std::copy_n(in.begin(), n, out.begin());
}

// The sell side hangs below zero: its sign is flipped, so no selling reads -0.
inline void CopyNegated(std::span<const float> in, std::span<float> out)
{
    const size_t n = std::min(in.size(), out.size());
    for (size_t i = 0; i < n; ++i)
        out[i] = -in[i];
}

// Buy minus sell volume.
inline void VolumeDelta(std::span<const float> buy, std::span<const float> sell, std::span<float> out)
{
    const size_t n = std::min({buy.size(), sell.size(), out.size()});
    for (size_t i = 0; i < n; ++i)
        out[i] = buy[i] - sell[i];
}

// Percentage of a bar's volume that was buying; 50 for a bar without volume.
inline void BuyShare(std::span<const float> buy, std::span<const float> sell, std::span<float> out)
{
    const size_t n = std::min({buy.size(), sell.size(), out.size()});
    for (size_t i = 0; i < n; ++i) {
        const float total = sell[i] + buy[i];
        out[i] = total == 0.0f ? 50.0f : buy[i] / total * 100.0f;
    }
}

// Volume by price over the most recent bars.
struct sVolumeBins {
    static constexpr int kMaxBins = 201;
    bool has = false;          // a profile exists (its bin height may be any value, 1.0 included)
    int count = 0;
    float height = 1.0f;
    float largest = 1.0f;      // at least 1
    std::array<float, kMaxBins> volume{};
    std::array<float, kMaxBins> lower{};
};

// The price range of the last `calcBars` bars cut into `bins` equal bins; each bar's volume is
// spread evenly over the bins its high-low range touches. The range is seeded from the first
// bar of the window, so prices above a million and negative values are binned as well.
inline sVolumeBins CalcVolumeBins(std::span<const float> volume, std::span<const float> high,
                                  std::span<const float> low, int32_t calcBars, int32_t bins)
{
    sVolumeBins p;
    const int64_t n = int64_t(std::min({volume.size(), high.size(), low.size()}));
    if (n == 0 || calcBars <= 0 || bins < 1 || bins > sVolumeBins::kMaxBins)
        return p;
    const int64_t first = std::max<int64_t>(0, n - calcBars);
    bool seeded = false;
    float hi = 0, lo = 0;
    for (int64_t i = first; i < n; ++i) {
        if (!std::isfinite(high[size_t(i)]) || !std::isfinite(low[size_t(i)]))
            continue;
        hi = seeded ? std::max(hi, high[size_t(i)]) : high[size_t(i)];
        lo = seeded ? std::min(lo, low[size_t(i)]) : low[size_t(i)];
        seeded = true;
    }
    if (!seeded)
        return p;
    const float h = (hi - lo) / float(bins);
    p.count = bins;
    for (int j = 0; j < bins; ++j)
        p.lower[size_t(j)] = float(j) * h + lo;
    if (!(h > 0.0f) || !std::isfinite(h))
        return p;  // every bar at one price: no profile
    for (int64_t i = first; i < n; ++i) {
        const float v = volume[size_t(i)];
        const float l = (low[size_t(i)] - lo) / h;
        const float u = (high[size_t(i)] - lo) / h;
        if (!std::isfinite(v) || !std::isfinite(l) || !std::isfinite(u))
            continue;
        // Within the range the quotients lie in 0..bins; outside it the bar is skipped.
        if (l >= float(bins) || u < 0.0f)
            continue;
        const int lb = std::max(int(l), 0);
        const int ub = std::min(int(u), bins - 1);
        if (ub < lb)
            continue;
        const float share = v / float(ub - lb + 1);
        for (int j = lb; j <= ub; ++j)
            p.volume[size_t(j)] += share;
    }
    for (int j = 0; j < bins; ++j)
        p.largest = std::max(p.largest, p.volume[size_t(j)]);
    p.height = h;
    p.has = true;
    return p;
}

// A chunk of VWAP's bars between their window sums and their outputs: the sums of each bar
// (double), then its average and variance, then the outputs of the chunk.
struct sVWAPChunk {
    static constexpr int64_t kBars = 256;
    double pv[kBars], w[kBars], s1[kBars], s2[kBars], ref[kBars], count[kBars];
    double var[kBars];
    float avg[kBars];
};

// Average and variance of the chunk's bars before n: float(pv / w), and around it
// max(0, s2 − c (2 s1 − count c)) / count with c = average − ref. Every bar's, whether its window
// is whole or not: the caller keeps what applies. Each lane makes one bar's operations in order.
// From bar t on, in whole vectors; returns the first bar left.
inline int64_t VWAPMomentsSse2(sVWAPChunk& c, int64_t t, int64_t n)
{
#if defined(__SSE2__)
    const __m128d two = _mm_set1_pd(2.0), zero = _mm_setzero_pd();
    for (; t + 2 <= n; t += 2) {
        const __m128 avg = _mm_cvtpd_ps(_mm_div_pd(_mm_loadu_pd(c.pv + t), _mm_loadu_pd(c.w + t)));
        const __m128d count = _mm_loadu_pd(c.count + t);
        const __m128d d = _mm_sub_pd(_mm_cvtps_pd(avg), _mm_loadu_pd(c.ref + t));
        const __m128d inner = _mm_sub_pd(_mm_mul_pd(two, _mm_loadu_pd(c.s1 + t)), _mm_mul_pd(count, d));
        // max(x, 0): x where x > 0, else 0 (a NaN too), as std::max(0.0, x) has it.
        const __m128d spread = _mm_max_pd(_mm_sub_pd(_mm_loadu_pd(c.s2 + t), _mm_mul_pd(d, inner)), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(c.avg + t), _mm_castps_si128(avg));
        _mm_storeu_pd(c.var + t, _mm_div_pd(spread, count));
    }
#endif
    return t;
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) inline int64_t VWAPMomentsAvx2(sVWAPChunk& c, int64_t t, int64_t n)
{
    const __m256d two = _mm256_set1_pd(2.0), zero = _mm256_setzero_pd();
    for (; t + 4 <= n; t += 4) {
        const __m128 avg = _mm256_cvtpd_ps(_mm256_div_pd(_mm256_loadu_pd(c.pv + t), _mm256_loadu_pd(c.w + t)));
        const __m256d count = _mm256_loadu_pd(c.count + t);
        const __m256d d = _mm256_sub_pd(_mm256_cvtps_pd(avg), _mm256_loadu_pd(c.ref + t));
        const __m256d inner = _mm256_sub_pd(_mm256_mul_pd(two, _mm256_loadu_pd(c.s1 + t)), _mm256_mul_pd(count, d));
        const __m256d spread = _mm256_max_pd(_mm256_sub_pd(_mm256_loadu_pd(c.s2 + t), _mm256_mul_pd(d, inner)), zero);
        _mm_storeu_ps(c.avg + t, avg);
        _mm256_storeu_pd(c.var + t, _mm256_div_pd(spread, count));
    }
    return t;
}
#endif

inline void VWAPMomentAt(sVWAPChunk& c, int64_t t)
{
    const float avg = float(c.pv[t] / c.w[t]);
    const double d = double(avg) - c.ref[t];
    c.avg[t] = avg;
    c.var[t] = std::max(0.0, c.s2[t] - d * (2.0 * c.s1[t] - c.count[t] * d)) / c.count[t];
}

// The outputs of the chunk's bars from t on, in whole vectors (returns the first bar left): the
// average, and the bands at the square root of the variance, rounded to float, times
// `deviations` around it.
inline int64_t VWAPBandsSse2(const sVWAPChunk& c, int64_t t, int64_t n, double deviations, float* average, float* upper,
                             float* lower)
{
#if defined(__SSE2__)
    const __m128d times = _mm_set1_pd(deviations);
    for (; t + 2 <= n; t += 2) {
        const __m128d sigma = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_sqrt_pd(_mm_loadu_pd(c.var + t))));
        const __m128 two = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c.avg + t)));
        const __m128d avg = _mm_cvtps_pd(two), spread = _mm_mul_pd(sigma, times);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(average + t), _mm_castps_si128(two));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(upper + t), _mm_castps_si128(_mm_cvtpd_ps(_mm_add_pd(avg, spread))));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(lower + t), _mm_castps_si128(_mm_cvtpd_ps(_mm_sub_pd(avg, spread))));
    }
#endif
    return t;
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) inline int64_t VWAPBandsAvx2(const sVWAPChunk& c, int64_t t, int64_t n, double deviations,
                                                             float* average, float* upper, float* lower)
{
    const __m256d times = _mm256_set1_pd(deviations);
    for (; t + 4 <= n; t += 4) {
        const __m256d sigma = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_sqrt_pd(_mm256_loadu_pd(c.var + t))));
        const __m128 four = _mm_loadu_ps(c.avg + t);
        const __m256d avg = _mm256_cvtps_pd(four), spread = _mm256_mul_pd(sigma, times);
        _mm_storeu_ps(average + t, four);
        _mm_storeu_ps(upper + t, _mm256_cvtpd_ps(_mm256_add_pd(avg, spread)));
        _mm_storeu_ps(lower + t, _mm256_cvtpd_ps(_mm256_sub_pd(avg, spread)));
    }
    return t;
}
#endif

inline void VWAPBandsAt(const sVWAPChunk& c, int64_t t, double deviations, float* average, float* upper, float* lower)
{
    const double avg = c.avg[t], sigma = float(std::sqrt(c.var[t]));
    average[t] = c.avg[t];
    upper[t] = float(avg + sigma * deviations);
    lower[t] = float(avg - sigma * deviations);
}

// The volume-weighted average of `price` with bands at `deviations` population standard
// deviations of the price around it. `period` > 0: a rolling window of that many bars (fewer at
// the start). `period` == 0: anchored windows that restart where `keys` changes; without keys
// every output is 0. A window without volume carries the previous bar's values (the price
// itself at bar 0), so an empty stretch does not drag the price scale to zero. Bands open once
// the window lies whole after bar 0.
//
// The window's sums are kept in double and moved one bar at a time; they start afresh around a
// recent price once the window has turned over, so their rounding does not build up and the
// squares stay near the spread they measure. A window holding a value that is not finite is
// summed bar by bar as written, so it gives what the direct sums give.
inline void CalcVWAP(std::span<const float> price, std::span<const float> volume, std::span<const int64_t> keys,
                     int32_t period, double deviations, std::span<float> average, std::span<float> upper,
                     std::span<float> lower, eVectorCap width)
{
    const int64_t bars =
        int64_t(std::min({price.size(), volume.size(), average.size(), upper.size(), lower.size()}));
    const bool anchored = period == 0;
    const bool keyed = anchored && keys.size() >= size_t(bars);
    if (anchored && !keyed) {
        for (int64_t i = 0; i < bars; ++i)
            average[size_t(i)] = upper[size_t(i)] = lower[size_t(i)] = 0.0f;
        return;
    }
    // What each bar is to the window, told once: 1 traded, 2 a value that is not finite (kept
    // out of the double sums), 0 neither. On the values' bits, so that the loop runs in vector
    // registers: not finite is an exponent of all ones, traded a volume that is not ±0.
    const auto kind = std::make_unique_for_overwrite<uint8_t[]>(size_t(bars));
    for (int64_t k = 0; k < bars; ++k) {
        const uint32_t pb = std::bit_cast<uint32_t>(price[size_t(k)]), vb = std::bit_cast<uint32_t>(volume[size_t(k)]);
        const bool fine = (pb & 0x7f800000u) != 0x7f800000u && (vb & 0x7f800000u) != 0x7f800000u;
        kind[size_t(k)] = uint8_t(fine ? uint8_t((vb & 0x7fffffffu) != 0) : uint8_t(2));
    }
    // The window's bars with a value that is not finite (high half) and traded ones (low half),
    // moved with the window bar by bar.
    auto tally = [&](int64_t k) {
        const uint8_t f = kind[size_t(k)];
        return uint64_t(f & 1) | uint64_t(f >> 1) << 32;
    };
    double pv = 0, w = 0, s1 = 0, s2 = 0, ref = 0;
    uint64_t counts = 0;
    auto enter = [&](int64_t k) {
        if (kind[size_t(k)] & 2)
            return;
        const double p = price[size_t(k)], v = volume[size_t(k)], y = p - ref;
        pv += p * v;
        w += v;
        s1 += y;
        s2 += y * y;
    };
    // Taking a bar away adds its negated terms, as the sums always had it.
    auto leave = [&](int64_t k) {
        if (kind[size_t(k)] & 2)
            return;
        const double p = price[size_t(k)], v = volume[size_t(k)], y = p - ref;
        pv += -p * v;
        w += -v;
        s1 += -y;
        s2 += -y * y;
    };
    // The sums bar by bar into a chunk of bars kept in the first level of the cache, then the
    // chunk's averages and bands in vector registers: the divisions and the square root of one
    // bar no longer hold up the sums of the next ones. A bar without volume carries the previous
    // bar's values on.
    enum : uint8_t { kOpen, kWhole, kDirect, kEmpty };
    sVWAPChunk chunk;
    float directAvg[sVWAPChunk::kBars];
    double directVar[sVWAPChunk::kBars];
    uint8_t mode[sVWAPChunk::kBars];
#if defined(__x86_64__) && defined(__GNUC__)
    const bool avx2 = width != eVectorCap::Plain && ProcessorVectorUnits().avx2;
#endif
    int64_t from = 0, fresh = 0, lastKey = -1;
    for (int64_t start = 0; start < bars; start += sVWAPChunk::kBars) {
        const int64_t n = std::min(bars - start, sVWAPChunk::kBars);
        bool anyEmpty = false, anyOther = false;
        for (int64_t t = 0; t < n; ++t) {
            const int64_t i = start + t;
            if (keyed && keys[size_t(i)] != lastKey) {
                lastKey = keys[size_t(i)];
                from = i;
                fresh = i;
                counts = 0;
            }
            counts += tally(i);
            if (!anchored && i - period >= 0)
                counts -= tally(i - period);
            const uint32_t bad = uint32_t(counts >> 32), traded = uint32_t(counts);
            if (i == fresh) {
                pv = w = s1 = s2 = 0.0;
                if (std::isfinite(price[size_t(i)]))
                    ref = price[size_t(i)];
                const int64_t first = anchored ? from : std::max<int64_t>(0, i - period + 1);
                for (int64_t k = first; k <= i; ++k)
                    enter(k);
                fresh = i + std::max<int64_t>(i - first + 1, 16);
            } else {
                enter(i);
                if (!anchored && i - period >= 0)
                    leave(i - period);
            }
            if (!anchored)
                from = std::max<int64_t>(0, i - period + 1);
            const int64_t count = i - from + 1;
            const bool whole = anchored ? from > 0 : i >= period;
            chunk.pv[t] = pv;
            chunk.w[t] = w;
            chunk.s1[t] = s1;
            chunk.s2[t] = s2;
            chunk.ref[t] = ref;
            chunk.count[t] = double(count);
            mode[t] = whole ? kWhole : kOpen;
            anyOther |= !whole;
            if (bad > 0) {
                // As written: float sums from the newest bar back.
                float s = 0, sw = 0;
                for (int64_t k = i; k >= from; --k) {
                    s += price[size_t(k)] * volume[size_t(k)];
                    sw += volume[size_t(k)];
                }
                anyOther = true;
                mode[t] = kDirect;
                if (sw == 0.0f) {
                    mode[t] = kEmpty;
                    anyEmpty = true;
                    continue;
                }
                const float avg = s / sw;
                float d = 0;
                if (whole)
                    for (int64_t k = i; k >= from; --k) {
                        const float e = price[size_t(k)] - avg;
                        d += e * e;
                    }
                directAvg[t] = avg;
                directVar[t] = double(d) / double(count);
            } else if (traded == 0) {
                mode[t] = kEmpty;
                anyEmpty = true;
            }
        }
        int64_t t = 0;
#if defined(__x86_64__) && defined(__GNUC__)
        if (avx2)
            t = VWAPMomentsAvx2(chunk, t, n);
#endif
        t = VWAPMomentsSse2(chunk, t, n);
        for (; t < n; ++t)
            VWAPMomentAt(chunk, t);
        for (t = 0; t < n && anyOther; ++t) {
            if (mode[t] == kOpen)
                chunk.var[t] = 0.0;
            else if (mode[t] == kDirect) {
                chunk.avg[t] = directAvg[t];
                chunk.var[t] = directVar[t];
            }
        }
        float *const a = average.data() + start, *const u = upper.data() + start, *const l = lower.data() + start;
        t = 0;
#if defined(__x86_64__) && defined(__GNUC__)
        if (avx2)
            t = VWAPBandsAvx2(chunk, t, n, deviations, a, u, l);
#endif
        t = VWAPBandsSse2(chunk, t, n, deviations, a, u, l);
        for (; t < n; ++t)
            VWAPBandsAt(chunk, t, deviations, a, u, l);
        for (t = 0; t < n && anyEmpty; ++t) {
            if (mode[t] != kEmpty)
                continue;
            const int64_t i = start + t;
            const float carried = i > 0 ? average[size_t(i - 1)] : price[0];
            average[size_t(i)] = carried;
            upper[size_t(i)] = i > 0 ? upper[size_t(i - 1)] : carried;
            lower[size_t(i)] = i > 0 ? lower[size_t(i - 1)] : carried;
        }
    }
}

// At the width KH_VECTOR_WIDTH leaves; every width gives the same values.
inline void CalcVWAP(std::span<const float> price, std::span<const float> volume, std::span<const int64_t> keys,
                     int32_t period, double deviations, std::span<float> average, std::span<float> upper,
                     std::span<float> lower)
{
    CalcVWAP(price, volume, keys, period, deviations, average, upper, lower,
             UseAvx2() ? eVectorCap::Avx2 : eVectorCap::Plain);
}

} // namespace kh
