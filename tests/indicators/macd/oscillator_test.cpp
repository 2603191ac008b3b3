// Oscillator: identity and blocks, the three label forms, refused blocks, values against the
// formula, texts, price markers, the old integer width, records, and each plot style's pixels
// and hit test.

#include "indicators/macd/oscillator.h"

#include "macdcases.h"
#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using OscillatorTest = FamilyTest;

// The constructor is checked before any parameters are applied, because the label has a separate
// form for a fresh object, for applied parameters and for a loaded record. ApplyParams replaces
// the first form, so these steps can't be reordered.
TEST_F(OscillatorTest, NewObjectHasItsIdentityBlocksAndLiteralLabel)
{
    COscillator k(host);
    EXPECT_EQ(k.GetTypeId(), 9u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("Oscillator"));
    EXPECT_EQ(GetAtomName(k.GetScaleAtom()), QStringLiteral("ScaleOscillator"));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_EQ(k.GetDigits(), 4);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Exp, 21.00, Simple, 21"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("Oscillator Value"));
    // Fields are little-endian: 0000a841 is 0x41a80000, the float 21.0. Both lengths are therefore
    // 21, the first average is exponential (1) and the second simple (0).
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000" "0000a841" "0000a841" "01000000" "00000000"));
    const QByteArray look = Hex(k.AppearanceBytes());
    EXPECT_EQ(look.size(), 216);
    // These 72 hex digits are the first 36 of 108 bytes. The line width, 0000803f or 1.0f, sits at
    // byte 28, and the colour after it reads 0xDC0000, the value the pixel tests look for.
    EXPECT_EQ(look.left(72), QByteArray("00000000" "000000000000000000000000"
                                        "01000000" "f0f0f000" "00000000" "0000803f" "0000dc00"));
    EXPECT_EQ(look.mid(72), QByteArray(144, '0'));
    ASSERT_EQ(k.GetLinkedObjectCount(), 1);
    // Applied parameters label "Simple, 21", a loaded record "Simple: 21".
    ASSERT_TRUE(k.ApplyParams(BlockBytes(sOscillatorParam{3, 21.7f, 5, 0, 1})));
    // The label shows the first average only, with its length cut to a whole number: 21.7 reads
    // 21, and the second length 5 does not appear.
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Simple, 21"));
    ExpectRecordRoundTrip(k, QStringLiteral("Simple: 21"));
    ASSERT_TRUE(k.ApplyParams(BlockBytes(sOscillatorParam{3, 9, 5, 1, 0})));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Exp, 9"));
}

TEST_F(OscillatorTest, BlocksTheKindRefuses)
{
    // Each row spoils one field: a length below 1 or above 100000, a type other than 0 or 1, or a
    // NaN. Every ordered comparison with NaN is false, so a check written as "below 1 or above
    // 100000" would let it through.
    const sOscillatorParam refused[] = {
        {3, 0, 21, 1, 0}, {3, 21, 0.5f, 1, 0}, {3, 21, 100001, 1, 0}, {3, 21, 21, 2, 0}, {3, 21, 21, 1, -1},
        {3, std::numeric_limits<float>::quiet_NaN(), 21, 1, 0}};
    for (const sOscillatorParam& p : refused) {
        // The block must be stored before the object is built, since the constructor reads it. A
        // refused block leaves the built-in 21 and exponential type, and ApplyParams refuses the
        // same bytes by returning false.
        StoreDefault(QStringLiteral("OscillatorParam"), &p, sizeof p);
        COscillator k(host);
        EXPECT_EQ(k.Param().length1, 21.0f);
        EXPECT_EQ(k.Param().type1, 1);
        EXPECT_FALSE(k.ApplyParams(BlockBytes(p)));
    }
    ExpectRecordsRefused<COscillator>({Bytes(sOscillatorParam{3, 21, 21, 1, 2}), Bytes(sOscillatorParam{3, -4, 21, 1, 0})});
}

// MA 1 − MA 2 of the sample closes, from a short Python script in double precision: simple
// averages over a growing window of trunc(L) bars, exponential ones seeded with the first close
// with factor 2/(L + 1). The textbook APO when both types are equal.
TEST_F(OscillatorTest, ValuesAgainstTheFormula)
{
    struct Case {
        const char* what;
        sOscillatorParam p;
        std::vector<float> expected;
    };
    // Bar 0 is 0 in each row because both averages start at the first close. In the first row bar
    // 1 is 0 too: factor 2/(3 + 1) = 0.5 gives the mean of two closes, as does the growing window.
    // The second row shows that only the simple length is truncated: 2.7 averages 2 bars, while
    // 2.5 keeps its fraction in the factor 2/3.5. In the last row ten bars never fill the window
    // of 21.
    const Case cases[] = {
        {"EMA 3 - SMA 4", {CTestBars::kClose, 3, 4, 1, 0},
         {0, 0, 0.208333f, 0.1375f, 0.21875f, -0.065625f, 0.542188f, 0.0835938f, 0.529297f, -0.347852f}},
        {"SMA 2.7 - EMA 2.5", {CTestBars::kClose, 2.7f, 2.5f, 0, 1},
         {0, -0.107143f, 0.239796f, 0.259913f, -0.160037f, 0.388555f, -0.297762f, 0.515245f, -0.172038f, 0.483412f}},
        {"defaults", {CTestBars::kClose, 21, 21, 1, 0},
         {0, -0.613636f, -0.860882f, -0.803832f, -0.92712f, -0.853442f, -0.916982f, -0.872094f, -0.851146f, -0.778012f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample();
        COscillator k(host);
        Calculated(k, c.p);
        ExpectNearLine(k.GetSeries(0), c.expected, "oscillator");
    }
}

TEST_F(OscillatorTest, TextsWithTheChange)
{
    Sample();
    series.SetDigits(4);
    COscillator k(host);
    Calculated(k, sOscillatorParam{CTestBars::kClose, 3, 4, 1, 0});
    EXPECT_EQ(k.GetDigits(), 4);
    // The second number is the change from the bar before: bar 2 follows a 0, so it repeats the
    // value with a plus sign, and bar 3 gives 0.1375 - 0.2083 = -0.0708. Bar 0 has no predecessor
    // and shows an unsigned zero; bar 10 lies past the ten bars and gives an empty text.
    EXPECT_EQ(k.GetValueText(0, 2, 1), QStringLiteral("Osc: 0.2083  +0.2083"));
    EXPECT_EQ(k.GetValueText(0, 3, 0), QStringLiteral("0.1375  -0.0708"));
    EXPECT_EQ(k.GetValueText(0, 0, 0), QStringLiteral("0.0000  0.0000"));
    EXPECT_EQ(k.GetValueText(0, 10, 1), QString());
    auto view = Show(k, -1, 1);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()),
              QStringLiteral("Exp, 3\n\nT\n\n0.2083\n+0.2083"));
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()),
              QStringLiteral("Exp, 3\n\nT\n\n0.1375\n-0.0708"));
    // A lock stamp puts "Locked" at the head of the text, where the label stood before.
    chart.lockStamp = 7;
    EXPECT_TRUE(k.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()).startsWith(QStringLiteral("Locked\n\nT")));
}

// The object's own plot type decides: a line marks its value, a histogram the span to 0.
TEST_F(OscillatorTest, PriceMarkerFollowsThePlotType)
{
    for (int32_t type : {0, 1}) {
        sOscillatorAppearance a;
        a.plotType = type;
        StoreDefault(QStringLiteral("OscillatorAppearance"), &a, sizeof a);
        Sample();
        COscillator k(host);
        Calculated(k, sOscillatorParam{CTestBars::kClose, 3, 4, 1, 0});
        auto view = Show(k, -1, 1);
        // AddPriceMarkers takes no view, so the current one must be set first: the marker heights
        // are pixels of that view.
        k.SetCurrentView(view.get());
        std::vector<sPriceMarker> markers;
        k.AddPriceMarkers(Minute(2), markers);
        ASSERT_EQ(markers.size(), 1u);
        EXPECT_EQ(markers[0].kind, type);
        EXPECT_EQ(markers[0].yHigh, view->PriceToY(k.GetSeries(0)[2]));
        // For a line yLow is a plain 0, not the pixel row of price 0; only the histogram converts
        // the price.
        EXPECT_EQ(markers[0].yLow, type ? view->PriceToY(0.0f) : 0);
        EXPECT_EQ(markers[0].colour, 0xDC0000u);
    }
}

TEST_F(OscillatorTest, OldIntegerWidthBecomesAFloat)
{
    COscillator k(host);
    std::vector<uint8_t> block(108);
    const int32_t w = 3;
    std::memcpy(block.data() + 28, &w, 4);
    // Format 63 held the width at byte 28 as an integer. Read as a float, the bits of integer 3
    // would be about 4e-45, so the upgrade must convert the number in place.
    k.UpgradeAppearance(63, block);
    float f = 0;
    std::memcpy(&f, block.data() + 28, 4);
    EXPECT_EQ(f, 3.0f);
    // The first call overwrote the field, so the integer goes in again. Format 64 already stores a
    // float, and its bytes must stay as they are.
    std::memcpy(block.data() + 28, &w, 4);
    k.UpgradeAppearance(64, block);
    int32_t kept = 0;
    std::memcpy(&kept, block.data() + 28, 4);
    EXPECT_EQ(kept, 3);
}

// Each plot type draws the bar-5 value in the line colour; only the histogram fills down to 0
// and is hit between 0 and its value, not beyond it.
TEST_F(OscillatorTest, PaintsAndHitsEachPlotType)
{
    for (int32_t type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        sOscillatorAppearance a;
        a.plotType = type;
        a.line.width = 3;
        host.defaults.clear();
        StoreDefault(QStringLiteral("OscillatorAppearance"), &a, sizeof a);
        Bars({10, 10, 10, 10, 10, 30, 30, 30, 30, 30});
        COscillator k(host);
        // A simple average of 1 bar is the close itself, 30, and the 5-bar one is (4 × 10 + 30) /
        // 5 = 14. At bar 6 the value is 30 - 18 = 12.
        Calculated(k, sOscillatorParam{CTestBars::kClose, 1, 5, 0, 0});  // bar 5: 30 − 14 = 16
        auto view = Show(k, -20, 20);
        const QImage img = Painted(k, *view);
        const int x = int(view->TimeToX(Minute(5), 1));
        EXPECT_EQ(PixelAt(img, x, view->PriceToY(16.0f)), 0xDC0000u);
        // Height 8 is half the bar's value. A joined line passes it between bars 4 and 5, not at
        // bar 5's own x, so only a histogram has colour or a hit there. Height 19 is above the
        // value 16 and misses for each type.
        const int yHalf = view->PriceToY(8.0f);
        EXPECT_EQ(PixelAt(img, x, yHalf) == 0xDC0000u, type == 1);
        EXPECT_EQ(k.CheckPoint(5, x, yHalf, view.get()), type == 1 ? 1 : 0);
        EXPECT_EQ(k.CheckPoint(5, x, view->PriceToY(19.0f), view.get()), 0);
    }
}

TEST_F(OscillatorTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<COscillator>(); }

} // namespace
} // namespace kh::test
