// MTS: 1: Stochastic: fast %K (the textbook fast stochastic over the window's high and low, 50
// before the period) and the bands %D − lower and %D + upper around a simple %D. Expected values
// from a short Python script over the twelve bars (f64).

#include "indicators/systems/mts1.h"
#include "systemstest.h"

namespace kh::test::systems {
namespace {

using MTS1Test = SystemsTest;

TEST_F(MTS1Test, NewObjectHasItsTextsAndBlocks)
{
    CMTS1Stochastic k(host);
    EXPECT_EQ(k.GetTypeId(), 10000u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("MTS: 1: Stochastic"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("15, 62, 6"));
    EXPECT_EQ(k.GetLineName(1), QStringLiteral("MA Value 1"));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_EQ(k.GetDigits(), 2);
    EXPECT_EQ(Hex(k.ParamBytes()),
              QByteArray("03000000" "01000000" "02000000" "0f000000" "3e000000" "06000000" "0000b841" "0000c841"));
    EXPECT_EQ(Hex(k.AppearanceBytes()).mid(264), QByteArray("00009642" "00004842" "0000c841"));
    ExpectStoredDefaults<CMTS1Stochastic>(QStringLiteral("MTS1Stoch"), sMTS1Param{3, 1, 2, 5, 3, 1, 10, 10},
                                          sMTS1Appearance{});
}

TEST_F(MTS1Test, StochasticAndBands)
{
    struct Case {
        const char* what;
        sMTS1Param p;
        std::vector<float> k, lower, upper;
    };
    const std::vector<float> zero(12, 0.0f);
    const Case cases[] = {
        {"4, 3, offsets 23 and 25", {3, 1, 2, 4, 3, 6, 23, 25},
         {50, 50, 50, 50, 85.2941f, 70.5882f, 90.3226f, 43.4783f, 93.75f, 89.1892f, 75.6757f, 90.625f},
         {27, 27, 27, 27, 38.7647f, 45.6275f, 59.0683f, 45.1297f, 52.8503f, 52.4725f, 63.205f, 62.1633f},
         {75, 75, 75, 75, 86.7647f, 93.6275f, 107.068f, 93.1297f, 100.85f, 100.472f, 111.205f, 110.163f}},
        // A period the kernel refuses: every line 0, not what it held.
        {"%K period 0", {3, 1, 2, 0, 3, 6, 23, 25}, zero, zero, zero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Series();
        CMTS1Stochastic k(host);
        Run(k, sMTS1Param{3, 1, 2, 4, 3, 6, 23, 25});
        Run(k, c.p);
        ExpectLine(k, 0, c.k);
        ExpectLine(k, 1, c.lower);
        ExpectLine(k, 2, c.upper, 1e-3f);
    }
}

TEST_F(MTS1Test, TextsRecordsAndPixels)
{
    Series();
    CMTS1Stochastic k(host);
    Run(k, sMTS1Param{3, 1, 2, 4, 3, 6, 23, 25});
    EXPECT_EQ(k.GetValueText(0, 4, 1), QString());
    auto view = Show(k, 0, 120);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(4), view.get()),
              QStringLiteral("T\n\nK: 85.29\nMA1: 38.76\nMA2: 86.76"));
    // The levels at 75 and 25 over the lines; the one at 50 hidden, so %K shows there.
    sMTS1Appearance a;
    a.showLevel[1] = 0;
    a.levels[0].penStyle = a.levels[2].penStyle = 0;
    a.ma1.penStyle = a.ma2.penStyle = 5;
    view->SetAppearance(&a, sizeof a);
    const QImage img = Painted(k, *view);
    EXPECT_EQ(PixelAt(img, 30, view->PriceToY(75.0f)), 0x0000DCu);
    EXPECT_EQ(PixelAt(img, 30, view->PriceToY(25.0f)), 0xDC0000u);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(1), 1)) + 3, view->PriceToY(50.0f)), 0x0000DCu);
    EXPECT_EQ(k.CheckPoint(1, int(view->TimeToX(Minute(1), 1)), view->PriceToY(50.0f), view.get()), 1);
    EXPECT_EQ(k.CheckPoint(1, int(view->TimeToX(Minute(1), 1)), view->PriceToY(27.0f), view.get()), 0);
    ExpectExactRecord<CMTS1Stochastic>();
    ExpectRecordsRoundTrip<CMTS1Stochastic>(sMTS1Param{3, 1, 2, 9, 20, 3, 10, 12});
    ExpectRefused<CMTS1Stochastic>(sMTS1Param{3, 1, 2, 15, 2000000, 6, 23, 25});
}

TEST_F(MTS1Test, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CMTS1Stochastic>(sMTS1Param{3, 1, 2, 2, 2, 6, 23, 25}); }

} // namespace
} // namespace kh::test::systems
