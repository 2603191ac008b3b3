// ADX Oscillator: blocks and level, values against independently computed ones, the flat case,
// texts, records, pixels and degenerate data.

#include "indicators/oscillators/adxosc.h"

#include <algorithm>

#include "indicators/oscillators/dmcalc.h"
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

// The one-bar form the stretches side by side replaced.
std::vector<float> OneBarADX(const sWalkBars& b, int maPeriod, int dmPeriod)
{
    const size_t n = b.close.size();
    std::vector<float> out(n);
    out[0] = out[1] = out[2] = 50.0f;
    float sPlus = 0.0f, sMinus = 0.0f, sTR = 0.0f;
    const double p = dmPeriod, m = maPeriod;
    for (size_t i = 2; i < n; ++i) {
        const auto [up, down] = DirectionalMove(b.high[i], b.high[i - 1], b.low[i], b.low[i - 1]);
        const float tr = std::max({std::fabs(b.low[i] - b.close[i - 1]), std::fabs(b.high[i] - b.close[i - 1]),
                                   std::fabs(b.high[i] - b.low[i])});
        sPlus = float(up / p + sPlus * (p - 1) / p);
        sMinus = float(down / p + sMinus * (p - 1) / p);
        sTR = float(tr / p + sTR * (p - 1) / p);
        const float plusDI = sTR != 0.0f ? sPlus / sTR : 0.0f;
        const float minusDI = sTR != 0.0f ? sMinus / sTR : 0.0f;
        const float dx = plusDI + minusDI != 0.0f ? std::fabs(plusDI - minusDI) / (plusDI + minusDI) * 100.0f : 50.0f;
        out[i] = float(out[i - 1] * (m - 1) / m + dx / m);
    }
    return out;
}

// Bit for bit the one-bar values, over a walk with bars without a range and, in the second run,
// after a missing bar.
TEST(ADXoscForms, StretchesGiveTheOneBarValues)
{
    const sWalkBars bars = WalkBars();
    sWalkBars whole = bars;
    for (auto* line : {&whole.open, &whole.high, &whole.low, &whole.close, &whole.volume})
        (*line)[77'777] = (*line)[77'776];
    for (const sWalkBars* b : {static_cast<const sWalkBars*>(&whole), &bars})
        for (const auto& [ma, dm] : {std::pair{14, 14}, {3, 3}, {1, 1}, {2, 50}, {100, 7}, {14, 5000}}) {
            SCOPED_TRACE(testing::Message() << (b == &bars ? "missing bar, " : "") << ma << ", " << dm);
            const std::vector<float> want = OneBarADX(*b, ma, dm);
            std::vector<float> got(want.size(), -1.0f);
            CalcADXosc(b->high, b->low, b->close, got, ma, dm);
            EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0);
        }
}

} // namespace
} // namespace kh::test
