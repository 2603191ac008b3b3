// Elliott Wave Oscillator: identity and blocks, refused blocks, the oscillator and its bands
// against the formula, texts, a scale that holds zero, records, and each plot style's pixels
// and hit test.

#include "indicators/macd/ewo.h"

#include "macdcases.h"
#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using EWOTest = FamilyTest;

TEST_F(EWOTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CEWO k(host);
    EXPECT_EQ(k.GetTypeId(), 72u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("Elliott Wave Oscillator"));
    EXPECT_EQ(GetAtomName(k.GetScaleAtom()), QStringLiteral("ScaleEWO"));
    EXPECT_EQ(k.GetPreferredSourceLine(), 5);
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_FALSE(k.HasSourceConditions());
    EXPECT_EQ(k.GetDigits(), 4);
    EXPECT_EQ(k.GetLabel(), QString());
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("EWO Value"));
    EXPECT_EQ(k.GetLineName(1), QStringLiteral("Upper Line"));
    EXPECT_EQ(k.GetLineName(2), QStringLiteral("Lower Line"));
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000" "0000a040" "00000c42" "00001842" "00000000" "00000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000"
                                                   "01000000" "f0f0f000" "00000000" "0000803f" "00008000"
                                                   "01000000" "f0f0f000" "00000000" "0000803f" "ff008000"
                                                   "01000000" "f0f0f000" "00000000" "0000803f" "ff008000"
                                                   "00000000000000000000000000000000"));
    ASSERT_EQ(k.GetLinkedObjectCount(), 1);
}

TEST_F(EWOTest, BlocksTheKindRefuses)
{
    const sEWOParam refused[] = {{3, 0, 35, 38, 0, 0}, {3, 5, 35, 0, 0, 0},   {3, 5, 35, -2, 0, 0},
                                 {3, 5, 2e6f, 38, 0, 0}, {3, 5, 35, 38, 5, 0}, {3, 5, 35, 38, 0, -1}};
    for (const sEWOParam& p : refused) {
        StoreDefault(QStringLiteral("EWOParam"), &p, sizeof p);
        CEWO k(host);
        EXPECT_EQ(k.Param().band, 38.0f);
        EXPECT_FALSE(k.ApplyParams(BlockBytes(p)));
    }
    ExpectRecordsRefused<CEWO>({Bytes(sEWOParam{3, 5, 35, 0, 0, 0})});
}

// From a short Python script in double precision: the kernel's averages of the sample closes
// (growing-window simple, exponential seeded with the first close), their difference, and the
// bands with c = 2/(L + 1) from 0 at bar 0. With SMA(5) − SMA(35) of HL/2 the textbook EWO.
TEST_F(EWOTest, ValuesAgainstTheFormula)
{
    struct Case {
        const char* what;
        sEWOParam p;
        std::vector<float> ewo, upper, lower;
    };
    const Case cases[] = {
        {"SMA 2 - SMA 4, band 3", {CTestBars::kClose, 2, 4, 3, 0, 0},
         {0, 0, 0.583333f, 0.45f, 0.2f, 0.35f, 0.425f, 0.675f, 0.525f, 0.125f},
         {0, 0, 0.291667f, 0.370833f, 0.285417f, 0.317708f, 0.371354f, 0.523177f, 0.524089f, 0.324544f},
         std::vector<float>(10, 0.0f)},
        {"SMA 4 - EMA 2, band 3", {CTestBars::kClose, 4, 2, 3, 0, 1},
         {0, -0.25f, -0.5f, -0.222222f, -0.524074f, 0.0419753f, -0.944342f, -0.214781f, -0.88826f, 0.42058f},
         {0, 0, 0, 0, 0, 0.0209877f, 0.0209877f, 0.0209877f, 0.0209877f, 0.220784f},
         {0, -0.125f, -0.3125f, -0.267361f, -0.395718f, -0.395718f, -0.67003f, -0.442405f, -0.665333f, -0.665333f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample();
        CEWO k(host);
        Calculated(k, c.p);
        ExpectNearLine(k.GetSeries(0), c.ewo, "EWO");
        ExpectNearLine(k.GetSeries(1), c.upper, "upper");
        ExpectNearLine(k.GetSeries(2), c.lower, "lower");
    }
    // A value of exactly 0 moves the lower band (c = 0.5).
    const float fast[] = {0, -1, 0, 2}, slow[] = {0, 0, 0, 0};
    float ewo[4], upper[4], lower[4];
    CalcEWOLines(fast, slow, ewo, upper, lower, 3.0f);
    EXPECT_EQ(std::vector<float>(upper, upper + 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(lower, lower + 4), (std::vector<float>{0, -0.5f, -0.25f, -0.25f}));
}

TEST_F(EWOTest, TextsAndTheScale)
{
    Sample();
    series.SetDigits(3);
    CEWO k(host);
    Calculated(k, sEWOParam{CTestBars::kClose, 2, 4, 3, 0, 0});
    EXPECT_EQ(k.GetDigits(), 3) << "the source's digits";
    EXPECT_EQ(k.GetValueText(0, 2, 1), QStringLiteral("EWO: 0.583"));
    EXPECT_EQ(k.GetValueText(1, 2, 1), QStringLiteral("EWO [UL]: 0.292"));
    EXPECT_EQ(k.GetValueText(2, 2, 1), QStringLiteral("EWO [LL]: 0.000"));
    EXPECT_EQ(k.GetValueText(7, 2, 0), QStringLiteral("0.583"));
    EXPECT_EQ(k.GetValueText(0, 10, 1), QString());
    auto view = Show(k, -1, 1);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()), QStringLiteral("T\n\n\nEWO Value: 0.583"));
    chart.lockStamp = 7;
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()),
              QStringLiteral("T\nLocked\n\nEWO Value: 0.583"));
    // All values positive: the range reaches down to zero.
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    k.GetMinMax(Minute(2), Minute(9), lo, hi, digits);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_NEAR(hi, 0.675f, 1e-5f);
}

TEST_F(EWOTest, RecordsRoundTrip)
{
    CEWO k(host);
    k.ApplyParams(BlockBytes(sEWOParam{3, 4, 20, 10.5f, 1, 3}));
    ExpectRecordRoundTrip(k);
}

// Bar 5 of a step: the oscillator in its colour in each plot type, the histogram filled down
// to 0 and hit there; the bands are never hit (the histogram covers the upper band there).
TEST_F(EWOTest, PaintsAndHitsEachPlotType)
{
    for (int32_t type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        sEWOAppearance a;
        a.plotType = type;
        a.ewo.width = 3;
        host.defaults.clear();
        StoreDefault(QStringLiteral("EWOAppearance"), &a, sizeof a);
        Bars({10, 10, 10, 10, 10, 30, 30, 30, 30, 30});
        CEWO k(host);
        Calculated(k, sEWOParam{CTestBars::kClose, 1, 5, 1000, 0, 0});  // bar 5: 30 − 14 = 16; upper 0.032
        auto view = Show(k, -20, 20);
        const QImage img = Painted(k, *view);
        const int x = int(view->TimeToX(Minute(5), 1));
        EXPECT_EQ(PixelAt(img, x, view->PriceToY(16.0f) + 1), 0x800000u);
        const int yHalf = view->PriceToY(8.0f);
        EXPECT_EQ(PixelAt(img, x, yHalf) == 0x800000u, type == 1);
        EXPECT_EQ(k.CheckPoint(5, x, yHalf, view.get()), type == 1 ? 1 : 0);
        EXPECT_EQ(k.CheckPoint(5, x, view->PriceToY(k.GetSeries(1)[5]), view.get()), type == 1 ? 1 : 0) << "on the upper band";
    }
}

TEST_F(EWOTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CEWO>(); }

} // namespace
} // namespace kh::test
