// Bollinger Bands Width: upper − lower = 2Kσ of the bands (not the textbook BandWidth, which
// divides by the middle line); 0 on the first L bars; the scale keeps 0; line and histogram
// display; texts, records and pixels.

#include "familytest.h"
#include "indicators/averages/bbwidth.h"

namespace kh::test::averages {
namespace {

using BBWidthTest = FamilyTest;

TEST_F(BBWidthTest, NewObjectIsAHistogramInItsOwnPane)
{
    CBBWidth k(host);
    EXPECT_EQ(k.GetTypeId(), 18u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("Bollinger Bands Width"));
    EXPECT_EQ(GetAtomName(k.GetShortNameAtom()), QStringLiteral("BBWidth")) << "the name the add dialog lists";
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Period: 7.000, Dev: 2.000"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("Value"));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_EQ(k.GetDigits(), 4);
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("000000000000e0400000004000000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()),
              QByteArray("010000000100000001000000f0f0f0000000000001000000dc00000000000000000000000200000001000000"
                         "ffffff00000000000096000096000000"));
    sBBWidthAppearance a;
    a.display = 0;
    ExpectStoredDefaults<CBBWidth>(QStringLiteral("BBWidth"), sBBWidthParam{0, 9, 1, 1}, a);
}

TEST_F(BBWidthTest, WidthOfTheBands)
{
    struct Case {
        const char* what;
        sBBWidthParam p;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"simple 4, 2σ", {0, 4, 2, 0},
         {0, 0, 0, 0, 3.840573f, 3.741657f, 2.95804f, 2.179449f, 3.840573f, 4.472136f, 4.555217f, 2.95804f}},
        {"exponential 3, 1.5σ", {0, 3, 1.5f, 1},
         {0, 0, 0, 1.887459f, 3.204001f, 1.347741f, 1.87109f, 1.889592f, 2.452291f, 3.888524f, 1.421061f, 1.87408f}},
        // The bands are not built: the width is 0, not what the work series held.
        {"length 0", {0, 0, 2, 0}, std::vector<float>(12, 0.0f)},
        {"unknown type", {0, 4, 2, 9}, std::vector<float>(12, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Series();
        CBBWidth k(host);
        Run(k, sBBWidthParam{0, 4, 2, 0});
        Run(k, c.p);
        ExpectLine(k, 0, c.expected);
    }
}

TEST_F(BBWidthTest, ScaleKeepsZeroAndTextsHaveNoLabel)
{
    Series();
    CBBWidth k(host);
    Run(k, sBBWidthParam{0, 4, 2, 0});
    k.SetDigits(2);
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    k.GetMinMax(Minute(4), Minute(11), lo, hi, digits);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_NEAR(hi, 4.555217f, 1e-4f);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Period: 4.000, Dev: 2.000"));
    EXPECT_EQ(k.GetValueText(0, 4, 1), QStringLiteral("BBW: 3.84"));
    EXPECT_EQ(k.GetValueText(0, 4, 0), QStringLiteral("3.84"));
    auto view = Show(k, 0, 10);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(4), view.get()), QStringLiteral("T\n\nValue: 3.84"));
    ExpectExactRecord<CBBWidth>();
    ExpectRecordsRoundTrip<CBBWidth>(sBBWidthParam{3, 20, 2.5f, 1});
    ExpectRefused<CBBWidth>(sBBWidthParam{0, 1e6f, 2, 0});
}

// Histogram bars take the down colour when a value is not above the one before; the line
// display draws in the line colour; another display value draws no series.
TEST_F(BBWidthTest, PaintsAsHistogramOrLine)
{
    std::vector<float> zigzag;
    for (int i = 0; i < 10; ++i)
        zigzag.push_back(i % 2 ? 6.0f : 4.0f);
    Bars(zigzag);
    CBBWidth k(host);
    Run(k, sBBWidthParam{CTestBars::kClose, 2, 2, 0});  // width 4 from bar 2
    auto view = Show(k, 0, 10);
    const int x = int(view->TimeToX(Minute(4), 1));
    EXPECT_EQ(PixelAt(Painted(k, *view), x, view->PriceToY(2.0f)), 0x000096u);
    EXPECT_EQ(k.GetPlotStyle(0, view.get()), CIndicator::kHistogram);
    EXPECT_EQ(k.CheckPoint(4, x, view->PriceToY(2.0f), view.get()), 1);

    sBBWidthAppearance a;
    a.display = 0;
    view->SetAppearance(&a, sizeof a);
    EXPECT_EQ(PixelOfLine(Painted(k, *view), *view, 4.0f), 0x0000DCu);
    EXPECT_EQ(k.GetPlotStyle(0, view.get()), CIndicator::kLine);

    a.display = 5;
    view->SetAppearance(&a, sizeof a);
    EXPECT_EQ(PixelOfLine(Painted(k, *view), *view, 4.0f), 0xFFFFFFu);
}

TEST_F(BBWidthTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CBBWidth>(sBBWidthParam{0, 3, 2, 0}); }

} // namespace
} // namespace kh::test::averages
