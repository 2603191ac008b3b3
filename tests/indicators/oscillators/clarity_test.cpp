// Clarity: blocks and label timing, the smoothed RSI and its volatility stop against
// independently computed values, texts, records, pixels and degenerate data.

#include "indicators/oscillators/clarity.h"
#include "oscfixture.h"

namespace kh::test {
namespace {

struct ClarityTest : ::testing::Test, OscFixture {};

TEST_F(ClarityTest, NewObjectHasItsIdentityBlocksAndLevels)
{
    sClarityParam stored{0, 5, 9, 27};
    StoreDefault(QStringLiteral("ClarityParam"), &stored, sizeof stored);
    CClarity clarity(host);
    EXPECT_EQ(clarity.GetTypeId(), 53u);
    EXPECT_EQ(clarity.GetKindName(), QStringLiteral("Clarity"));
    // Made from the built-in lengths before the stored ones are read.
    EXPECT_EQ(clarity.GetLabel(), QStringLiteral("3, 14"));
    EXPECT_EQ(clarity.Param().smoothing, 5);
    ASSERT_EQ(clarity.GetLinkedObjectCount(), 2);
    EXPECT_EQ(static_cast<CLevel*>(clarity.GetLinkedObject(0).get())->value, 55.0);
    EXPECT_EQ(static_cast<CLevel*>(clarity.GetLinkedObject(1).get())->value, 45.0);
    host.defaults.clear();
    CClarity fresh(host);
    EXPECT_EQ(Bytes(fresh.ParamBytes()).toHex(), Le({0, 3, 14, 27}).toHex());
    EXPECT_EQ(Bytes(fresh.AppearanceBytes()).toHex(),
              Le({1, 1, 0xF0F0F0, 0, 2, 0xDC0000, 1, 0xF0F0F0, 0, 1, 0x320000, 0, 0xF0F0F0, 2, 1, 0x0000DC, 0, 0xF0F0F0, 2,
                  1, 0xDC0000, 55.0f, 45.0f})
                  .toHex());
}

// Values: a one-off Python script of the formula as written: RSI seeded 0 / 0.00001 (Wilder smoothing),
// EMA 2/(L1+1) of it, the stop at 4.236 EMAs(L3) of its movement; f32. Clarity is the
// program's own (no textbook form).
TEST_F(ClarityTest, LineAndStopFollowTheFormula)
{
    OhlcBars();
    CClarity clarity(host);
    Calc(clarity, sClarityParam{CTestBars::kClose, 3, 4, 5});
    ExpectSeries(clarity, 0, {0, 49.9975f, 65.9061f, 78.8426f, 87.3893f, 78.3223f, 64.4219f, 65.1593f, 70.5233f, 70.4559f, 74.549f, 79.489f});
    // The stop starts below the rising line and never moves down while the line stays above.
    ExpectSeries(clarity, 1, {0, -20.599f, -3.62118f, 14.2248f, 32.2428f, 32.2428f, 32.2428f, 32.2428f, 38.8455f, 49.2422f, 54.627f, 59.2324f});
    EXPECT_EQ(clarity.GetLabel(), QStringLiteral("3, 4"));
}

TEST_F(ClarityTest, Texts)
{
    OhlcBars();
    CClarity clarity(host);
    Calc(clarity, sClarityParam{CTestBars::kClose, 3, 4, 5});
    EXPECT_EQ(clarity.GetValueText(1, 1, 1), QStringLiteral("Cla [Sig]: -20.60"));
    EXPECT_EQ(clarity.GetValueText(0, 1, 1), QStringLiteral("Cla: 50.00"));
    auto view = Show(clarity, 0, 100);
    EXPECT_EQ(clarity.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()),
              QStringLiteral("T\n\nClarity: 50.00\nSignal: -20.60"));
}

TEST_F(ClarityTest, RecordsRefuseLengthsBelowOne)
{
    ExpectClassRecord<CClarity>({Le({0, 0, 14, 27}), Le({0, 3, -1, 27}), Le({0, 3, 14, 0})});
    CClarity clarity(host);
    clarity.ApplyParams(Span(sClarityParam{3, 4, 6, 30}));
    ExpectPageRecordsRoundTrip(clarity, QStringLiteral("4, 6"));
}

TEST_F(ClarityTest, PaintsBothLines)
{
    Bars(std::vector<float>(8, 3.0f));
    CClarity clarity(host);
    Attach(clarity);
    auto view = Show(clarity, -10, 10);
    const QImage img = Painted(clarity, *view);
    // A flat input: both lines on 0, the Signal drawn last.
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(4), 1)), view->PriceToY(0)), 0x320000u);
}

TEST_F(ClarityTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CClarity>(); }

} // namespace
} // namespace kh::test
