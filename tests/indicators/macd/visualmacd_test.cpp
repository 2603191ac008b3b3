// Visual MACD: identity and blocks, refused blocks, the four lines against the formula, texts,
// a scale that follows MA1 only, records, and the filled signal area and lines in pixels.

#include "indicators/macd/visualmacd.h"

#include "macdcases.h"
#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using VisualMACDTest = FamilyTest;

TEST_F(VisualMACDTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CVisualMACD k(host);
    EXPECT_EQ(k.GetTypeId(), 99u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("Visual MACD"));
    EXPECT_EQ(GetAtomName(k.GetShortNameAtom()), QStringLiteral("VisualMACD"));
    EXPECT_FALSE(k.HasOwnPane());
    EXPECT_TRUE(k.HasSourceConditions());
    EXPECT_EQ(k.GetColor(), kNoColor);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("28, 144 / 14, 70"));
    const char* names[] = {"MA1 Line", "MA2 Line", "Signal1 Line", "Signal2 Line"};
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ(k.GetLineName(l), QString::fromLatin1(names[l]));
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("03000000" "1c000000" "90000000" "00000000" "0e000000" "00000000"
                                              "46000000" "00000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000" "f2f2f200" "00000000" "02000000" "00009600"
                                                   "01000000" "f2f2f200" "00000000" "02000000" "b4000000"
                                                   "00dc0000" "ff800000" "00000000" "f2f2f200" "00000000" "f2f2f200"));
    EXPECT_EQ(k.GetLinkedObjectCount(), 0) << "no default levels";
}

TEST_F(VisualMACDTest, BlocksTheKindRefuses)
{
    const sVisualMACDParam refused[] = {{3, 0, 144, 0, 14, 0, 70, 0}, {3, 28, 144, 5, 14, 0, 70, 0},
                                        {3, 28, 144, 0, -1, 0, 70, 0}, {3, 28, 144, 0, 14, 0, 100001, 0},
                                        {3, 28, 144, 0, 14, -1, 70, 0}};
    for (const sVisualMACDParam& p : refused) {
        StoreDefault(QStringLiteral("VisualMACDParam"), &p, sizeof p);
        CVisualMACD k(host);
        EXPECT_EQ(k.Param().ma1, 28);
        EXPECT_FALSE(k.ApplyParams(BlockBytes(p)));
    }
    ExpectRecordsRefused<CVisualMACD>({Bytes(sVisualMACDParam{3, 28, 0, 0, 14, 0, 70, 0})});
}

// From a short Python script in double precision: MA1 = SMA 2 and MA2 = SMA 4 of the sample
// closes (growing windows), D = MA1 − MA2, Signal 1 = SMA 2 of D + MA2, Signal 2 = EMA 3 of D
// (seeded with D[0]) + MA2.
TEST_F(VisualMACDTest, LinesAgainstTheFormula)
{
    Sample();
    CVisualMACD k(host);
    Calculated(k, sVisualMACDParam{CTestBars::kClose, 2, 4, 0, 2, 0, 3, 1});
    ExpectLine(k, 0, {10.5f, 11.25f, 12.25f, 12.15f, 12.65f, 12.85f, 13.5f, 14.2f, 14.55f, 14.45f});
    ExpectLine(k, 1, {10.5f, 11.25f, 11.6667f, 11.7f, 12.45f, 12.5f, 13.075f, 13.525f, 14.025f, 14.325f});
    ExpectLine(k, 2, {10.5f, 11.25f, 11.9583f, 12.2167f, 12.775f, 12.775f, 13.4625f, 14.075f, 14.625f, 14.65f});
    ExpectLine(k, 3, {10.5f, 11.25f, 11.9583f, 12.0708f, 12.7354f, 12.8177f, 13.4464f, 14.0482f, 14.5491f, 14.6495f});
    // Equal periods: D is 0 and both signals equal MA2.
    Calculated(k, sVisualMACDParam{CTestBars::kClose, 4, 4, 0, 2, 0, 3, 1});
    ExpectLine(k, 2, Line(k, 1, 10));
    ExpectLine(k, 3, Line(k, 1, 10));
}

TEST_F(VisualMACDTest, TextsAndTheScale)
{
    Sample();
    series.SetDigits(2);
    CVisualMACD k(host);
    Calculated(k, sVisualMACDParam{CTestBars::kClose, 2, 4, 0, 2, 0, 3, 1});
    EXPECT_EQ(k.GetDigits(), 2);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("2, 4 / 2, 3"));
    EXPECT_EQ(k.GetValueText(0, 3, 1), QStringLiteral("VisMACD [MA1]: 12.15"));
    EXPECT_EQ(k.GetValueText(1, 3, 1), QStringLiteral("  [MA2]: 11.70"));
    EXPECT_EQ(k.GetValueText(2, 3, 1), QStringLiteral("  [Signal1]: 12.22"));
    EXPECT_EQ(k.GetValueText(3, 3, 1), QStringLiteral("  [Signal2]: 12.07"));
    EXPECT_EQ(k.GetValueText(9, 3, 0), QStringLiteral("12.15"));
    EXPECT_EQ(k.GetValueText(0, 10, 1), QString());
    auto view = Show(k, 10, 16);
    chart.lockStamp = 7;
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()), QStringLiteral("12.15\n11.70"));
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    k.GetMinMax(Minute(2), Minute(9), lo, hi, digits);
    EXPECT_FLOAT_EQ(lo, 12.15f) << "MA1 only";
    EXPECT_FLOAT_EQ(hi, 14.55f);
}

TEST_F(VisualMACDTest, RecordsRoundTrip)
{
    CVisualMACD k(host);
    k.ApplyParams(BlockBytes(sVisualMACDParam{3, 12, 26, 1, 9, 2, 20, 3}));
    ExpectRecordRoundTrip(k, QStringLiteral("12, 26 / 9, 20"));
}

// A step up and back: where Signal 1 is above Signal 2 (bar 5) the area is "Up", where Signal 2
// is above (bar 8) "Down"; MA1 and MA2 drawn as lines and hit, the area not.
TEST_F(VisualMACDTest, PaintsTheAreaAndTheLines)
{
    sVisualMACDAppearance a;
    a.up = 0x00FF00;
    a.down = 0xFF00FF;
    StoreDefault(QStringLiteral("VisualMACDAppearance"), &a, sizeof a);
    std::vector<float> x(15, 10.0f);
    std::fill(x.begin() + 5, x.begin() + 10, 20.0f);
    Bars(x);
    CVisualMACD k(host);
    // MA1 = x, MA2 = SMA 3, Signal 1 = x, Signal 2 = SMA 5 of D + MA2: bar 5 14.67 / 20, bar 8 22 / 20.
    Calculated(k, sVisualMACDParam{CTestBars::kClose, 1, 3, 0, 1, 0, 5, 0});
    auto view = Show(k, 5, 25);
    const QImage img = Painted(k, *view);
    auto xAt = [&](int bar) { return int(view->TimeToX(Minute(bar), 1)); };
    EXPECT_EQ(PixelAt(img, xAt(5), view->PriceToY(17.0f)), 0x00FF00u) << "up";
    EXPECT_EQ(PixelAt(img, xAt(8), view->PriceToY(21.0f)), 0xFF00FFu) << "down";
    EXPECT_EQ(PixelAt(img, xAt(8), view->PriceToY(20.0f)), 0x960000u) << "MA1 over MA2";
    EXPECT_EQ(PixelAt(img, xAt(11), view->PriceToY(13.333f)), 0x0000B4u) << "MA2";
    EXPECT_EQ(k.CheckPoint(11, xAt(11), view->PriceToY(13.333f), view.get()), 1);
    EXPECT_EQ(k.CheckPoint(8, xAt(8), view->PriceToY(21.5f), view.get()), 0) << "the area is not hit";
}

TEST_F(VisualMACDTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CVisualMACD>(); }

} // namespace
} // namespace kh::test
