// Pit Volume and Pit Tick Volume: buy above and sell below zero from their fixed lines, the
// half-unit range around zero, the texts with their prefixes, and the two colours drawn.

#include <gtest/gtest.h>

#include "indicators/volume/pitvolume.h"
#include "volumefixture.h"

namespace kh::test {
namespace {

struct PitVolumeTest : ::testing::Test, VolumeFixture {};

TEST_F(PitVolumeTest, EachReadsItsBuyAndSellLinesWhateverItIsAppliedTo)
{
    // Each row pairs a kind with the buy and sell lines it must settle on, and with the texts
    // expected for its last bar.
    struct Case {
        const char* what;
        std::unique_ptr<CPitVolume> o;
        sPitParam lines;
        QString up, down;
    };
    Case cases[] = {
        {"Pit Volume", std::make_unique<CPitVolume>(host), {9, 10}, QStringLiteral("PitVol [Up]: 2500K"),
         QStringLiteral("PitVol [Dn]: -1200")},
        {"Pit Tick Volume", std::make_unique<CPitTickVolume>(host), {11, 12}, QStringLiteral("PitTick [Up]: 2500K"),
         QStringLiteral("PitTick [Dn]: -1200")},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lines({{CTestBars::kClose, {1, 1, 1}},
               {c.lines.buy, {300, 0, 2'500'000}},
               {c.lines.sell, {100, 0, 1200}},
               {4, {9, 9, 9}}});
        Attach(*c.o, 4);
        // The blocks start as zeros, so the line numbers compared here come from attaching.
        EXPECT_EQ(Hex(Block(c.o->Param())), Hex(Block(c.lines)));
        EXPECT_EQ(Values(*c.o, 0), (std::vector<float>{300, 0, 2'500'000}));
        EXPECT_EQ(Values(*c.o, 1), (std::vector<float>{-100, -0.0f, -1200}));
        // -0.0f equals 0.0f under ==, so the vector comparison above cannot see the sign; only
        // signbit can.
        EXPECT_TRUE(std::signbit(Values(*c.o, 1)[1])) << "no selling reads -0";
        EXPECT_EQ(c.o->GetValueText(0, 2, 1), c.up);
        EXPECT_EQ(c.o->GetValueText(1, 2, 1), c.down);
        EXPECT_EQ(c.o->GetCursorValueAsText(QStringLiteral("T"), Minute(0), nullptr),
                  QStringLiteral("T\n\nVol Buy: 300\nVol Sell: -100"));
    }
}

TEST_F(PitVolumeTest, RangeKeepsHalfAUnitAroundZero)
{
    // With no volume the range is -0.5 to 0.5; a buy of 300 lifts the top to 300 while the bottom
    // stays at -0.5.
    const std::pair<std::vector<float>, std::pair<float, float>> cases[] = {
        {{0, 0}, {-0.5f, 0.5f}},
        {{300, 0}, {-0.5f, 300.0f}},
    };
    for (const auto& [buy, range] : cases) {
        Lines({{CTestBars::kClose, {1, 1}}, {9, buy}, {10, {0, 0}}});
        CPitVolume pv(host);
        Attach(pv);
        float lo = 1e9f, hi = -1e9f;
        int digits = 0;
        pv.GetMinMax(Minute(0), Minute(1), lo, hi, digits);
        EXPECT_EQ(lo, range.first);
        EXPECT_EQ(hi, range.second);
    }
}

TEST_F(PitVolumeTest, BuyBarsRiseAndSellBarsHangInTheirColours)
{
    // The middle bar buys 50 and sells 80, its neighbours 100 and 40. At the middle bar -60 must
    // hit and 90 must miss; reading a neighbour would turn both answers round.
    Lines({{CTestBars::kClose, {1, 1, 1}}, {9, {100, 50, 100}}, {10, {40, 80, 40}}});
    CPitVolume pv(host);
    Attach(pv);
    auto view = Show(pv, -100, 100);
    const QImage img = Painted(pv, *view);
    const int x = int(view->TimeToX(Minute(1), 1));
    // Colours are in COLORREF order, red in the low byte: 0x00C800 is green, 0x0000C8 red.
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(25)), 0x00C800u);
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(-60)), 0x0000C8u);
    EXPECT_EQ(pv.CheckPoint(1, x, view->PriceToY(-60), view.get()), 1);
    EXPECT_EQ(pv.CheckPoint(1, x, view->PriceToY(90), view.get()), 0);
}

} // namespace
} // namespace kh::test
