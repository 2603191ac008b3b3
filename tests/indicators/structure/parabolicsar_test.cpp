// Parabolic SAR: identity and blocks, values of both types against independently computed ones,
// the factor's cap, texts, hit test, records and the pixels of its dots.

#include "indicators/structure/parabolicsar.h"

#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using ParSARTest = FamilyTest;

TEST_F(ParSARTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CParabolicSAR s(host);
    EXPECT_EQ(s.GetTypeId(), 8u);
    EXPECT_EQ(s.GetKindName(), QStringLiteral("Parabolic SAR"));
    EXPECT_FALSE(s.HasOwnPane());
    EXPECT_EQ(s.GetLabel(), QStringLiteral("0.020, 0.020, 0.200"));
    EXPECT_EQ(Hex(s.ParamBytes()), QByteArray("01000000" "02000000" "0ad7a33c" "0ad7a33c" "cdcc4c3e" "01000000"));
    EXPECT_EQ(Hex(s.AppearanceBytes()), QByteArray("0000ff00" "00000000" "f0f0f000"));
    s.ApplyParams(BlockBytes(sParSARParam{7, 8, 0.02f, 0.02f, 0.2f, 1}));
    s.SetSource(&series, 5);
    EXPECT_EQ(s.Param().high, 1);
    EXPECT_EQ(s.Param().low, 2);
}

// Values from a short Python script following the stated loop in single precision: it starts
// short at the first high, reverses to the extreme with no step that bar, and raises the factor
// before the same bar's step (not TA-Lib's SAR). Type 1 shows bar i's value at bar i + 1.
TEST_F(ParSARTest, ValuesAgainstTheLoop)
{
    struct Case {
        const char* what;
        sParSARParam p;
        std::vector<float> h, l, expected;
    };
    std::vector<float> runH, runL;
    for (int i = 0; i < 15; ++i) {
        runH.push_back(10.0f + float(i));
        runL.push_back(9.5f + float(i));
    }
    const Case cases[] = {
        {"type 0", {1, 2, 0.02f, 0.02f, 0.2f, 0}, kHigh, kLow,
         {9.5f, 9.62f, 9.8228f, 10.013432f, 10.332357f, 10.625769f, 11.063191f, 11.456872f, 12.002048f, 12.481802f}},
        {"type 1: the last bar unused", {1, 2, 0.02f, 0.02f, 0.2f, 1}, kHigh, kLow,
         {9.5f, 9.5f, 9.5f, 9.64f, 9.7744f, 10.027937f, 10.266261f, 10.64496f, 10.993363f, 11.494027f}},
        {"new highs: the factor stops at 0.2", {1, 2, 0.02f, 0.02f, 0.2f, 0}, runH, runL,
         {9.5f, 9.56f, 9.7064f, 9.969888f, 10.372899f, 10.928151f, 11.63821f, 12.496097f, 13.4868f, 14.58944f, 15.671552f,
          16.737242f, 17.789793f, 18.831835f, 19.865467f}},
        {"start above stop", {1, 2, 0.3f, 0.02f, 0.2f, 0}, runH, runL,
         {9.5f, 9.8f, 10.24f, 10.792f, 11.4336f, 12.146879f, 12.917503f, 13.734003f, 14.587202f, 15.469762f, 16.375809f,
          17.300648f, 18.240519f, 19.192415f, 20.153933f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bars(c.l, c.h, c.l, c.h);
        CParabolicSAR s(host);
        Calculated(s, c.p);
        ExpectLine(s, 0, c.expected);
    }
    // A long position whose low touches the SAR reverses (the test is strict).
    std::vector<float> out(3, -1);
    CalcParabolicSAR(std::vector<float>{10, 12, 11}, std::vector<float>{9, 11, 9.5f}, out, 0.5f, 0.0f, 0.5f, 0);
    EXPECT_EQ(out, (std::vector<float>{9, 10.5f, 12})) << "bar 2's low 9.5 is under 10.5: short at the highest high";
}

TEST_F(ParSARTest, TextsHitTestAndMarker)
{
    Sample();
    series.SetDigits(4);
    CParabolicSAR s(host);
    Calculated(s, sParSARParam{1, 2, 0.02f, 0.02f, 0.2f, 0});
    EXPECT_EQ(s.GetValueText(0, 1, 1), QStringLiteral("ParSAR: 9.6200  +0.1200"));
    EXPECT_EQ(s.GetValueText(0, 10, 1), QString());
    auto view = Show(s, 0, 20);
    EXPECT_EQ(s.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()),
              QStringLiteral("T\n0.020, 0.020, 0.200\n\n9.6200"));
    const int x = int(view->TimeToX(Minute(3), 1)), y = view->PriceToY(10.013432f);
    EXPECT_EQ(s.CheckPoint(3, x - 6, y - 6, view.get()), 1);
    EXPECT_EQ(s.CheckPoint(3, x + 6, y, view.get()), 0);
    EXPECT_EQ(s.CheckPoint(10, x, y, view.get()), 0);
    EXPECT_EQ(s.GetColor(), 0xFF0000u);
    std::vector<sPriceMarker> markers;
    s.AddPriceMarkers(Minute(3), markers);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].yHigh, y);
}

TEST_F(ParSARTest, RecordsRoundTripAndUnsafeOnesAreRefused)
{
    CParabolicSAR s(host);
    s.ApplyParams(BlockBytes(sParSARParam{1, 2, 0.03f, 0.01f, 0.3f, 0}));
    ExpectRecordRoundTrip(s);
    ExpectRecordsRefused<CParabolicSAR>({Bytes(sParSARParam{1, 2, 0.02f, 0.02f, 0.2f, 5})});
}

TEST_F(ParSARTest, PaintsItsDots)
{
    Bars(std::vector<float>(10, 5), std::vector<float>(10, 6), std::vector<float>(10, 4), std::vector<float>(10, 5));
    CParabolicSAR s(host);
    Calculated(s, sParSARParam{1, 2, 0.02f, 0.02f, 0.2f, 0});
    auto view = Show(s, 0, 10);
    const QImage img = Painted(s, *view);
    // Flat bars: short at 6 reverses at once to long at the low 4, which bar 1 touches: short again at 6.
    const float v = s.GetSeries(0)[5];
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(5), 1)), view->PriceToY(v)), 0xFF0000u);
}

TEST_F(ParSARTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CParabolicSAR>(); }

} // namespace
} // namespace kh::test
