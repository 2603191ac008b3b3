// Open Interest: the open-interest line copied with empty (0) and nonsense (above 500,000,000)
// values carried forward from the bar before, zeros out of the range, its texts with the
// "Locked" label, and the hit test and drawing by the view's plot type.

#include <gtest/gtest.h>

#include <cstring>

#include "indicators/volume/openinterest.h"
#include "volumefixture.h"

namespace kh::test {
namespace {

struct OpenInterestTest : ::testing::Test, VolumeFixture {};

TEST_F(OpenInterestTest, GapsCarryThePreviousValueButBarZeroIsKept)
{
    // The Part's own cases, worked by hand.
    const std::pair<std::vector<float>, std::vector<float>> cases[] = {
        {{1000, 0, 0, 1200}, {1000, 1000, 1000, 1200}},
        {{1000, 600'000'000, 1100}, {1000, 1000, 1100}},
        {{0, 0, 900}, {0, 0, 900}},
        {{500'000'000, 0}, {500'000'000, 500'000'000}},
    };
    for (const auto& [in, out] : cases) {
        Lines({{CTestBars::kClose, in}, {13, in}});
        COpenInt oi(host);
        Attach(oi, 13);
        EXPECT_EQ(Values(oi, 0), out);
    }
}

TEST_F(OpenInterestTest, ZerosTakeNoPartInTheRange)
{
    Lines({{CTestBars::kClose, {1, 1, 1}}, {13, {0, 0, 900}}});
    COpenInt oi(host);
    Attach(oi, 13);
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    oi.GetMinMax(Minute(0), Minute(2), lo, hi, digits);
    EXPECT_EQ(lo, 900.0f);
    EXPECT_EQ(hi, 900.0f);
}

TEST_F(OpenInterestTest, TextsAndTheLockedLabel)
{
    Lines({{CTestBars::kClose, {1, 1}}, {13, {1000, 2'500'000}}});
    COpenInt oi(host);
    Attach(oi, 13);
    EXPECT_EQ(oi.GetPreferredSourceLine(), 13);
    EXPECT_EQ(oi.GetValueText(0, 0, 1), QStringLiteral("OI: 1000"));
    EXPECT_EQ(oi.GetValueText(0, 1, 0), QStringLiteral("2500K"));
    EXPECT_EQ(oi.GetValueText(0, 2, 1), QString());
    auto view = Show(oi, 0, 3e6f);
    EXPECT_EQ(oi.GetCursorValueAsText(QStringLiteral("T"), Minute(0), view.get()), QStringLiteral("T\n\n\n1000"));
    chart.lockStamp = 3;
    EXPECT_EQ(oi.GetCursorValueAsText(QStringLiteral("T"), Minute(0), view.get()), QStringLiteral("T\nLocked\n\n1000"));
    EXPECT_EQ(oi.GetLabel(), QStringLiteral("Locked"));
}

TEST_F(OpenInterestTest, PlotTypeChoosesHowItIsDrawnAndHit)
{
    Lines({{CTestBars::kClose, {1, 1, 1, 1, 1}}, {13, {50, 50, 50, 50, 50}}});
    COpenInt oi(host);
    Attach(oi, 13);
    auto view = Show(oi, 0, 100);
    struct Case {
        int32_t plotType;
        bool atValue, belowValue;  // pixels at the value and halfway down to zero
    };
    const Case cases[] = {{0, true, false}, {1, true, true}, {2, true, false}};
    const int x = int(view->TimeToX(Minute(2), 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plotType);
        sPlotLook look = oi.Look();
        look.plotType = c.plotType;
        view->SetAppearance(&look, sizeof look);
        const QImage img = Painted(oi, *view);
        EXPECT_EQ(PixelAt(img, x, view->PriceToY(50)) == 0xDC0000u, c.atValue);
        EXPECT_EQ(PixelAt(img, x, view->PriceToY(25)) == 0xDC0000u, c.belowValue);
        EXPECT_EQ(oi.CheckPoint(2, x, view->PriceToY(25), view.get()), c.belowValue ? 1 : 0);
        EXPECT_EQ(oi.CheckPoint(2, x, view->PriceToY(50), view.get()), 1);
    }
    EXPECT_EQ(oi.CheckPoint(-1, x, view->PriceToY(50), view.get()), 0);
}

} // namespace
} // namespace kh::test
