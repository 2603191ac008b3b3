// MACD: identity and blocks, periods and calculations refused, the three lines against the
// formula, texts, records, the pixels of each display and the hit test.

#include "indicators/macd/macd.h"

#include "macdcases.h"
#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using MACDTest = FamilyTest;

TEST_F(MACDTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CMACD k(host);
    EXPECT_EQ(k.GetTypeId(), 11u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("MACD"));
    EXPECT_EQ(GetAtomName(k.GetScaleAtom()), QStringLiteral("ScaleMACD"));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_FALSE(k.HasSourceConditions());
    EXPECT_EQ(k.GetColor(), kNoColor);
    EXPECT_EQ(k.GetDigits(), 4);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("E: 12, 26, 9. "));
    ASSERT_EQ(k.GetLineCount(), 3);
    EXPECT_EQ(k.GetLineName(1), QStringLiteral("MACD Signal"));
    EXPECT_EQ(k.GetLineName(2), QStringLiteral("MACD Difference"));
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000" "0c000000" "1a000000" "09000000" "01000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("00000000" "01000000"
                                                   "01000000" "f0f0f000" "00000000" "01000000" "dc000000"
                                                   "01000000" "f0f0f000" "00000000" "01000000" "0000dc00"
                                                   "00000000" "00000000" "02000000" "01000000" "ffffff00" "00000000"
                                                   "0080ff00" "00008000"));
}

TEST_F(MACDTest, BlocksTheKindRefuses)
{
    const sMACDParam refused[] = {{3, 0, 26, 9, 1}, {3, 12, 0, 9, 1}, {3, 12, 26, -9, 1}, {3, 12, 26, 9, 2}};
    for (const sMACDParam& p : refused) {
        StoreDefault(QStringLiteral("MACDParam"), &p, sizeof p);
        CMACD k(host);
        EXPECT_EQ(Hex(k.ParamBytes()), Hex(BlockBytes(sMACDParam{})));
        EXPECT_FALSE(k.ApplyParams(BlockBytes(p)));
    }
    ExpectRecordsRefused<CMACD>({Bytes(sMACDParam{3, 12, 26, 9, 7}), Bytes(sMACDParam{3, 1 << 30, 26, 9, 1})});
}

// The MACD and signal of the shared table (macdcases.h); the difference is their difference.
TEST_F(MACDTest, ValuesAgainstTheFormula)
{
    for (const sMACDCase& c : kMACDCases) {
        SCOPED_TRACE(c.what);
        Sample();
        CMACD k(host);
        Calculated(k, sMACDParam{CTestBars::kClose, 2, 4, 3, c.type});
        ExpectMACDLines(k.GetSeries(0), k.GetSeries(1), k.GetSeries(2), c);
    }
}

TEST_F(MACDTest, TextsAndTheLockedCursor)
{
    Sample();
    series.SetDigits(4);
    CMACD k(host);
    Calculated(k, sMACDParam{CTestBars::kClose, 2, 4, 3, 1});
    EXPECT_EQ(k.GetValueText(0, 1, 1), QStringLiteral("MACD: 0.4000"));
    EXPECT_EQ(k.GetValueText(1, 1, 1), QStringLiteral("  [Signal]: 0.2000"));
    EXPECT_EQ(k.GetValueText(2, 1, 1), QStringLiteral("MACD: 0.4000")) << "the difference line reads the MACD";
    EXPECT_EQ(k.GetValueText(1, 1, 0), QStringLiteral("0.2000"));
    EXPECT_EQ(k.GetValueText(0, 10, 1), QString());
    auto view = Show(k, -1, 1);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()),
              QStringLiteral("T\nE: 2, 4, 3. \n\nMACD: 0.4000\nSignal: 0.2000"));
    chart.lockStamp = 7;
    EXPECT_TRUE(k.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()).startsWith(QStringLiteral("T\nLocked\n")));
}

TEST_F(MACDTest, RecordsRoundTrip)
{
    CMACD k(host);
    k.ApplyParams(BlockBytes(sMACDParam{3, 5, 35, 5, 0}));
    ExpectRecordRoundTrip(k);
}

// Each display over a falling then rising input: the MACD line in its colour (lines), the
// difference's histogram under it (lines + difference), or the MACD as up/down bars
// (histogram); the signal line always. The hit test finds the MACD as a line in every display.
TEST_F(MACDTest, PaintsEachDisplay)
{
    struct Case {
        int32_t display;
        bool macdLine, histogram;
    };
    for (const Case c : {Case{0, true, false}, Case{1, true, true}, Case{2, false, true}}) {
        SCOPED_TRACE(c.display);
        sMACDAppearance a;
        a.displayAs = c.display;
        a.macd.width = 1;
        a.signal.lineColor = 0x00FF00;
        host.defaults.clear();
        StoreDefault(QStringLiteral("MACDAppearance"), &a, sizeof a);
        Bars({20, 16, 12, 8, 4, 5, 7, 10, 14, 19});
        CMACD k(host);
        // At bar 8: MACD 3.667 (rising), signal 0.667, difference 3.0.
        Calculated(k, sMACDParam{CTestBars::kClose, 1, 3, 5, 0});
        auto view = Show(k, -10, 10);
        const QImage img = Painted(k, *view);
        const float* macd = k.GetSeries(0);
        const int x = int(view->TimeToX(Minute(8), 1));
        const int yMacd = view->PriceToY(macd[8]);
        const uint32_t atMacd = PixelAt(img, x, yMacd);
        if (c.macdLine)
            EXPECT_EQ(atMacd, 0x0000DCu);
        else
            EXPECT_EQ(atMacd, 0xFF8000u) << "a rising MACD bar in the up colour";
        // Between the zero line and half the MACD's height: a bar or nothing.
        const uint32_t below = PixelAt(img, x, view->PriceToY(k.GetSeries(c.display == 1 ? 2 : 0)[8] / 2));
        if (c.histogram)
            EXPECT_NE(below, 0xFFFFFFu);
        else
            EXPECT_EQ(below, 0xFFFFFFu);
        EXPECT_EQ(PixelAt(img, x, view->PriceToY(k.GetSeries(1)[8])), 0x00FF00u) << "the signal line";
        EXPECT_EQ(k.CheckPoint(8, x, yMacd, view.get()), 1);
    }
}

TEST_F(MACDTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CMACD>(); }

} // namespace
} // namespace kh::test
