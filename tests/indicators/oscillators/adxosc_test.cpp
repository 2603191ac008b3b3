// ADX Oscillator: blocks and level, values against independently computed ones, the flat case,
// texts, records, pixels and degenerate data.

#include "indicators/oscillators/adxosc.h"
#include "oscfixture.h"

namespace kh::test {
namespace {

struct ADXoscTest : ::testing::Test, OscFixture {};

TEST_F(ADXoscTest, NewObjectHasItsIdentityBlocksAndLevel)
{
    CADXosc adx(host);
    EXPECT_EQ(adx.GetTypeId(), 91u);
    EXPECT_EQ(adx.GetKindName(), QStringLiteral("ADX Oscillator"));
    EXPECT_EQ(adx.GetName(), QStringLiteral("ADX Osc"));
    EXPECT_EQ(GetAtomName(adx.GetShortNameAtom()), QStringLiteral("ADX"));
    EXPECT_EQ(adx.GetLabel(), QStringLiteral("Len: 14"));
    EXPECT_TRUE(adx.HasSourceConditions());
    ASSERT_EQ(adx.GetLinkedObjectCount(), 1);
    EXPECT_EQ(static_cast<CLevel*>(adx.GetLinkedObject(0).get())->value, 50.0);
    EXPECT_EQ(Bytes(adx.ParamBytes()).toHex(), Le({0, 14, 14, 2}).toHex());
    EXPECT_EQ(Bytes(adx.AppearanceBytes()).toHex(), Le({0, 1, 0xF0F0F0, 0, 1, 0x0000DC}).toHex());
}

// Values: a one-off Python script of the formula as written: Wilder-style running sums from 0 at bar 2
// against the previous close, DX 50 when both DI are 0, ADX seeded 50 (converges to TA_ADX).
TEST_F(ADXoscTest, ValuesFollowTheFormula)
{
    OhlcBars();
    CADXosc adx(host);
    Calc(adx, sADXoscParam{CTestBars::kClose, 3, 3, 2});
    ExpectSeries(adx, 0, {50, 50, 66.6667f, 77.7778f, 85.1852f, 90.1235f, 63.9075f, 44.0695f, 48.7645f, 55.773f, 48.1318f, 53.0946f});
    EXPECT_EQ(adx.GetLabel(), QStringLiteral("Len: 3"));
    Bars({5, 5, 5, 5});
    CADXosc flat(host);
    Calc(flat, sADXoscParam{CTestBars::kClose, 3, 3, 2});
    ExpectSeries(flat, 0, {50, 50, 50, 50});
}

TEST_F(ADXoscTest, TextsAndRecords)
{
    OhlcBars();
    CADXosc adx(host);
    Calc(adx, sADXoscParam{CTestBars::kClose, 3, 3, 2});
    EXPECT_EQ(adx.GetValueText(0, 2, 0), QStringLiteral("ADX: 66.67"));
    auto view = Show(adx, 0, 100);
    EXPECT_EQ(adx.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()), QStringLiteral("T\nLen: 3\n\n66.67"));
    ExpectClassRecord<CADXosc>({Le({0, 0, 14, 2}), Le({0, 14, -1, 2})});
    ExpectPageRecordsRoundTrip(adx, QStringLiteral("Len: 3"));
}

TEST_F(ADXoscTest, PaintsItsLine)
{
    Bars({5, 5, 5, 5, 5});
    CADXosc adx(host);
    Attach(adx);
    auto view = Show(adx, 0, 100);
    const QImage img = Painted(adx, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(2), 1)), view->PriceToY(50)), 0x0000DCu);
}

TEST_F(ADXoscTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CADXosc>(); }

} // namespace
} // namespace kh::test
