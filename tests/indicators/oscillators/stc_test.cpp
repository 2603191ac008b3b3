// STC: blocks and the fixed label, values against independently computed ones, texts, records,
// pixels and degenerate data.

#include "indicators/oscillators/stc.h"
#include "oscfixture.h"

namespace kh::test {
namespace {

struct STCTest : ::testing::Test, OscFixture {};

TEST_F(STCTest, NewObjectHasItsIdentityBlocksAndLabel)
{
    CSTC stc(host);
    EXPECT_EQ(stc.GetTypeId(), 41u);
    EXPECT_EQ(stc.GetKindName(), QStringLiteral("STC (Schaff Trend Cycle)"));
    EXPECT_EQ(stc.GetLabel(), QStringLiteral("STC: 10, 23, 50"));
    EXPECT_EQ(stc.Descriptor().helpContext, 118u);
    EXPECT_EQ(stc.GetLinkedObjectCount(), 3);
    EXPECT_EQ(Bytes(stc.ParamBytes()).toHex(), Le({3, 23, 50, 10}).toHex());
    EXPECT_EQ(Bytes(stc.AppearanceBytes()).toHex(),
              Le({1, 0, 1, 1, 0xF0F0F0, 0, 1, 0xDC0000, 0, 0, 2, 1, 0x0000DC, 0, 0, 2, 1, 0xFFFFFF, 0, 0, 2, 1, 0xDC0000,
                  75.0f, 50.0f, 25.0f})
                  .toHex());
}

// Values: a one-off Python script of the formula as written (Schaff: MACD of EMAs seeded x[0], stochastic
// over the cycle, half-step smoothing, twice; a flat window repeats the previous value), f32.
TEST_F(STCTest, ValuesFollowTheTwoStochasticPasses)
{
    OhlcBars();
    CSTC stc(host);
    Calc(stc, sSTCParam{CTestBars::kClose, 3, 6, 4});
    ExpectSeries(stc, 0, {0, 50, 75, 87.5f, 93.75f, 57.6434f, 28.8217f, 14.4109f, 33.0167f, 66.5083f, 83.2542f, 91.6271f});
    EXPECT_EQ(stc.GetLabel(), QStringLiteral("STC: 4, 3, 6"));
    Bars(std::vector<float>(6, 4.0f));
    CSTC flat(host);
    Calc(flat, sSTCParam{CTestBars::kClose, 3, 6, 4});
    ExpectSeries(flat, 0, std::vector<float>(6, 0.0f));
}

TEST_F(STCTest, TextsAndRecords)
{
    OhlcBars();
    CSTC stc(host);
    Calc(stc, sSTCParam{CTestBars::kClose, 3, 6, 4});
    EXPECT_EQ(stc.GetValueText(0, 2, 1), QStringLiteral("STC: 75.00"));
    EXPECT_EQ(stc.GetValueText(0, 2, 0), QStringLiteral("75.00"));
    auto view = Show(stc, 0, 100);
    EXPECT_EQ(stc.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()), QStringLiteral("T\n\n75.00"));
    ExpectClassRecord<CSTC>({Le({3, 0, 50, 10}), Le({3, 23, -50, 10}), Le({3, 23, 50, 0})});
    ExpectPageRecordsRoundTrip(stc, QStringLiteral("STC: 4, 3, 6"));
}

TEST_F(STCTest, PaintsItsLine)
{
    Bars(std::vector<float>(6, 4.0f));
    CSTC stc(host);
    Attach(stc);
    auto view = Show(stc, -10, 10);
    const QImage img = Painted(stc, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(3), 1)), view->PriceToY(0)), 0xDC0000u);
}

TEST_F(STCTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CSTC>(); }

} // namespace
} // namespace kh::test
