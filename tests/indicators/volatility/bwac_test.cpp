// BW Accelerator: identity and blocks, values against independently computed ones (the Awesome
// Oscillator less its simple average, the zeroed warm-up values taking part), texts, refused
// lengths, records and the pixels of its histogram.

#include "indicators/volatility/bwac.h"

#include "familyfixture.h"

namespace kh::test {
namespace {

using BWACTest = FamilyTest;

TEST_F(BWACTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CBWAC ac(host);
    EXPECT_EQ(ac.GetTypeId(), 26u);
    EXPECT_EQ(ac.GetKindName(), QStringLiteral("BWAC (Bill Williams' Accelerator)"));
    EXPECT_EQ(ac.GetName(), QStringLiteral("BWAC"));
    EXPECT_EQ(GetAtomName(ac.GetShortNameAtom()), QStringLiteral("BWAC"));
    EXPECT_EQ(GetAtomName(ac.GetScaleAtom()), QStringLiteral("ScaleBWAC"));
    EXPECT_EQ(ac.GetDigits(), 4);
    EXPECT_EQ(ac.GetLabel(), QStringLiteral("5, 34"));  // the signal length is not shown
    EXPECT_EQ(ac.GetLineName(0), QStringLiteral("BWAC value"));
    EXPECT_EQ(ac.GetPreferredSourceLine(), 5);
    EXPECT_EQ(Hex(ac.ParamBytes()), QByteArray("00000000" "05000000" "22000000" "05000000"));
    // The marker flag and text colour (offsets 36, 40) as the Awesome Oscillator has them.
    EXPECT_EQ(Hex(ac.AppearanceBytes()), QByteArray("00000000" "01000000" "00000000" "00000000" "02000000" "01000000"
                                                    "ffffff00" "00960000" "dc000000" "01000000" "f2f2f200"));
}

TEST_F(BWACTest, ValuesAgainstTheFormula)
{
    struct Case {
        const char* what;
        sBWACParam p;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"2, 4, signal 2", {CTestBars::kMedian, 2, 4, 2}, {0, 0, 0, 0, 0, 0.21875f, 0, 0.0625f, 0, -0.125f}},
        // The signal length past the slow one zeroes the Awesome values up to bar 6 first.
        {"2, 4, signal 6", {CTestBars::kMedian, 2, 4, 6}, {0, 0, 0, 0, 0, 0, 0, 0.46875f, 0.375f, 0.07291667f}},
        {"signal 1: always 0", {CTestBars::kMedian, 2, 4, 1}, std::vector<float>(10, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample();
        CBWAC ac(host);
        Calculated(ac, c.p);
        ExpectLine(ac, 0, c.expected);
        EXPECT_EQ(ac.GetLabel(), QStringLiteral("2, 4"));
    }
}

TEST_F(BWACTest, TextsRecordsAndRefusedLengths)
{
    Sample();
    series.SetDigits(4);
    CBWAC ac(host);
    Calculated(ac, sBWACParam{CTestBars::kMedian, 2, 4, 2});
    EXPECT_EQ(ac.GetValueText(0, 9, 1), QStringLiteral("BW AC: -0.1250"));
    auto view = Show(ac, -1, 1);
    EXPECT_EQ(ac.GetCursorValueAsText(QStringLiteral("T"), Minute(5), view.get()), QStringLiteral("T\n\nValue: 0.2188"));
    for (const sBWACParam& p : {sBWACParam{0, 0, 34, 5}, sBWACParam{0, 5, 34, 0}, sBWACParam{0, 5, 34, 1001000}})
        EXPECT_FALSE(ac.ApplyParams(BlockBytes(p)));
    ExpectRecordRoundTrip(ac);
    ExpectRecordsRefused<CBWAC>({Bytes(sBWACParam{0, 5, 34, -1})});
}

TEST_F(BWACTest, PaintsItsHistogramInTheUpAndDownColours)
{
    Sample();
    CBWAC ac(host);
    Calculated(ac, sBWACParam{CTestBars::kMedian, 2, 4, 2});
    auto view = Show(ac, -1, 1);
    const QImage img = Painted(ac, *view);
    auto x = [&](int bar) { return int(view->TimeToX(Minute(bar), 1)); };
    EXPECT_EQ(PixelAt(img, x(5), view->PriceToY(0.1f)), 0x009600u);
    EXPECT_EQ(PixelAt(img, x(9), view->PriceToY(-0.06f)), 0x0000DCu);
}

TEST_F(BWACTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CBWAC>(CTestBars::kMedian); }

} // namespace
} // namespace kh::test
