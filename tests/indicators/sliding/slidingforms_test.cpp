// VWAP, whose window moves one bar at a time, against the same formula summed over the whole
// window at every bar (the form it had before), over 100,000 bars of a walk with flat stretches,
// bars without volume, days, and a few values that are not numbers: the same values to single-
// precision rounding, and at least as near the values worked out in double. The VK lines against
// their single-precision form, one bar at a time (to the bit), and in a flat market.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "indicators/systems/vkcalc.h"
#include "indicators/systems/vkdiff.h"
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

// The VK lines one bar at a time: the mean's sum in double, the rest in float, each window summed
// from its own bar back.
void OneBarVKLines(std::span<const float> x, int length, std::span<float> up, std::span<float> down)
{
    const size_t n = std::min({x.size(), up.size(), down.size()});
    std::fill_n(up.begin(), n, 0.0f);
    std::fill_n(down.begin(), n, 0.0f);
    if (length < 1)
        return;
    const size_t p = size_t(length), m = p - 1;
    std::vector<float> osc(n, 0.0f);
    for (size_t i = std::max<size_t>(m, 1); m > 0 && i < n; ++i) {
        double sum = 0;
        for (size_t j = 0; j < m; ++j)
            sum += x[i - j];
        const float mean = float(sum / double(m));
        float dev = 0;
        for (size_t j = 0; j < m; ++j)
            dev += std::fabs(x[i - j] - mean);
        dev /= float(m);
        osc[i] = dev != 0.0f ? (x[i] - mean) / (0.015f * dev) : 0.0f;
    }
    for (size_t i = p; i < n; ++i) {
        float s = 0;
        for (size_t j = 0; j < p; ++j)
            s += osc[i - j];
        s /= float(p);
        const double e = std::exp(double(s / 100.0f));
        up[i] = float(e);
        down[i] = float(1.0 / e);
    }
}

// ---- The bars. ----

constexpr size_t kBars = 100'000;

// A walk around 1.1 (a currency) with one-minute bars of 1,440 to a day, flat stretches without
// volume, a few days of heavy trading, and three prices that are not numbers.
struct Walk {
    std::vector<float> price, volume;
    std::vector<int64_t> days;
    Walk() : price(kBars), volume(kBars), days(kBars)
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
        }
        for (const size_t bad : {31'000u, 31'001u, 77'777u})
            price[bad] = std::nanf("");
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

TEST(SlidingForms, VKLines)
{
    // A walk without flat stretches: the lines as they were, to single-precision rounding as the
    // oscillator magnifies it (it divides by the window's mean deviation, a rounding step of the
    // mean moves it by about 1e-4), and at least as near the values worked out in double.
    std::vector<float> walk(kBars);
    std::mt19937 random(7);
    std::normal_distribution<double> step(0.0, 0.0004);
    double p = 1.1;
    for (float& v : walk)
        v = float(p = std::max(0.2, p + step(random)));
    for (const int length : {14, 1, 2, 60}) {
        SCOPED_TRACE(length);
        std::vector<float> u(kBars), d(kBars), u2(kBars), d2(kBars), ue(kBars), de(kBars);
        DirectVKLines<float>(walk, length, u, d);
        DirectVKLines<double>(walk, length, ue, de);
        vk::CalcVKLines(walk, length, u2, d2);
        ExpectSame(u, u2, 1.0f, "up", &ue, 1e-3f);
        ExpectSame(d, d2, 1.0f, "down", &de, 1e-3f);
    }
}

TEST(SlidingForms, VKLinesInBlocksEqualOneBarAtATime)
{
    // Windows side by side in blocks and the lines written back over the oscillator give the
    // values of one bar at a time to the bit: the walk with its flat stretches and values that are
    // not numbers, an infinite one and a run of growth that takes the lines past what a float holds, over
    // lengths across the block's size, outputs shorter than the input, and series shorter than
    // the window.
    std::vector<float> x = Bars().price;
    x[50'000] = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < 400; ++i)
        x[60'000 + i] = std::pow(1.1f, float(i));
    const auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i]) && !(std::isnan(a[i]) && std::isnan(b[i])))
                return ::testing::AssertionFailure() << "bar " << i << ": " << b[i] << " for " << a[i];
        return ::testing::AssertionSuccess();
    };
    struct Case {
        size_t bars, outputs;
        int length;
    };
    std::vector<Case> cases;
    for (const int length : {0, 1, 2, 3, 5, 14, 15, 16, 17, 33, 60, 300})
        cases.push_back({kBars, kBars, length});
    for (const Case c : {Case{kBars, 99'989, 15}, Case{40, 40, 39}, Case{40, 40, 40}, Case{40, 40, 41},
                         Case{17, 17, 1}, Case{33, 20, 3}})
        cases.push_back(c);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " over " << c.bars << " bars, " << c.outputs << " outputs");
        const std::span<const float> input(x.data(), c.bars);
        std::vector<float> u(c.outputs), d(c.outputs), u2(c.outputs, 7.0f), d2(c.outputs, 7.0f);
        OneBarVKLines(input, c.length, u, d);
        vk::CalcVKLines(input, c.length, u2, d2);
        EXPECT_TRUE(same(u, u2)) << "up";
        EXPECT_TRUE(same(d, d2)) << "down";
    }
}

// The widths the build has for this processor, not only the one it takes.
template <class Fn>
struct Width {
    const char* name;
    Fn fn;
    size_t lanes;
};

template <class Fn>
std::vector<Width<Fn>> WidthsOf(Fn sse, [[maybe_unused]] Fn avx2, [[maybe_unused]] Fn avx512)
{
    std::vector<Width<Fn>> widths = {{"sse", sse, 16}};
#if defined(__x86_64__) && defined(__GNUC__)
    if (ProcessorVectorUnits().avx2)
        widths.push_back({"avx2", avx2, 32});
    if (ProcessorVectorUnits().avx512f)
        widths.push_back({"avx512", avx512, 64});
#endif
    return widths;
}

bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

// The oscillator's blocks at every lane width: each bar to the bit as its one-bar form, the bars
// after the last whole block untouched. The window sums move where they are exact and are summed
// in order where they are not: values that are not numbers, and stretches whose magnitudes lie
// too far apart for a double to hold their sums (a billion beside a price to 7 digits).
TEST(SlidingForms, VKOscillatorBlocksOfEveryWidthEqualOneBar)
{
    std::vector<float> x(Bars().price.begin(), Bars().price.begin() + 3001);
    x[1500] = std::numeric_limits<float>::infinity();
    x[2000] = std::numeric_limits<float>::quiet_NaN();
    for (size_t i = 300; i < 700; ++i)
        x[i] = i % 7 == 0 ? 3.0e6f + float(i) * 0.25f : x[i];  // within a double's reach: moved
    for (size_t i = 800; i < 1200; ++i)
        x[i] = i % 5 == 0 ? 1.0e9f + float(i) * 64.0f : x[i];  // beyond it: summed in order
    x[2500] = 1e-30f;
    using Blocks = size_t (*)(const float*, size_t, size_t, size_t, float*);
    std::vector<Width<Blocks>> widths =
        WidthsOf<Blocks>(&vk::detail::OscillatorBlocksSse,
#if defined(__x86_64__) && defined(__GNUC__)
                         &vk::detail::OscillatorBlocksAvx2, &vk::detail::OscillatorBlocksAvx512
#else
                         nullptr, nullptr
#endif
        );
    for (const auto& w : widths)
        for (const size_t m : {size_t(1), size_t(2), size_t(5), size_t(6), size_t(13), size_t(59), size_t(2999)}) {
            SCOPED_TRACE(testing::Message() << w.name << ", window " << m);
            std::vector<float> got(x.size(), 7.0f);
            const size_t end = w.fn(x.data(), m, x.size(), m, got.data());
            EXPECT_EQ((end - m) % w.lanes, 0u);
            EXPECT_LT(x.size() - end, w.lanes);
            for (size_t i = 0; i < x.size(); ++i) {
                const float want = i >= m && i < end ? vk::detail::Oscillator(x.data(), i, m) : 7.0f;
                if (!SameBits(got[i], want)) {
                    ADD_FAILURE() << "bar " << i << ": " << got[i] << " for " << want;
                    break;
                }
            }
        }
}

// The lines over an oscillator at every lane width: the same bits at every width and as one bar
// at a time with the library's exponential, over lengths across the blocks' sizes, exponents
// beyond what a float holds, and an oscillator that is not a number.
TEST(SlidingForms, VKLinesOfEveryWidthEqualOneBar)
{
    std::vector<float> osc(2000);
    std::mt19937 random(11);
    std::normal_distribution<float> swing(0.0f, 120.0f);
    for (float& v : osc)
        v = swing(random);
    for (size_t i = 900; i < 960; ++i)
        osc[i] = 9000.0f + float(i);  // e^90 and more: past a float
    osc[1500] = std::numeric_limits<float>::quiet_NaN();
    using Lines = void (*)(float*, float*, size_t, size_t);
    std::vector<Width<Lines>> widths =
        WidthsOf<Lines>(&vk::detail::LinesOfOscillatorSse,
#if defined(__x86_64__) && defined(__GNUC__)
                        &vk::detail::LinesOfOscillatorAvx2, &vk::detail::LinesOfOscillatorAvx512
#else
                        nullptr, nullptr
#endif
        );
    for (const size_t p : {size_t(1), size_t(2), size_t(5), size_t(15), size_t(16), size_t(17), size_t(64), size_t(1999)}) {
        std::vector<float> wantUp(osc.size(), 7.0f), wantDown(osc.size(), 7.0f);
        for (size_t i = p; i < osc.size(); ++i) {
            float t = 0;
            for (size_t j = 0; j < p; ++j)
                t += osc[i - j];
            const double e = std::exp(double(t / float(p) / 100.0f));
            wantUp[i] = float(e);
            wantDown[i] = float(1.0 / e);
        }
        for (const auto& w : widths) {
            SCOPED_TRACE(testing::Message() << w.name << ", length " << p);
            std::vector<float> up(osc.size(), 7.0f), down = osc;
            w.fn(up.data(), down.data(), osc.size(), p);
            for (size_t i = 0; i < osc.size(); ++i)
                if (!SameBits(up[i], wantUp[i]) || !SameBits(down[i], i < p ? osc[i] : wantDown[i])) {
                    ADD_FAILURE() << "bar " << i << ": " << up[i] << ", " << down[i] << " for " << wantUp[i] << ", "
                                  << wantDown[i];
                    break;
                }
        }
    }
}

// VK Difference made a stretch of bars at a time: to the bit the balance of the four lines made
// over the whole series, across stretches' edges, for short and long lengths either way round.
TEST(SlidingForms, VKDifferenceInStretchesEqualsTheWholeSeries)
{
    const std::vector<float>& x = Bars().price;
    const sVKdiffParam params[] = {{3, 5, 15, 1, 1}, {3, 15, 5, 0.5f, 2}, {3, 1, 2, 1, 1}, {3, 300, 40, 1, 3},
                                   {3, 4, 700, 2, 1}};
    for (const sVKdiffParam& p : params) {
        SCOPED_TRACE(testing::Message() << p.length1 << ", " << p.length2);
        std::vector<float> u1(kBars), l1(kBars), u2(kBars), l2(kBars), want(kBars, 0.0f), got(kBars, 7.0f);
        vk::CalcVKLines(x, p.length1, u1, l1);
        vk::CalcVKLines(x, p.length2, u2, l2);
        for (size_t i = size_t(std::max(p.length1, p.length2)) + 1; i < kBars; ++i) {
            const float up = p.f1 * u1[i] + p.f2 * u2[i], down = p.f1 * l1[i] + p.f2 * l2[i];
            want[i] = up == 0.0f || down == 0.0f ? 0.0f : up / down - down / up;
        }
        CalcVKDifference(x, p, got);
        for (size_t i = 0; i < kBars; ++i)
            if (!SameBits(got[i], want[i])) {
                ADD_FAILURE() << "bar " << i << ": " << got[i] << " for " << want[i];
                break;
            }
    }
}

TEST(SlidingForms, AFlatMarketLeavesTheVKLinesAtOne)
{
    // Once the windows hold one price only the oscillator is 0 and both lines 1. Summed in single
    // precision the window's mean missed the price, the deviation was a rounding step and the
    // oscillator ±66.7: the lines stood near 1.95 and 0.51 in a market that did not move.
    for (const float price : {1.1f, 0.7f, 123.45f, 1.23456f, 4321.5f}) {
        for (const int length : {14, 60}) {
            std::vector<float> flat(400, price), up(400), down(400);
            vk::CalcVKLines(flat, length, up, down);
            for (size_t i = size_t(length); i < flat.size(); ++i) {
                ASSERT_EQ(up[i], 1.0f) << price << " length " << length << " bar " << i;
                ASSERT_EQ(down[i], 1.0f) << price << " length " << length << " bar " << i;
            }
        }
    }
}

} // namespace
} // namespace kh::test
