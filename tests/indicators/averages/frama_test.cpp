// FRAMA: Ehlers' fractal dimension over the T bars before each bar (the current bar left out),
// with the constant log-interpolated between 2/(T1 + 1) and 2/(T2 + 1) instead of Ehlers'
// exp(−4.6 (D − 1)); texts, records and pixels; the bars side by side against the one-bar form.

#include <algorithm>
#include <bit>
#include <string>

#include "familytest.h"
#include "indicators/averages/frama.h"

namespace kh::test::averages {
namespace {

using FRAMATest = FamilyTest;

TEST_F(FRAMATest, NewObjectIsAFourBarFractalAverage)
{
    CFRAMA k(host);
    EXPECT_EQ(k.GetTypeId(), 76u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("Fractal Adaptive Moving Average"));
    EXPECT_EQ(k.GetName(), QStringLiteral("FRAMA"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("T: 4, T1: 2.000, T2: 100.000"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("Value"));
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000010000000200000004000000000000400000c842000000000000000000000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000f0f0f000000000000000803ff0000000"));
    ExpectStoredDefaults<CFRAMA>(QStringLiteral("FRAMA"), sFRAMAParam{0, 1, 2, 6, 3, 50}, sLineF{0, 1, 2, 3.0f, 4});
}

TEST_F(FRAMATest, AdaptiveAverage)
{
    struct Case {
        const char* what;
        sFRAMAParam p;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"T 4, T1 2, T2 20", {0, 1, 2, 4, 2, 20},
         {10, 11, 10.5f, 12, 12.19993f, 12.34632f, 13.15309f, 13.11939f, 13.66174f, 14.16114f, 14.93109f, 16.12087f}},
        // Empty halves: bar 0 copied, the fast constant from bar 1 on.
        {"T 0", {0, 1, 2, 0, 2, 20},
         {10, 10.66667f, 10.55556f, 11.51852f, 12.50617f, 12.50206f, 13.50069f, 13.1669f, 14.38897f, 15.46299f,
          15.48766f, 16.49589f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Series();
        CFRAMA k(host);
        Run(k, c.p);
        ExpectLine(k, 0, c.expected);
    }
    // Two bars with the same range give D = 2, the slow constant; a flat window D = 1.
    const std::vector<float> x = {0, 0, 0, 10}, same = {1, 1, 1, 1}, flatLow = {0, 0, 0, 0};
    std::vector<float> out(4);
    CalcFRAMA(x, same, flatLow, out, 2, 2, 20);
    EXPECT_NEAR(out[3], 10.0f * 2 / 21, 1e-5f);
    CalcFRAMA(x, flatLow, flatLow, out, 2, 2, 20);
    EXPECT_NEAR(out[3], 10.0f * 2 / 3, 1e-5f);
    // A slow length of −1 has no constant: nothing is written (before, inf and NaN).
    std::vector<float> untouched(4, 7.0f);
    CalcFRAMA(x, same, flatLow, untouched, 2, 2, -1);
    EXPECT_EQ(untouched, std::vector<float>(4, 7.0f));
}

TEST_F(FRAMATest, TextsAndRecords)
{
    Series();
    CFRAMA k(host);
    Run(k, sFRAMAParam{0, 1, 2, 4, 2, 20});
    k.SetDigits(2);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("T: 4, T1: 2.000, T2: 20.000"));
    EXPECT_EQ(k.GetValueText(0, 4, 1), QStringLiteral("FRAMA: 12.20"));
    auto view = Show(k, 0, 20);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(4), view.get()),
              QStringLiteral("T\nT: 4, T1: 2.000, T2: 20.000\n\nMA Value: 12.20"));
    ExpectExactRecord<CFRAMA>();
    ExpectRecordsRoundTrip<CFRAMA>(sFRAMAParam{3, 1, 2, 6, 3, 50, {1, 2, 3}});
    ExpectRefused<CFRAMA>(sFRAMAParam{0, 1, 2, 100001, 2, 20});
}

TEST_F(FRAMATest, PaintsItsLine)
{
    Bars(std::vector<float>(10, 5.0f));
    CFRAMA k(host);
    Attach(k);
    auto view = Show(k, 0, 10);
    EXPECT_EQ(PixelOfLine(Painted(k, *view), *view, 5.0f), 0x0000F0u);
}

TEST_F(FRAMATest, DegenerateDataIsSafe)
{
    ExpectDegenerateDataSafe<CFRAMA>(sFRAMAParam{0, 1, 2, 4, 2, 20});
    ExpectDegenerateDataSafe<CFRAMA>(sFRAMAParam{0, 1, 2, -6, -1, 20});
}

// ---- The form that worked out each bar's ranges, logarithm and exponential in one loop. ----

void OneBarFRAMA(FloatIn x, FloatIn high, FloatIn low, FloatOut out, int period, float fast, float slow)
{
    if (!(fast > -1.0f) || !(slow > -1.0f) || !std::isfinite(fast) || !std::isfinite(slow))
        return;
    const int64_t n = int64_t(std::min({x.size(), high.size(), low.size(), out.size()}));
    const int64_t t = period, h = period / 2;
    const int64_t warm = std::min(std::max<int64_t>(t, 1), n);
    for (int64_t i = 0; i < warm; ++i)
        out[size_t(i)] = x[size_t(i)];
    const float fastConstant = 2.0f / (fast + 1.0f);
    // ratio^(D − 1) as exp((D − 1)·ln ratio), in f64: the logarithm once instead of per bar.
    const double lnRatio = std::log(double((fast + 1.0f) / (slow + 1.0f)));
    auto range = [&](int64_t from, int64_t to, float& hi, float& lo) {
        hi = -1e9f;
        lo = 1e9f;
        for (int64_t j = from; j <= to; ++j) {
            hi = std::max(hi, high[size_t(j)]);
            lo = std::min(lo, low[size_t(j)]);
        }
    };
    for (int64_t i = warm; i < n; ++i) {
        float hi1, lo1, hi2, lo2;
        range(i - t, i - h - 1, hi1, lo1);
        range(i - h, i - 1, hi2, lo2);
        const float r1 = hi1 - lo1, r2 = hi2 - lo2;
        const float r = std::max(hi1, hi2) - std::min(lo1, lo2);
        float d = 1.0f;
        if (r1 + r2 > 0.0f && r > 0.0f)
            d = std::max(std::log2((r1 + r2) / r) + 1.0f, 1.0f);
        const float a = float(double(fastConstant) * std::exp(double(d - 1.0f) * lnRatio));
        out[size_t(i)] = (1.0f - a) * out[size_t(i - 1)] + a * x[size_t(i)];
    }
}

// The ranges of four bars side by side and the constants in a pass of their own give the
// one-bar values: bars with a missing value (not a number) and flat bars, an infinite high,
// flat prices, short series; periods of 1 to 9, below 1 and longer than the series; a fast and
// a slow length that are equal and one below 0.
TEST(FRAMAForms, BarsSideBySideGiveTheOneBarValues)
{
    sWalkBars walk = WalkBars();
    walk.high[60'000] = std::numeric_limits<float>::infinity();
    const std::vector<float> flat(50, 1.25f);
    struct Series {
        const char* what;
        std::span<const float> x, high, low;
    };
    const Series series[] = {
        {"walk", walk.close, walk.high, walk.low},
        {"seven bars", std::span(walk.close).first(7), std::span(walk.high).first(7), std::span(walk.low).first(7)},
        {"one bar", std::span(walk.close).first(1), std::span(walk.high).first(1), std::span(walk.low).first(1)},
        {"flat", flat, flat, flat},
    };
    const float lengths[][2] = {{2.0f, 100.0f}, {5.0f, 5.0f}, {-0.5f, 300.0f}};
    const auto same = [](float a, float b) {
        return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b));
    };
    for (const Series& s : series)
        for (const int period : {4, 1, 2, 3, 5, 8, 9, 0, -3, 60})
            for (const auto& l : lengths) {
                SCOPED_TRACE(std::string(s.what) + ", period " + std::to_string(period) + ", " + std::to_string(l[0]) +
                             ", " + std::to_string(l[1]));
                std::vector<float> want(s.x.size(), -7.0f), got(s.x.size(), -7.0f);
                OneBarFRAMA(s.x, s.high, s.low, want, period, l[0], l[1]);
                CalcFRAMA(s.x, s.high, s.low, got, period, l[0], l[1]);
                size_t differ = 0, first = got.size();
                for (size_t i = 0; i < got.size(); ++i)
                    if (!same(got[i], want[i])) {
                        first = std::min(first, i);
                        ++differ;
                    }
                EXPECT_EQ(differ, 0u) << "first at bar " << first;
            }
}

} // namespace
} // namespace kh::test::averages
