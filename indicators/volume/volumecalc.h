#pragma once
// The calculations of the volume family as pure functions over spans: copies with the feed's
// gaps repaired, buy/sell splits, the volume-at-price bins and the volume-weighted average.
// Every function writes only inside its outputs and reads only the bars all its inputs have.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#if defined(__SSE2__)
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
                     std::span<float> lower)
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
    auto finite = [&](int64_t k) { return std::isfinite(price[size_t(k)]) && std::isfinite(volume[size_t(k)]); };
    double pv = 0, w = 0, s1 = 0, s2 = 0, ref = 0;
    int64_t bad = 0, traded = 0;  // bars of the window with a value that is not finite, with volume
    auto enter = [&](int64_t k, double sign) {
        if (!finite(k)) {
            bad += int64_t(sign);
            return;
        }
        const double p = price[size_t(k)], v = volume[size_t(k)], y = p - ref;
        pv += sign * p * v;
        w += sign * v;
        s1 += sign * y;
        s2 += sign * y * y;
        traded += v != 0.0 ? int64_t(sign) : 0;
    };
    // The sums bar by bar, then the bands in loops that run in vector registers, then the bars
    // without volume carried on in order. The bars to carry are marked, not listed: a call inside
    // the loop (a list growing) made the compiler keep every sum in memory for the whole loop.
    std::vector<double> variance(size_t(bars), 0.0);
    std::vector<uint8_t> empty(size_t(bars), 0);
    bool anyEmpty = false;
    int64_t from = 0, fresh = 0, lastKey = -1;
    for (int64_t i = 0; i < bars; ++i) {
        if (keyed && keys[size_t(i)] != lastKey) {
            lastKey = keys[size_t(i)];
            from = i;
            fresh = i;
        }
        if (i == fresh) {
            pv = w = s1 = s2 = 0.0;
            bad = traded = 0;
            if (std::isfinite(price[size_t(i)]))
                ref = price[size_t(i)];
            const int64_t first = anchored ? from : std::max<int64_t>(0, i - period + 1);
            for (int64_t k = first; k <= i; ++k)
                enter(k, 1.0);
            fresh = i + std::max<int64_t>(i - first + 1, 16);
        } else {
            enter(i, 1.0);
            if (!anchored && i - period >= 0)
                enter(i - period, -1.0);
        }
        if (!anchored)
            from = std::max<int64_t>(0, i - period + 1);
        const int64_t count = i - from + 1;
        const bool whole = anchored ? from > 0 : i >= period;
        float avg = 0.0f;
        double var = 0.0;
        if (bad > 0) {
            // As written: float sums from the newest bar back.
            float s = 0, sw = 0;
            for (int64_t k = i; k >= from; --k) {
                s += price[size_t(k)] * volume[size_t(k)];
                sw += volume[size_t(k)];
            }
            if (sw == 0.0f) {
                empty[size_t(i)] = 1;
                anyEmpty = true;
                continue;
            }
            avg = s / sw;
            float d = 0;
            if (whole)
                for (int64_t k = i; k >= from; --k) {
                    const float e = price[size_t(k)] - avg;
                    d += e * e;
                }
            var = double(d) / double(count);
        } else if (traded == 0) {
            empty[size_t(i)] = 1;
            anyEmpty = true;
            continue;
        } else {
            avg = float(pv / w);
            if (whole) {
                const double c = double(avg) - ref;
                var = std::max(0.0, s2 - c * (2.0 * s1 - double(count) * c)) / double(count);
            }
        }
        average[size_t(i)] = avg;
        variance[size_t(i)] = var;
    }
    int64_t b = 0;
#if defined(__SSE2__)
    // Two bars at a time: the square root's instruction has no errno path, which would keep the
    // loop at one bar at a time. The same roundings, lane by lane.
    const __m128d times = _mm_set1_pd(deviations);
    for (; b + 2 <= bars; b += 2) {
        const __m128d sigma = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_sqrt_pd(_mm_loadu_pd(variance.data() + b))));
        const __m128 two = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&average[size_t(b)])));
        const __m128d avg = _mm_cvtps_pd(two), spread = _mm_mul_pd(sigma, times);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&upper[size_t(b)]), _mm_castps_si128(_mm_cvtpd_ps(_mm_add_pd(avg, spread))));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&lower[size_t(b)]), _mm_castps_si128(_mm_cvtpd_ps(_mm_sub_pd(avg, spread))));
    }
#endif
    for (; b < bars; ++b) {
        const double avg = average[size_t(b)], sigma = float(std::sqrt(variance[size_t(b)]));
        upper[size_t(b)] = float(avg + sigma * deviations);
        lower[size_t(b)] = float(avg - sigma * deviations);
    }
    for (int64_t i = 0; i < bars && anyEmpty; ++i) {
        if (!empty[size_t(i)])
            continue;
        const float carried = i > 0 ? average[size_t(i - 1)] : price[0];
        average[size_t(i)] = carried;
        upper[size_t(i)] = i > 0 ? upper[size_t(i - 1)] : carried;
        lower[size_t(i)] = i > 0 ? lower[size_t(i - 1)] : carried;
    }
}

} // namespace kh
