// Pit Volume Share: the buying percentage of each bar (50 without volume), its digits of 2
// whatever the source has, the level at 50 a new indicator carries, and its texts.

#include <gtest/gtest.h>

#include "chart/model/level.h"
#include "indicators/volume/pitvolshare.h"
#include "volumefixture.h"

namespace kh::test {
namespace {

struct PitVolShareTest : ::testing::Test, VolumeFixture {};

TEST_F(PitVolShareTest, BuyingShareOfEachBar)
{
    // The Part's cases by hand: 300 of 400 is 75; none at all 50; only selling 0.
    Lines({{CTestBars::kClose, {1, 1, 1}}, {9, {300, 0, 0}}, {10, {100, 0, 5}}, {11, {1, 1, 1}}});
    series.SetDigits(5);
    CPitVolShare s(host);
    Attach(s, 11);
    EXPECT_EQ(Values(s, 0), (std::vector<float>{75, 50, 0}));
    EXPECT_EQ(s.GetSourceSeries(0), 9);
    EXPECT_EQ(s.GetSourceSeries(1), 10);
    EXPECT_EQ(s.GetDigits(), 2);
    EXPECT_EQ(s.GetValueText(0, 0, 1), QStringLiteral("PVS: 75.00"));
    EXPECT_EQ(s.GetCursorValueAsText(QStringLiteral("T"), Minute(1), nullptr), QStringLiteral("T\n\nPV Share: 50.00"));
    ASSERT_EQ(s.GetLinkedObjectCount(), 1);
    const auto* level = static_cast<const CLevel*>(s.GetLinkedObject(0).get());
    EXPECT_EQ(level->value, 50.0);
    EXPECT_EQ(level->penStyle, 2u);
    EXPECT_EQ(level->lineColor, 0x323232u);
}

TEST_F(PitVolShareTest, DrawsItsLine)
{
    Lines({{CTestBars::kClose, {1, 1, 1, 1}}, {9, {1, 1, 1, 1}}, {10, {1, 1, 1, 1}}});
    CPitVolShare s(host);
    Attach(s);
    auto view = Show(s, 0, 100);
    const QImage img = Painted(s, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(1), 1)) + 5, view->PriceToY(50)), 0xDC0000u);
}

} // namespace
} // namespace kh::test
