// ZigZag: identity and blocks, the reversal rule against independently computed swings, the
// threshold's strictness, texts and range, records, the legs' pixels and their hit test.

#include "indicators/signals/zigzag.h"

#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using ZigZagTest = FamilyTest;

// Highs rise to 12, fall to 9, rise to 13 and ease; lows half a point under the highs.
const std::vector<float> kSwingHigh = {10, 11, 12, 11, 10, 9, 10, 12, 13, 12};
// These prices and their differences are exact in single precision, so a rise such as 11 - 9.5 =
// 1.5 meets a threshold of 1.5 exactly. The comparison is strict, so such a bar makes no swing.
const std::vector<float> kSwingLow = {9.5f, 10.5f, 11.5f, 10.5f, 9.5f, 8.5f, 9.5f, 11.5f, 12.5f, 11.5f};

TEST_F(ZigZagTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CZigZag zz(host);
    EXPECT_EQ(zz.GetTypeId(), 50u);
    EXPECT_EQ(zz.GetKindName(), QStringLiteral("ZigZag"));
    EXPECT_EQ(zz.GetName(), QStringLiteral("ZigZag"));
    EXPECT_EQ(GetAtomName(zz.GetShortNameAtom()), QStringLiteral("ZigZag"));
    EXPECT_FALSE(zz.HasOwnPane());
    EXPECT_EQ(zz.GetLabel(), QStringLiteral("5.00 %"));
    EXPECT_EQ(zz.GetLineCount(), 1);
    EXPECT_EQ(zz.GetLineName(0), QStringLiteral("ZigZag Value"));
    // Comparing raw bytes pins the order and width of the fields as well as their values, so
    // reordering or resizing the struct fails here.
    EXPECT_EQ(Hex(zz.ParamBytes()),
              QByteArray("03000000" "01000000" "02000000" "0000a040" "0ad7233c" "00000000" "00000000"));
    EXPECT_EQ(Hex(zz.AppearanceBytes()), QByteArray("01000000" "f0f0f000" "00000000" "0000803f" "dc000000"));
    EXPECT_EQ(zz.GetAppearanceSize(93), 20u);
}

// Expected swings from a short Python script following the reversal rule step by step in
// single precision (rise test first, then the fall test against the peak it may have set).
TEST_F(ZigZagTest, SwingsAgainstTheRule)
{
    struct Case {
        const char* what;
        std::vector<float> high, low;
        // After the three leading fields come the percentage, the absolute value, the mode (0 uses
        // the percentage, 1 the value) and the retracement flag.
        sZigZagParam p;
        // One entry per bar; 0 marks a bar that holds no swing.
        std::vector<float> expected;
        const char* label;
    };
    // With value 1.5 the last bar falls 13 - 11.5 = 1.5, which is not above the threshold, so it
    // stays 0. At 10 percent the threshold from 13 is 1.3, and the same fall starts a trough. In
    // the two-way case bar 2 first becomes a peak at 13, then the fall of 6 to 7 passes the
    // threshold of 2 and the low replaces it.
    const Case cases[] = {
        {"value 1.5", kSwingHigh, kSwingLow, {3, 1, 2, 5, 1.5f, 1, 0}, {0, 0, 12, 0, 0, 8.5f, 0, 0, 13, 0}, "1.5000"},
        {"percent 10: the last bar starts a trough", kSwingHigh, kSwingLow, {3, 1, 2, 10, 0, 0, 0},
         {0, 0, 12, 0, 0, 8.5f, 0, 0, 13, 11.5f}, "10.00 %"},
        {"rising steadily: one peak, moved to the newest high", {10, 11, 12, 13}, {10, 11, 12, 13}, {3, 1, 2, 5, 0, 0, 0},
         {0, 0, 0, 13}, "5.00 %"},
        {"5 % of 100 is not above 5; 5.01 is", {100, 105, 100, 105.01f}, {100, 100, 100, 100}, {3, 1, 2, 5, 0, 0, 0},
         {0, 0, 0, 105.01f}, "5.00 %"},
        {"a bar past the threshold both ways holds the low", {10, 10, 13}, {10, 10, 7}, {3, 1, 2, 0, 2, 1, 0}, {0, 0, 7},
         "2.0000"},
        {"the sample: every bar is a swing from bar 1", kHigh, kLow, {3, 1, 2, 5, 0, 0, 0},
         {0, 10.5f, 11, 11, 12, 11.5f, 13, 13, 14, 13}, "5.00 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected swings depend on highs and lows alone, so the lows also fill the other two
        // series.
        Bars(c.low, c.high, c.low, c.low);
        CZigZag zz(host);
        Calculated(zz, c.p);
        ExpectLine(zz, 0, c.expected);
        EXPECT_EQ(zz.GetLabel(), QLatin1String(c.label));
    }
}

TEST_F(ZigZagTest, TextsAndARangeOverSwingsOnly)
{
    Bars(kSwingLow, kSwingHigh, kSwingLow, kSwingLow);
    CZigZag zz(host);
    Calculated(zz, sZigZagParam{3, 1, 2, 5, 1.5f, 1, 0});
    EXPECT_EQ(zz.GetValueText(0, 2, 1), QString());
    auto view = Show(zz, 0, 20);
    // Bar 2 holds the peak 12, yet the cursor text gives the threshold label, followed by the
    // caller's own text.
    EXPECT_EQ(zz.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()), QStringLiteral("1.5000\nT"));
    // The limits start inverted, beyond any price here, so both results must come from the swings
    // in the range: 8.5 at bar 5 and 13 at bar 8.
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    zz.GetMinMax(Minute(3), Minute(9), lo, hi, digits);
    EXPECT_EQ(lo, 8.5f) << "the zeros between swings do not widen the range";
    EXPECT_EQ(hi, 13.0f);
}

TEST_F(ZigZagTest, RecordsRoundTripAndShortOnesAreRefused)
{
    CZigZag zz(host);
    // The last four fields differ from the built-in ones, so a field that fell back to its default
    // on loading can be told from a restored one.
    zz.ApplyParams(BlockBytes(sZigZagParam{3, 1, 2, 2.5f, 0.5f, 1, 1}));
    ExpectRecordRoundTrip(zz);
    ExpectRecordsRefused<CZigZag>({});
}

TEST_F(ZigZagTest, PaintsItsLegsAndTheyAreHitTestable)
{
    for (int32_t retracement : {0, 1}) {
        SCOPED_TRACE(retracement);
        Bars(kSwingLow, kSwingHigh, kSwingLow, kSwingLow);
        CZigZag zz(host);
        Calculated(zz, sZigZagParam{3, 1, 2, 5, 1.5f, 1, retracement});
        auto view = Show(zz, 5, 15);
        const QImage img = Painted(zz, *view);
        // Legs 12 (bar 2) to 8.5 (bar 5) and on to 13 (bar 8): their midpoints.
        const int x2 = int(view->TimeToX(Minute(2), 1)), x5 = int(view->TimeToX(Minute(5), 1)),
                  x8 = int(view->TimeToX(Minute(8), 1));
        const int y2 = view->PriceToY(12), y5 = view->PriceToY(8.5f), y8 = view->PriceToY(13);
        // The midpoint's x is rounded to a whole pixel, so y is interpolated at that x.
        // Multiplying before the integer division keeps the slope from being truncated.
        const int mx = (x2 + x5) / 2, my = y2 + (y5 - y2) * (mx - x2) / (x5 - x2);
        EXPECT_EQ(PixelAt(img, mx, my), 0x0000DCu);
        // The first argument is a bar between the leg's two swings. Five pixels below the line
        // still hits and twelve does not, which brackets the tolerance for a leg of this slope.
        EXPECT_EQ(zz.CheckPoint(3, mx, my + 5, view.get()), 1);
        EXPECT_EQ(zz.CheckPoint(3, mx, my + 12, view.get()), 0);
        const int lx = (x5 + x8) / 2, ly = y5 + (y8 - y5) * (lx - x5) / (x8 - x5);
        EXPECT_EQ(zz.CheckPoint(6, lx, ly, view.get()), 1) << "the last leg";
        EXPECT_EQ(zz.CheckPoint(0, lx, ly, view.get()), 0) << "bar 0 never hits";
        EXPECT_EQ(zz.CheckPoint(6, x8 + 20, ly, view.get()), 0) << "right of the last swing";
        // The retracement joins 12 (bar 2) to 13 (bar 8) with a dotted line.
        bool dotted = false;
        // The ends are skipped because the legs meet the retracement at both peaks in the same
        // colour and would count as dots.
        for (int x = x2 + 4; x < x8 - 4; ++x) {
            const int y = y2 + (y8 - y2) * (x - x2) / (x8 - x2);
            // One matching pixel is enough, since a dotted line has gaps, and a row either side
            // allows for rounding.
            for (int dy = -1; dy <= 1; ++dy)
                dotted = dotted || PixelAt(img, x, y + dy) == 0x0000DCu;
        }
        EXPECT_EQ(dotted, retracement == 1);
    }
}

TEST_F(ZigZagTest, SwingsOutsideTheVisibleBarsAreNotJoined)
{
    Bars(kSwingLow, kSwingHigh, kSwingLow, kSwingLow);
    CZigZag zz(host);
    Calculated(zz, sZigZagParam{3, 1, 2, 5, 1.5f, 1, 0});
    auto view = Show(zz, 5, 15);
    // This first full paint leaves the leg from bar 2 to bar 5 hit-testable, so the narrower paint
    // below has something to replace.
    Painted(zz, *view);
    QImage img = Canvas();
    QPainter painter(&img);
    Gdi dc(painter);
    zz.Paint(dc, Minute(4), Minute(9), view.get());  // bars 4..9: the swings at 5 and 8 only
    painter.end();
    const int x2 = int(view->TimeToX(Minute(2), 1)), x5 = int(view->TimeToX(Minute(5), 1));
    const int mx = (x2 + x5) / 2, my = (view->PriceToY(12) + view->PriceToY(8.5f)) / 2;
    // The previous test hits this leg after a full paint; a miss here shows that hit testing
    // follows the latest paint, which never reached bar 2.
    EXPECT_EQ(zz.CheckPoint(3, mx, my, view.get()), 0);
}

TEST_F(ZigZagTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CZigZag>(); }

TEST_F(ZigZagTest, MissingInputsLeaveTheOutput)
{
    // Each set spoils one of the three leading fields and keeps the others at their working
    // values, so each input is tested as missing by itself.
    ExpectMissingInputsLeaveOutputs<CZigZag>({sZigZagParam{99, 1, 2}, sZigZagParam{3, 99, 2}, sZigZagParam{3, 1, -1}});
}

} // namespace
} // namespace kh::test
