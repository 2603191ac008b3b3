// Market Facilitation Index: identity and blocks, the volume series taken whatever is asked,
// the factor from the source's digits, values against the formula, the four colour classes,
// texts, the scale from 0, records and the pixels of its coloured bars.

#include "indicators/volatility/mfi.h"

#include "familyfixture.h"

namespace kh::test {
namespace {

using MFITest = FamilyTest;

TEST_F(MFITest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CMFI mfi(host);
    EXPECT_EQ(mfi.GetTypeId(), 48u);
    EXPECT_EQ(mfi.GetKindName(), QStringLiteral("Bill Williams' MFI"));
    EXPECT_EQ(mfi.GetName(), QStringLiteral("Bill Williams' MFI"));
    EXPECT_EQ(GetAtomName(mfi.GetShortNameAtom()), QStringLiteral("BWMFI"));
    EXPECT_EQ(GetAtomName(mfi.GetScaleAtom()), QStringLiteral("ScaleMFI"));
    EXPECT_EQ(mfi.GetDigits(), 0);
    EXPECT_EQ(mfi.GetLabel(), QString());
    EXPECT_EQ(mfi.GetPlotStyle(0, nullptr), 1);
    EXPECT_EQ(mfi.GetColor(), kNoColor);
    EXPECT_EQ(Hex(mfi.ParamBytes()), QByteArray("04000000" "01000000" "02000000"));
    EXPECT_EQ(Hex(mfi.AppearanceBytes()), QByteArray("00c80000" "0000c800" "c8000000" "64646400" "01000000" "f0f0f000"
                                                     "00000000" "f0f0f000" "00000000" "01000000" "f0f0f000"));
}

// (H - L) / V times 10^digits of the source, 0 for a volume below 5 (Bill Williams' MFI).
TEST_F(MFITest, ValuesAgainstTheFormula)
{
    struct Case {
        int digits;
        float factor;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {2, 100, {1.5f, 1.333333f, 1.666667f, 0, 1, 1.111111f, 2.222222f, 0.6f, 0, 1.25f}},
        {0, 1, {0.015f, 0.01333333f, 0.01666667f, 0, 0.01f, 0.01111111f, 0.02222222f, 0.006f, 0, 0.0125f}},
        {-3, 1, {0.015f}},
        // Past 10^38 the factor is infinite, however many digits are asked (no long loop).
        {1 << 30, std::numeric_limits<float>::infinity(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        Sample();
        series.SetDigits(c.digits);
        CMFI mfi(host);
        Attach(mfi, CTestBars::kClose);  // asked for the close: reads the volume all the same
        EXPECT_EQ(mfi.Param().volume, 4);
        EXPECT_EQ(mfi.Factor(), c.factor);
        ExpectLine(mfi, 0, c.expected);
    }
}

TEST(MFIColours, ClassByHowIndexAndVolumeMoved)
{
    struct Case {
        const char* what;
        std::vector<float> volume, index;
        int expected;
    };
    const Case cases[] = {
        {"bar 0", {5}, {1}, 0},
        {"both rose", {5, 6}, {1, 2}, 0},
        {"only the volume rose", {5, 6}, {2, 1}, 3},
        {"neither rose", {6, 5}, {2, 1}, 1},
        {"both equal", {5, 5}, {1, 1}, 1},
        {"only the index rose", {6, 5}, {1, 2}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MFIColourClass(c.volume, c.index, c.volume.size() - 1), c.expected) << c.what;
}

TEST_F(MFITest, TextsScaleFromZeroAndRecords)
{
    Sample();
    series.SetDigits(2);
    CMFI mfi(host);
    Attach(mfi);
    EXPECT_EQ(mfi.GetValueText(0, 0, 1), QStringLiteral("MFI: 1.50"));
    EXPECT_EQ(mfi.GetValueText(3, 3, 0), QStringLiteral("0.00"));
    auto view = Show(mfi, 0, 3);
    EXPECT_EQ(mfi.GetCursorValueAsText(QStringLiteral("T"), Minute(6), view.get()), QStringLiteral("T\n\nValue: 2.22"));
    float lo = 1, hi = 1;
    int digits = 0;
    mfi.GetMinMax(Minute(0), Minute(9), lo, hi, digits);
    EXPECT_EQ(lo, 0);
    EXPECT_FLOAT_EQ(hi, 2.222222f);
    EXPECT_EQ(mfi.GetLabel(), QString());
    ExpectRecordRoundTrip(mfi);
    ExpectRecordsRefused<CMFI>({});
}

TEST_F(MFITest, PaintsEachBarInItsColourClass)
{
    Sample();
    series.SetDigits(2);
    CMFI mfi(host);
    Attach(mfi);
    auto view = Show(mfi, 0, 3);
    const QImage img = Painted(mfi, *view);
    auto at = [&](int bar, float v) { return PixelAt(img, int(view->TimeToX(Minute(bar), 1)), view->PriceToY(v)); };
    EXPECT_EQ(at(0, 0.3f), 0x00C800u);  // bar 0
    EXPECT_EQ(at(1, 0.3f), 0x646464u);  // the volume rose, the index fell
    EXPECT_EQ(at(3, 0.0f), 0xC80000u);  // both fell: an empty bar on the zero line (volume 3)
    EXPECT_EQ(at(5, 0.3f), 0x0000C8u);  // the index rose, the volume fell
    EXPECT_EQ(at(4, 0.3f), 0x00C800u);  // both rose
}

TEST_F(MFITest, MissingInputsLeaveTheOutput)
{
    ExpectMissingInputsLeaveOutputs<CMFI>({sMFIParam{99, 1, 2}, sMFIParam{4, 99, 2}, sMFIParam{4, 1, 99}});
}

TEST_F(MFITest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CMFI>(); }

} // namespace
} // namespace kh::test
