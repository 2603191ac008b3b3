// TSF: the least-squares line over the last n values taken at the newest bar (the textbook
// linear regression value, TA_LINEARREG, not the one-bar-ahead forecast), warm-up bars copied;
// texts, records and pixels.

#include "familytest.h"
#include "indicators/averages/tsf.h"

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

TEST_F(TSFTest, PaintsItsLine)
{
    Bars(std::vector<float>(10, 5.0f));
    CTSF k(host);
    Attach(k);
    auto view = Show(k, 0, 10);
    EXPECT_EQ(PixelOfLine(Painted(k, *view), *view, 5.0f), 0x000096u);
}

TEST_F(TSFTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CTSF>(sLengthParam{3, 3}); }

} // namespace
} // namespace kh::test::averages
