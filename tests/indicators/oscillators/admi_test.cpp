// ADMI / ADX: blocks, DI+/DI-/ADX against independently computed values, texts, the scale that
// always holds 0, records, pixels and degenerate data.

#include "indicators/oscillators/admi.h"
#include "oscfixture.h"

namespace kh::test {
namespace {

struct ADMITest : ::testing::Test, OscFixture {};

TEST_F(ADMITest, NewObjectHasItsIdentityBlocksAndALevelAtZero)
{
    sADMIParam stored{0, 9};
    StoreDefault(QStringLiteral("ADMIParam"), &stored, sizeof stored);
    CADMI admi(host);
    EXPECT_EQ(admi.GetTypeId(), 15u);
    EXPECT_EQ(admi.GetKindName(), QStringLiteral("ADMI / ADX"));
    EXPECT_EQ(admi.GetName(), QStringLiteral("ADMI /ADX"));
    EXPECT_EQ(GetAtomName(admi.GetShortNameAtom()), QStringLiteral("ADMI"));
    EXPECT_TRUE(admi.HasOwnPane());
    EXPECT_FALSE(admi.HasSourceConditions());
    EXPECT_EQ(admi.GetDigits(), 2);
    EXPECT_EQ(admi.GetLineCount(), 3);
    EXPECT_EQ(admi.GetLineName(1), QStringLiteral("DI-"));
    // The label is made from the built-in length before the stored one is read.
    EXPECT_EQ(admi.GetLabel(), QStringLiteral("Len: 4"));
    EXPECT_EQ(admi.Param().length, 9);
    ASSERT_EQ(admi.GetLinkedObjectCount(), 1);
    EXPECT_EQ(static_cast<CLevel*>(admi.GetLinkedObject(0).get())->value, 0.0);
    host.defaults.clear();
    CADMI fresh(host);
    EXPECT_EQ(Bytes(fresh.ParamBytes()).toHex(), Le({0, 4}).toHex());
    EXPECT_EQ(Bytes(fresh.AppearanceBytes()).toHex(),
              Le({0, 1, 1, 0xF0F0F0, 0, 1, 0xDC0000, 1, 0xF0F0F0, 0, 1, 0x0000DC, 1, 0xF0F0F0, 0, 1, 0x00DC00, 0, 0, 2, 1,
                  0xFFFFFF, 0.0f})
                  .toHex());
}

// Values: a one-off Python script of the formula as written (f32 throughout): true range against the same
// bar's close, 2/(n+1) smoothing of DM/TR*100, ADX 0 while DI+ + DI- < 0.00001.
TEST_F(ADMITest, LinesFollowTheFormulaFromBarTwo)
{
    OhlcBars();
    CADMI admi(host);
    Calc(admi, sADMIParam{CTestBars::kClose, 4});
    ExpectSeries(admi, 0, {0, 0, 13.3333f, 8.00001f, 28.1333f, 24.1527f, 14.4916f, 8.69498f, 30.6716f, 31.7362f, 19.0417f, 33.6473f});
    ExpectSeries(admi, 1, {0, 0, 0, 0, 0, 0, 16, 13.6f, 8.16f, 4.896f, 11.8265f, 7.09589f});
    ExpectSeries(admi, 2, {0, 0, 40, 64, 78.4f, 87.04f, 54.2027f, 41.3219f, 47.982f, 58.097f, 44.208f, 52.5919f});
    EXPECT_EQ(admi.GetLabel(), QStringLiteral("Len: 4"));

    // An input line the source does not have: nothing is calculated (the lines stay 0).
    CADMI missing(host);
    Attach(missing, 99);
    ExpectSeries(missing, 0, std::vector<float>(12, 0.0f));

    // A flat bar (H = L = C) adds nothing to either line, and ADX drops to 0 at once.
    Bars({5, 5, 5, 5});
    CADMI flat(host);
    Calc(flat, sADMIParam{CTestBars::kClose, 4});
    for (int l = 0; l < 3; ++l)
        ExpectSeries(flat, l, {0, 0, 0, 0});
}

TEST_F(ADMITest, TextsAndScale)
{
    OhlcBars();
    CADMI admi(host);
    Calc(admi, sADMIParam{CTestBars::kClose, 4});
    EXPECT_EQ(admi.GetValueText(1, 6, 1), QStringLiteral("DI-: 16.00"));
    EXPECT_EQ(admi.GetValueText(2, 2, 0), QStringLiteral("40.00"));
    EXPECT_EQ(admi.GetValueText(7, 2, 1), QStringLiteral("DI+: 13.33"));
    EXPECT_EQ(admi.GetValueText(0, 12, 1), QString());
    auto view = Show(admi, 0, 100);
    EXPECT_EQ(admi.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()), QStringLiteral("T\nLen: 4\n\n13.33"));
    float lo = 5, hi = 6;
    int digits = 0;
    admi.GetMinMax(Minute(0), Minute(11), lo, hi, digits);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_NEAR(hi, 87.04f, 1e-3f);
    std::vector<sPriceMarker> markers;
    admi.AddPriceMarkers(Minute(2), markers);
    EXPECT_EQ(markers.size(), 3u);
}

TEST_F(ADMITest, RecordsRefuseLengthsOutsideOneToTheBound)
{
    ExpectClassRecord<CADMI>({Le({0, 0}), Le({0, -3}), Le({0, 100001})});
    CADMI admi(host);
    admi.ApplyParams(Span(sADMIParam{1, 7}));
    ExpectPageRecordsRoundTrip(admi, QStringLiteral("Len: 7"));
}

TEST_F(ADMITest, PaintsItsThreeLines)
{
    Bars({5, 5, 5, 5, 5, 5});
    CADMI admi(host);
    Attach(admi);
    auto view = Show(admi, -10, 10);
    const QImage img = Painted(admi, *view);
    // All three lines lie on 0; ADX is drawn last.
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(3), 1)), view->PriceToY(0)), 0x00DC00u);
}

TEST_F(ADMITest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CADMI>(); }

} // namespace
} // namespace kh::test
