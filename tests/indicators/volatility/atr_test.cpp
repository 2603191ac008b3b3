// ATR: identity and blocks, stored defaults and refused lengths, values against independently
// computed ones, texts, the scale from 0, records and the pixels of its line and level.

#include "indicators/volatility/atr.h"

#include "familyfixture.h"

namespace kh::test {
namespace {

using ATRTest = FamilyTest;

// Takes ATR objects from construction through calculation to text, scale and pixels, with the
// fixture supplying host, bars and view. The parameter block holds three series numbers and then
// the length, and the same limits on the length are checked for stored defaults, applied blocks
// and loaded records. Defaults are read during construction, so tests that need a stored block put
// it in the host first. The painting tests use constant bars, which make the expected height of
// the line easy to work out.
TEST_F(ATRTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CATR atr(host);
    EXPECT_EQ(atr.GetTypeId(), 13u);
    EXPECT_EQ(atr.GetKindName(), QStringLiteral("ATR (Average True Range"));
    EXPECT_EQ(atr.GetName(), QStringLiteral("ATR"));
    EXPECT_EQ(GetAtomName(atr.GetShortNameAtom()), QStringLiteral("ATR"));
    EXPECT_EQ(GetAtomName(atr.GetScaleAtom()), QStringLiteral("ScaleATR"));
    EXPECT_TRUE(atr.HasOwnPane());
    EXPECT_EQ(atr.GetDigits(), 4);
    EXPECT_EQ(atr.GetLabel(), QStringLiteral("10"));
    EXPECT_EQ(atr.GetLineCount(), 1);
    EXPECT_EQ(atr.GetLineName(0), QStringLiteral("ATR Value"));
    // The last integer, 0a000000, is length 10 in little endian. The first series is 0 here, while
    // the tests that calculate pass 3 to read the close.
    EXPECT_EQ(Hex(atr.ParamBytes()), QByteArray("00000000" "01000000" "02000000" "0a000000"));
    EXPECT_EQ(Hex(atr.AppearanceBytes()), QByteArray("01000000"
                                                     "01000000" "f0f0f000" "00000000" "01000000" "0000dc00"
                                                     "00000000" "00000000"
                                                     "02000000" "01000000" "ffffff00" "00000000"));
    EXPECT_EQ(atr.GetAppearanceSize(93), 48u);
}

TEST_F(ATRTest, StoredDefaultsAndLengthsOutsideOneTo100000)
{
    struct Case {
        const char* what;
        QByteArray stored;
        int32_t length;
    };
    // Length 20 differs from the built-in 10, so the result tells whether the stored block was
    // taken. The block with four extra bytes also starts with length 20, yet must give 10: a block
    // that is too long is dropped whole, not cut to size.
    const sATRParam full{0, 5, 6, 20};
    const Case cases[] = {
        {"12 bytes: the series only", Bytes(full).left(12), 10},
        {"16 bytes", Bytes(full), 20},
        {"longer: ignored", Bytes(full) + QByteArray(4, 0), 10},
        {"length 0: refused", Bytes(sATRParam{0, 1, 2, 0}), 10},
        {"length -1: refused", Bytes(sATRParam{0, 1, 2, -1}), 10},
        {"length 100001: refused", Bytes(sATRParam{0, 1, 2, 100001}), 10},
        {"length 100000", Bytes(sATRParam{0, 1, 2, 100000}), 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the clearing, a record from the previous case could decide this one.
        host.defaults.clear();
        StoreDefault(QStringLiteral("ATRParam"), c.stored.constData(), size_t(c.stored.size()));
        CATR atr(host);
        EXPECT_EQ(atr.Param().length, c.length);
        EXPECT_EQ(atr.ApplyParams(BlockBytes(sATRParam{0, 1, 2, 0})), false);
    }
}

// An exponential average 2/(n+1) of the true range from 0 (not Wilder's): 0 at bars 0 and 1.
TEST_F(ATRTest, ValuesAgainstTheFormula)
{
    struct Case {
        const char* what;
        sATRParam p;
        std::vector<float> expected;
    };
    // For length 3 the weight is 2 / 4 = 0.5. Bar 2 has a true range of 2, giving 0 + 0.5 * (2 -
    // 0) = 1; bar 3 has 1.5, giving 1.25; bar 4 has 2.2, giving 1.25 + 0.5 * (2.2 - 1.25) = 1.725.
    const Case cases[] = {
        // Bar 4 opens above the previous close (a gap): its range reaches down to that close.
        {"length 3", {3, 1, 2, 3}, {0, 0, 1, 1.25f, 1.725f, 1.8625f, 2.33125f, 2.065625f, 2.232813f, 2.366406f}},
        // Bar 2 is TR[2] * 2 / 11 with the built-in length.
        {"length 10", {3, 1, 2, 10}, {0, 0, 2.0f * 2 / 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample();
        CATR atr(host);
        Calculated(atr, c.p);
        ExpectLine(atr, 0, c.expected);
        // The label is the bare number, with no "Period: " before it as the Aroon kinds have.
        EXPECT_EQ(atr.GetLabel(), QString::number(c.p.length));
    }
}

TEST_F(ATRTest, TextsAndAScaleFromZero)
{
    Sample();
    series.SetDigits(4);
    CATR atr(host);
    Calculated(atr, sATRParam{3, 1, 2, 3});
    EXPECT_EQ(atr.GetDigits(), 4);
    EXPECT_EQ(atr.GetValueText(0, 3, 1), QStringLiteral("ATR: 1.2500"));
    EXPECT_EQ(atr.GetValueText(5, 3, 0), QStringLiteral("1.2500"));
    EXPECT_EQ(atr.GetValueText(0, 10, 1), QString());
    auto view = Show(atr, 0, 3);
    EXPECT_EQ(atr.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()), QStringLiteral("T\n\n1.2500"));
    // The range starts inverted, so both ends have to be set by the call. The smallest value on
    // bars 5 to 9 is 1.8625, yet the low end must be 0; the high end is the value of bar 9.
    float lo = 5, hi = -5;
    int digits = 0;
    atr.GetMinMax(Minute(5), Minute(9), lo, hi, digits);
    EXPECT_EQ(lo, 0);
    EXPECT_FLOAT_EQ(hi, 2.366406f);
}

TEST_F(ATRTest, RecordsRoundTripAndUnsafeOnesAreRefused)
{
    CATR atr(host);
    atr.ApplyParams(BlockBytes(sATRParam{3, 1, 2, 14}));
    ExpectRecordRoundTrip(atr);
    // 1 << 30 is positive but far above the limit of 100000, so a check for lengths below 1 would
    // not be enough to refuse it.
    ExpectRecordsRefused<CATR>({Bytes(sATRParam{3, 1, 2, 0}), Bytes(sATRParam{3, 1, 2, 1 << 30})});
}

TEST_F(ATRTest, PaintsItsLineAndTheLevelWhenShown)
{
    for (int32_t show : {1, 0}) {
        SCOPED_TRACE(show);
        sATRAppearance a;
        a.showLevel = show;
        a.levelStyle = 0;
        a.levelColour = 0x00FF00;
        a.levelValue = 0.5f;
        host.defaults.clear();
        StoreDefault(QStringLiteral("ATRAppearance"), &a, sizeof a);
        Bars(std::vector<float>(10, 5), std::vector<float>(10, 6), std::vector<float>(10, 4), std::vector<float>(10, 5));
        CATR atr(host);
        // With length 1 the weight is 2 / (1 + 1) = 1, so nothing of the earlier average remains
        // and each bar shows its own range, 6 - 4 = 2.
        Calculated(atr, sATRParam{3, 1, 2, 1});  // length 1: the true range itself, 2 from bar 2
        auto view = Show(atr, 0, 4);
        const QImage img = Painted(atr, *view);
        EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(5), 1)) + 3, view->PriceToY(2.0f)), 0xDC0000u);
        EXPECT_EQ(PixelAt(img, 300, view->PriceToY(0.5f)), show ? 0x00FF00u : 0xFFFFFFu);
    }
}

TEST_F(ATRTest, MissingInputsLeaveTheOutput)
{
    // Each of the three series is missing in turn, once through a negative number rather than one
    // that is too large.
    ExpectMissingInputsLeaveOutputs<CATR>({sATRParam{99, 1, 2, 3}, sATRParam{3, 99, 2, 3}, sATRParam{3, 1, -1, 3}});
}

// A stored appearance from a damaged settings file: the level's pen and place are bounded
// before they reach the painter (the level helper is the whole family's).
TEST_F(ATRTest, AnUnusableLevelRecordPaintsNoLevelHarm)
{
    sATRAppearance a;
    a.levelStyle = 99;
    a.levelWidth = 1 << 30;
    a.levelValue = std::numeric_limits<float>::quiet_NaN();
    // The line's own pen is out of range as well. Its colour keeps the built-in 0xDC0000, which
    // the pixel check below looks for at the constant true range of 2.
    a.line.width = -5;
    a.line.penStyle = -1;
    StoreDefault(QStringLiteral("ATRAppearance"), &a, sizeof a);
    Bars(std::vector<float>(10, 5), std::vector<float>(10, 6), std::vector<float>(10, 4), std::vector<float>(10, 5));
    CATR atr(host);
    Calculated(atr, sATRParam{3, 1, 2, 1});
    auto view = Show(atr, 0, 4);
    const QImage img = Painted(atr, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(5), 1)) + 3, view->PriceToY(2.0f)), 0xDC0000u)
        << "the line in a solid pen of at least one pixel";
}

TEST_F(ATRTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CATR>(); }

} // namespace
} // namespace kh::test
