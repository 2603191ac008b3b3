// FRAMA: Ehlers' fractal dimension over the T bars before each bar (the current bar left out),
// with the constant log-interpolated between 2/(T1 + 1) and 2/(T2 + 1) instead of Ehlers'
// exp(−4.6 (D − 1)); texts, records and pixels.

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
    EXPECT_EQ(k.GetLabel(), QStringLiteral("T: 4, T1: 2, T2: 100"));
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
    EXPECT_EQ(k.GetLabel(), QStringLiteral("T: 4, T1: 2, T2: 20"));
    EXPECT_EQ(k.GetValueText(0, 4, 1), QStringLiteral("FRAMA: 12.20"));
    auto view = Show(k, 0, 20);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(4), view.get()),
              QStringLiteral("T\nT: 4, T1: 2, T2: 20\n\nMA Value: 12.20"));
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

} // namespace
} // namespace kh::test::averages
