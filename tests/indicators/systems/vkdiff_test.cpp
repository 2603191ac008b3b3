// VK Difference: up = f1·U1 + f2·U2, down = f1·L1 + f2·L2 of the VK lines, up/down − down/up
// from the bar after both lengths. Expected values from a short Python script over the twelve
// closes (f64, the formula as written).

#include "indicators/systems/vkdiff.h"
#include "systemstest.h"

namespace kh::test::systems {
namespace {

using VKdiffTest = SystemsTest;

TEST_F(VKdiffTest, NewObjectHasItsTextsAndBlocks)
{
    CVKdiff k(host);
    EXPECT_EQ(k.GetTypeId(), 24u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("VK Difference"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("5, 15"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("VK Diff Value"));
    EXPECT_EQ(k.GetDigits(), 2);
    // Five little-endian words: 0, 5 and 15, then the two weights, where 0000803f is 0x3F800000,
    // or 1.0f.
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000" "05000000" "0f000000" "0000803f" "0000803f"));
    // The two unread words are written as 0.
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000" "0000000000000000" "02000000" "01000000" "dcdcdc00"
                                                   "00000000" "0000dc00" "dc000000" "01000000" "f0f0f000"));
    // Each parameter differs from the built-in 0, 5, 15, 1, 1, so a stored value that was not read
    // back would show.
    ExpectStoredDefaults<CVKdiff>(QStringLiteral("VKdiff"), sVKdiffParam{3, 7, 9, 2, 3}, sVKdiffLook{});
}

TEST_F(VKdiffTest, WeightedBalance)
{
    struct Case {
        const char* what;
        sVKdiffParam p;
        std::vector<float> expected;
    };
    const std::vector<float> zero(12, 0.0f);
    // Bar 8 from the VK lines of lengths 4 and 6: up = 1.56831 + 2 × 1.67453 = 4.91737, down =
    // 0.637628 + 2 × 0.597184 = 1.832, and 2.68416 − 0.37256 = 2.3116. The longer length is 6, so
    // bar 7 is the first with a value.
    const std::vector<float> w12 = {0, 0, 0, 0, 0, 0, 0, 1.48914f, 2.3116f, 3.68974f, 3.50565f, 5.00075f};
    // Doubling both weights scales up and down alike and leaves their ratios unchanged, hence w12
    // again. With both weights 0 the ratios would be 0/0, and the line must hold 0, not NaN.
    const Case cases[] = {
        {"4, 6, f 1 and 2", {3, 4, 6, 1, 2}, w12},
        {"doubled weights: the same", {3, 4, 6, 2, 4}, w12},
        {"6, 4, f 1 and 1", {3, 6, 4, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 1.58282f, 2.2454f, 3.61477f, 3.00668f, 4.67763f}},
        {"f1 = f2 = 0: zero sums", {3, 4, 6, 0, 0}, zero},
        {"fewer bars than Length 2", {3, 4, 13, 1, 1}, zero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Series();
        CVKdiff k(host);
        // This first run fills the line with nonzero values, so the zero cases prove that the
        // second run overwrites them.
        Run(k, sVKdiffParam{3, 4, 6, 1, 1});
        Run(k, c.p);
        ExpectLine(k, 0, c.expected, 2e-3f);
    }
    // A constant input: up = down, 0.
    Bars(std::vector<float>(8, 5.0f));
    CVKdiff k(host);
    // With no deviation every VK line is e^0 = 1, so up = down = 2 and the result is 1 − 1.
    Run(k, sVKdiffParam{3, 2, 3, 1, 1});
    ExpectLine(k, 0, std::vector<float>(8, 0.0f));
}

TEST_F(VKdiffTest, TextsAndRecords)
{
    Series();
    CVKdiff k(host);
    Run(k, sVKdiffParam{3, 4, 6, 1, 2});
    // The second number is the change from the bar before: 2.3116 − 1.48914 = 0.82. Bar 0 has none
    // before it and shows 0.00 unsigned.
    EXPECT_EQ(k.GetValueText(0, 8, 1), QStringLiteral("VkDiff: 2.31  +0.82"));
    EXPECT_EQ(k.GetValueText(3, 0, 0), QStringLiteral("0.00  0.00"));
    EXPECT_EQ(k.GetSeries(2), k.GetSeries(0));
    auto view = Show(k, 0, 6);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(8), view.get()), QStringLiteral("T\n\n2.31"));
    EXPECT_EQ(k.GetPlotStyle(0, view.get()), CIndicator::kHistogram);
    ExpectExactRecord<CVKdiff>();
    ExpectRecordsRoundTrip<CVKdiff>(sVKdiffParam{6, 8, 30, 0.5f, 2});
    ExpectRefused<CVKdiff>(sVKdiffParam{3, 5, -1, 1, 1});
}

// Rising bars in Color 1, others in Color 2, the level in its colour.
TEST_F(VKdiffTest, PaintsHistogramAndLevel)
{
    Series();
    CVKdiff k(host);
    Run(k, sVKdiffParam{3, 4, 6, 1, 2});
    auto view = Show(k, -1, 6);
    sVKdiffLook a;
    // 5.5 is above the tallest column (5.00075 at bar 11) yet inside the view's −1..6, so no
    // column can hide the level.
    a.levelValue = 5.5f;
    a.levelStyle = 0;
    a.levelColour = 0x00AA00;
    view->SetAppearance(&a, sizeof a);
    const QImage img = Painted(k, *view);
    // Bar 9 rises from 2.31 to 3.69 and bar 10 falls to 3.51; each probe sits just under its
    // column's top.
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(9), 1)), view->PriceToY(3.5f)), 0xDC0000u);   // rises
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(10), 1)), view->PriceToY(3.4f)), 0x0000DCu);  // falls
    EXPECT_EQ(PixelAt(img, 30, view->PriceToY(5.5f)), 0x00AA00u);
    // 3.0 is well below the column's top of 3.69: the body of a column can be hit, not just its
    // end.
    EXPECT_EQ(k.CheckPoint(9, int(view->TimeToX(Minute(9), 1)), view->PriceToY(3.0f), view.get()), 1);
}

TEST_F(VKdiffTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CVKdiff>(sVKdiffParam{3, 2, 3, 1, 1}); }

} // namespace
} // namespace kh::test::systems
