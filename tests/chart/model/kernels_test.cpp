#include "chart/model/kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace kh;

namespace {

// Written into outputs before a call: a value no kernel produces from the series below.
constexpr float U = -12345.0f;

// Twelve hand-made bars; halves and quarters keep the inputs exact in binary.
const std::vector<float> kClose = {10.0f, 10.5f, 10.25f, 11.0f, 11.5f, 11.25f, 12.0f, 11.75f, 12.5f, 13.0f, 12.75f, 13.5f};
const std::vector<float> kHigh = {10.25f, 10.75f, 10.5f, 11.25f, 11.75f, 11.75f, 12.25f, 12.25f, 12.75f, 13.25f, 13.25f, 13.75f};
const std::vector<float> kLow = {9.75f, 10.0f, 10.0f, 10.5f, 11.0f, 11.0f, 11.5f, 11.5f, 12.0f, 12.5f, 12.5f, 13.0f};
const std::vector<float> kOpen = {9.9f, 10.1f, 10.45f, 10.3f, 11.1f, 11.4f, 11.3f, 11.9f, 11.8f, 12.6f, 12.9f, 12.8f};
const std::vector<float> kVolume = {100, 4, 5, 250, 0, 80, 120, 3, 60, 90, 200, 150};
// A rise, a fall and a rise again, for the level switches.
const std::vector<float> kWave = {10, 11, 12, 13, 14, 13, 12, 11, 12, 13, 14, 15};
const std::vector<float> kWaveHigh = {10.5f, 11.5f, 12.5f, 13.5f, 14.5f, 13.5f, 12.5f, 11.5f, 12.5f, 13.5f, 14.5f, 15.5f};
const std::vector<float> kWaveLow = {9.5f, 10.5f, 11.5f, 12.5f, 13.5f, 12.5f, 11.5f, 10.5f, 11.5f, 12.5f, 13.5f, 14.5f};

std::vector<float> Scaled(const std::vector<float>& v, float mul, float add)
{
    std::vector<float> out;
    for (float x : v)
        out.push_back(x * mul + add);
    return out;
}

// Results agree with the double-precision reference to single-precision rounding.
void ExpectSeries(const std::vector<float>& got, const std::vector<float>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] == U) {
            EXPECT_EQ(got[i], U) << what << " [" << i << "] written";
            continue;
        }
        const float tol = 2e-6f * std::max(1.0f, std::fabs(want[i])) * 8;
        EXPECT_NEAR(got[i], want[i], tol) << what << " [" << i << "]";
    }
}

std::vector<float> Out(size_t n) { return std::vector<float>(n, U); }

} // namespace

TEST(Kernels, MovingAverages)
{
    struct Case {
        const char* name;
        float length;
        int method;
        float vshift;
        int shift;
        size_t size;
        std::vector<float> want;
    };
    const Case cases[] = {
        {"simple 3", 3, 0, 0, 0, 12, {10.0f, 10.25f, 10.25f, 10.58333f, 10.91667f, 11.25f, 11.58333f, 11.66667f, 12.08333f, 12.41667f, 12.75f, 13.08333f}},
        {"simple 3, 2 forward", 3, 0, 0, 2, 14, {10.0f, 10.0f, 10.0f, 10.25f, 10.25f, 10.58333f, 10.91667f, 11.25f, 11.58333f, 11.66667f, 12.08333f, 12.41667f, 12.75f, 13.08333f}},
        {"simple 3, 2 back", 3, 0, 0, -2, 12, {10.25f, 10.58333f, 10.91667f, 11.25f, 11.58333f, 11.66667f, 12.08333f, 12.41667f, 12.75f, 13.08333f, U, U}},
        {"simple 20 over 12 bars", 20, 0, 0, 0, 12, {10.0f, 10.25f, 10.25f, 10.4375f, 10.65f, 10.75f, 10.92857f, 11.03125f, 11.19444f, 11.375f, 11.5f, 11.66667f}},
        {"simple 2.7 counts 2 bars", 2.7f, 0, 0, 0, 12, {10.0f, 10.25f, 10.375f, 10.625f, 11.25f, 11.375f, 11.625f, 11.875f, 12.125f, 12.75f, 12.875f, 13.125f}},
        {"simple, output shorter than the shift needs", 3, 0, 0, 2, 6, {10.0f, 10.0f, 10.0f, 10.25f, 10.25f, 10.58333f}},
        {"exponential 4", 4, 1, 0, 0, 12, {10.0f, 10.2f, 10.22f, 10.532f, 10.9192f, 11.05152f, 11.43091f, 11.55855f, 11.93513f, 12.36108f, 12.51665f, 12.90999f}},
        {"exponential 4, 2 forward", 4, 1, 0, 2, 14, {10.0f, 10.0f, 10.0f, 10.2f, 10.22f, 10.532f, 10.9192f, 11.05152f, 11.43091f, 11.55855f, 11.93513f, 12.36108f, 12.51665f, 12.90999f}},
        // Moved back, the average starts over at x[0] and goes on from the bar after the shift.
        {"exponential 4, 2 back", 4, 1, 0, -2, 12, {10.0f, 10.4f, 10.84f, 11.004f, 11.4024f, 11.54144f, 11.92486f, 12.35492f, 12.51295f, 12.90777f, U, U}},
        {"smoothed 4", 4, 2, 0, 0, 12, {10.0f, 10.5f, 10.25f, 10.4375f, 10.70312f, 10.83984f, 11.12988f, 11.28491f, 11.58868f, 11.94151f, 12.14363f, 12.48273f}},
        {"smoothed 4.5 divides by 4.5", 4.5f, 2, 0, 0, 12, {10.0f, 10.5f, 10.25f, 9.277778f, 9.771605f, 10.10014f, 10.52233f, 10.79514f, 11.174f, 11.57978f, 11.83983f, 12.20876f}},
        {"smoothed 4, 1 back", 4, 2, 0, -1, 12, {10.5f, 10.25f, 10.4375f, 10.70312f, 10.83984f, 11.12988f, 11.28491f, 11.58868f, 11.94151f, 12.14363f, 12.48273f, U}},
        {"smoothed 30 over 12 bars", 30, 2, 0, 0, 12, kClose},
        {"weighted 3", 3, 3, 0, 0, 12, {10.0f, 10.5f, 10.25f, 10.66667f, 11.125f, 11.29167f, 11.66667f, 11.75f, 12.16667f, 12.625f, 12.79167f, 13.16667f}},
        {"least squares 4", 4, 4, 0, 0, 12, {10.0f, 10.5f, 10.25f, 11.0f, 11.375f, 11.525f, 11.85f, 11.85f, 12.4f, 12.875f, 13.025f, 13.35f}},
        {"least squares 1 is the series", 1, 4, 0, 0, 12, {10.0f, 10.5f, 10.25f, 11.0f, 11.5f, 11.25f, 12.0f, 11.75f, 12.5f, 13.0f, 12.75f, 13.5f}},
        {"simple 3 plus 0.5", 3, 100000, 0.5f, 0, 12, {10.5f, 10.75f, 10.75f, 11.08333f, 11.41667f, 11.75f, 12.08333f, 12.16667f, 12.58333f, 12.91667f, 13.25f, 13.58333f}},
        {"weighted 3 plus 10 %", 3, 3, 10, 0, 12, {11.0f, 11.55f, 11.275f, 11.73333f, 12.2375f, 12.42083f, 12.83333f, 12.925f, 13.38333f, 13.8875f, 14.07083f, 14.48333f}},
        {"unknown method fills the shift only", 3, 7, 0, 3, 6, {10, 10, 10, U, U, U}},
        {"length 0", 0, 0, 0, 3, 12, std::vector<float>(12, U)},
        {"length 0.5", 0.5f, 0, 0, 0, 12, std::vector<float>(12, U)},
        {"negative length", -3, 1, 0, 0, 12, std::vector<float>(12, U)},
        {"length NaN", std::numeric_limits<float>::quiet_NaN(), 1, 0, 0, 12, std::vector<float>(12, U)},
        {"length beyond an int", 3e9f, 3, 0, 0, 12, std::vector<float>(12, U)},
        {"shift past the bars", 3, 0, 0, 12, 14, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, U, U}},
        {"shift back past the bars", 3, 2, 0, -20, 12, std::vector<float>(12, U)},
    };
    for (const Case& c : cases) {
        std::vector<float> y = Out(c.size);
        CalcMovingAverage(kClose, y, c.length, c.method, c.vshift, c.shift);
        ExpectSeries(y, c.want, c.name);
    }
}

TEST(Kernels, SimpleAverageRunningWindow)
{
    const std::vector<float> x = {1, 2, 3, 4};
    struct Case {
        int length, shift;
        std::vector<float> want;
    };
    const Case cases[] = {
        {3, 0, {1, 1.5f, 2, 3}},
        // Bars before the first output still enter the window.
        {3, -1, {1.5f, 2, 3, U}},
        {3, 3, {1, 1, 1, 1}},  // a forward shift needs n + shift outputs; four hold the shift and bar 0
        {1, 0, {1, 2, 3, 4}},
        {0, 0, {U, U, U, U}},
        {3, 4, {U, U, U, U}},
    };
    for (const Case& c : cases) {
        std::vector<float> y = Out(4);
        CalcSMA(x, y, c.length, c.shift);
        ExpectSeries(y, c.want, "length " + std::to_string(c.length) + " shift " + std::to_string(c.shift));
    }
}

TEST(Kernels, Bollinger)
{
    const std::vector<float> want[4][2] = {
        {{10.0f, 10.25f, 10.25f, 10.4375f, 11.77264f, 11.93541f, 12.17701f, 12.18402f, 12.77639f, 13.27264f, 13.43541f, 13.67701f}, {10.0f, 10.25f, 10.25f, 10.4375f, 9.852357f, 10.06459f, 10.69799f, 11.06598f, 10.97361f, 11.35236f, 11.56459f, 12.19799f}},
        {{10.0f, 10.2f, 10.22f, 10.532f, 11.90277f, 11.99259f, 12.17054f, 12.13315f, 12.8445f, 13.32612f, 13.45265f, 13.65154f}, {10.0f, 10.2f, 10.22f, 10.532f, 9.935628f, 10.11045f, 10.69128f, 10.98395f, 11.02575f, 11.39603f, 11.58064f, 12.16843f}},
        {{10.0f, 10.5f, 10.25f, 10.4375f, 11.68787f, 11.82858f, 12.09185f, 12.16533f, 12.65658f, 13.15494f, 13.31964f, 13.65497f}, {10.0f, 10.5f, 10.25f, 10.4375f, 9.718378f, 9.851107f, 10.16791f, 10.40449f, 10.52079f, 10.72809f, 10.96763f, 11.31048f}},
        {{10.0f, 10.5f, 10.25f, 11.0f, 12.03078f, 12.17375f, 12.36399f, 12.27879f, 13.01695f, 13.53078f, 13.67375f, 13.86399f}, {10.0f, 10.5f, 10.25f, 11.0f, 9.969224f, 10.17625f, 10.78601f, 11.12121f, 11.08305f, 11.46922f, 11.67625f, 12.28601f}},
    };
    for (int method = 0; method < 4; ++method) {
        std::vector<float> up = Out(12), lo = Out(12);
        CalcBollinger(kClose, up, lo, 4, 2, method);
        ExpectSeries(up, want[method][0], "upper, method " + std::to_string(method));
        ExpectSeries(lo, want[method][1], "lower, method " + std::to_string(method));
    }
    // An unknown method, a zero length and a fraction of a bar for the simple middle line.
    for (auto [length, method] : {std::pair{4.0f, 4}, {0.0f, 0}, {0.5f, 0}}) {
        std::vector<float> up = Out(12), lo = Out(12);
        CalcBollinger(kClose, up, lo, length, 2, method);
        ExpectSeries(up, std::vector<float>(12, U), "nothing written");
        ExpectSeries(lo, std::vector<float>(12, U), "nothing written");
    }
}

TEST(Kernels, AtrAndKeltner)
{
    std::vector<float> atr = Out(12);
    CalcATR(kClose, kHigh, kLow, atr, 5);
    ExpectSeries(atr, {0, 0, 0.1666667f, 0.4444444f, 0.5462963f, 0.6141975f, 0.7427984f, 0.7451989f, 0.8301326f, 0.8034217f, 0.7856145f, 0.8570763f}, "ATR 5");

    std::vector<float> one = Out(1);  // one bar: only out[0]
    CalcATR(std::span(kClose).first(1), kHigh, kLow, one, 5);
    EXPECT_EQ(one[0], 0.0f);

    std::vector<float> mid = Out(12), up = Out(12), lo = Out(12);
    CalcKeltner(kClose, kHigh, kLow, mid, up, lo, 5, 0, 150);
    ExpectSeries(mid, {10.0f, 10.25f, 10.25f, 10.4375f, 10.65f, 10.9f, 11.2f, 11.5f, 11.8f, 12.1f, 12.4f, 12.7f}, "Keltner middle");
    ExpectSeries(up, {10.0f, 10.25f, 10.5f, 11.10417f, 11.46944f, 11.8213f, 12.3142f, 12.6178f, 13.0452f, 13.30513f, 13.57842f, 13.98561f}, "Keltner upper");
    ExpectSeries(lo, {10.0f, 10.25f, 10.0f, 9.770833f, 9.830556f, 9.978704f, 10.0858f, 10.3822f, 10.5548f, 10.89487f, 11.22158f, 11.41439f}, "Keltner lower");

    std::vector<float> m2 = Out(12), u2 = Out(12), l2 = Out(12);
    CalcKeltner(kClose, kHigh, kLow, m2, u2, l2, 5, 9, 150);  // unknown method: no bands around nothing
    ExpectSeries(u2, std::vector<float>(12, U), "Keltner, unknown method");
}

TEST(Kernels, Rsi)
{
    std::vector<float> out = Out(12);
    CalcRSI(kClose, out, 5);
    ExpectSeries(out, {0, 99.992f, 61.53543f, 84.25027f, 89.4447f, 74.15832f, 84.25139f, 72.45942f, 81.93891f, 85.9647f, 75.45318f, 83.17027f}, "RSI 5");

    // No rise: the fall sum decays but stays above 0, so every bar is 0.
    const std::vector<float> flat(6, 7.0f);
    std::vector<float> f = Out(6);
    CalcRSI(flat, f, 3);
    ExpectSeries(f, {0, 0, 0, 0, 0, 0}, "constant series");

    std::vector<float> z = Out(12);
    CalcRSI(kClose, z, 0);
    ExpectSeries(z, std::vector<float>(12, 0.0f), "length 0");
    std::vector<float> neg = Out(12);
    CalcRSI(kClose, neg, -2);
    ExpectSeries(neg, std::vector<float>(12, U), "negative length");
}

TEST(Kernels, Stochastic)
{
    struct Case {
        const char* name;
        std::vector<float> high, low, close;
        int length, dLength, kSmooth, dMethod;
        bool smoothK;
        std::vector<float> k, d;
    };
    const Case cases[] = {
        {"plain", kHigh, kLow, kClose, 5, 3, 3, 0, false, {50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 71.42857f, 88.88889f, 71.42857f, 85.71429f, 88.88889f, 71.42857f, 88.88889f}, {50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 57.14286f, 70.10582f, 77.24868f, 82.01058f, 82.01058f, 82.01058f, 83.06878f}},
        {"smoothed %K, exponential %D", kHigh, kLow, kClose, 5, 3, 3, 1, true, {50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 57.14286f, 70.10582f, 77.24868f, 82.01058f, 82.01058f, 82.01058f, 83.06878f}, {50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 52.38095f, 58.28924f, 64.60905f, 70.40956f, 74.27657f, 76.85457f, 78.92598f}},
        // The window's own extremes: prices above a million and below zero work alike.
        {"prices in millions", Scaled(kHigh, 1e6f, 0), Scaled(kLow, 1e6f, 0), Scaled(kClose, 1e6f, 0), 4, 2, 1, 0, false,
         {50.0f, 50.0f, 50.0f, 50.0f, 85.71429f, 71.42857f, 85.71429f, 60.0f, 85.71429f, 85.71429f, 71.42857f, 85.71429f}, {}},
        {"negative prices", Scaled(kHigh, 1, -20), Scaled(kLow, 1, -20), Scaled(kClose, 1, -20), 4, 2, 1, 0, false,
         {50.0f, 50.0f, 50.0f, 50.0f, 85.71429f, 71.42857f, 85.71429f, 60.0f, 85.71429f, 85.71429f, 71.42857f, 85.71429f}, {}},
        {"flat window", std::vector<float>(8, 5), std::vector<float>(8, 5), std::vector<float>(8, 5), 3, 2, 1, 0, false,
         std::vector<float>(8, 50), std::vector<float>(8, 50)},
    };
    for (const Case& c : cases) {
        std::vector<float> k = Out(c.close.size()), d = Out(c.close.size());
        CalcStochastic(c.high, c.low, c.close, k, d, c.length, c.dLength, c.kSmooth, c.dMethod, c.smoothK);
        ExpectSeries(k, c.k, std::string(c.name) + " %K");
        if (!c.d.empty())
            ExpectSeries(d, c.d, std::string(c.name) + " %D");
    }
    // Lengths that would divide by zero.
    for (auto [length, dLength, kSmooth] : {std::tuple{0, 3, 3}, {5, 0, 3}, {5, 3, 0}}) {
        std::vector<float> k = Out(12), d = Out(12);
        CalcStochastic(kHigh, kLow, kClose, k, d, length, dLength, kSmooth, 0, true);
        ExpectSeries(k, std::vector<float>(12, U), "nothing written");
    }
}

TEST(Kernels, Smi)
{
    std::vector<float> smi = Out(12), sig = Out(12);
    CalcSMI(kHigh, kLow, kClose, smi, sig, 5, 3, 3, 4);
    ExpectSeries(smi, {0, 50.0f, 25.0f, 42.30769f, 57.89474f, 55.49451f, 62.5f, 59.05077f, 61.26915f, 66.65812f, 62.43563f, 65.77392f}, "SMI");
    ExpectSeries(sig, {0, 20.0f, 22.0f, 30.12308f, 41.23174f, 46.93685f, 53.16211f, 55.51757f, 57.8182f, 61.35417f, 61.78676f, 63.38162f}, "SMI signal");

    std::vector<float> big = Out(12), bigSig = Out(12);
    CalcSMI(Scaled(kHigh, 1e6f, 0), Scaled(kLow, 1e6f, 0), Scaled(kClose, 1e6f, 0), big, bigSig, 5, 3, 3, 4);
    ExpectSeries(big, {0, 50.0f, 25.0f, 42.30769f, 57.89474f, 55.49451f, 62.5f, 59.05077f, 61.26915f, 66.65812f, 62.43563f, 65.77392f}, "SMI in millions");

    std::vector<float> none = Out(12), noneSig = Out(12);
    CalcSMI(kHigh, kLow, kClose, none, noneSig, 5, 3, 3, 0);
    ExpectSeries(none, std::vector<float>(12, U), "signal length 0");
}

TEST(Kernels, RangesAndAroon)
{
    std::vector<float> hi = Out(12), lo = Out(12), one = Out(12);
    CalcHighest(kClose, hi, 3);
    CalcLowest(kClose, lo, 4);
    CalcHighest(kClose, one, 0);
    ExpectSeries(hi, {10.0f, 10.5f, 10.5f, 11.0f, 11.5f, 11.5f, 12.0f, 12.0f, 12.5f, 13.0f, 13.0f, 13.5f}, "highest 3");
    ExpectSeries(lo, {10.0f, 10.0f, 10.0f, 10.0f, 10.25f, 10.25f, 11.0f, 11.25f, 11.25f, 11.75f, 11.75f, 12.5f}, "lowest 4");
    ExpectSeries(one, kClose, "length 0 is the series");

    std::vector<float> up = Out(12), down = Out(12);
    CalcAroon(kHigh, kLow, up, down, 4);
    ExpectSeries(up, {100.0f, 100.0f, 75.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f}, "Aroon up");
    ExpectSeries(down, {100.0f, 75.0f, 50.0f, 25.0f, 0, 25.0f, 0, 0, 25.0f, 0, 25.0f, 0}, "Aroon down");

    // A tie goes to the newest bar: highs 7 at bars 1 and 3, lows 4 at bars 0 and 2.
    const std::vector<float> tieHigh = {5, 7, 6, 7, 6}, tieLow = {4, 5, 4, 5, 5};
    std::vector<float> tu = Out(5), td = Out(5);
    CalcAroon(tieHigh, tieLow, tu, td, 4);
    EXPECT_EQ(tu[4], 75.0f);
    EXPECT_EQ(td[4], 50.0f);

    std::vector<float> zu = Out(12), zd = Out(12);
    CalcAroon(kHigh, kLow, zu, zd, 0);
    ExpectSeries(zu, std::vector<float>(12, U), "Aroon length 0");
}

TEST(Kernels, AwesomeAndAccelerator)
{
    std::vector<float> ao = Out(12), ac = Out(12);
    CalcAwesome(kClose, ao, 2, 5);
    CalcAccelerator(kClose, ac, 2, 5, 3);
    ExpectSeries(ao, {0, 0, 0, 0, 0, 0, 0.425f, 0.375f, 0.325f, 0.65f, 0.475f, 0.425f}, "Awesome 2/5");
    ExpectSeries(ac, {0, 0, 0, 0, 0, 0, 0.2833333f, 0.1083333f, -0.05f, 0.2f, -0.008333333f, -0.09166667f}, "Accelerator 2/5/3");

    std::vector<float> z = Out(12);
    CalcAwesome(kClose, z, 0, 5);
    ExpectSeries(z, std::vector<float>(12, U), "fast length 0");
    CalcAccelerator(kClose, z, 2, 5, 0);
    ExpectSeries(z, std::vector<float>(12, U), "length 0");
}

TEST(Kernels, MarketFacilitation)
{
    std::vector<float> out = Out(12);
    CalcMarketFacilitation(kVolume, kHigh, kLow, out, 1000);
    ExpectSeries(out, {5.0f, 0, 100.0f, 3.0f, 0, 9.375f, 6.25f, 0, 12.5f, 8.333333f, 3.75f, 5.0f}, "MFI, volume below 5 gives 0");
}

TEST(Kernels, DynamicRange)
{
    std::vector<float> up = Out(12), mid = Out(12), lo = Out(12);
    CalcDynamicRange(kWaveHigh, kWaveLow, kWave, up, mid, lo, 2, 3, 3);
    ExpectSeries(up, {10.5f, 10.5f, 10.5f, 10.5f, 10.5f, 10.5f, 14.5f, 14.5f, 14.5f, 14.5f, 14.5f, 14.5f}, "upper");
    ExpectSeries(mid, {10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 13.0f, 13.0f, 13.0f, 13.0f, 13.0f, 13.0f}, "middle");
    ExpectSeries(lo, {9.5f, 9.5f, 9.5f, 9.5f, 9.5f, 9.5f, 11.5f, 11.5f, 11.5f, 11.5f, 11.5f, 11.5f}, "lower");

    std::vector<float> steady = Out(12), m = Out(12), l = Out(12);
    CalcDynamicRange(kHigh, kLow, kClose, steady, m, l, 3, 3, 4);
    ExpectSeries(steady, {10.25f, 10.25f, 10.25f, 10.25f, 10.25f, 10.25f, 10.25f, 10.25f, 10.25f, 10.25f, 10.25f, 10.25f}, "no fall: the first levels stay");

    std::vector<float> z = Out(12);
    CalcDynamicRange(kHigh, kLow, kClose, z, m, l, 3, 0, 4);
    ExpectSeries(z, std::vector<float>(12, U), "average length 0");
}

TEST(Kernels, GannHiLo)
{
    std::vector<float> out = Out(12);
    CalcGannHiLo(kWave, kWaveHigh, kWaveLow, out, 3);
    ExpectSeries(out, {9.5f, 10.0f, 10.5f, 11.5f, 12.5f, 12.83333f, 13.5f, 12.5f, 12.16667f, 11.5f, 12.5f, 13.5f}, "Gann HiLo 3");
}

TEST(Kernels, HullMovingAverage)
{
    struct Case {
        std::vector<float> x;
        int length;
        std::vector<float> want;
    };
    const Case cases[] = {
        {kClose, 4, {10.0f, 10.5f, 10.44444f, 10.47222f, 11.27778f, 11.55f, 11.78056f, 11.95278f, 12.28889f, 12.92778f, 13.05f, 13.28056f}},
        // An odd length: the half-length average keeps whole weights, so a constant stays put.
        {kClose, 5, {10.0f, 10.5f, 10.44444f, 10.47222f, 10.94444f, 11.44444f, 11.89444f, 12.03889f, 12.36667f, 13.04444f, 13.15556f, 13.39444f}},
        {std::vector<float>(12, 3), 5, {3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f}},
        {std::vector<float>(12, 3), 9, std::vector<float>(12, 3)},
        {kClose, 1, {10.0f, 10.5f, 10.25f, 11.0f, 11.5f, 11.25f, 12.0f, 11.75f, 12.5f, 13.0f, 12.75f, 13.5f}},
        {kClose, 0, std::vector<float>(12, U)},
    };
    for (const Case& c : cases) {
        std::vector<float> out = Out(c.x.size());
        CalcHullMA(c.x, out, c.length);
        ExpectSeries(out, c.want, "Hull " + std::to_string(c.length));
    }
}

TEST(Kernels, SwingIndex)
{
    std::vector<float> out = Out(12);
    CalcSwingIndex(kOpen, kHigh, kLow, kClose, out, 3);
    ExpectSeries(out, {0, 9.0625f, 6.979167f, 24.47917f, 35.41667f, 33.54167f, 51.25f, 50.0f, 67.70833f, 78.64583f, 76.77083f, 94.47917f}, "swing index");

    // A bar without range repeats the previous value.
    const std::vector<float> o = {1, 1, 1}, c = {1, 2, 2}, h = {1, 2, 2}, l = {1, 2, 2};
    std::vector<float> flat = Out(3);
    CalcSwingIndex(o, h, l, c, flat, 3);
    EXPECT_EQ(flat[2], flat[1]);

    std::vector<float> z = Out(12);
    CalcSwingIndex(kOpen, kHigh, kLow, kClose, z, 0);
    ExpectSeries(z, std::vector<float>(12, U), "limit move 0");
}

TEST(Kernels, GdStepAndT3)
{
    struct Case {
        const char* name;
        std::function<void(FloatOut)> run;
        std::vector<float> want;
    };
    const Case cases[] = {
        {"GD step", [](FloatOut o) { CalcGDStep(kClose, o, 3, 0.7f); }, {10.0f, 10.3375f, 10.29375f, 10.77812f, 11.29219f, 11.30391f, 11.79961f, 11.80488f, 12.29873f, 12.81001f, 12.81658f, 13.30782f}},
        {"GD step X", [](FloatOut o) { CalcGDStepX(kClose, o, 3, 0.7f); }, {10.0f, 10.1625f, 10.20625f, 10.47188f, 10.83281f, 11.00859f, 11.35664f, 11.52324f, 11.86533f, 12.27202f, 12.47444f, 12.83768f}},
        {"T3, 1 pass", [](FloatOut o) { CalcT3(kClose, o, 3, 0.7f, 1); }, {10.0f, 10.3375f, 10.29375f, 10.77812f, 11.29219f, 11.30391f, 11.79961f, 11.80488f, 12.29873f, 12.81001f, 12.81658f, 13.30782f}},
        {"T3, 3 passes", [](FloatOut o) { CalcT3(kClose, o, 3, 0.7f, 3); }, {10.0f, 10.15377f, 10.24775f, 10.51179f, 10.9242f, 11.18824f, 11.53581f, 11.74472f, 12.05895f, 12.48187f, 12.73796f, 13.07222f}},
        {"T3, 6 passes", [](FloatOut o) { CalcT3(kClose, o, 3, 0.7f, 6); }, {10.0f, 10.04729f, 10.12874f, 10.2786f, 10.53699f, 10.84046f, 11.17316f, 11.4805f, 11.78032f, 12.11783f, 12.44736f, 12.7739f}},
        {"T3 X, 2 passes", [](FloatOut o) { CalcT3X(kClose, o, 3, 0.7f, 2); }, {10.0f, 10.05281f, 10.10766f, 10.23234f, 10.4407f, 10.64795f, 10.90304f, 11.13436f, 11.40059f, 11.7155f, 11.99915f, 12.30694f}},
        {"T3, 7 passes", [](FloatOut o) { CalcT3(kClose, o, 3, 0.7f, 7); }, std::vector<float>(12, U)},
        {"T3, 0 passes", [](FloatOut o) { CalcT3X(kClose, o, 3, 0.7f, 0); }, std::vector<float>(12, U)},
        {"GD step, length 0", [](FloatOut o) { CalcGDStep(kClose, o, 0, 0.7f); }, std::vector<float>(12, U)},
    };
    for (const Case& c : cases) {
        std::vector<float> out = Out(12);
        c.run(out);
        ExpectSeries(out, c.want, c.name);
    }
}

// Every kernel over every awkward size, length and shift, with inputs and outputs in heap blocks
// of exactly their size, so a read or write outside them stops the sanitizer build. What is
// written is finite or left alone.
TEST(Kernels, ALengthPastTheBarsGivesTheWarmUpValues)
{
    // The longest lengths a kernel takes, on a few bars: every bar is still in its warm-up. The
    // work follows the bars, not the length (a length of 2^31 used to run for minutes).
    const float longest = std::nextafter(2147483648.0f, 0.0f);
    const int longestInt = std::numeric_limits<int>::max();
    for (size_t n : {size_t(1), size_t(2), size_t(5)}) {
        const std::vector<float> x(kClose.begin(), kClose.begin() + ptrdiff_t(n));
        const std::vector<float> h(kHigh.begin(), kHigh.begin() + ptrdiff_t(n));
        const std::vector<float> l(kLow.begin(), kLow.begin() + ptrdiff_t(n));
        const std::string at = std::to_string(n) + " bars";
        for (int method : {2, 3, 4, 100004}) {
            for (int shift : {0, 2, -1}) {
                std::vector<float> y(n + 2, U);
                CalcMovingAverage(x, y, longest, method, 0.0f, shift);
                for (size_t i = 0; i < y.size(); ++i) {
                    const int64_t bar = int64_t(i) - shift;
                    const float want = bar < 0 ? x[0] : bar < int64_t(n) ? x[size_t(bar)] : U;
                    EXPECT_EQ(y[i], want) << at << " method " << method << " shift " << shift << " [" << i << "]";
                }
            }
        }
        std::vector<float> mid(n, U), up(n, U), down(n, U);
        CalcKeltner(x, h, l, mid, up, down, longest, 4, 150);
        EXPECT_EQ(mid, x) << at << " Keltner";
        std::vector<float> wma(n, U);
        CalcHullMA(x, wma, longestInt);
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(wma[i], x[i]) << at << " Hull";
        for (int method : {0, 3}) {
            std::vector<float> a(n, U), b(n, U);
            CalcBollinger(x, a, b, longest, 2, method);
            for (size_t i = 0; i < n; ++i)
                EXPECT_EQ(a[i], b[i]) << at << " Bollinger " << method << ": no bar has a whole window";
        }
    }
}

TEST(Kernels, StayInsideTheirArrays)
{
    const int lengths[] = {std::numeric_limits<int>::min(), -5, -1, 0, 1, 2, 3, 7, 11, 12, 13, 1000, std::numeric_limits<int>::max()};
    const float flengths[] = {-5.0f, 0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 7.5f, 12.0f, 13.0f, 1000.0f, 3e9f, 1e30f,
                              std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    const int shifts[] = {std::numeric_limits<int>::min(), -1000, -13, -12, -5, -1, 0, 1, 5, 11, 12, 13, 1000,
                          std::numeric_limits<int>::max()};
    const size_t counts[] = {0, 1, 2, 3, 12};

    struct Block {
        explicit Block(size_t n, const std::vector<float>& from = {}) : size(n), data(new float[n ? n : 1])
        {
            for (size_t i = 0; i < n; ++i)
                data[i] = from.empty() ? U : from[i % from.size()];
        }
        FloatOut Span() { return {data.get(), size}; }
        size_t size;
        std::unique_ptr<float[]> data;
    };
    auto check = [](Block& b, const std::string& what) {
        for (size_t i = 0; i < b.size; ++i)
            ASSERT_TRUE(b.data[i] == U || std::isfinite(b.data[i])) << what << " [" << i << "] = " << b.data[i];
    };

    for (size_t n : counts) {
        Block o(n, kOpen), h(n, kHigh), l(n, kLow), c(n, kClose), v(n, kVolume);
        const FloatIn O = o.Span(), H = h.Span(), L = l.Span(), C = c.Span(), V = v.Span();
        for (size_t outSize : {size_t(0), n / 2, n, n + 5}) {
            const std::string at = "n " + std::to_string(n) + " out " + std::to_string(outSize);
            Block a(outSize), b(outSize), d(outSize);
            auto fresh = [&] {
                for (Block* x : {&a, &b, &d})
                    std::fill_n(x->data.get(), x->size, U);
            };
            for (int method : {0, 1, 2, 3, 4, 5, 100000, 100003})
                for (float len : flengths)
                    for (int s : shifts) {
                        fresh();
                        CalcMovingAverage(C, a.Span(), len, method, method >= 100000 ? 1.0f : 5.0f, s);
                        check(a, at + " MA " + std::to_string(method) + " " + std::to_string(len) + " " + std::to_string(s));
                    }
            for (int len : lengths)
                for (int s : shifts) {
                    fresh();
                    CalcSMA(C, a.Span(), len, s);
                    check(a, at + " SMA");
                }
            for (float len : flengths) {
                for (int method = -1; method <= 4; ++method) {
                    fresh();
                    CalcBollinger(C, a.Span(), b.Span(), len, 2, method);
                    check(a, at + " Bollinger " + std::to_string(len));
                    check(b, at + " Bollinger");
                    fresh();
                    CalcKeltner(C, H, L, a.Span(), b.Span(), d.Span(), len, method, 150);
                    check(a, at + " Keltner");
                    check(b, at + " Keltner");
                    check(d, at + " Keltner");
                }
                fresh();
                CalcATR(C, H, L, a.Span(), len);
                CalcRSI(C, b.Span(), len);
                CalcGDStep(C, d.Span(), len, 0.7f);
                check(a, at + " ATR");
                check(b, at + " RSI");
                check(d, at + " GD");
                fresh();
                CalcMarketFacilitation(V, H, L, a.Span(), std::isfinite(len) ? len : 1.0f);
                CalcSwingIndex(O, H, L, C, b.Span(), len);
                CalcGDStepX(C, d.Span(), len, 0.7f);
                check(a, at + " MFI");
                check(b, at + " swing");
                check(d, at + " GDX");
                for (int passes : {0, 1, 6, 7}) {
                    fresh();
                    CalcT3(C, a.Span(), len, 0.7f, passes);
                    CalcT3X(C, b.Span(), len, 0.7f, passes);
                    check(a, at + " T3");
                    check(b, at + " T3X");
                }
            }
            for (int l1 : lengths) {
                fresh();
                CalcHighest(C, a.Span(), l1);
                CalcLowest(C, b.Span(), l1);
                CalcHullMA(C, d.Span(), l1);
                check(a, at + " highest");
                check(b, at + " lowest");
                check(d, at + " Hull " + std::to_string(l1));
                fresh();
                CalcAroon(H, L, a.Span(), b.Span(), l1);
                CalcGannHiLo(C, H, L, d.Span(), l1);
                check(a, at + " Aroon");
                check(b, at + " Aroon");
                check(d, at + " Gann");
                for (int l2 : {-1, 0, 1, 3, 13, std::numeric_limits<int>::max()}) {
                    fresh();
                    CalcAwesome(C, a.Span(), l1, l2);
                    CalcAccelerator(C, b.Span(), l2, 5, l1);
                    check(a, at + " Awesome");
                    check(b, at + " Accelerator");
                    for (int l3 : {-1, 0, 1, 3, 13}) {
                        fresh();
                        CalcDynamicRange(H, L, C, a.Span(), b.Span(), d.Span(), l1, l2, l3);
                        check(a, at + " dynamic range");
                        check(b, at + " dynamic range");
                        check(d, at + " dynamic range");
                        fresh();
                        CalcSMI(H, L, C, a.Span(), b.Span(), l1, l2, l3, 3);
                        check(a, at + " SMI");
                        check(b, at + " SMI");
                        for (int dMethod : {0, 1}) {
                            fresh();
                            CalcStochastic(H, L, C, a.Span(), b.Span(), l1, l2, l3, dMethod, true);
                            check(a, at + " stochastic");
                            check(b, at + " stochastic");
                            CalcStochastic(H, L, C, a.Span(), b.Span(), l1, l2, l3, dMethod, false);
                            check(a, at + " stochastic");
                            check(b, at + " stochastic");
                        }
                    }
                }
            }
        }
    }
}
