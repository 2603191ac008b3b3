// TSF: the least-squares line over the last n values taken at the newest bar (the textbook
// linear regression value, TA_LINEARREG, not the one-bar-ahead forecast), warm-up bars copied;
// texts, records and pixels.

#include "familytest.h"
#include "indicators/averages/tsf.h"

#include <bit>
#include <random>

#include "core/kit/vectorwidth.h"

namespace kh::test::averages {
namespace {

using TSFTest = FamilyTest;

TEST_F(TSFTest, NewObjectIsAFourteenBarRegression)
{
    CTSF k(host);
    EXPECT_EQ(k.GetTypeId(), 20u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("TSF (Time Series Forecast)"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Len: 14"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("TSF Value"));
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("000000000e000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000f0f0f000000000000100000096000000"));
}

TEST_F(TSFTest, RegressionValueAtTheNewestBar)
{
    // With n 4, bar 4 is the first one fitted: 11, 10.5, 12, 13 have mean 11.625 and slope 0.75,
    // so the newest end is 11.625 + 1.5 · 0.75 = 12.75. Bar 3 has a full window too, but stays the
    // copied 12 where a fit would give 11.7.
    const sLengthCase cases[] = {
        {"n 4", 4, kClose, {10, 11, 10.5f, 12, 12.75f, 13.05f, 13.7f, 13.35f, 14.6f, 15.7f, 16.15f, 16.7f}},
        {"a straight line is reproduced", 3, {1, 3, 5, 7, 9, 11}, {1, 3, 5, 7, 9, 11}},
        {"n 2 is the input", 2, kClose, kClose},
        {"n 1 has no slope: the input", 1, kClose, kClose},
        {"longer than the bars: the input", 20, kClose, kClose},
    };
    for (const sLengthCase& c : cases)
        ExpectValues<CTSF>(c.what, c.closes, sLengthParam{CTestBars::kClose, c.length}, c.expected);
}

TEST_F(TSFTest, TextsAndRecords)
{
    Series();
    CTSF k(host);
    Run(k, sLengthParam{CTestBars::kClose, 4});
    k.SetDigits(2);
    EXPECT_EQ(k.GetValueText(0, 4, 1), QStringLiteral("TSF: 12.75"));
    // The last argument decides whether the kind's name stands before the number.
    EXPECT_EQ(k.GetValueText(0, 4, 0), QStringLiteral("12.75"));
    auto view = Show(k, 0, 20);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(4), view.get()),
              QStringLiteral("T\nLen: 4\n\nValue: 12.75"));
    ExpectExactRecord<CTSF>();
    ExpectRecordsRoundTrip<CTSF>(sLengthParam{3, 9});
    ExpectRefused<CTSF>(sLengthParam{0, 0});
    ExpectRefused<CTSF>(sLengthParam{0, -5});
    ExpectRefused<CTSF>(sLengthParam{0, 100001});
    ExpectStoredDefaults<CTSF>(QStringLiteral("TSF"), sLengthParam{3, 7}, sLineI{0, 1, 2, 3, 4});
}

// The default length of 14 exceeds these ten bars, so what is painted is the copied closes, flat
// at 5.0, and not a fitted line.
TEST_F(TSFTest, PaintsItsLine)
{
    Bars(std::vector<float>(10, 5.0f));
    CTSF k(host);
    Attach(k);
    auto view = Show(k, 0, 10);
    EXPECT_EQ(PixelOfLine(Painted(k, *view), *view, 5.0f), 0x000096u);
}

// Many bars' windows are summed side by side in vector lanes: each width must give, bit for bit,
// the one-bar loop (sums from the newest bar back in f32) over values whose sums are exact and
// inexact, tiny, not finite, and series shorter than a block of lanes.
TEST(TSFLanes, EveryWidthGivesTheOneBarSums)
{
    // The seed is fixed, so a failing bar fails again on the next run. The walks share this
    // generator: adding or reordering one changes the values of those drawn after it.
    std::mt19937 random(87);
    std::uniform_real_distribution<float> step(-1.0f, 1.0f);
    auto walk = [&](size_t n, float start, float scale) {
        std::vector<float> v(n);
        float p = start;
        for (float& x : v)
            x = p += step(random) * scale;
        return v;
    };
    // Values stay within 970 to 1030, so even the weighted sum at length 50 is at most 1275 ·
    // 1030, below 2^24, and f32 holds it exactly. Any difference here comes from the formula, not
    // from rounding in the sums.
    auto whole = [&](size_t n) {
        std::vector<float> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = float(1000 + int(i * 7919 % 61) - 30);
        return v;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<float> holes = walk(300, 1.1f, 0.001f);
    // The opposite infinities are neighbours, so windows holding both add inf and -inf, which
    // gives NaN.
    holes[40] = nan;
    holes[170] = inf;
    holes[171] = -inf;
    const struct {
        const char* what;
        std::vector<float> x;
    } inputs[] = {
        {"a walk", walk(1000, 1.1f, 0.001f)},
        {"whole numbers", whole(700)},
        {"not finite values", holes},
        {"tiny values", walk(300, 1e-30f, 1e-32f)},
        {"short", walk(19, 50.0f, 0.5f)},
        {"one block and a bit", walk(83, 50.0f, 0.5f)},
    };
    std::vector<std::pair<const char*, eVectorCap>> widths = {{"plain", eVectorCap::Plain}};
    // A width goes on the list only if the processor has it, since running its instructions
    // elsewhere would fault.
    if (ProcessorVectorUnits().avx2)
        widths.push_back({"avx2", eVectorCap::Avx2});
    if (ProcessorVectorUnits().avx512f)
        widths.push_back({"avx512", eVectorCap::Avx512});
    // Length 1 is left out because the reference's divisor would be 1 · 1 − 1 · 1 = 0. Length 50
    // exceeds the 19-bar input, where the expected result is the input itself.
    for (const auto& in : inputs)
        for (const int length : {2, 3, 14, 50}) {
            const size_t n = in.x.size();
            std::vector<float> want(in.x);
            if (length < int(n)) {
                // The newest bar has position n and the oldest 1. For length 3 the positions sum
                // to 6 and their squares to 14, so d is 3 · 14 − 6 · 6 = 6.
                float sa = 0.0f, saa = 0.0f;
                for (int k = 0; k < length; ++k) {
                    sa += float(length - k);
                    saa += float(length - k) * float(length - k);
                }
                const float fn = float(length), d = fn * saa - sa * sa;
                for (size_t i = size_t(length); i < n; ++i) {
                    float sy = 0.0f, say = 0.0f;
                    // Float addition depends on order, so summing from the oldest bar instead
                    // could change the last bits and fail the comparison.
                    for (int k = 0; k < length; ++k) {
                        sy += in.x[i - size_t(k)];
                        say += float(length - k) * in.x[i - size_t(k)];
                    }
                    // This is slope times n plus intercept. For 1, 3, 5: sy is 9 and say 22, so
                    // the slope is 12 / 6 = 2, the intercept −6 / 6 = −1, and the value 2 · 3 − 1
                    // = 5. Regrouping the terms may round differently.
                    want[i] = (fn * say - sy * sa) / d * fn + (saa * sy - sa * say) / d;
                }
            }
            for (const auto& [name, width] : widths) {
                SCOPED_TRACE(testing::Message() << in.what << ", length " << length << ", " << name);
                // The inputs stay above zero or are not finite, so a bar left unwritten keeps −1
                // and is caught, warm-up bars included.
                std::vector<float> got(n, -1.0f);
                CalcTSF(in.x, got, length, width);
                // Bits are compared because a NaN never equals itself and 0 equals −0 as floats.
                // The first mismatch ends the whole test, not just this width.
                for (size_t i = 0; i < n; ++i)
                    ASSERT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want[i])) << "bar " << i;
            }
        }
}

TEST_F(TSFTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CTSF>(sLengthParam{3, 3}); }

} // namespace
} // namespace kh::test::averages
