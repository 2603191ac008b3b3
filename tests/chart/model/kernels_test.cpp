/*
 * Exercises the chart's calculation kernels on small fixed series, long random walks and extreme
 * arguments. Outputs are filled with the marker U before a call, so a comparison also shows which
 * elements a kernel left alone. Expected values come from literal tables, from direct forms that
 * sum each window afresh in double, or from a second kernel whose bits must match. The tables fix
 * formulas and warm-up rules, the long runs catch drift in running windows, and the sweeps near
 * the end look for stray writes and non-finite results. Tests share only constants and helper
 * functions, so they can run in any order.
 */
#include "chart/model/kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace kh;

namespace {

// Written into outputs before a call: a value no kernel produces from the series below.
constexpr float U = -12345.0f;

// Twelve hand-made bars; halves and quarters keep the inputs exact in binary.
const std::vector<float> kClose = {10.0f, 10.5f, 10.25f, 11.0f, 11.5f, 11.25f, 12.0f, 11.75f, 12.5f, 13.0f, 12.75f, 13.5f};
// Neighbouring bars share a high (11.75 at bars 4 and 5, 12.25 at 6 and 7, 13.25 at 9 and 10),
// which brings the newest-wins rule into the Aroon table: at bar 5 the up line reads 100 because
// the later of the two equal highs counts.
const std::vector<float> kHigh = {10.25f, 10.75f, 10.5f, 11.25f, 11.75f, 11.75f, 12.25f, 12.25f, 12.75f, 13.25f, 13.25f, 13.75f};
const std::vector<float> kLow = {9.75f, 10.0f, 10.0f, 10.5f, 11.0f, 11.0f, 11.5f, 11.5f, 12.0f, 12.5f, 12.5f, 13.0f};
// Unlike the quarters in the other price rows, most of these opens have no exact float form and
// are rounded on entry. The swing index test, which reads them, therefore compares with a rounding
// tolerance and not for equality.
const std::vector<float> kOpen = {9.9f, 10.1f, 10.45f, 10.3f, 11.1f, 11.4f, 11.3f, 11.9f, 11.8f, 12.6f, 12.9f, 12.8f};
// Bars 1, 4 and 7 (volumes 4, 0 and 3) lie below the limit of 5 under which the market
// facilitation test expects 0. Bar 2 sits exactly on the limit and still counts: 0.5 / 5 * 1000 =
// 100.
const std::vector<float> kVolume = {100, 4, 5, 250, 0, 80, 120, 3, 60, 90, 200, 150};
// A rise, a fall and a rise again, for the level switches.
const std::vector<float> kWave = {10, 11, 12, 13, 14, 13, 12, 11, 12, 13, 14, 15};
// The highs lie half a point above the wave and the lows half a point below, so averages and
// extremes over these bars can be checked by hand.
const std::vector<float> kWaveHigh = {10.5f, 11.5f, 12.5f, 13.5f, 14.5f, 13.5f, 12.5f, 11.5f, 12.5f, 13.5f, 14.5f, 15.5f};
const std::vector<float> kWaveLow = {9.5f, 10.5f, 11.5f, 12.5f, 13.5f, 12.5f, 11.5f, 10.5f, 11.5f, 12.5f, 13.5f, 14.5f};

// Multiplying the quarter-point prices by 1e6 gives whole numbers up to 13,750,000, below 2^24, so
// the scaled inputs are still exact floats. Adding -20 is exact too. Ratio kernels must then
// return the same percentages as for the unscaled bars.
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
    // The assertion leaves this helper only, and the calling test goes on. It has to come before
    // the loop, which indexes both vectors by the size of `want`.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        // U is a whole number that a float holds exactly, so plain equality recognises it. An
        // expected U demands that the element still holds the marker; a close value would not do.
        if (want[i] == U) {
            EXPECT_EQ(got[i], U) << what << " [" << i << "] written";
            continue;
        }
        // The bound works out at 1.6e-5 times the expected value, and never less than 1.6e-5. For
        // 12.5 that is 0.0002, which leaves room for tables written to about seven digits; the
        // floor of 1 keeps small results such as -0.008333333 from needing an impossible
        // precision.
        const float tol = 2e-6f * std::max(1.0f, std::fabs(want[i])) * 8;
        EXPECT_NEAR(got[i], want[i], tol) << what << " [" << i << "]";
    }
}

// The same to single-precision rounding: a few units in the last place of a float.
void ExpectRounded(const std::vector<float>& got, const std::vector<float>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] == U) {
            EXPECT_EQ(got[i], U) << what << " [" << i << "] written";
            continue;
        }
        // Purely relative: 12.5 may be off by about 6e-6, while an expected 0 must be met exactly.
        // Use it only for tables with enough digits; ExpectSeries has the wider bound and an
        // absolute floor.
        EXPECT_NEAR(got[i], want[i], 4 * std::numeric_limits<float>::epsilon() * std::fabs(want[i])) << what << " [" << i << "]";
    }
}

// Serves both as a fresh output buffer and as the expected value for a call that must write
// nothing.
std::vector<float> Out(size_t n) { return std::vector<float>(n, U); }

} // namespace

// Every method with shifts both ways and both units of the vertical shift, warm-up bars
// included. The values were computed once, in double precision, by a short Python script written
// from the formulas (not from this code) and printed to 9 digits; U marks an output the kernel
// must not write. The last bars of a backward shift repeat the line's last value.
TEST(Kernels, MovingAverageAgreesWithAnIndependentReference)
{
    // One call and its whole output. Warm-up differs by method, as length 4 shows: simple averages
    // the bars so far (bar 1 is 10.25); smoothed passes closes through for bars 0 to 2 and starts
    // with the mean 41.75 / 4 = 10.4375 at bar 3; weighted and least squares pass bars 0 to 3
    // through and first average at bar 4.
    struct Case {
        const char* name;
        float length;
        // Adding 100000 to the method turns `vshift` from a percentage into a price amount. The
        // first simple value 10 becomes 11 with 10 %, but 10.5 with method 100000 and 0.5.
        int method;
        float vshift;
        // Positive values move the line right and fill the gap with the first input, which does
        // not take the vertical shift: 3 forward with -5 % starts 10, 10, 10, 9.5. Negative values
        // drop the earliest results.
        int shift;
        // Output length, independent of the twelve input bars. A forward shift needs 12 + shift
        // elements to hold the whole line; a shorter output is filled as far as it goes.
        size_t size;
        std::vector<float> want;
    };
    // Worked values at bar 4 for length 4. Weighted: (4 * 11.5 + 3 * 11 + 2 * 10.25 + 10.5) / 10 =
    // 11. Smoothed: (41.75 - 10.4375 + 11.5) / 4 = 10.703125. Least squares: mean 10.8125 and
    // slope 0.375, so the end point is 10.8125 + 1.5 * 0.375 = 11.375. The exponential weight is 2
    // / 5, so bar 1 is 10 + 0.4 * 0.5 = 10.2.
    const Case cases[] = {
        {"simple 4", 4.0f, 0, 0.0f, 0, 12, {10.0f, 10.25f, 10.25f, 10.4375f, 10.8125f, 11.0f, 11.4375f, 11.625f, 11.875f, 12.3125f, 12.5f, 12.9375f}},
        {"simple 4, 2 forward", 4.0f, 0, 0.0f, 2, 14, {10.0f, 10.0f, 10.0f, 10.25f, 10.25f, 10.4375f, 10.8125f, 11.0f, 11.4375f, 11.625f, 11.875f, 12.3125f, 12.5f, 12.9375f}},
        {"simple 4, 2 back", 4.0f, 0, 0.0f, -2, 12, {10.25f, 10.4375f, 10.8125f, 11.0f, 11.4375f, 11.625f, 11.875f, 12.3125f, 12.5f, 12.9375f, 12.9375f, 12.9375f}},
        {"simple 4, 10 %", 4.0f, 0, 10.0f, 0, 12, {11.0f, 11.275f, 11.275f, 11.48125f, 11.89375f, 12.1f, 12.58125f, 12.7875f, 13.0625f, 13.54375f, 13.75f, 14.23125f}},
        {"simple 4, plus 0.5", 4.0f, 100000, 0.5f, 0, 12, {10.5f, 10.75f, 10.75f, 10.9375f, 11.3125f, 11.5f, 11.9375f, 12.125f, 12.375f, 12.8125f, 13.0f, 13.4375f}},
        {"simple 4, 3 forward, -5 %", 4.0f, 0, -5.0f, 3, 15, {10.0f, 10.0f, 10.0f, 9.5f, 9.7375f, 9.7375f, 9.915625f, 10.271875f, 10.45f, 10.865625f, 11.04375f, 11.28125f, 11.696875f, 11.875f, 12.290625f}},
        {"simple 4, 1 back, plus 2", 4.0f, 100000, 2.0f, -1, 12, {12.25f, 12.25f, 12.4375f, 12.8125f, 13.0f, 13.4375f, 13.625f, 13.875f, 14.3125f, 14.5f, 14.9375f, 14.9375f}},
        {"exponential 4", 4.0f, 1, 0.0f, 0, 12, {10.0f, 10.2f, 10.22f, 10.532f, 10.9192f, 11.05152f, 11.430912f, 11.5585472f, 11.9351283f, 12.361077f, 12.5166462f, 12.9099877f}},
        {"exponential 4, 2 forward", 4.0f, 1, 0.0f, 2, 14, {10.0f, 10.0f, 10.0f, 10.2f, 10.22f, 10.532f, 10.9192f, 11.05152f, 11.430912f, 11.5585472f, 11.9351283f, 12.361077f, 12.5166462f, 12.9099877f}},
        {"exponential 4, 2 back", 4.0f, 1, 0.0f, -2, 12, {10.0f, 10.4f, 10.84f, 11.004f, 11.4024f, 11.54144f, 11.924864f, 12.3549184f, 12.512951f, 12.9077706f, 12.9077706f, 12.9077706f}},
        {"exponential 4, 10 %", 4.0f, 1, 10.0f, 0, 12, {11.0f, 11.22f, 11.242f, 11.5852f, 12.01112f, 12.156672f, 12.5740032f, 12.7144019f, 13.1286412f, 13.5971847f, 13.7683108f, 14.2009865f}},
        {"exponential 4, plus 0.5", 4.0f, 100001, 0.5f, 0, 12, {10.5f, 10.7f, 10.72f, 11.032f, 11.4192f, 11.55152f, 11.930912f, 12.0585472f, 12.4351283f, 12.861077f, 13.0166462f, 13.4099877f}},
        {"exponential 4, 3 forward, -5 %", 4.0f, 1, -5.0f, 3, 15, {10.0f, 10.0f, 10.0f, 9.5f, 9.69f, 9.709f, 10.0054f, 10.37324f, 10.498944f, 10.8593664f, 10.9806198f, 11.3383719f, 11.7430231f, 11.8908139f, 12.2644883f}},
        {"exponential 4, 1 back, plus 2", 4.0f, 100001, 2.0f, -1, 12, {12.0f, 12.1f, 12.46f, 12.876f, 13.0256f, 13.41536f, 13.549216f, 13.9295296f, 14.3577178f, 14.5146307f, 14.9087784f, 14.9087784f}},
        {"smoothed 4", 4.0f, 2, 0.0f, 0, 12, {10.0f, 10.5f, 10.25f, 10.4375f, 10.703125f, 10.8398438f, 11.1298828f, 11.2849121f, 11.5886841f, 11.9415131f, 12.1436348f, 12.4827261f}},
        {"smoothed 4, 2 forward", 4.0f, 2, 0.0f, 2, 14, {10.0f, 10.0f, 10.0f, 10.5f, 10.25f, 10.4375f, 10.703125f, 10.8398438f, 11.1298828f, 11.2849121f, 11.5886841f, 11.9415131f, 12.1436348f, 12.4827261f}},
        {"smoothed 4, 2 back", 4.0f, 2, 0.0f, -2, 12, {10.25f, 10.4375f, 10.703125f, 10.8398438f, 11.1298828f, 11.2849121f, 11.5886841f, 11.9415131f, 12.1436348f, 12.4827261f, 12.4827261f, 12.4827261f}},
        {"smoothed 4, 10 %", 4.0f, 2, 10.0f, 0, 12, {11.0f, 11.55f, 11.275f, 11.48125f, 11.7734375f, 11.9238281f, 12.2428711f, 12.4134033f, 12.7475525f, 13.1356644f, 13.3579983f, 13.7309987f}},
        {"smoothed 4, plus 0.5", 4.0f, 100002, 0.5f, 0, 12, {10.5f, 11.0f, 10.75f, 10.9375f, 11.203125f, 11.3398438f, 11.6298828f, 11.7849121f, 12.0886841f, 12.4415131f, 12.6436348f, 12.9827261f}},
        {"smoothed 4, 3 forward, -5 %", 4.0f, 2, -5.0f, 3, 15, {10.0f, 10.0f, 10.0f, 9.5f, 9.975f, 9.7375f, 9.915625f, 10.1679688f, 10.2978516f, 10.5733887f, 10.7206665f, 11.0092499f, 11.3444374f, 11.5364531f, 11.8585898f}},
        {"smoothed 4, 1 back, plus 2", 4.0f, 100002, 2.0f, -1, 12, {12.5f, 12.25f, 12.4375f, 12.703125f, 12.8398438f, 13.1298828f, 13.2849121f, 13.5886841f, 13.9415131f, 14.1436348f, 14.4827261f, 14.4827261f}},
        {"weighted 4", 4.0f, 3, 0.0f, 0, 12, {10.0f, 10.5f, 10.25f, 11.0f, 11.0f, 11.175f, 11.575f, 11.7f, 12.05f, 12.5f, 12.675f, 13.075f}},
        {"weighted 4, 2 forward", 4.0f, 3, 0.0f, 2, 14, {10.0f, 10.0f, 10.0f, 10.5f, 10.25f, 11.0f, 11.0f, 11.175f, 11.575f, 11.7f, 12.05f, 12.5f, 12.675f, 13.075f}},
        {"weighted 4, 2 back", 4.0f, 3, 0.0f, -2, 12, {10.25f, 11.0f, 11.0f, 11.175f, 11.575f, 11.7f, 12.05f, 12.5f, 12.675f, 13.075f, 13.075f, 13.075f}},
        {"weighted 4, 10 %", 4.0f, 3, 10.0f, 0, 12, {11.0f, 11.55f, 11.275f, 12.1f, 12.1f, 12.2925f, 12.7325f, 12.87f, 13.255f, 13.75f, 13.9425f, 14.3825f}},
        {"weighted 4, plus 0.5", 4.0f, 100003, 0.5f, 0, 12, {10.5f, 11.0f, 10.75f, 11.5f, 11.5f, 11.675f, 12.075f, 12.2f, 12.55f, 13.0f, 13.175f, 13.575f}},
        {"weighted 4, 3 forward, -5 %", 4.0f, 3, -5.0f, 3, 15, {10.0f, 10.0f, 10.0f, 9.5f, 9.975f, 9.7375f, 10.45f, 10.45f, 10.61625f, 10.99625f, 11.115f, 11.4475f, 11.875f, 12.04125f, 12.42125f}},
        {"weighted 4, 1 back, plus 2", 4.0f, 100003, 2.0f, -1, 12, {12.5f, 12.25f, 13.0f, 13.0f, 13.175f, 13.575f, 13.7f, 14.05f, 14.5f, 14.675f, 15.075f, 15.075f}},
        {"least squares 4", 4.0f, 4, 0.0f, 0, 12, {10.0f, 10.5f, 10.25f, 11.0f, 11.375f, 11.525f, 11.85f, 11.85f, 12.4f, 12.875f, 13.025f, 13.35f}},
        {"least squares 4, 2 forward", 4.0f, 4, 0.0f, 2, 14, {10.0f, 10.0f, 10.0f, 10.5f, 10.25f, 11.0f, 11.375f, 11.525f, 11.85f, 11.85f, 12.4f, 12.875f, 13.025f, 13.35f}},
        {"least squares 4, 2 back", 4.0f, 4, 0.0f, -2, 12, {10.25f, 11.0f, 11.375f, 11.525f, 11.85f, 11.85f, 12.4f, 12.875f, 13.025f, 13.35f, 13.35f, 13.35f}},
        {"least squares 4, 10 %", 4.0f, 4, 10.0f, 0, 12, {11.0f, 11.55f, 11.275f, 12.1f, 12.5125f, 12.6775f, 13.035f, 13.035f, 13.64f, 14.1625f, 14.3275f, 14.685f}},
        {"least squares 4, plus 0.5", 4.0f, 100004, 0.5f, 0, 12, {10.5f, 11.0f, 10.75f, 11.5f, 11.875f, 12.025f, 12.35f, 12.35f, 12.9f, 13.375f, 13.525f, 13.85f}},
        {"least squares 4, 3 forward, -5 %", 4.0f, 4, -5.0f, 3, 15, {10.0f, 10.0f, 10.0f, 9.5f, 9.975f, 9.7375f, 10.45f, 10.80625f, 10.94875f, 11.2575f, 11.2575f, 11.78f, 12.23125f, 12.37375f, 12.6825f}},
        {"least squares 4, 1 back, plus 2", 4.0f, 100004, 2.0f, -1, 12, {12.5f, 12.25f, 13.0f, 13.375f, 13.525f, 13.85f, 13.85f, 14.4f, 14.875f, 15.025f, 15.35f, 15.35f}},
        {"exponential 2.5", 2.5f, 1, 0.0f, 0, 12, {10.0f, 10.2857143f, 10.2653061f, 10.6851312f, 11.1507705f, 11.2074731f, 11.6603456f, 11.7115767f, 12.1621043f, 12.6409018f, 12.7032436f, 13.158533f}},
        {"smoothed 4.5", 4.5f, 2, 0.0f, 0, 12, {10.0f, 10.5f, 10.25f, 9.27777778f, 9.77160494f, 10.1001372f, 10.5223289f, 10.7951447f, 11.1740014f, 11.5797789f, 11.839828f, 12.2087551f}},
        {"weighted 4.9 counts 4 bars", 4.9f, 3, 0.0f, 0, 12, {10.0f, 10.5f, 10.25f, 11.0f, 11.0f, 11.175f, 11.575f, 11.7f, 12.05f, 12.5f, 12.675f, 13.075f}},
        {"least squares 4.5", 4.5f, 4, 0.0f, 0, 12, {10.0f, 10.5f, 10.25f, 11.0f, 11.375f, 11.525f, 11.85f, 11.85f, 12.4f, 12.875f, 13.025f, 13.35f}},
        {"least squares 2", 2.0f, 4, 0.0f, 0, 12, {10.0f, 10.5f, 10.25f, 11.0f, 11.5f, 11.25f, 12.0f, 11.75f, 12.5f, 13.0f, 12.75f, 13.5f}},
        {"simple 20 over 12 bars", 20.0f, 0, 0.0f, 0, 12, {10.0f, 10.25f, 10.25f, 10.4375f, 10.65f, 10.75f, 10.9285714f, 11.03125f, 11.1944444f, 11.375f, 11.5f, 11.6666667f}},
        {"weighted 12 over 12 bars", 12.0f, 3, 0.0f, 0, 12, {10.0f, 10.5f, 10.25f, 11.0f, 11.5f, 11.25f, 12.0f, 11.75f, 12.5f, 13.0f, 12.75f, 13.5f}},
        {"least squares 11", 11.0f, 4, 0.0f, 0, 12, {10.0f, 10.5f, 10.25f, 11.0f, 11.5f, 11.25f, 12.0f, 11.75f, 12.5f, 13.0f, 12.75f, 13.3409091f}},
        {"smoothed 12 over 12 bars", 12.0f, 2, 0.0f, 0, 12, {10.0f, 10.5f, 10.25f, 11.0f, 11.5f, 11.25f, 12.0f, 11.75f, 12.5f, 13.0f, 12.75f, 11.6666667f}},
        // Outputs shorter than the result get the part that fits.
        {"simple 3, output shorter than the shift needs", 3, 0, 0, 2, 6, {10.0f, 10.0f, 10.0f, 10.25f, 10.25f, 10.5833333f}},
        {"unknown method fills the shift only", 3, 7, 0, 3, 6, {10, 10, 10, U, U, U}},
        {"shift past the bars", 3, 0, 0, 12, 14, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, U, U}},
        {"shift back past the bars", 3, 2, 0, -20, 12, std::vector<float>(12, U)},
    };
    for (const Case& c : cases) {
        std::vector<float> y = Out(c.size);
        CalcMovingAverage(kClose, y, c.length, c.method, c.vshift, c.shift);
        ExpectRounded(y, c.want, c.name);
    }
}

// Lengths no average can take leave the output as it was; lengths past the bars give every
// bar its warm-up value. Per method: simple, exponential, smoothed, weighted, least squares.
TEST(Kernels, MovingAverageDegenerateLengths)
{
    // What a degenerate length leaves behind: the marker, finite numbers of unspecified size, the
    // mean of the bars so far, the first close repeated, or the input passed through unchanged.
    enum Want { Untouched, Finite, GrowingMean, FirstValue, Series };
    // Expected simple average when the window never fills: element i is the mean of bars 0 to i,
    // so bar 1 is (10 + 10.5) / 2 = 10.25.
    std::vector<float> growing;
    for (size_t i = 0; i < kClose.size(); ++i)
        growing.push_back(float(std::accumulate(kClose.begin(), kClose.begin() + ptrdiff_t(i) + 1, 0.0) / double(i + 1)));
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float length;
        // Indexed by method number 0 to 4, so the order of the entries matters.
        Want want[5];
    };
    // The windowed methods need a length that fits an int; the exponential one only needs a usable
    // weight. At 2^31 that weight is about 9.3e-10, so twelve bars move the average by less than
    // 4e-8, under half a float step at 10, and each output rounds to the first close.
    const Case cases[] = {
        {"0", 0.0f, {Untouched, Untouched, Untouched, Untouched, Untouched}},
        {"negative", -3.0f, {Untouched, Untouched, Untouched, Untouched, Untouched}},
        // A fraction of a bar is no window; the exponential weight 2 / 1.5 is still defined.
        {"0.5", 0.5f, {Untouched, Finite, Untouched, Untouched, Untouched}},
        {"NaN", nan, {Untouched, Untouched, Untouched, Untouched, Untouched}},
        {"infinite", inf, {Untouched, Untouched, Untouched, Untouched, Untouched}},
        {"minus infinite", -inf, {Untouched, Untouched, Untouched, Untouched, Untouched}},
        {"13 over 12 bars", 13.0f, {GrowingMean, Finite, Series, Series, Series}},
        {"largest below 2^31", std::nextafter(2147483648.0f, 0.0f), {GrowingMean, FirstValue, Series, Series, Series}},
        {"2^31, beyond an int", 2147483648.0f, {Untouched, FirstValue, Untouched, Untouched, Untouched}},
        {"1e30", 1e30f, {Untouched, FirstValue, Untouched, Untouched, Untouched}},
    };
    for (const Case& c : cases)
        for (int method = 0; method < 5; ++method)
            for (int unit : {0, 100000}) {
                std::vector<float> y = Out(kClose.size());
                // The vertical shift is 0, which means no change either as a percentage or as an
                // amount, so both unit forms must meet the same expectation.
                CalcMovingAverage(kClose, y, c.length, method + unit, 0.0f, 0);
                const std::string at = std::string(c.name) + ", method " + std::to_string(method + unit);
                switch (c.want[method]) {
                case Untouched:
                    EXPECT_EQ(y, Out(kClose.size())) << at;
                    break;
                case Finite:
                    for (float v : y)
                        EXPECT_TRUE(std::isfinite(v)) << at;
                    break;
                case GrowingMean:
                    ExpectRounded(y, growing, at);
                    break;
                case FirstValue:
                    EXPECT_EQ(y, std::vector<float>(kClose.size(), kClose[0])) << at;
                    break;
                case Series:
                    EXPECT_EQ(y, kClose) << at;
                    break;
                }
            }
}

// Covers the integer-length average, whose rules at the edges differ from those of
// CalcMovingAverage. A backward shift leaves the last elements unwritten and does not repeat the
// final value, and a forward shift as long as the output writes nothing, not even the leading
// fill.
TEST(Kernels, SimpleAverageRunningWindow)
{
    const std::vector<float> x = {1, 2, 3, 4};
    struct Case {
        int length, shift;
        std::vector<float> want;
    };
    // With length 3 the unshifted results are 1, (1 + 2) / 2 = 1.5, 2 and 3. Shifted back by one,
    // the output starts at 1.5: bar 0 has lost its place in the output but still counts in the sum
    // for bar 1.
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
    // Indexed by method, then upper and lower. Up to bar 3 both lines equal the middle line, as no
    // band is drawn yet. At bar 4 of the simple method the middle is 10.8125 and the squared
    // distances of the last four closes sum to 0.921875, so the band is 2 * sqrt(0.921875 / 4) =
    // 0.96014 and the upper line is 11.77264.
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
    // The bar count comes from the close span: high and low still hold twelve bars here, while the
    // output has room for one.
    CalcATR(std::span(kClose).first(1), kHigh, kLow, one, 5);
    EXPECT_EQ(one[0], 0.0f);

    std::vector<float> mid = Out(12), up = Out(12), lo = Out(12);
    // The last argument is a percentage of the ATR. At bar 5 the middle is 54.5 / 5 = 10.9 and the
    // ATR 0.6141975, so the upper band is 10.9 + 1.5 * 0.6141975 = 11.8213.
    CalcKeltner(kClose, kHigh, kLow, mid, up, lo, 5, 0, 150);
    ExpectSeries(mid, {10.0f, 10.25f, 10.25f, 10.4375f, 10.65f, 10.9f, 11.2f, 11.5f, 11.8f, 12.1f, 12.4f, 12.7f}, "Keltner middle");
    ExpectSeries(up, {10.0f, 10.25f, 10.5f, 11.10417f, 11.46944f, 11.8213f, 12.3142f, 12.6178f, 13.0452f, 13.30513f, 13.57842f, 13.98561f}, "Keltner upper");
    ExpectSeries(lo, {10.0f, 10.25f, 10.0f, 9.770833f, 9.830556f, 9.978704f, 10.0858f, 10.3822f, 10.5548f, 10.89487f, 11.22158f, 11.41439f}, "Keltner lower");

    std::vector<float> m2 = Out(12), u2 = Out(12), l2 = Out(12);
    CalcKeltner(kClose, kHigh, kLow, m2, u2, l2, 5, 9, 150);  // unknown method: no bands around nothing
    ExpectSeries(u2, std::vector<float>(12, U), "Keltner, unknown method");
}

// The recurrence runs in single precision in its own order. Around 1,000,000 a float holds
// sixteenths: at bar 2, rise 2 + c = 1000002.667 is kept as 1000002.6875, so the rise is
// (1000002.6875 - 1000001) / 3 = 0.5625 (0.5556 carried exactly); after the fall of bar 3 the
// fall is 1/3 and the rise 0.375, giving 52.94 (52.63 carried exactly), and bar 5 gives 68.97
// (69.18). The pair gives each series exactly what it gets alone.
TEST(Kernels, Rsi)
{
    struct Case {
        const char* what;
        std::vector<float> x;
        float length;
        std::vector<float> expected;
    };
    // Bar 1 of length 5 reads 99.992 and not 100 because the fall is not quite zero at the start:
    // a fall of 0.000008 beside a rise of 0.5 / 5 = 0.1 gives that value. A length of 0 writes
    // zeros, whereas a negative or NaN length writes nothing, so the two cases must stay apart.
    const Case cases[] = {
        {"length 5", kClose, 5,
         {0, 99.992f, 61.53543f, 84.25027f, 89.4447f, 74.15832f, 84.25139f, 72.45942f, 81.93891f, 85.9647f, 75.45318f, 83.17027f}},
        {"single precision, in order", {1000000, 1000001, 1000002, 1000001, 1000000, 1000002}, 3,
         {0, 99.998f, 99.99921f, 52.94118f, 30.76923f, 68.96552f}},
        // No rise: the fall sum decays but stays above 0.
        {"constant series", std::vector<float>(6, 7.0f), 3, {0, 0, 0, 0, 0, 0}},
        // No fall left behind: a rise reads 100, no move 0, a fall 0.
        {"length 1", {1, 2, 2, 1, 3}, 1, {0, 100, 0, 0, 100}},
        {"length 0", kClose, 0, std::vector<float>(12, 0.0f)},
        {"negative length", kClose, -2, std::vector<float>(12, U)},
        {"NaN length", kClose, std::numeric_limits<float>::quiet_NaN(), std::vector<float>(12, U)},
    };
    for (const Case& c : cases) {
        std::vector<float> out = Out(c.x.size());
        CalcRSI(c.x, out, c.length);
        ExpectSeries(out, c.expected, c.what);
    }
}

TEST(Kernels, Stochastic)
{
    struct Case {
        const char* name;
        std::vector<float> high, low, close;
        int length, dLength, kSmooth, dMethod;
        bool smoothK;
        // An empty `d` means that the %D line is not compared for that row; the kernel still gets
        // a full-size buffer for it.
        std::vector<float> k, d;
    };
    // The first `length` bars hold 50. At bar 5 the window has high 11.75 and low 10, so %K is
    // 1.25 / 1.75 = 71.42857, and the simple %D is (50 + 50 + 71.42857) / 3 = 57.14286. The
    // exponential %D moves by 1 / dLength and not 2 / (dLength + 1): 50 + 7.14286 / 3 = 52.38095.
    // A window without range gives 50 and not 0 / 0.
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

// The index compares the close's distance from the middle of the range with half the range, both
// smoothed twice from zero. At bar 1 the range is 9.75 to 10.75 and the close is 0.25 above its
// middle; the smoothing factors cancel, giving 0.25 / 0.5 = 50 %. The signal has weight 2 / (4 +
// 1), so it reads 0.4 * 50 = 20 there and 22 at the next bar.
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
    // A signal length of 0 must also keep the main line from being written, so the check is on
    // `none`, not on the signal.
    CalcSMI(kHigh, kLow, kClose, none, noneSig, 5, 3, 3, 0);
    ExpectSeries(none, std::vector<float>(12, U), "signal length 0");
}

// Highest and lowest use the bars there are until the window fills. Aroon of length 4 looks at
// five bars, the current one and four before it: at bar 4 the lowest low is still bar 0, four bars
// old, which gives (4 - 4) / 4 = 0.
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
    // At bar 4 the newest high of 7 is one bar old, giving (4 - 1) / 4 = 75, and the newest low of
    // 4 is two bars old, giving 50. Picking the older of each pair would give 25 and 0.
    CalcAroon(tieHigh, tieLow, tu, td, 4);
    EXPECT_EQ(tu[4], 75.0f);
    EXPECT_EQ(td[4], 50.0f);

    std::vector<float> zu = Out(12), zd = Out(12);
    CalcAroon(kHigh, kLow, zu, zd, 0);
    ExpectSeries(zu, std::vector<float>(12, U), "Aroon length 0");
}

// The line is 0 up to and including bar 5, the longer length. At bar 6 it is 23.25 / 2 - 56 / 5 =
// 0.425. The accelerator subtracts the average of the last three such values with the leading
// zeros counted: 0.425 - 0.425 / 3 = 0.2833333.
TEST(Kernels, AwesomeAndAccelerator)
{
    std::vector<float> ao = Out(12), ac = Out(12);
    CalcAwesome(kClose, ao, 2, 5);
    CalcAccelerator(kClose, ac, 2, 5, 3);
    ExpectSeries(ao, {0, 0, 0, 0, 0, 0, 0.425f, 0.375f, 0.325f, 0.65f, 0.475f, 0.425f}, "Awesome 2/5");
    ExpectSeries(ac, {0, 0, 0, 0, 0, 0, 0.2833333f, 0.1083333f, -0.05f, 0.2f, -0.008333333f, -0.09166667f}, "Accelerator 2/5/3");

    // Shared by both calls below. It still holds the marker for the second one only because the
    // first must write nothing.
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

// The levels hold until the typical price falls to or below its average, then restart from the
// last bars. On the wave, the price at bar 5 is 13.33 over an average of 13.22, and at bar 6 it is
// 12.33 under 13.11. The new levels come from bars 4 to 6: high 14.5, low 11.5, middle 13.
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

// While the trend is up the line is the average of the last three lows, and after a turn down the
// average of the last three highs. At bar 6 the close 12 is under the average low 12.5, so the
// line jumps to the average high 13.5. At bar 9 the close 13 is above the average high 12.5 and
// the line returns to the lows at 11.5.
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
    // Length 4 uses averages over 2 and 4 bars and a final one over 2. At bar 2 the short average
    // is (2 * 10.25 + 10.5) / 3 = 10.33333 and the long one still passes 10.25 through, so the
    // combined value is 10.41667. Weighted with the previous 10.5, that gives (2 * 10.41667 +
    // 10.5) / 3 = 10.44444.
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
    // Wilder's step 50 N / R K / T, accumulated; computed once in double by the Python script
    // of the moving-average table.
    std::vector<float> out = Out(12);
    // Bar 1 by hand: the high is 0.75 above the previous close and the low level with it, so K =
    // 0.75 and R = 0.75 + 0.1 / 4 = 0.775. N = 0.5 + 0.4 / 2 + 0.1 / 4 = 0.725, and 50 * 0.725 /
    // 0.775 * 0.75 / 3 = 11.6935484.
    CalcSwingIndex(kOpen, kHigh, kLow, kClose, out, 3);
    ExpectRounded(out, {0.0f, 11.6935484f, 8.22132616f, 27.1402451f, 38.9645694f, 36.7586871f, 56.1650797f, 54.8137284f, 74.2201211f, 86.0444454f, 83.8385631f, 103.244956f}, "swing index");

    // A gap down, by hand: Cp 10.25, Op 10; a = |9 - 10.25| = 1.25, b = 9.75 - 10.25 = -0.5,
    // r = 0.75, K = a, R = a - b / 2 + |Cp - Op| / 4 = 1.5625, N = -0.125 - 1 + 0.0625 = -1.0625;
    // 50 N / R K / 3 = -14.1666667.
    std::vector<float> gap = Out(2);
    CalcSwingIndex(std::vector<float>{10, 9.5f}, std::vector<float>{10.5f, 9.75f}, std::vector<float>{9.5f, 9}, std::vector<float>{10.25f, 9.25f}, gap, 3);
    ExpectRounded(gap, {0.0f, -14.1666667f}, "gap down");

    // A bar whose R is 0 (no range, no move from the bar before, which did not move either)
    // adds nothing rather than 0 / 0.
    const std::vector<float> o = {1, 2, 2}, c = {1, 2, 2}, h = {1, 2, 2}, l = {1, 2, 2};
    std::vector<float> flat = Out(3);
    CalcSwingIndex(o, h, l, c, flat, 3);
    // The index accumulates, so a bar that adds nothing repeats the value before it; it does not
    // return to 0.
    EXPECT_EQ(flat[2], flat[1]);
    EXPECT_TRUE(std::isfinite(flat[2]));

    std::vector<float> z = Out(12);
    CalcSwingIndex(kOpen, kHigh, kLow, kClose, z, 0);
    ExpectSeries(z, std::vector<float>(12, U), "limit move 0");
}

TEST(Kernels, GdStepAndT3)
{
    struct Case {
        const char* name;
        // Wraps the call so that kernels with and without a pass count share one table.
        std::function<void(FloatOut)> run;
        std::vector<float> want;
    };
    // With length 3 the weight is 0.5, so at bar 1 the two averages are 10.25 and 10.125. The
    // plain step gives 1.7 * 10.25 - 0.7 * 10.125 = 10.3375; the X form swaps in 0.3 and 0.7 and
    // gives 10.1625. One pass of T3 equals the single step. Passes run from 1 to 6, and anything
    // outside that range must leave the output alone.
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

// A walk of 100,000 bars around 1.1 with flat stretches, and the same with the level jumping
// between 3e38 and 1e-30 every 1,500 bars (a start guessed on a low level is far from what the
// high level before it left behind), and with a missing bar.
std::vector<std::vector<float>> LongSeries()
{
    std::vector<float> walk(100'000);
    // The engine's sequence is fixed by the standard but the normal distribution's algorithm is
    // not, so the walk may differ between standard libraries. The tests that use it therefore
    // compare two calculations on the same data and never literal values.
    std::mt19937 random(74);
    std::normal_distribution<double> step(0.0, 0.0004);
    double p = 1.1;
    for (size_t i = 0; i < walk.size(); ++i) {
        // Price moves for 4,900 bars and then stands still for 100. The floor of 0.2 keeps the
        // walk positive however far it drifts.
        if (i % 5000 < 4900)
            p = std::max(0.2, p + step(random));
        walk[i] = float(p);
    }
    std::vector<float> levels = walk, missing = walk;
    // The high level is halved so that the product stays finite: 1.5e38 times a price near 1.1 is
    // about 1.65e38, below the largest float of about 3.4e38.
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] *= (i / 1500) % 2 == 0 ? 3e38f / 2 : 1e-30f;
    // Bar 61,234 lies past bar 50,000, so the short outputs of the averages test end before it and
    // the long ones run through it.
    missing[61'234] = std::numeric_limits<float>::quiet_NaN();
    return {walk, levels, missing};
}

// The passes of the generalised step run as stretches side by side; each value is, bit for bit,
// the one the bar-by-bar form below gives, whether a stretch's guessed start was forgotten in
// time or the stretch had to be worked out again.
TEST(Kernels, T3StretchesGiveTheBarByBarValues)
{
    auto barByBar = [](const std::vector<float>& x, float length, float v, int passes, bool mirror) {
        const double alpha = 2.0 / (double(length) + 1.0), keep = 1.0 - alpha, f = v;
        // Both forms weigh the averages so that the weights sum to 1. The order of the operations
        // is part of the reference, since the results are compared by their bits and an
        // algebraically equal rewrite may round differently.
        auto mix = [&](double e1, double e2) { return mirror ? e1 * (1.0 - f) + e2 * f : e1 * (1.0 + f) - e2 * f; };
        std::vector<float> out(x.size());
        // Room for six passes, the most that the loops below ask for.
        double e1[6], e2[6], y = x[0];
        // Each pass starts from what the pass before it gives at bar 0. The mix of two equal
        // values is calculated and not skipped, because 1.7 * y - 0.7 * y may round to something
        // other than y.
        for (int p = 0; p < passes; ++p) {
            e1[p] = e2[p] = y;
            y = mix(y, y);
        }
        out[0] = float(y);
        for (size_t i = 1; i < x.size(); ++i) {
            y = x[i];
            for (int p = 0; p < passes; ++p) {
                // The second average must use the first one as just updated for this bar. Swapping
                // these two lines would delay it by one bar.
                e1[p] = y * alpha + e1[p] * keep;
                e2[p] = e1[p] * alpha + e2[p] * keep;
                y = mix(e1[p], e2[p]);
            }
            out[i] = float(y);
        }
        return out;
    };
    // The lengths span quick and slow forgetting. At length 1 the weight is 1 and nothing of the
    // past remains. At length 900 each bar keeps 1 - 2 / 901 of it, so after a whole 1,500-bar
    // level about 3.6 % of the old average is still there, and a guessed start cannot be relied
    // on.
    const std::vector<std::vector<float>> series = LongSeries();
    for (size_t s = 0; s < series.size(); ++s)
        for (const float length : {1.0f, 2.5f, 10.0f, 60.0f, 900.0f})
            for (const int passes : {1, 3, 6})
                for (const bool mirror : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "series " << s << ", length " << length << ", " << passes
                                                    << " passes" << (mirror ? ", mirrored" : ""));
                    const std::vector<float>& x = series[s];
                    const std::vector<float> want = barByBar(x, length, 0.7f, passes, mirror);
                    std::vector<float> got(x.size(), U);
                    mirror ? CalcT3X(x, got, length, 0.7f, passes) : CalcT3(x, got, length, 0.7f, passes);
                    // Compared by bytes because a NaN is not equal to itself: in the series with
                    // the missing bar the recurrence carries NaN to the end, and an element-wise
                    // comparison would reject even identical results.
                    EXPECT_EQ(std::memcmp(got.data(), want.data(), x.size() * sizeof(float)), 0);
                }
}

// Several series' averages in one pass: bit for bit each series' own, for every method, over the
// long series with its missing bar, into outputs longer and shorter than the inputs.
TEST(Kernels, AveragesOfSeveralSeriesAreEachOnesOwn)
{
    // Besides the three long series a fourth is used, the walk moved by one bar. Inputs have
    // 99,999 bars, so an output of 100,000 ends in an element that must keep whatever the
    // single-series call leaves there, and a length of 200,000 never fills its window.
    const std::vector<std::vector<float>> series = LongSeries();
    const std::vector<float> shifted(series[0].begin() + 1, series[0].end());
    for (const size_t outBars : {series[0].size(), size_t(50'000)})
        for (const int method : {0, 1, 2, 3, 4})
            for (const float length : {1.0f, 2.5f, 10.0f, 33.0f, 200'000.0f}) {
                SCOPED_TRACE(testing::Message() << "method " << method << ", length " << length << ", " << outBars);
                std::vector<FloatIn> in;
                std::vector<std::vector<float>> want, got;
                for (const std::vector<float>& x : series) {
                    // Cut to the length of `shifted` so that the series passed together have the
                    // same number of bars. The spans only refer to `series`, which has to outlive
                    // them.
                    in.push_back(std::span(x).first(shifted.size()));
                    want.emplace_back(outBars, U);
                    got.emplace_back(outBars, U);
                }
                in.push_back(shifted);
                want.emplace_back(outBars, U);
                got.emplace_back(outBars, U);
                std::vector<FloatOut> out;
                for (size_t j = 0; j < in.size(); ++j) {
                    CalcMovingAverage(in[j], want[j], length, method, 0.0f, 0);
                    // The output spans are taken once `got` has its final number of entries, so
                    // nothing added later can disturb the buffers they point to.
                    out.push_back(got[j]);
                }
                CalcMovingAverages(in, out, length, method);
                for (size_t j = 0; j < in.size(); ++j)
                    EXPECT_EQ(std::memcmp(got[j].data(), want[j].data(), outBars * sizeof(float)), 0) << "series " << j;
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
    // The Hull average takes an int length, so its longest case is the int maximum and not the
    // float just below 2^31.
    const int longestInt = std::numeric_limits<int>::max();
    for (size_t n : {size_t(1), size_t(2), size_t(5)}) {
        const std::vector<float> x(kClose.begin(), kClose.begin() + ptrdiff_t(n));
        const std::vector<float> h(kHigh.begin(), kHigh.begin() + ptrdiff_t(n));
        const std::vector<float> l(kLow.begin(), kLow.begin() + ptrdiff_t(n));
        const std::string at = std::to_string(n) + " bars";
        // The methods whose warm-up bars are the input itself, so the expected line is the close
        // series, moved by the shift. The simple and exponential methods give other warm-up values
        // and are covered by the table of degenerate lengths.
        for (int method : {2, 3, 4, 100004}) {
            for (int shift : {0, 2, -1}) {
                std::vector<float> y(n + 2, U);
                CalcMovingAverage(x, y, longest, method, 0.0f, shift);
                for (size_t i = 0; i < y.size(); ++i) {
                    // Worked out in signed 64 bits: with a forward shift the first outputs belong
                    // to bars before 0, which an unsigned index could not express.
                    const int64_t bar = int64_t(i) - shift;
                    // A backward shift's last bars take the line's last value.
                    const bool tail = shift < 0 && i < n && int64_t(n) + shift > 0;
                    // For five bars and shift -1, outputs 0 to 3 are bars 1 to 4, output 4 repeats
                    // bar 4, and outputs 5 and 6 stay unwritten. With a single bar the same shift
                    // leaves nothing of the line to repeat, so the whole output keeps the marker.
                    const float want = bar < 0 ? x[0] : bar < int64_t(n) ? x[size_t(bar)] : tail ? x[n - 1] : U;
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
            // Without a whole window the band has no width, so the upper and lower lines both
            // equal the middle line, whatever its warm-up value.
            for (size_t i = 0; i < n; ++i)
                EXPECT_EQ(a[i], b[i]) << at << " Bollinger " << method << ": no bar has a whole window";
        }
    }
}

TEST(Kernels, StayInsideTheirArrays)
{
    // Lengths 11, 12 and 13 straddle the largest bar count. The int extremes are there for
    // arithmetic such as length + 1, which would overflow in an int.
    const int lengths[] = {std::numeric_limits<int>::min(), -5, -1, 0, 1, 2, 3, 7, 11, 12, 13, 1000, std::numeric_limits<int>::max()};
    const float flengths[] = {-5.0f, 0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 7.5f, 12.0f, 13.0f, 1000.0f, 3e9f, 1e30f,
                              std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    // The smallest int has no positive counterpart in that type, so a kernel that turns a backward
    // shift into a count must widen it first.
    const int shifts[] = {std::numeric_limits<int>::min(), -1000, -13, -12, -5, -1, 0, 1, 5, 11, 12, 13, 1000,
                          std::numeric_limits<int>::max()};
    const size_t counts[] = {0, 1, 2, 3, 12};

    // Owns a plain heap array and hands out spans over it. Inputs repeat the given series as often
    // as needed; without a source the array is filled with the marker and serves as an output.
    struct Block {
        explicit Block(size_t n, const std::vector<float>& from = {}) : size(n), data(new float[n ? n : 1])
        {
            for (size_t i = 0; i < n; ++i)
                data[i] = from.empty() ? U : from[i % from.size()];
        }
        // The span does not own the array, so the block must outlive each use of it.
        FloatOut Span() { return {data.get(), size}; }
        size_t size;
        std::unique_ptr<float[]> data;
    };
    // An element passes if it is untouched or finite, as this sweep asks for no particular values.
    // The assertion only leaves the lambda, so a failure in one combination does not stop the
    // rest.
    auto check = [](Block& b, const std::string& what) {
        for (size_t i = 0; i < b.size; ++i)
            ASSERT_TRUE(b.data[i] == U || std::isfinite(b.data[i])) << what << " [" << i << "] = " << b.data[i];
    };

    for (size_t n : counts) {
        Block o(n, kOpen), h(n, kHigh), l(n, kLow), c(n, kClose), v(n, kVolume);
        const FloatIn O = o.Span(), H = h.Span(), L = l.Span(), C = c.Span(), V = v.Span();
        // Outputs with no room, half the bars, exactly the bars and five more. The last has room
        // for a whole line moved forward by 5, one of the shifts in the list.
        for (size_t outSize : {size_t(0), n / 2, n, n + 5}) {
            const std::string at = "n " + std::to_string(n) + " out " + std::to_string(outSize);
            Block a(outSize), b(outSize), d(outSize);
            // Refills the three outputs before each group of calls, so that a value from an
            // earlier combination cannot be taken for one of this call.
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
                // Includes numbers outside the known methods: -1 for both kernels, and 4, which
                // the Bollinger table expects to write nothing while Keltner takes it as least
                // squares.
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
                // Three kernels can share one refill because each writes to its own block.
                CalcATR(C, H, L, a.Span(), len);
                CalcRSI(C, b.Span(), len);
                CalcGDStep(C, d.Span(), len, 0.7f);
                check(a, at + " ATR");
                check(b, at + " RSI");
                check(d, at + " GD");
                fresh();
                // Here the float is a scale factor and not a length. The result is a product with
                // it, so a NaN or infinite factor would rightly give a non-finite output and fail
                // the check; 1 is used in its place.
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

namespace {

using Series = std::vector<float>;

// Bars of a reproducible random walk around 1000, steps below 0.5 either way.
struct Walk {
    // The four series grow together and have the same length. Each bar opens at the close of the
    // bar before it.
    Series open, high, low, close;
    explicit Walk(size_t n)
    {
        // A fixed seed with unsigned arithmetic, which wraps by definition, gives the same draws
        // on each platform.
        uint32_t seed = 20261215;
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            // Keeps the upper 24 bits, which a float holds exactly, so the result lies from 0 up
            // to but not including 1. Dividing the full 32 bits could round up to 1.
            return float(seed >> 8) / float(1u << 24);
        };
        float price = 1000.0f;
        for (size_t i = 0; i < n; ++i) {
            const float o = price;
            price += next() - 0.5f;
            open.push_back(o);
            close.push_back(price);
            // Built outwards from the larger of open and close, so the high is never below either,
            // and the low below mirrors it. The draws are taken in the order step, high, low;
            // changing that order changes the whole series.
            high.push_back(std::max(o, price) + next() * 0.5f);
            low.push_back(std::min(o, price) - next() * 0.5f);
        }
    }
};

// The direct forms, the reference for the running windows: every window summed afresh in
// double, as the formulas read. Lines that the kernels keep in single precision between steps
// are rounded to single here too.

// The sum of w(j) x[i - j] over j < k (over the bars there are when i < k - 1).
template <class W>
double WindowSum(const Series& x, size_t i, size_t k, W w)
{
    // Starts at the newest bar and goes back, stopping at bar 0 if the window reaches further. At
    // i = 1 with k = 3 it adds x[1] and x[0] only, and the caller decides what to divide by.
    double s = 0.0;
    for (size_t j = 0; j < k && j <= i; ++j)
        s += w(j) * double(x[i - j]);
    return s;
}
double Plain(size_t) { return 1.0; }

// The divisor follows the bars present: with length 14, bar 1 is divided by 2 and bar 13 is the
// first divided by 14.
Series DirectSma(const Series& x, size_t length)  // the window grows from the first bar
{
    Series out;
    for (size_t i = 0; i < x.size(); ++i)
        out.push_back(float(WindowSum(x, i, length, Plain) / double(std::min(i + 1, length))));
    return out;
}

// Weights c - j over the last k bars, divided by den; the first k bars pass through.
Series DirectWeighted(const Series& x, size_t k, double c, double den)
{
    // The test is i < k, so bar k - 1 still passes through although its window is already
    // complete; the first average is at bar k. With k = 4, bar 3 is the raw close.
    Series out;
    for (size_t i = 0; i < x.size(); ++i)
        out.push_back(i < k ? x[i] : float(WindowSum(x, i, k, [&](size_t j) { return c - double(j); }) / den));
    return out;
}

// Weights run from k for the newest bar down to 1, with k (k + 1) / 2 as their sum, 10 for k = 4.
// Returning the series for k below 2 also covers 0, which the Hull average reaches with half of
// length 1 and which would otherwise divide by zero.
Series DirectWma(const Series& x, size_t k)
{
    return k < 2 ? x : DirectWeighted(x, k, double(k), (double(k) + 1) * 0.5 * double(k));
}

// End point of the least-squares line through (length - j, x[i - j]), j < L.
Series DirectLeastSquares(const Series& x, float length)
{
    // The fraction of the length is dropped from the bar count but kept in the abscissas. Moving
    // all points by the same fraction moves the end point with them, which is why lengths 4 and
    // 4.5 have the same row in the moving-average table.
    const size_t L = size_t(length);
    if (L < 2)
        return x;
    Series out;
    for (size_t i = 0; i < x.size(); ++i) {
        if (i < L) {
            out.push_back(x[i]);
            continue;
        }
        double scc = 0, sc = 0, sbc = 0, sb = 0;
        for (size_t j = 0; j < L; ++j) {
            const double c = double(length) - double(j), b = x[i - j];
            scc += c * c;
            sc += c;
            sbc += b * c;
            sb += b;
        }
        // The determinant of the normal equations. It is 0 for a single point, hence the early
        // return above; four points at 4, 3, 2 and 1 give 30 * 4 - 10 * 10 = 20.
        const double d = scc * double(L) - sc * sc;
        // Slope times `length` plus the intercept, that is, the fitted line at the abscissa of the
        // newest bar.
        out.push_back(float((sbc * double(L) - sb * sc) / d * double(length) + (scc * sb - sc * sbc) / d));
    }
    return out;
}

Series DirectEma(const Series& x, float length)
{
    const double a = 2.0 / (double(length) + 1.0);
    // Starts from the first close, so the series must not be empty. The average stays in double
    // from bar to bar and is rounded only when stored.
    double e = x[0];
    Series out = {x[0]};
    for (size_t i = 1; i < x.size(); ++i) {
        e = (1.0 - a) * e + double(x[i]) * a;
        out.push_back(float(e));
    }
    return out;
}

// Running sum less the previous average; bars before `first` pass through, the average begins
// at `first` and the sum runs without subtracting up to `from`.
Series DirectSmoothed(const Series& x, float length, double first, double from)
{
    Series out;
    // With length 4.5, first 3 and from 4, bars 0 to 2 pass through and bar 3 gives 41.75 / 4.5 =
    // 9.2777778. Bar 4 then takes off that average, not the oldest bar: (41.75 - 9.2777778 + 11.5)
    // / 4.5 = 9.7716049.
    double s = 0.0, p = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (double(i) < from) {
            s += x[i];
            p = double(i) < first ? double(x[i]) : s / double(length);
        } else {
            s = s - p + double(x[i]);
            p = s / double(length);
        }
        out.push_back(float(p));
    }
    return out;
}

Series DirectMovingAverage(const Series& x, float length, int method)
{
    // The simple, smoothed and weighted forms count whole bars and take the truncated length. The
    // exponential, smoothed and least-squares forms also use the fraction, in a weight, a divisor
    // or an abscissa.
    const size_t L = size_t(length);
    switch (method) {
    case 0:
        return DirectSma(x, L);
    case 1:
        return DirectEma(x, length);
    case 2:
        return DirectSmoothed(x, length, double(L) - 1, double(L));
    case 3:
        return DirectWma(x, L);
    default:
        return DirectLeastSquares(x, length);
    }
}

// Upper and lower bands: the root mean square distance of the last ceil(length) bars from
// the middle line.
std::pair<Series, Series> DirectBollinger(const Series& x, float length, float deviations, int method)
{
    const double len = length;
    // Rounded up for the window, while the sum of squares below is divided by the unrounded
    // length: 14.5 looks at 15 bars and divides by 14.5.
    const size_t k = size_t(std::ceil(len));
    Series m;
    switch (method) {
    case 0:
        m = DirectSma(x, size_t(length));
        break;
    case 1:
        m = DirectEma(x, length);
        break;
    case 2:
        // Differs from the plain smoothed average for fractional lengths. At 14.5 the sum goes on
        // growing through bar 14, since 14 is below 14.5, whereas the moving average starts to
        // subtract at bar 14.
        m = DirectSmoothed(x, length, std::trunc(double(length - 1.0f)), len);
        break;
    default:
        m = DirectWeighted(x, k, len, (len + 1.0) * 0.5 * len);
        break;
    }
    Series up, lo;
    for (size_t i = 0; i < x.size(); ++i) {
        double d = 0.0;
        if (i >= k)
            for (size_t j = 0; j < k; ++j)
                d += (double(x[i - j]) - double(m[i])) * (double(x[i - j]) - double(m[i]));
        // Rounded to single before it is scaled and added. Until bar k the sum of squares is 0, so
        // both lines equal the middle one.
        const float w = float(std::sqrt(d / len)) * deviations;
        up.push_back(m[i] + w);
        lo.push_back(m[i] - w);
    }
    return {up, lo};
}

Series DirectHull(const Series& x, size_t length)
{
    // Half the length and the square root are both cut to whole bars: 9 gives 4, 9 and 3, and 200
    // gives 100, 200 and 14. Length 1 gives 0, 1 and 1, for which each average is the series
    // itself.
    const Series a = DirectWma(x, length / 2), b = DirectWma(x, length);
    Series z;
    for (size_t i = 0; i < x.size(); ++i)
        z.push_back(2.0f * a[i] - b[i]);
    return DirectWma(z, size_t(std::sqrt(double(length))));
}

Series DirectAwesome(const Series& x, size_t fast, size_t slow)
{
    Series out;
    // The comparison includes the longer length itself, so the first value comes one bar after the
    // first complete window: bar 6 for lengths 2 and 5.
    for (size_t i = 0; i < x.size(); ++i)
        out.push_back(i <= std::max(fast, slow) ? 0.0f
                                                : float(WindowSum(x, i, fast, Plain) / double(fast) - WindowSum(x, i, slow, Plain) / double(slow)));
    return out;
}

Series DirectAccelerator(const Series& x, size_t fast, size_t slow, size_t length)
{
    Series a = DirectAwesome(x, fast, slow), out;
    // Clears the same leading bars that the output leaves at 0, so the first averages are taken
    // over a partly zero window and not over values the kernel never reported.
    for (size_t i = 0; i <= length && i < a.size(); ++i)
        a[i] = 0.0f;
    for (size_t i = 0; i < x.size(); ++i)
        out.push_back(i <= length ? 0.0f : float(double(a[i]) - WindowSum(a, i, length, Plain) / double(length)));
    return out;
}

// Begins with the newest bar and lets `pick` choose between the best so far and each older value.
// A window reaching before bar 0 is cut short, and lengths 0 and 1 both give the bar's own value.
template <class Pick>
float DirectExtreme(const Series& x, size_t i, size_t length, Pick pick)
{
    float v = x[i];
    for (size_t j = 1; j < length && j <= i; ++j)
        v = pick(v, x[i - j]);
    return v;
}
float Larger(float a, float b) { return std::max(a, b); }
float Smaller(float a, float b) { return std::min(a, b); }

std::vector<Series> DirectDynamicRange(const Walk& w, size_t range, size_t average, size_t level)
{
    const size_t n = w.close.size();
    Series t, a, up, mid, lo;
    // The typical price: lowest low, highest high and close over three, kept in single precision
    // as the average below works on it.
    for (size_t i = 0; i < n; ++i)
        t.push_back((DirectExtreme(w.low, i, range, Smaller) + DirectExtreme(w.high, i, range, Larger) + w.close[i]) / 3.0f);
    for (size_t i = 0; i < n; ++i)
        a.push_back(i < average ? t[i] : float(WindowSum(t, i, average, Plain) / double(average)));
    float u = DirectExtreme(w.high, 0, level, Larger), l = DirectExtreme(w.low, 0, level, Smaller);
    for (size_t i = 0; i < n; ++i) {
        // Asks for a crossing, not merely for a low price: the average must have been under the
        // price one bar earlier. During the average's warm-up the two are equal, so the levels
        // cannot move there.
        if (i > 0 && a[i - 1] < t[i - 1] && a[i] >= t[i]) {
            u = DirectExtreme(w.high, i, level, Larger);
            l = DirectExtreme(w.low, i, level, Smaller);
        }
        up.push_back(u);
        lo.push_back(l);
        mid.push_back((u + l) * 0.5f);
    }
    return {up, mid, lo};
}

// %K smoothed over kSmooth and %D over dLength, the warm-up 50s included, each sum divided by
// its full length.
std::pair<Series, Series> DirectStochastic(const Walk& w, size_t length, size_t dLength, size_t kSmooth)
{
    const size_t n = w.close.size();
    Series raw(n, 50.0f), k(n, 50.0f), d(n, 50.0f);
    // Starts at bar `length` and not one earlier, so `length` bars keep the neutral 50. Those 50s
    // lie inside the smoothing windows of the first calculated bars and pull them towards the
    // middle.
    for (size_t i = length; i < n; ++i) {
        const float h = DirectExtreme(w.high, i, length, Larger), l = DirectExtreme(w.low, i, length, Smaller);
        raw[i] = h == l ? 50.0f : (w.close[i] - l) / (h - l) * 100.0f;
        k[i] = float(WindowSum(raw, i, kSmooth, Plain) / double(kSmooth));
    }
    for (size_t i = length; i < n; ++i)
        d[i] = float(WindowSum(k, i, dLength, Plain) / double(dLength));
    return {k, d};
}

// The kernel's output against the reference to single-precision rounding of the values
// involved: two units in the last place of a value the size of the inputs. Reports the
// worst bar only.
void ExpectAgree(const Series& got, const Series& want, float scale, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    size_t worst = 0;
    double excess = -1.0;
    for (size_t i = 0; i < want.size(); ++i) {
        // For moving averages near 1000 with scale 1000 the bound is about 0.00024. The scale term
        // matters where results are small differences of large inputs: an Awesome value near 0
        // carries the rounding of averages near 1000.
        const double tol = std::numeric_limits<float>::epsilon() * (std::fabs(double(want[i])) + scale);
        const double e = std::fabs(double(got[i]) - double(want[i])) - tol;
        // Written as a negation so that a NaN error, for which no comparison is true, is also
        // picked up. It is then stored as infinity, so no later bar with an ordinary error can
        // displace it and the check fails.
        if (!(e <= excess)) {
            excess = std::isnan(e) ? std::numeric_limits<double>::infinity() : e;
            worst = i;
        }
    }
    EXPECT_LE(excess, 0.0) << what << ": bar " << worst << " gives " << got[worst] << ", the direct form " << want[worst];
}

} // namespace

// The running windows against their direct forms over 100,000 bars of a random walk at several
// lengths, one of them fractional where the kernel takes a float length. Each kernel runs twice:
// on the walk, and on the walk with a NaN close at its last bar, which sends the windows through
// the checks on every value; the bars before it must not change.
TEST(Kernels, RunningWindowsAgreeWithTheDirectForms)
{
    const Walk walk(100'000);
    // Only the final close is spoiled. The earlier bars must agree with references calculated from
    // the unspoiled walk, so a kernel may not let its handling of the NaN alter results before it.
    const Walk spoiled = [&] {
        Walk w = walk;
        w.close.back() = std::numeric_limits<float>::quiet_NaN();
        return w;
    }();
    const size_t n = walk.close.size();
    // Pairs a kernel call with its direct result. `want` must list the lines in the same order as
    // the call returns them, since they are matched by position.
    struct Run {
        std::string name;
        std::function<std::vector<Series>(const Walk&)> kernel;
        std::vector<Series> want;
        float scale;
    };
    for (float length : {1.0f, 2.0f, 14.0f, 14.5f, 200.0f}) {
        const std::string at = " at " + std::to_string(length);
        const Series& x = walk.close;
        // The calls run after the loops that add them, so the lambdas copy `length`, `method` and
        // the other settings; references to those loop variables would dangle by then.
        std::vector<Run> runs;
        for (int method = 0; method < 5; ++method)
            runs.push_back({"moving average " + std::to_string(method) + at,
                            [=](const Walk& w) {
                                Series y(n);
                                CalcMovingAverage(w.close, y, length, method, 0.0f, 0);
                                return std::vector<Series>{y};
                            },
                            {DirectMovingAverage(x, length, method)}, 1000.0f});
        for (int method = 0; method < 4; ++method) {
            const auto [up, lo] = DirectBollinger(x, length, 2.0f, method);
            runs.push_back({"Bollinger " + std::to_string(method) + at,
                            [=](const Walk& w) {
                                Series u(n), l(n);
                                CalcBollinger(w.close, u, l, length, 2.0f, method);
                                return std::vector<Series>{u, l};
                            },
                            {up, lo}, 1000.0f});
        }
        // Length 14.5 is left out here because these kernels take whole numbers.
        if (length == std::trunc(length)) {
            // Length 14 gives 4 and 3, and 200 gives 66 and 50. The lower limit of 1 matters for
            // lengths 1 and 2, where the divisions would otherwise give 0, a length for which the
            // kernels write nothing.
            const int L = int(length), fast = std::max(1, L / 3), slowest = std::max(1, L / 4);
            const size_t l = size_t(L);
            runs.push_back({"simple" + at,
                            [=](const Walk& w) {
                                Series y(n);
                                CalcSMA(w.close, y, L, 0);
                                return std::vector<Series>{y};
                            },
                            {DirectSma(x, l)}, 1000.0f});
            runs.push_back({"Hull" + at,
                            [=](const Walk& w) {
                                Series y(n);
                                CalcHullMA(w.close, y, L);
                                return std::vector<Series>{y};
                            },
                            {DirectHull(x, l)}, 1000.0f});
            runs.push_back({"Awesome and Accelerator" + at,
                            [=](const Walk& w) {
                                Series a(n), c(n);
                                CalcAwesome(w.close, a, fast, L);
                                CalcAccelerator(w.close, c, fast, L, slowest);
                                return std::vector<Series>{a, c};
                            },
                            {DirectAwesome(x, size_t(fast), l), DirectAccelerator(x, size_t(fast), l, size_t(slowest))}, 1000.0f});
            runs.push_back({"dynamic range" + at,
                            [=](const Walk& w) {
                                Series up(n), mid(n), lo(n);
                                CalcDynamicRange(w.high, w.low, w.close, up, mid, lo, L, L, L);
                                return std::vector<Series>{up, mid, lo};
                            },
                            DirectDynamicRange(walk, l, l, l), 1000.0f});
            const auto [k, d] = DirectStochastic(walk, l, l, l);
            runs.push_back({"stochastic" + at,
                            [=](const Walk& w) {
                                Series sk(n), sd(n);
                                CalcStochastic(w.high, w.low, w.close, sk, sd, L, L, L, 0, true);
                                return std::vector<Series>{sk, sd};
                            },
                            {k, d}, 100.0f});
            if (L == 1) {
                Series y(n);
                CalcSMA(x, y, 1, 0);
                // Demands exact equality: a running sum that adds and subtracts bars near 1000 for
                // 100,000 steps could be off in the last place, which ExpectAgree would let
                // through.
                EXPECT_EQ(y, x) << "a one-bar average is the series, however long the history";
            }
        }
        for (const Run& r : runs)
            for (const Walk* w : {&walk, &spoiled}) {
                // For the spoiled walk the last bar is dropped from the comparison, as its own
                // window holds the NaN.
                const size_t bars = w == &walk ? n : n - 1;
                const std::vector<Series> got = r.kernel(*w);
                for (size_t line = 0; line < got.size(); ++line)
                    ExpectAgree(Series(got[line].begin(), got[line].begin() + ptrdiff_t(bars)),
                                Series(r.want[line].begin(), r.want[line].begin() + ptrdiff_t(bars)), r.scale,
                                r.name + ", line " + std::to_string(line) + (w == &walk ? "" : ", checked"));
            }
    }
}

// A bar whose every value is NaN or infinite: no kernel stops or writes outside its output
// (exactly its size, so the sanitizer build stops on a stray write), the bars before it keep
// finite values, and a window that has moved past it gives finite values again. Recurrences
// carry such a value on; they are only run.
TEST(Kernels, ABarThatIsNotFinite)
{
    // Bar 0 can never be the first clean bar after bar 20, so 0 is free to mean that nothing after
    // the bad bar is checked.
    constexpr size_t n = 60, at = 20, never = 0;
    using Run = std::function<void(const Walk&, FloatOut)>;
    struct Case {
        const char* name;
        Run run;
        size_t finiteFrom;  // the first bar whose window no longer holds the bad bar
    };
    // Chained windows add up. A five-bar window last holds bar 20 at bar 24, so it is clean from
    // 25. Hull 9 is clean from 29 for its long average and needs three such values for the final
    // one, hence bar 31. The stochastic %D passes through windows of 5, 3 and 3 bars and is clean
    // from 29.
    const Case cases[] = {
        {"simple 5", [](const Walk& w, FloatOut o) { CalcSMA(w.close, o, 5, 0); }, at + 5},
        {"average simple 5", [](const Walk& w, FloatOut o) { CalcMovingAverage(w.close, o, 5, 0, 0, 0); }, at + 5},
        {"average weighted 5", [](const Walk& w, FloatOut o) { CalcMovingAverage(w.close, o, 5, 3, 0, 0); }, at + 5},
        {"average least squares 5, plus 1", [](const Walk& w, FloatOut o) { CalcMovingAverage(w.close, o, 5, 100004, 1, 0); }, at + 5},
        {"average exponential 5", [](const Walk& w, FloatOut o) { CalcMovingAverage(w.close, o, 5, 1, 0, 0); }, never},
        {"average smoothed 5", [](const Walk& w, FloatOut o) { CalcMovingAverage(w.close, o, 5, 2, 0, 0); }, never},
        {"Bollinger simple 4.5", [](const Walk& w, FloatOut o) { Series lo(n); CalcBollinger(w.close, o, lo, 4.5f, 2, 0); }, at + 5},
        {"Bollinger weighted 5", [](const Walk& w, FloatOut o) { Series up(n); CalcBollinger(w.close, up, o, 5, 2, 3); }, at + 5},
        {"Bollinger exponential 5", [](const Walk& w, FloatOut o) { Series lo(n); CalcBollinger(w.close, o, lo, 5, 2, 1); }, never},
        {"Hull 9", [](const Walk& w, FloatOut o) { CalcHullMA(w.close, o, 9); }, at + 9 + 3 - 1},
        {"Awesome 2/5", [](const Walk& w, FloatOut o) { CalcAwesome(w.close, o, 2, 5); }, at + 5},
        {"Accelerator 2/5/3", [](const Walk& w, FloatOut o) { CalcAccelerator(w.close, o, 2, 5, 3); }, at + 5 + 3 - 1},
        {"stochastic %D 5/3/3", [](const Walk& w, FloatOut o) { Series k(n); CalcStochastic(w.high, w.low, w.close, k, o, 5, 3, 3, 0, true); }, at + 5 + 3 + 3 - 2},
        {"stochastic %D exponential", [](const Walk& w, FloatOut o) { Series k(n); CalcStochastic(w.high, w.low, w.close, k, o, 5, 3, 3, 1, true); }, never},
        {"dynamic range 3/4/3", [](const Walk& w, FloatOut o) { Series u(n), l(n); CalcDynamicRange(w.high, w.low, w.close, u, o, l, 3, 4, 3); }, never},
        {"Gann HiLo 3", [](const Walk& w, FloatOut o) { CalcGannHiLo(w.close, w.high, w.low, o, 3); }, at + 3},
        {"highest 4", [](const Walk& w, FloatOut o) { CalcHighest(w.high, o, 4); }, at + 4},
        {"lowest 4", [](const Walk& w, FloatOut o) { CalcLowest(w.low, o, 4); }, at + 4},
        {"Aroon 4", [](const Walk& w, FloatOut o) { Series d(n); CalcAroon(w.high, w.low, o, d, 4); }, never},
        {"market facilitation", [](const Walk& w, FloatOut o) { CalcMarketFacilitation(w.open, w.high, w.low, o, 1); }, at + 1},
        {"ATR 5", [](const Walk& w, FloatOut o) { CalcATR(w.close, w.high, w.low, o, 5); }, never},
        {"Keltner 5", [](const Walk& w, FloatOut o) { Series m(n), l(n); CalcKeltner(w.close, w.high, w.low, m, o, l, 5, 3, 150); }, never},
        {"RSI 5", [](const Walk& w, FloatOut o) { CalcRSI(w.close, o, 5); }, never},
        {"SMI", [](const Walk& w, FloatOut o) { Series s(n); CalcSMI(w.high, w.low, w.close, o, s, 5, 3, 3, 3); }, never},
        {"swing index", [](const Walk& w, FloatOut o) { CalcSwingIndex(w.open, w.high, w.low, w.close, o, 3); }, never},
        {"T3 3 passes", [](const Walk& w, FloatOut o) { CalcT3(w.close, o, 5, 0.7f, 3); }, never},
        {"T3X 3 passes", [](const Walk& w, FloatOut o) { CalcT3X(w.close, o, 5, 0.7f, 3); }, never},
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf}) {
        Walk w(n);
        // The same bar is spoiled in all four series, so a kernel meets the value whichever prices
        // it reads.
        for (Series* s : {&w.open, &w.high, &w.low, &w.close})
            (*s)[at] = bad;
        for (const Case& c : cases) {
            const std::string what = std::string(c.name) + " with " + std::to_string(bad);
            auto out = std::make_unique<float[]>(n);
            std::fill_n(out.get(), n, U);
            c.run(w, FloatOut(out.get(), n));
            // Bars from the bad one up to `finiteFrom` are not judged, as their windows still
            // contain it. The checked bars must also differ from U, so a kernel that gives up
            // without writing fails.
            for (size_t i = 0; i < n; ++i)
                if (i < at || (c.finiteFrom != never && i >= c.finiteFrom))
                    EXPECT_TRUE(std::isfinite(out[i]) && out[i] != U) << what << " [" << i << "] = " << out[i];
        }
    }
}

// Two series' Hull averages at once give each one's own values to the bit: lengths whose
// averages pass bars through (1, 2, 3) and ones that weigh them, a series the pair cannot take
// (a NaN, a value too large) and series of different lengths.
TEST(Kernels, HullPairMatchesEachSeriesAlone)
{
    const Walk w(300);
    Series odd = w.low, huge = w.high;
    odd[150] = std::numeric_limits<float>::quiet_NaN();
    // The Hull formula doubles its short average in single precision, and twice 3e38 is beyond the
    // largest float, about 3.4e38.
    huge[40] = 3e38f;
    // Keeps 200 of the 300 bars, so the two outputs also differ in size and each must be filled to
    // its own end.
    const Series shorter(w.open.begin(), w.open.begin() + 200);
    struct Case {
        const char* what;
        // Held by reference, so the walk and the altered series must outlive the table.
        const Series &x1, &x2;
    };
    const Case cases[] = {{"two walks", w.close, w.open}, {"a NaN in the second", w.close, odd},
                          {"a huge value in the first", huge, w.low}, {"different lengths", w.close, shorter}};
    for (const Case& c : cases)
        for (int length : {1, 2, 3, 4, 9, 20, 400}) {
            SCOPED_TRACE(std::string(c.what) + ", length " + std::to_string(length));
            // The four outputs start from the marker, so an element that only one of the two calls
            // writes shows up as a difference.
            Series want1(c.x1.size(), U), want2(c.x2.size(), U), got1 = want1, got2 = want2;
            CalcHullMA(c.x1, want1, length);
            CalcHullMA(c.x2, want2, length);
            CalcHullMAPair(c.x1, got1, c.x2, got2, length);
            // Bytes are compared because the altered inputs put NaN or infinity into the results.
            // Length 400 is longer than the series, so there the pair is checked on warm-up bars
            // alone.
            EXPECT_EQ(std::memcmp(got1.data(), want1.data(), want1.size() * sizeof(float)), 0);
            EXPECT_EQ(std::memcmp(got2.data(), want2.data(), want2.size() * sizeof(float)), 0);
        }
}
