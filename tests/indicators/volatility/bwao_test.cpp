// BW Awesome Oscillator: identity and blocks, values against independently computed ones (the
// textbook fast less slow simple average of the median price, 0 up to the slow length), texts,
// refused lengths, records and the pixels of its histogram and zero line.

#include "indicators/volatility/bwao.h"

#include "familyfixture.h"

namespace kh::test {
namespace {

using BWAOTest = FamilyTest;

TEST_F(BWAOTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CBWAO ao(host);
    EXPECT_EQ(ao.GetTypeId(), 25u);
    EXPECT_EQ(ao.GetKindName(), QStringLiteral("BWAO (Bill Williams' Oscillator)"));
    EXPECT_EQ(ao.GetName(), QStringLiteral("BWAO"));
    EXPECT_EQ(GetAtomName(ao.GetShortNameAtom()), QStringLiteral("BWAO"));
    EXPECT_EQ(GetAtomName(ao.GetScaleAtom()), QStringLiteral("ScaleBWAO"));
    EXPECT_EQ(ao.GetDigits(), 4);
    EXPECT_EQ(ao.GetLabel(), QStringLiteral("5, 34"));
    EXPECT_EQ(ao.GetLineName(0), QStringLiteral("BWAO value"));
    EXPECT_EQ(ao.GetDefaultLine(), 0);
    EXPECT_EQ(ao.GetPreferredSourceLine(), 5);
    EXPECT_EQ(ao.GetPlotStyle(0, nullptr), 1);
    EXPECT_EQ(ao.GetColor(), kNoColor);
    EXPECT_EQ(Hex(ao.ParamBytes()), QByteArray("00000000" "05000000" "22000000"));
    EXPECT_EQ(Hex(ao.AppearanceBytes()), QByteArray("00000000" "01000000" "00000000" "00000000" "02000000" "01000000"
                                                    "ffffff00" "00960000" "dc000000" "01000000" "f2f2f200"));
}

TEST_F(BWAOTest, ValuesAgainstTheFormula)
{
    struct Case {
        const char* what;
        sBWAOParam p;
        std::vector<float> expected;
        QString label;
    };
    const Case cases[] = {
        {"2 and 4", {CTestBars::kMedian, 2, 4}, {0, 0, 0, 0, 0, 0.4375f, 0.4375f, 0.5625f, 0.5625f, 0.3125f},
         QStringLiteral("2, 4")},
        {"built-in lengths: all 0 below 36 bars", {CTestBars::kMedian, 5, 34}, std::vector<float>(10, 0),
         QStringLiteral("5, 34")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample();
        CBWAO ao(host);
        Calculated(ao, c.p);
        ExpectLine(ao, 0, c.expected);
        EXPECT_EQ(ao.GetLabel(), c.label);
    }
}

TEST_F(BWAOTest, TextsRecordsAndRefusedLengths)
{
    Sample();
    series.SetDigits(4);
    CBWAO ao(host);
    Calculated(ao, sBWAOParam{CTestBars::kMedian, 2, 4});
    EXPECT_EQ(ao.GetValueText(0, 5, 1), QStringLiteral("BW AO: 0.4375"));
    EXPECT_EQ(ao.GetValueText(0, 5, 0), QStringLiteral("0.4375"));
    auto view = Show(ao, -1, 1);
    EXPECT_EQ(ao.GetCursorValueAsText(QStringLiteral("T"), Minute(7), view.get()), QStringLiteral("T\n\nValue: 0.5625"));
    for (const sBWAOParam& p : {sBWAOParam{0, 0, 34}, sBWAOParam{0, 5, -1}, sBWAOParam{0, 100001, 34}})
        EXPECT_FALSE(ao.ApplyParams(BlockBytes(p)));
    ExpectRecordRoundTrip(ao);
    ExpectRecordsRefused<CBWAO>({Bytes(sBWAOParam{0, 0, 34})});
}

// Rising bars in the up colour, equal and falling ones in the down colour, the zero line between.
TEST_F(BWAOTest, PaintsItsHistogramAndZeroLine)
{
    sBWAppearance a;
    a.zeroStyle = 0;
    a.zeroColour = 0x808080;
    StoreDefault(QStringLiteral("BWAOAppearance"), &a, sizeof a);
    Sample();
    CBWAO ao(host);
    Calculated(ao, sBWAOParam{CTestBars::kMedian, 2, 4});
    auto view = Show(ao, -1, 1);
    const QImage img = Painted(ao, *view);
    const int y = view->PriceToY(0.2f);
    auto x = [&](int bar) { return int(view->TimeToX(Minute(bar), 1)); };
    EXPECT_EQ(PixelAt(img, x(5), y), 0x009600u);  // rose from 0
    EXPECT_EQ(PixelAt(img, x(6), y), 0x0000DCu);  // equal to the bar before
    EXPECT_EQ(PixelAt(img, x(7), y), 0x009600u);
    EXPECT_EQ(PixelAt(img, x(9), y), 0x0000DCu);  // fell
    EXPECT_EQ(PixelAt(img, x(2) + 10, view->PriceToY(0)), 0x808080u);
}

TEST_F(BWAOTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CBWAO>(CTestBars::kMedian); }

} // namespace
} // namespace kh::test
