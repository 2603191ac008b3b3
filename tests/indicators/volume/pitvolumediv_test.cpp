// Pit Volume Divergence: buy minus sell, the half-unit range around zero, columns of 2h+1
// pixels in the colour of their sign (a zero delta a one-pixel line in the negative colour).

#include <gtest/gtest.h>

#include "indicators/volume/pitvolumediv.h"
#include "volumefixture.h"

namespace kh::test {
namespace {

struct PitVolumeDivTest : ::testing::Test, VolumeFixture {};

TEST_F(PitVolumeDivTest, DeltaOfEachBarAndItsRange)
{
    // Buy minus sell by hand: 500 - 800 = -300, 800 - 500 = 300, 5 - 5 = 0.
    Lines({{CTestBars::kClose, {1, 1, 1}}, {9, {500, 800, 5}}, {10, {800, 500, 5}}});
    CPitVolumeDiv d(host);
    Attach(d, 3);
    EXPECT_EQ(Values(d, 0), (std::vector<float>{-300, 300, 0}));
    EXPECT_EQ(d.GetValueText(0, 0, 1), QStringLiteral("PVD (Delta): -300"));
    EXPECT_EQ(d.GetCursorValueAsText(QStringLiteral("T"), Minute(1), nullptr), QStringLiteral("T\n\nVol Div: 300"));
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    // Only the last bar is asked for. Its delta of 0 would give a range without height, so the
    // half unit on each side is all that is left.
    d.GetMinMax(Minute(2), Minute(2), lo, hi, digits);
    EXPECT_EQ(lo, -0.5f);
    EXPECT_EQ(hi, 0.5f);
}

TEST_F(PitVolumeDivTest, ColumnsTakeTheColourOfTheirSignAndTheirWidthFromTheBars)
{
    // h is the number of pixels on each side of the centre: a bar width of 20 gives h = 7, a
    // column of 15 pixels, and a width of 8 gives h = 1, a column of 3.
    struct Case {
        float barWidth;
        int h;
    };
    for (const Case c : {Case{20, 7}, Case{8, 1}}) {
        SCOPED_TRACE(c.barWidth);
        // The deltas are 60, -60 and 0, so the samples at 30 and -30 lie halfway up the first two
        // columns.
        Lines({{CTestBars::kClose, {1, 1, 1}}, {9, {80, 20, 50}}, {10, {20, 80, 50}}}, c.barWidth);
        CPitVolumeDiv d(host);
        Attach(d);
        auto view = Show(d, -100, 100);
        const QImage img = Painted(d, *view);
        // Adding 0.5 before the cast rounds to the nearest pixel; plain truncation could shift the
        // centre by one and fail the exact edge checks below.
        const int x0 = int(view->TimeToX(Minute(0), 1) + 0.5f), x1 = int(view->TimeToX(Minute(1), 1) + 0.5f),
                  x2 = int(view->TimeToX(Minute(2), 1) + 0.5f);
        EXPECT_EQ(PixelAt(img, x0 + c.h, view->PriceToY(30)), 0x00C800u);
        EXPECT_NE(PixelAt(img, x0 + c.h + 1, view->PriceToY(30)), 0x00C800u);
        EXPECT_EQ(PixelAt(img, x1 - c.h, view->PriceToY(-30)), 0x0000C8u);
        EXPECT_EQ(PixelAt(img, x2, view->PriceToY(0)), 0x0000C8u) << "a zero delta: a line on the zero level";
    }
}

} // namespace
} // namespace kh::test
