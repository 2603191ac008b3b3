// The kinds whose windows move one bar at a time against the same formulas summed over the whole
// window at every bar (the form they had before), over 100,000 bars of a walk with flat stretches,
// bars without volume, days, and a few values that are not numbers: the same values to single-
// precision rounding (and at least as near the values worked out in double), and the same marks
// and waves.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "indicators/averages/kamacalc.h"
#include "indicators/macd/kamabinary.h"
#include "indicators/macd/macddiamond.h"
#include "indicators/systems/vkcalc.h"
#include "indicators/volume/volumecalc.h"

namespace kh::test {
namespace {

// ---- The window forms summed over the whole window at every bar. ----

template <class T>
void DirectVWAP(std::span<const float> price, std::span<const float> volume, std::span<const int64_t> keys,
                int32_t period, double deviations, std::span<float> average, std::span<float> upper,
                std::span<float> lower)
{
    const int64_t bars = int64_t(price.size());
    const bool anchored = period == 0;
    const bool keyed = anchored && keys.size() >= size_t(bars);
    int64_t n = anchored ? 0 : period;
    int64_t lastKey = -1;
    for (int64_t i = 0; i < bars; ++i) {
        if (keyed) {
            if (keys[size_t(i)] != lastKey) {
                lastKey = keys[size_t(i)];
                n = 0;
            }
            ++n;
        }
        T s = 0, w = 0;
        int64_t j = 0;
        for (int64_t k = i; n >= 1 && k >= i - n + 1 && k >= 0; --k) {
            s += T(price[size_t(k)]) * T(volume[size_t(k)]);
            w += T(volume[size_t(k)]);
            ++j;
        }
        if (n >= 1 && w == T(0)) {
            const float carried = i > 0 ? average[size_t(i - 1)] : price[0];
            average[size_t(i)] = carried;
            upper[size_t(i)] = i > 0 ? upper[size_t(i - 1)] : carried;
            lower[size_t(i)] = i > 0 ? lower[size_t(i - 1)] : carried;
            continue;
        }
        const T avg = n < 1 ? T(0) : s / w;
        average[size_t(i)] = float(avg);
        T d = 0;
        if (n >= 1 && i >= n)
            for (int64_t k = i; k >= i - n + 1; --k) {
                const T e = T(price[size_t(k)]) - avg;
                d += e * e;
            }
        if (j > 0) {
            const T sigma = T(std::sqrt(double(d) / double(j)));
            upper[size_t(i)] = float(double(avg) + double(sigma) * deviations);
            lower[size_t(i)] = float(double(avg) - double(sigma) * deviations);
        } else {
            upper[size_t(i)] = lower[size_t(i)] = float(avg);
        }
    }
}

void DirectKAMA(FloatIn x, FloatOut k, int n)
{
    const int64_t bars = int64_t(x.size());
    for (int64_t i = 0; i < std::min<int64_t>(n, bars); ++i)
        k[size_t(i)] = x[size_t(i)];
    for (int64_t i = n; i < bars; ++i) {
        const float change = x[size_t(i)] - x[size_t(i - n)];
        float volatility = 0.0f;
        for (int64_t j = i - n + 1; j <= i; ++j)
            volatility += std::fabs(x[size_t(j)] - x[size_t(j - 1)]);
        if (volatility == 0.0f)
            volatility = 0.0001f;
        const float sc = std::fabs(change / volatility) * kKamaFastLessSlow + kKamaSlow;
        const float prev = k[size_t(i - 1)];
        k[size_t(i)] = prev + sc * sc * (x[size_t(i)] - prev);
    }
}

// The wave over a given adaptive average, so the wave's own window is compared alone.
void DirectKAMABinaryWave(const std::vector<float>& x, const std::vector<float>& k, std::vector<float>& wave, int n,
                          double filter)
{
    const size_t bars = x.size(), warm = std::min(size_t(n), bars);
    for (size_t i = 0; i < warm; ++i)
        wave[i] = 0.0f;
    float low = x[warm - 1], high = x[warm - 1];
    for (size_t i = warm; i < bars; ++i) {
        float squares = 0.0f;
        for (size_t j = i - size_t(n) + 1; j <= i; ++j) {
            const float d = k[j] - k[j - 1];
            squares += d * d;
        }
        const float threshold = float(std::sqrt(double(squares / float(n))) * filter / 100.0);
        if (k[i] < k[i - 1])
            low = k[i];
        if (k[i] > k[i - 1])
            high = k[i];
        wave[i] = k[i] - low > threshold ? 1.0f : high - k[i] > threshold ? -1.0f : 0.0f;
    }
}

struct sDirectRun {
    int64_t length = 0;
    double extreme = 0;
};

void DirectStepRun(sDirectRun& r, std::span<const float> d, size_t i, bool reset, bool grow, bool low)
{
    auto pick = [low](double a, double b) { return low ? std::min(a, b) : std::max(a, b); };
    if (reset) {
        r = {};
    } else if (grow) {
        ++r.length;
        r.extreme = pick(r.extreme, d[i]);
    } else if (r.length > 0) {
        r.extreme = 0;
        for (size_t j = i + 1 - size_t(r.length); j <= i; ++j)
            r.extreme = pick(r.extreme, d[j]);
    }
}

void DirectDiamondSignals(std::span<const float> d, std::span<float> buy, std::span<float> sell, const sDiamondBands& b)
{
    const size_t n = d.size();
    sDirectRun down, up;
    bool buyArmed = false, buyDone = false, sellArmed = false, sellDone = false;
    buy[0] = sell[0] = 0.0f;
    for (size_t i = 1; i < n; ++i) {
        const double di = d[i];
        DirectStepRun(down, d, i, di > b.noiseDown, di < 0, true);
        DirectStepRun(up, d, i, di < b.noiseUp, di > 0, false);
        if (i > 2 && down.extreme - di <= b.tripDown && down.extreme < b.noiseDown)
            buyArmed = true;
        buy[i] = buyArmed && !buyDone ? 1.0f : 0.0f;
        buyDone = buyDone || buyArmed;
        if (i > 5 && di > d[i - 5]) {
            buyDone = buyArmed = false;
            down = {};
        }
        if (i > 2 && up.extreme - di >= b.tripUp && up.extreme > b.noiseUp)
            sellArmed = true;
        sell[i] = sellArmed && !sellDone ? 1.0f : 0.0f;
        sellDone = sellDone || sellArmed;
        if (i > 5 && di < d[i - 5]) {
            sellDone = sellArmed = false;
            up = {};
        }
    }
}

template <class T>
void DirectVKLines(std::span<const float> x, int length, std::span<float> up, std::span<float> down)
{
    const size_t n = x.size();
    std::fill(up.begin(), up.end(), 0.0f);
    std::fill(down.begin(), down.end(), 0.0f);
    const size_t p = size_t(length), m = p - 1;
    std::vector<T> osc(n, T(0));
    for (size_t i = std::max<size_t>(m, 1); m > 0 && i < n; ++i) {
        T sum = 0;
        for (size_t j = 0; j < m; ++j)
            sum += T(x[i - j]);
        const T mean = sum / T(m);
        T dev = 0;
        for (size_t j = 0; j < m; ++j)
            dev += std::fabs(T(x[i - j]) - mean);
        dev /= T(m);
        osc[i] = dev != T(0) ? (T(x[i]) - mean) / (T(0.015f) * dev) : T(0);
    }
    for (size_t i = p; i < n; ++i) {
        T s = 0;
        for (size_t j = 0; j < p; ++j)
            s += osc[i - j];
        s /= T(p);
        up[i] = float(std::exp(double(s / T(100))));
        down[i] = float(std::exp(double(s / T(-100))));
    }
}

// ---- The bars. ----

constexpr size_t kBars = 100'000;

// A walk around 1.1 (a currency) with one-minute bars of 1,440 to a day, flat stretches without
// volume, a few days of heavy trading, and three prices that are not numbers.
struct Walk {
    std::vector<float> price, volume, difference;
    std::vector<int64_t> days;
    Walk() : price(kBars), volume(kBars), difference(kBars), days(kBars)
    {
        std::mt19937 random(20261215);
        std::normal_distribution<double> step(0.0, 0.0004);
        std::uniform_real_distribution<float> traded(10.0f, 5000.0f);
        double p = 1.1;
        for (size_t i = 0; i < kBars; ++i) {
            const bool flat = i % 9000 >= 8800;
            if (!flat)
                p = std::max(0.2, p + step(random));
            price[i] = float(p);
            volume[i] = flat ? 0.0f : traded(random) * (i / 1440 % 17 == 3 ? 1000.0f : 1.0f);
            days[i] = int64_t(i / 1440);
            difference[i] = float(step(random) * 0.5);
        }
        for (const size_t bad : {31'000u, 31'001u, 77'777u}) {
            price[bad] = std::nanf("");
            difference[bad] = std::nanf("");
        }
    }
};

const Walk& Bars()
{
    static const Walk walk;
    return walk;
}

// Each moved value near the summed one (within what single-precision sums over a window lose:
// `near` of the lines' scale). Where the values worked out in double are given, a moved value may
// instead be nearer to those than the summed one (the summed form's own rounding), never further
// beyond `near`, and overall the moved form is at least as near.
void ExpectSame(const std::vector<float>& summed, const std::vector<float>& moved, float scale, const char* what,
                const std::vector<float>* exact = nullptr, float near = 1e-4f)
{
    ASSERT_EQ(summed.size(), moved.size());
    int shown = 0;
    double summedOff = 0, movedOff = 0;
    for (size_t i = 0; i < summed.size(); ++i) {
        const float a = summed[i], b = moved[i];
        if (std::isnan(a) || std::isnan(b)) {
            EXPECT_EQ(std::isnan(a), std::isnan(b)) << what << " bar " << i;
            continue;
        }
        const float tolerance = near * std::max({scale, std::fabs(a), std::fabs(b)});
        bool ok = std::fabs(a - b) <= tolerance;
        if (exact) {
            const double e = (*exact)[i], off = std::fabs(double(b) - e), own = std::fabs(double(a) - e);
            ok = ok || off <= own + tolerance;
            summedOff += own;
            movedOff += off;
        }
        if (!ok && shown++ < 5)
            ADD_FAILURE() << what << " bar " << i << ": " << b << " moved, " << a << " summed"
                          << (exact ? ", " + std::to_string((*exact)[i]) + " in double" : std::string());
    }
    if (exact)
        EXPECT_LE(movedOff, summedOff * 1.01 + 1e-9) << what << ": further from the values worked out in double";
}

TEST(SlidingForms, VWAPRollingAndAnchored)
{
    const Walk& w = Bars();
    for (const int32_t period : {14, 1, 400, 0}) {
        std::vector<float> a(kBars), u(kBars), l(kBars), a2(kBars), u2(kBars), l2(kBars), ae(kBars), ue(kBars),
            le(kBars);
        DirectVWAP<float>(w.price, w.volume, w.days, period, 2.0, a, u, l);
        DirectVWAP<double>(w.price, w.volume, w.days, period, 2.0, ae, ue, le);
        CalcVWAP(w.price, w.volume, w.days, period, 2.0, a2, u2, l2);
        SCOPED_TRACE(period);
        ExpectSame(a, a2, 1.0f, "average", &ae);
        ExpectSame(u, u2, 1.0f, "upper", &ue);
        ExpectSame(l, l2, 1.0f, "lower", &le);
    }
}

TEST(SlidingForms, KAMAAndItsBinaryWave)
{
    const Walk& w = Bars();
    for (const int n : {10, 1, 300}) {
        SCOPED_TRACE(n);
        std::vector<float> k(kBars), k2(kBars);
        DirectKAMA(w.price, k, n);
        CalcKAMA(w.price, k2, n);
        ExpectSame(k, k2, 1.0f, "KAMA");
        // The wave over the moved average against the wave summed over that same average: a
        // threshold met to the last bit may tip either way, so a bar may differ only where it was.
        std::vector<float> wave(kBars), wave2(kBars);
        DirectKAMABinaryWave(w.price, k2, wave, n, 15.0);
        CalcKAMABinary(w.price, wave2, n, 15.0);
        size_t differ = 0;
        for (size_t i = 0; i < kBars; ++i)
            differ += wave[i] != wave2[i];
        EXPECT_LE(differ, 2u) << "bars whose wave differs";
    }
}

TEST(SlidingForms, MACDDiamondMarksAreTheSame)
{
    const Walk& w = Bars();
    for (const sDiamondBands& b : {sDiamondBands{0.0001, -0.0001, 0.00009, -0.00009},
                                   sDiamondBands{0.0, 0.0, 0.0, 0.0}, sDiamondBands{0.0003, -0.0002, 0.0001, 0.00005}}) {
        std::vector<float> buy(kBars), sell(kBars), buy2(kBars), sell2(kBars);
        DirectDiamondSignals(w.difference, buy, sell, b);
        CalcMACDDiamondSignals(w.difference, buy2, sell2, b);
        EXPECT_EQ(buy, buy2);
        EXPECT_EQ(sell, sell2);
    }
}

TEST(SlidingForms, VKLines)
{
    const Walk& w = Bars();
    for (const int length : {14, 1, 2, 60}) {
        SCOPED_TRACE(length);
        std::vector<float> u(kBars), d(kBars), u2(kBars), d2(kBars), ue(kBars), de(kBars);
        DirectVKLines<float>(w.price, length, u, d);
        DirectVKLines<double>(w.price, length, ue, de);
        vk::CalcVKLines(w.price, length, u2, d2);
        // The summed form's float mean of a flat window missed its value, so it swung widely
        // where the oscillator is 0: the moved form is nearer the double values there. As a flat
        // stretch ends the oscillator divides by a mean deviation near 0, which magnifies single-
        // precision rounding in either form: near is 1e-3 here.
        ExpectSame(u, u2, 1.0f, "up", &ue, 1e-3f);
        ExpectSame(d, d2, 1.0f, "down", &de, 1e-3f);
    }
}

} // namespace
} // namespace kh::test
