// Bill Williams Fractals: identity and blocks, the fractal rule against independently computed
// marks, texts, records, the glyphs' pixels and their hit rectangles.

#include "indicators/signals/bwfractal.h"

#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using BWFractalTest = FamilyTest;

TEST_F(BWFractalTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CBWFractal f(host);
    EXPECT_EQ(f.GetTypeId(), 29u);
    EXPECT_EQ(f.GetKindName(), QStringLiteral("Bill Williams Fractals"));
    EXPECT_EQ(f.GetName(), QStringLiteral("Bill Williams' Fractals"));
    EXPECT_EQ(GetAtomName(f.GetShortNameAtom()), QStringLiteral("BWFractals"));
    EXPECT_EQ(f.GetLabel(), QString());
    EXPECT_EQ(f.GetLineName(1), QStringLiteral("Fractals Down"));
    // Blocks are compared as little-endian 32-bit values: series indices 1 (highs) and 2 (lows),
    // then two bars before and two after. The colours in the next block are COLORREFs with red in
    // the lowest byte, so "00800000" reads 0x008000, a green, and "c8000000" reads 0x0000C8, a
    // red.
    EXPECT_EQ(Hex(f.ParamBytes()), QByteArray("01000000" "02000000" "02000000" "02000000"));
    EXPECT_EQ(Hex(f.AppearanceBytes()), QByteArray("00800000" "c8000000"));
    EXPECT_EQ(f.GetColor(), kNoColor);
    f.SetSource(&series, CTestBars::kClose);
    EXPECT_EQ(f.GetSourceSeries(0), 1) << "the source's series index does not replace the highs";
    EXPECT_EQ(f.GetSourceSeries(1), 2);
}

// Expected marks from a short Python script following the rule: `after` strictly lower highs
// to the right, then to the left `before` strictly lower highs before any higher one, an equal
// high restarting the count (lows mirrored). A variant of the textbook 2/2 Williams fractal.
TEST_F(BWFractalTest, MarksAgainstTheRule)
{
    // One expected value per bar: 1 in `up` and -1 in `down` where the bar is marked, 0 elsewhere.
    struct Case {
        const char* what;
        std::vector<float> high, low;
        int32_t before, after;
        std::vector<float> up, down;
    };
    const std::vector<float> flat(10, 0.5f);
    // First case traced: bar 4 (high 5) has 4 and 3 to its right; to its left 3 counts one, the
    // equal 5 at bar 2 sets the count back to none, then 2 and 1 give the two needed. Bar 2 stays
    // unmarked because the 5 at bar 4 is not strictly lower. Among the troughs, bar 9 ties the
    // lowest low but has no bars after it. With both counts negative no neighbour is needed, so
    // every bar is marked on both lines.
    const Case cases[] = {
        {"an equal high two bars left restarts the count", {1, 2, 5, 3, 5, 4, 3, 6}, std::vector<float>(8, 0.5f), 2, 2,
         {0, 0, 0, 0, 1, 0, 0, 0}, std::vector<float>(8, 0)},
        {"2/2 over peaks at 3 and 5", {1, 2, 3, 5, 4, 5, 4, 3}, std::vector<float>(8, 0.5f), 2, 2,
         {0, 0, 0, 0, 0, 1, 0, 0}, std::vector<float>(8, 0)},
        {"1/1 over the same", {1, 2, 3, 5, 4, 5, 4, 3}, std::vector<float>(8, 0.5f), 1, 1, {0, 0, 0, 1, 0, 1, 0, 0},
         std::vector<float>(8, 0)},
        {"troughs, and none in the last two bars", std::vector<float>(10, 9), {5, 4, 3, 1, 2, 3, 1.5f, 2, 3, 1}, 2, 2,
         std::vector<float>(10, 0), {0, 0, 0, -1, 0, 0, -1, 0, 0, 0}},
        {"negative counts count as none", {1, 3, 2}, {1, 0, 2}, -1, -1, {1, 1, 1}, {-1, -1, -1}},
        {"more bars after than the series holds", {1, 3, 2}, {1, 0, 2}, 0, 5, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The arguments are open, high, low and close. The parameters below select series 1 and 2,
        // so the opens and closes are mere filler.
        Bars(c.high, c.high, c.low, c.high);
        CBWFractal f(host);
        Calculated(f, sBWFractalParam{1, 2, c.before, c.after});
        ExpectLine(f, 0, c.up);
        ExpectLine(f, 1, c.down);
    }
}

TEST_F(BWFractalTest, TextsAndNoScale)
{
    // Bar 2 is an up and a down fractal at once (1/1).
    Bars({1, 1, 1, 1}, {1, 2, 3, 1}, {1, 0.5f, 0.2f, 1}, {1, 1, 1, 1});
    // The cursor text shows the bar's own high and low with the source's digits, "3.0" and "0.2",
    // and not the stored marks 1 and -1.
    series.SetDigits(1);
    CBWFractal f(host);
    Calculated(f, sBWFractalParam{1, 2, 1, 1});
    EXPECT_EQ(f.GetValueText(0, 2, 1), QStringLiteral("BW Frac: Up Down"));
    EXPECT_EQ(f.GetValueText(0, 2, 0), QStringLiteral("Up Down"));
    EXPECT_EQ(f.GetValueText(1, 2, 1), QString()) << "line 1 never speaks";
    EXPECT_EQ(f.GetValueText(0, 1, 1), QString()) << "neither";
    // Index 4 is one past the last of the four bars, and the answer is an empty text.
    EXPECT_EQ(f.GetValueText(0, 4, 1), QString());
    auto view = Show(f, 0, 5);
    EXPECT_EQ(f.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()),
              QStringLiteral("T\n\nFractal Up: 3.0\nFractal Down: 0.2"));
    EXPECT_EQ(f.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()), QStringLiteral("T\n"));
    // The range starts inverted, so taking in any value between -100 and 100, a bar's price or a
    // mark, would move at least one end and show up below.
    float lo = 100, hi = -100;
    int digits = 0;
    f.GetMinMax(Minute(0), Minute(3), lo, hi, digits);
    EXPECT_EQ(lo, 100);
    EXPECT_EQ(hi, -100);
}

TEST_F(BWFractalTest, RecordsRoundTripAndUnsafeOnesAreRefused)
{
    CBWFractal f(host);
    // Counts other than the built-in 2/2, so that a record falling back to the defaults would
    // differ.
    f.ApplyParams(BlockBytes(sBWFractalParam{1, 2, 3, 4}));
    ExpectRecordRoundTrip(f);
    // Huge counts are refused in either direction, one tried in `before` and one in `after`. Small
    // negative counts are still accepted: the marks test runs with -1/-1.
    ExpectRecordsRefused<CBWFractal>({Bytes(sBWFractalParam{1, 2, 1 << 30, 2}), Bytes(sBWFractalParam{1, 2, 2, -(1 << 30)})});
}

TEST_F(BWFractalTest, GlyphsOnTheSourcePaneAreHitTestable)
{
    // With two bars needed on each side, only bar 2 of these five can be marked. It is both the
    // highest high and the lowest low, so one glyph of each kind is drawn at the same x.
    Bars({5, 5, 5, 5, 5}, {5, 6, 8, 6, 5}, {5, 4, 2, 4, 5}, {5, 5, 5, 5, 5});
    CBWFractal f(host);
    Calculated(f, sBWFractalParam{1, 2, 2, 2});
    auto view = Show(f, 0, 10);
    const QImage img = Painted(f, *view);
    const int x = int(view->TimeToX(Minute(2), 1));
    // Screen y grows downwards: subtracting from yH goes above the high, adding to yL goes below
    // the low.
    const int yH = view->PriceToY(8), yL = view->PriceToY(2);
    EXPECT_EQ(PixelAt(img, x, yH - 8), 0x008000u) << "the up triangle above the high";
    EXPECT_EQ(PixelAt(img, x, yL + 6), 0x0000C8u) << "the down triangle below the low";
    EXPECT_EQ(f.CheckPoint(2, x + 10, yH - 18, view.get()), 1);
    EXPECT_EQ(f.CheckPoint(2, x + 11, yH - 18, view.get()), 0) << "the right edge is outside";
    EXPECT_EQ(f.CheckPoint(2, x, yL + 19, view.get()), 1);
    EXPECT_EQ(f.CheckPoint(2, x, yL + 20, view.get()), 0) << "the bottom edge is outside";
    EXPECT_EQ(f.CheckPoint(2, x + 12, yH - 5, view.get()), 0);
    // Halfway between the high and the low neither rectangle is met: the bar itself is no hit,
    // only its glyphs.
    EXPECT_EQ(f.CheckPoint(2, x, (yH + yL) / 2, view.get()), 0);
}

TEST_F(BWFractalTest, MissingInputsLeaveTheOutput)
{
    // One block per missing input: the highs at index 99, then the lows at index -1. Either one
    // missing is enough to leave the outputs alone.
    ExpectMissingInputsLeaveOutputs<CBWFractal>({sBWFractalParam{99, 2, 2, 2}, sBWFractalParam{1, -1, 2, 2}});
}

TEST_F(BWFractalTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CBWFractal>(); }

} // namespace
} // namespace kh::test
