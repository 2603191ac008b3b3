// SMI: blocks and levels, %K and %D against independently computed values, texts with the
// label first, records, pixels and degenerate data.

#include "indicators/oscillators/smi.h"
#include "oscfixture.h"

namespace kh::test {
namespace {

struct SMITest : ::testing::Test, OscFixture {};

TEST_F(SMITest, NewObjectHasItsIdentityBlocksAndLevels)
{
    sSMIParam stored{0, 1, 2, 8, 20, 4, 3, 0};
    StoreDefault(QStringLiteral("SMIParam"), &stored, sizeof stored);
    CSMI smi(host);
    EXPECT_EQ(smi.GetTypeId(), 55u);
    EXPECT_EQ(smi.GetKindName(), QStringLiteral("SMI (Stochastic Momentum Index)"));
    EXPECT_EQ(smi.GetLabel(), QStringLiteral("8, 20, 4, 3"));
    ASSERT_EQ(smi.GetLinkedObjectCount(), 3);
    EXPECT_EQ(static_cast<CLevel*>(smi.GetLinkedObject(2).get())->value, -40.0);
    host.defaults.clear();
    CSMI fresh(host);
    EXPECT_EQ(fresh.GetLabel(), QStringLiteral("13, 25, 5, 5"));
    EXPECT_EQ(Bytes(fresh.ParamBytes()).toHex(), Le({0, 1, 2, 13, 25, 5, 5, 0}).toHex());
    EXPECT_EQ(Bytes(fresh.AppearanceBytes()).toHex(),
              Le({1, 1, 1, 1, 0xF0F0F0, 0, 1, 0xDC0000, 1, 0xF0F0F0, 0, 1, 0x0000DC, 0, 0, 2, 1, 0x0000DC, 0, 0, 2, 1,
                  0xFFFFFF, 0, 0, 2, 1, 0xDC0000, 40.0f, 0.0f, -40.0f})
                  .toHex());
}

// Values: a one-off Python script of the formula as written (Blau's SMI with EMAs seeded 0 at bar 0, a
// window of the K bars that exist, signal EMA(D)), f32.
TEST_F(SMITest, ValuesFollowTheDoublySmoothedFormula)
{
    OhlcBars();
    CSMI smi(host);
    Calc(smi, sSMIParam{CTestBars::kClose, 1, 2, 3, 3, 2, 2, 0});
    ExpectSeries(smi, 0, {0, 73.3334f, 49.7267f, 56.3581f, 65.9566f, 48.8399f, 13.4072f, 7.0491f, 25.7779f, 30.2446f, 38.5123f, 49.9179f});
    ExpectSeries(smi, 1, {0, 48.8889f, 49.4475f, 54.0546f, 61.9892f, 53.223f, 26.6792f, 13.5925f, 21.7161f, 27.4018f, 34.8088f, 44.8815f});
    // A flat series keeps the smoothed range at 0: %K is 0 everywhere.
    Bars(std::vector<float>(6, 4.0f));
    CSMI flat(host);
    Calc(flat, sSMIParam{CTestBars::kClose, 1, 2, 3, 3, 2, 2, 0});
    ExpectSeries(flat, 0, std::vector<float>(6, 0.0f));
}

TEST_F(SMITest, TextsPutTheLabelFirst)
{
    OhlcBars();
    CSMI smi(host);
    Calc(smi, sSMIParam{CTestBars::kClose, 1, 2, 3, 3, 2, 2, 0});
    EXPECT_EQ(smi.GetValueText(1, 1, 1), QStringLiteral("SMI [%D]: 48.89"));
    EXPECT_EQ(smi.GetValueText(0, 1, 1), QStringLiteral("SMI [%K]: 73.33"));
    auto view = Show(smi, -100, 100);
    EXPECT_EQ(smi.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()),
              QStringLiteral("3, 3, 2, 2\nT\n\n%K: 73.33\n%D: 48.89"));
}

TEST_F(SMITest, RecordsRefusePeriodsBelowOne)
{
    ExpectClassRecord<CSMI>({Le({0, 1, 2, 0, 25, 5, 5, 0}), Le({0, 1, 2, 13, -1, 5, 5, 0}), Le({0, 1, 2, 13, 25, 5, 0, 0}),
                             Le({0, 1, 2, 13000000, 25, 5, 5, 0})});
    CSMI smi(host);
    smi.ApplyParams(Span(sSMIParam{3, 1, 2, 10, 20, 3, 4, 7}));
    ExpectPageRecordsRoundTrip(smi, QStringLiteral("10, 20, 3, 4"));
}

TEST_F(SMITest, PaintsBothLines)
{
    Bars(std::vector<float>(6, 4.0f));
    CSMI smi(host);
    Attach(smi);
    auto view = Show(smi, -10, 10);
    const QImage img = Painted(smi, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(3), 1)), view->PriceToY(0)), 0x0000DCu);
}

TEST_F(SMITest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CSMI>(); }

} // namespace
} // namespace kh::test
