// TMA: the textbook triangular average (TA_TRIMA from bar P − 1: P/2 then P/2 + 1 for an even
// P, (P + 1)/2 twice for an odd one), growing windows before; texts, records and pixels.

#include "chart/model/kernels.h"
#include "familytest.h"
#include "indicators/averages/tma.h"

namespace kh::test::averages {
namespace {

using TMATest = FamilyTest;

TEST_F(TMATest, NewObjectIsATwelveBarTriangle)
{
    CTMA k(host);
    EXPECT_EQ(k.GetTypeId(), 79u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("TMA (Triangular Moving Average)"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Length: 12"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("TMA Value"));
    EXPECT_EQ(k.Descriptor().helpContext, 107u);
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("000000000c00000000000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000f0f0f000000000000000803f0000dc00"));
    ExpectStoredDefaults<CTMA>(QStringLiteral("TMA"), sTMAParam{0, 5, 1}, sLineF{0, 1, 2, 3.0f, 4});
}

TEST_F(TMATest, AverageOfAnAverage)
{
    struct Case {
        const char* what;
        sTMAParam p;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"4: lengths 2 and 3", {0, 4, 0},
         {10, 10.25f, 10.41667f, 10.83333f, 11.5f, 12.16667f, 12.83333f, 13.16667f, 13.58333f, 14.33333f, 15.08333f,
          15.83333f}},
        {"5: lengths 3 and 3", {0, 5, 0},
         {10, 10.25f, 10.33333f, 10.72222f, 11.16667f, 11.83333f, 12.5f, 12.94444f, 13.44444f, 13.94444f, 14.72222f,
          15.44444f}},
        {"1: the input", {0, 1, 0}, kClose},
        // A method the average does not know leaves the line as the last calculation made it.
        {"unknown method: kept", {0, 4, 9},
         {10, 10.25f, 10.41667f, 10.83333f, 11.5f, 12.16667f, 12.83333f, 13.16667f, 13.58333f, 14.33333f, 15.08333f,
          15.83333f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Series();
        CTMA k(host);
        Run(k, sTMAParam{0, 4, 0});
        Run(k, c.p);
        ExpectLine(k, 0, c.expected);
    }
}

TEST_F(TMATest, TextsAndRecords)
{
    Series();
    CTMA k(host);
    Run(k, sTMAParam{0, 4, 0});
    k.SetDigits(2);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Length: 4"));
    EXPECT_EQ(k.GetValueText(0, 4, 1), QStringLiteral("TMA: 11.50"));
    auto view = Show(k, 0, 20);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(4), view.get()),
              QStringLiteral("T\nLength: 4\n\nTMA Value: 11.50"));
    ExpectExactRecord<CTMA>();
    ExpectRecordsRoundTrip<CTMA>(sTMAParam{3, 9, 1});
    // A period below 1 would leave the first pass unwritten.
    ExpectRefused<CTMA>(sTMAParam{0, 0, 0});
    ExpectRefused<CTMA>(sTMAParam{0, -3, 0});
    ExpectRefused<CTMA>(sTMAParam{0, 100001, 0});
}

TEST_F(TMATest, PaintsItsLine)
{
    Bars(std::vector<float>(10, 5.0f));
    CTMA k(host);
    Attach(k);
    auto view = Show(k, 0, 10);
    EXPECT_EQ(PixelOfLine(Painted(k, *view), *view, 5.0f), 0xDC0000u);
}

TEST_F(TMATest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CTMA>(sTMAParam{0, 4, 0}); }

// The one pass of two simple averages gives, bit for bit, what the moving average gives twice in
// a row: over a walk with flat stretches, with missing and out-of-range values (which the sums
// check for), and into an output shorter than the input.
TEST(TMAForms, OnePassGivesTheTwoAverages)
{
    const std::vector<float> walk = FlatStretchWalk();
    std::vector<float> missing = walk, wild = walk;
    missing[40'000] = missing[40'003] = std::numeric_limits<float>::quiet_NaN();
    wild[60'000] = 3e38f;
    wild[60'500] = -std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        const std::vector<float>& x;
        size_t outBars;
    };
    const Case cases[] = {{"walk", walk, walk.size()},
                          {"missing values", missing, walk.size()},
                          {"out of range", wild, walk.size()},
                          {"shorter output", missing, 70'000}};
    for (const Case& c : cases)
        for (const auto& [l1, l2] : {std::pair{1, 1}, {6, 7}, {7, 7}, {100, 101}, {99'999, 100'000}, {200'000, 3}}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << l1 << " then " << l2);
            std::vector<float> wantFirst(c.x.size()), want(c.outBars, -1.0f);
            CalcMovingAverage(c.x, wantFirst, float(l1), 0, 0.0f, 0);
            CalcMovingAverage(wantFirst, want, float(l2), 0, 0.0f, 0);
            std::vector<float> first(c.x.size(), -2.0f), got(c.outBars, -1.0f);
            CalcSMAOfSMA(c.x, first, got, l1, l2);
            EXPECT_EQ(std::memcmp(first.data(), wantFirst.data(), first.size() * sizeof(float)), 0);
            EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0);
        }
}

} // namespace
} // namespace kh::test::averages
