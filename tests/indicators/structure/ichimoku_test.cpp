// Ichimoku: identity and blocks, the five lines against independently computed values, the cloud
// buffers sized by the shift, refused shifts, texts, records and the pixels of lines and cloud.

#include "indicators/structure/ichimoku.h"

#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using IchimokuTest = FamilyTest;

TEST_F(IchimokuTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    const sIchimokuParam stored{3, 1, 2, 9, 26, 26, 52, 7, 26, 26};
    StoreDefault(QStringLiteral("IchimokuParam"), &stored, sizeof stored);
    CIchimoku i(host);
    EXPECT_EQ(i.GetTypeId(), 40u);
    EXPECT_EQ(i.GetKindName(), QStringLiteral("Ichimoku Kinkou Hyou"));
    EXPECT_EQ(GetAtomName(i.GetShortNameAtom()), QStringLiteral("Ichimoku"));
    EXPECT_FALSE(i.HasOwnPane());
    EXPECT_EQ(i.Param().chiku, 7);
    EXPECT_EQ(i.GetLabel(), QStringLiteral("1")) << "labelled before the stored defaults are read";
    EXPECT_EQ(i.GetLineCount(), 5);
    EXPECT_EQ(i.GetLineName(4), QStringLiteral("Chikou Line"));
    EXPECT_EQ(i.GetAppearanceSize(93), 108u);
    EXPECT_EQ(Hex(CIchimoku(host).AppearanceBytes()).left(40), QByteArray("01000000" "f0f0f000" "00000000" "01000000" "ff000000"));
}

// The textbook lines with the stated warm-ups (a value from bar `length` on, Chikou[0] never
// set), computed once by a short Python script from the sample bars: T 2, K 3, B 4, S 2, C 2.
TEST_F(IchimokuTest, ValuesAgainstTheFormula)
{
    Sample();
    CIchimoku ichi(host);
    Calculated(ichi, sIchimokuParam{3, 1, 2, 2, 3, 99, 4, 1, 2, 2});
    ExpectLine(ichi, 0, {0, 0, 11.75f, 12, 12.5f, 12.75f, 13.25f, 14, 14.5f, 14.5f});
    ExpectLine(ichi, 1, {0, 0, 0, 11.75f, 12.5f, 12.5f, 13.25f, 13.25f, 14.5f, 14.5f});
    ExpectLine(ichi, 2, {0, 0, 0, 0, 5.875f, 11.875f, 12.5f, 12.625f, 13.25f, 13.625f, 14.5f, 14.5f});
    ExpectLine(ichi, 3, {0, 0, 0, 0, 0, 0, 12.25f, 12.5f, 13, 13.25f, 13.75f, 14.5f});
    ExpectLine(ichi, 4, {0, 11.8f, 13.5f, 12.2f, 14.8f, 13.6f, 15.5f, 13.4f, 0, 0});
    EXPECT_EQ(ichi.GetValueText(2, 6, 1), QStringLiteral("  [Kumo1]: 12.5000"));
    EXPECT_EQ(ichi.GetValueText(9, 2, 1), QStringLiteral("Ichi [Tenkan]: 11.7500"));
    EXPECT_EQ(ichi.GetValueText(0, 10, 1), QString());
    auto view = Show(ichi, 0, 20);
    EXPECT_EQ(ichi.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()), QStringLiteral("12.0000\n11.7500"));
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    ichi.GetMinMax(Minute(3), Minute(9), lo, hi, digits);
    EXPECT_EQ(lo, 11.75f) << "Tenkan and Kijun only";
    EXPECT_EQ(hi, 14.5f);

    // Prices above a million and negative ones: the searches start from the window itself.
    Bars({-5, -4, -3}, {-4, 2e6f, -2}, {-6, 1.5e6f, -4}, {-5, -4, -3});
    CIchimoku far(host);
    Calculated(far, sIchimokuParam{3, 1, 2, 1, 1, 1, 1, 1, 0, 0});
    ExpectLine(far, 0, {0, 1.75e6f, -3});
}

TEST_F(IchimokuTest, ShiftsSizeTheCloudAndUnsafeBlocksAreRefused)
{
    Sample();
    CIchimoku ichi(host);
    Calculated(ichi, sIchimokuParam{3, 1, 2, 2, 3, 3, 4, 1, 11, 2});
    ExpectLine(ichi, 0, std::vector<float>(10, 0));  // fewer bars than the cloud's shift: nothing
    ASSERT_TRUE(ichi.ApplyParams(BlockBytes(sIchimokuParam{3, 1, 2, 2, 3, 3, 4, 1, 10, 2})));
    ichi.Calculate();
    EXPECT_EQ(ichi.GetSeries(3)[19], 14.5f) << "exactly S bars: everything, the cloud 10 bars on";
    for (const sIchimokuParam& p : {sIchimokuParam{3, 1, 2, 0, 3, 3, 4, 1, 2, 2}, sIchimokuParam{3, 1, 2, 2, 3, 3, 4, 1, -1, 2},
                                    sIchimokuParam{3, 1, 2, 2, 3, 3, 4, 1, 2, -3}, sIchimokuParam{3, 1, 2, 2, 3, 3, 4, 1, 1 << 30, 2}})
        EXPECT_FALSE(ichi.ApplyParams(BlockBytes(p)));
}

TEST_F(IchimokuTest, RecordsRoundTripAndTheLoadResizesTheCloud)
{
    CIchimoku ichi(host);
    ichi.ApplyParams(BlockBytes(sIchimokuParam{3, 1, 2, 5, 10, 10, 20, 4, 30, 5}));
    ExpectRecordRoundTrip(ichi);
    ExpectRecordsRefused<CIchimoku>({Bytes(sIchimokuParam{3, 1, 2, 9, 26, 26, 52, 1, -26, 26})});
    // A record with a larger shift, painted before the next synchronisation.
    Sample();
    CIchimoku loaded(host);
    Attach(loaded);
    const sIchimokuParam p{3, 1, 2, 2, 3, 3, 4, 1, 9, 2};
    QBuffer b;
    b.setData(Bytes(p));
    b.open(QIODevice::ReadOnly);
    ASSERT_TRUE(loaded.Load(b, 93));
    loaded.Calculate();
    auto view = Show(loaded, 0, 20);
    Painted(loaded, *view);
    EXPECT_EQ(loaded.GetSeries(2)[18], 14.5f);
}

TEST_F(IchimokuTest, PaintsItsLinesAndTheCloudBetweenTheSpans)
{
    // Flat highs and lows: Tenkan, Kijun and Kumo1 at 5 from bar 1, Kumo2 at 0 until bar 8.
    Bars(std::vector<float>(10, 5), std::vector<float>(10, 6), std::vector<float>(10, 4), std::vector<float>(10, 4.5f));
    CIchimoku ichi(host);
    Calculated(ichi, sIchimokuParam{3, 1, 2, 1, 1, 1, 8, 1, 0, 0});
    auto view = Show(ichi, 0, 10);
    const QImage img = Painted(ichi, *view);
    const int x = int(view->TimeToX(Minute(4), 1));
    EXPECT_EQ(PixelAt(img, x + 3, view->PriceToY(5.0f)), 0x88AEFFu) << "Kumo1 drawn over Tenkan and Kijun";
    EXPECT_EQ(PixelAt(img, x + 3, view->PriceToY(4.5f)), 0x008000u) << "Chikou";
    // Between Kumo1 (5) and Kumo2 (0) the Kumo2-coloured hatch: some pixels of a small square.
    int hatched = 0;
    for (int dx = 0; dx < 8; ++dx)
        for (int dy = 0; dy < 8; ++dy)
            hatched += PixelAt(img, x + dx, view->PriceToY(2.5f) + dy) == 0x000080u;
    EXPECT_GT(hatched, 0);
    EXPECT_LT(hatched, 64);
}

TEST_F(IchimokuTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CIchimoku>(); }

} // namespace
} // namespace kh::test
