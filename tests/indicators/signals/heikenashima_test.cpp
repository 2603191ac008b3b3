// Heiken Ashi MA: identity and blocks, refused lengths, candles against independently computed
// ones with and without the step filter, texts and range, records, the candles' pixels and hit
// test.

#include "indicators/signals/heikenashima.h"

#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using HeikenAshiMATest = FamilyTest;

// Checks CHeikenAshiMA, which averages open, high, low and close, builds candles from the averages
// and can hold back small changes. Its four output series are the open, two wick ends and the
// close; which wick end is the higher one depends on the candle, and the value, text, range and
// hit tests all rest on that. As with the other kinds, the bars and digits are set before
// Calculated, and Show follows it to give the view for texts and pixels.
TEST_F(HeikenAshiMATest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CHeikenAshiMA ha(host);
    EXPECT_EQ(ha.GetTypeId(), 62u);
    EXPECT_EQ(ha.GetKindName(), QStringLiteral("Heiken Ashi MA"));
    EXPECT_EQ(GetAtomName(ha.GetShortNameAtom()), QStringLiteral("Heiken Ashi MA"));
    EXPECT_FALSE(ha.HasOwnPane());
    EXPECT_EQ(ha.GetLabel(), QStringLiteral("Sm: 10, 0"));
    EXPECT_EQ(ha.GetLineCount(), 4);
    EXPECT_EQ(ha.GetLineName(3), QStringLiteral("Close"));
    EXPECT_EQ(Hex(ha.ParamBytes()),
              QByteArray("03000000" "00000000" "01000000" "02000000" "02000000" "00000000" "00002041"));
    EXPECT_EQ(Hex(ha.AppearanceBytes()), QByteArray("00960000" "dc000000" "0000803f"));
    EXPECT_EQ(ha.GetAppearanceSize(93), 12u);
}

TEST_F(HeikenAshiMATest, LengthsOutsideOneTo100000AreRefused)
{
    // NaN compares false with both bounds, so a check that only asks whether the length is below 1
    // or above 100000 would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float length : {0.0f, -1.0f, 100001.0f, nan}) {
        SCOPED_TRACE(length);
        sHeikenAshiMAParam p;
        p.length = length;
        // Emptying the store leaves this length as the only default the constructor can find.
        host.defaults.clear();
        StoreDefault(QStringLiteral("HeikenAshiMAParam"), &p, sizeof p);
        CHeikenAshiMA ha(host);
        EXPECT_EQ(ha.Param().length, 10.0f);
        EXPECT_FALSE(ha.ApplyParams(BlockBytes(p)));
    }
}

// Simple averages of the sample's open, high, low and close over two bars (the first bar over
// itself), the candles built from them, then the step filter: a short Python script.
TEST_F(HeikenAshiMATest, CandlesAgainstTheFormula)
{
    // From bar 1 on, the sample's rising candles keep the low end in end1 and the high end in
    // end2; bar 0 has them the other way round. Without the filter each later open is the middle
    // of the previous candle's open and close: bar 2 opens at (10.25 + 10.875) / 2 = 10.5625.
    struct Case {
        const char* what;
        int digits;
        int32_t step;
        std::vector<float> open, end1, end2, close;
    };
    // With one digit, step 5 means 0.5, measured from the last value kept. The open 10.25 is only
    // 0.25 from 10 and stays 10; at bar 5, 11.98125 passes because it is compared with the held
    // 11.1875, not the raw 11.55. A change of exactly 0.5 passes, as 12.75 to 13.25 in end2. The
    // filter runs on finished candles: bar 5 still opens at the unfiltered value.
    const Case cases[] = {
        {"no step",
         4,
         0,
         {10, 10.25f, 10.5625f, 11.1875f, 11.55f, 11.98125f, 12.346875f, 12.798438f, 13.361719f, 13.874609f},
         {11, 10, 10.5625f, 11, 11.5f, 11.75f, 12.25f, 12.798438f, 13.361719f, 13.5f},
         {9.5f, 11.75f, 12.75f, 12.75f, 13.25f, 13.75f, 14.25f, 14.75f, 15.25f, 15.5f},
         {10.5f, 10.875f, 11.8125f, 11.9125f, 12.4125f, 12.7125f, 13.25f, 13.925f, 14.3875f, 14.4875f}},
        {"one digit, step 5: changes under 0.5 held",
         1,
         5,
         {10, 10, 10.5625f, 11.1875f, 11.1875f, 11.98125f, 11.98125f, 12.798438f, 13.361719f, 13.874609f},
         {11, 10, 10.5625f, 10.5625f, 11.5f, 11.5f, 12.25f, 12.798438f, 13.361719f, 13.361719f},
         {9.5f, 11.75f, 12.75f, 12.75f, 13.25f, 13.75f, 14.25f, 14.75f, 15.25f, 15.25f},
         {10.5f, 10.5f, 11.8125f, 11.8125f, 12.4125f, 12.4125f, 13.25f, 13.925f, 13.925f, 14.4875f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample();
        series.SetDigits(c.digits);
        CHeikenAshiMA ha(host);
        Calculated(ha, sHeikenAshiMAParam{3, 0, 1, 2, 0, c.step, 2});
        ExpectLine(ha, 0, c.open);
        ExpectLine(ha, 1, c.end1);
        ExpectLine(ha, 2, c.end2);
        ExpectLine(ha, 3, c.close);
        ExpectLine(ha, 7, c.close);  // any other index reads the close
        EXPECT_EQ(ha.GetLabel(), QStringLiteral("S: 2, %1").arg(c.step));
    }
}

TEST_F(HeikenAshiMATest, TextsAndARangeOverBothWickEnds)
{
    Sample();
    series.SetDigits(2);
    CHeikenAshiMA ha(host);
    Calculated(ha, sHeikenAshiMAParam{3, 0, 1, 2, 0, 0, 2});
    EXPECT_EQ(ha.GetValueText(0, 3, 1), QString());
    auto view = Show(ha, 0, 20);
    // Bar 1 rises: "High:" shows the low end.
    EXPECT_EQ(ha.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()),
              QStringLiteral("T\nS: 2, 0\n\nOpen:  10.25\nHigh:  10.00\nLow:   11.75\nClose: 10.88"));
    // Starting with the limits inside out makes the bars alone decide the result: 10 is end1 of
    // bar 1, 12.75 is end2 of bars 2 and 3.
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    ha.GetMinMax(Minute(1), Minute(3), lo, hi, digits);
    EXPECT_EQ(lo, 10.0f);
    EXPECT_EQ(hi, 12.75f) << "the high end of rising candles widens it";
}

TEST_F(HeikenAshiMATest, RecordsRoundTripAndUnsafeOnesAreRefused)
{
    CHeikenAshiMA ha(host);
    ha.ApplyParams(BlockBytes(sHeikenAshiMAParam{3, 0, 1, 2, 1, 5, 7.5f}));
    ExpectRecordRoundTrip(ha);
    // Both blocks differ from the accepted one only in length, one below 1 and one far above
    // 100000.
    ExpectRecordsRefused<CHeikenAshiMA>({Bytes(sHeikenAshiMAParam{3, 0, 1, 2, 1, 5, 0}),
                                         Bytes(sHeikenAshiMAParam{3, 0, 1, 2, 1, 5, 1e30f})});
}

TEST_F(HeikenAshiMATest, PaintsRisingAndFallingCandlesAndHitsBetweenTheWickEnds)
{
    // Rising closes, then falling ones: green candles, then red.
    const std::vector<float> c = {10, 11, 12, 13, 14, 13, 12, 11, 10, 9};
    std::vector<float> h, l;
    for (float v : c) {
        h.push_back(v + 0.5f);
        l.push_back(v - 0.5f);
    }
    Bars(c, h, l, c);
    CHeikenAshiMA ha(host);
    // Length 1 makes each average the bar itself, and the candle close equals c. Opens lag behind:
    // bar 3 opens at 11.25 and closes at 13, bar 8 opens near 11.76 and closes at 10.
    Calculated(ha, sHeikenAshiMAParam{3, 0, 1, 2, 0, 0, 1});
    auto view = Show(ha, 5, 15);
    const QImage img = Painted(ha, *view);
    const float* open = ha.GetSeries(0);
    const float* close = ha.GetSeries(3);
    for (int bar : {3, 8}) {
        SCOPED_TRACE(bar);
        const bool rising = open[bar] < close[bar];
        EXPECT_EQ(rising, bar == 3);
        const int x = int(view->TimeToX(Minute(bar), 1));
        const int y = view->PriceToY((open[bar] + close[bar]) / 2);
        // Colours here have red in the low byte, so 0x0000DC is the red of a falling candle.
        EXPECT_EQ(PixelAt(img, x + 2, y), rising ? 0x009600u : 0x0000DCu) << "the body";
        EXPECT_EQ(ha.CheckPoint(bar, x, y, view.get()), 1);
        // The larger of the two ends is the top of the wick whichever way the candle goes; 2 above
        // it must miss.
        EXPECT_EQ(ha.CheckPoint(bar, x, view->PriceToY(std::max(ha.GetSeries(1)[bar], ha.GetSeries(2)[bar]) + 2), view.get()), 0);
    }
    // Price 10 lies within bar 0's wick, 9.5 to 10.5, so the height alone would not rule out a
    // hit.
    EXPECT_EQ(ha.CheckPoint(0, 10, view->PriceToY(10), view.get()), 0) << "never bar 0";
}

TEST_F(HeikenAshiMATest, MissingInputsLeaveTheOutput)
{
    // One of the four series indexes is unusable in each block, too large or negative, with the
    // rest valid.
    ExpectMissingInputsLeaveOutputs<CHeikenAshiMA>({sHeikenAshiMAParam{99, 0, 1, 2, 0, 0, 2},
                                                    sHeikenAshiMAParam{3, 99, 1, 2, 0, 0, 2},
                                                    sHeikenAshiMAParam{3, 0, -1, 2, 0, 0, 2},
                                                    sHeikenAshiMAParam{3, 0, 1, 99, 0, 0, 2}});
}

TEST_F(HeikenAshiMATest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CHeikenAshiMA>(); }

} // namespace
} // namespace kh::test
