// ATRX: identity and blocks, the stops against independently computed ones (long only, both
// flips, the bars-back start, the typical price), refused blocks, texts and price markers, the
// range of nonzero stops, records, and the pixels of its broken lines.

#include "indicators/volatility/atrx.h"

#include "familyfixture.h"

namespace kh::test {
namespace {

using ATRXTest = FamilyTest;

sATRXParam Stops(int32_t back, float factor, uint32_t typical = 0)
{
    sATRXParam p;
    p.close = CTestBars::kClose;
    p.barsBack = back;
    p.period = 2;
    p.factor = factor;
    p.typicalPrice = typical;
    return p;
}

TEST_F(ATRXTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CATRX atrx(host);
    EXPECT_EQ(atrx.GetTypeId(), 81u);
    EXPECT_EQ(atrx.GetKindName(), QStringLiteral("ATRX (ATR Trailing Stop)"));
    EXPECT_EQ(atrx.GetName(), QStringLiteral("ATRX (ATR Trailing Stop)"));
    EXPECT_EQ(GetAtomName(atrx.GetShortNameAtom()), QStringLiteral("ATRX"));
    EXPECT_FALSE(atrx.HasOwnPane());
    EXPECT_EQ(atrx.GetLabel(), QStringLiteral("3, 1000, 3.000"));
    EXPECT_EQ(atrx.GetLineName(0), QStringLiteral("ATRX 1"));
    EXPECT_EQ(atrx.GetLineName(1), QStringLiteral("ATRX 2"));
    EXPECT_EQ(Hex(atrx.ParamBytes()), QByteArray("00000000" "01000000" "02000000" "0a000000" "e8030000" "03000000"
                                                  "00004040" "00000000" "00000000" "00000000"));
    EXPECT_EQ(Hex(atrx.AppearanceBytes()), QByteArray("01000000" "f0f0f000" "00000000" "0000803f" "dc000000"
                                                      "01000000" "f0f0f000" "00000000" "0000803f" "00800000"));
}

// A plain average of the last two true ranges (divided by 2 from bar 1 on), stops a factor of it
// from the close; each stop only ratchets, and a bar whose range crosses it flips the side.
TEST_F(ATRXTest, StopsAgainstTheFormula)
{
    struct Case {
        const char* what;
        sATRXParam p;
        std::vector<float> longStop, shortStop;
    };
    const Case cases[] = {
        {"rising: long throughout", Stops(1000, 1.5f), {0, 10.5f, 10.5f, 10.5f, 10.725f, 10.725f, 11.2f, 11.2f, 12.35f, 12.35f},
         std::vector<float>(10, 0)},
        // The long stop on bar 1 is above its low: bar 1 still shows it, bar 2 starts short.
        {"tight: flips both ways", Stops(1000, 0.5f), {0, 11.5f, 0, 0, 0, 11.15f, 13.6f, 0, 0, 12.175f},
         {0, 0, 13.5f, 12.675f, 12.675f, 0, 0, 14.75f, 14.75f, 0}},
        {"the last 4 bars back: short from bar 5", Stops(4, 1.5f), {0, 0, 0, 0, 0, 0, 0, 0, 0, 9.725f},
         {0, 0, 0, 0, 0, 15.35f, 15.35f, 15.35f, 15.35f, 0}},
        {"typical price", Stops(1000, 0.5f, 1), {0, 11.5f, 0, 0, 0, 11.35f, 13.06667f, 0, 0, 12.575f},
         {0, 0, 13.16667f, 12.64167f, 12.64167f, 0, 0, 14.85f, 14.85f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample();
        CATRX atrx(host);
        Calculated(atrx, c.p);
        ExpectLine(atrx, 0, c.longStop);
        ExpectLine(atrx, 1, c.shortStop);
    }
}

// After a flip the new stop starts from its own first bar, whatever the size or sign of the
// prices: the sample's flips, with every price times ten million or a hundred below zero, give
// the sample's stops scaled or moved alike.
TEST_F(ATRXTest, StopsFollowPricesOfAnySize)
{
    Sample();
    CATRX plain(host);
    Calculated(plain, Stops(1000, 0.5f));
    const std::vector<float> longStop = Line(plain, 0, 10), shortStop = Line(plain, 1, 10);
    struct Case {
        const char* what;
        float scale, offset;
    };
    for (const Case& c : {Case{"above ten million", 1e7f, 0}, Case{"below zero", 1, -100}}) {
        SCOPED_TRACE(c.what);
        auto moved = [&](const std::vector<float>& v, bool stop) {
            std::vector<float> out;
            for (float x : v)
                out.push_back(stop && x == 0 ? 0 : x * c.scale + c.offset);
            return out;
        };
        Bars(moved(kOpen, false), moved(kHigh, false), moved(kLow, false), moved(kClose, false));
        CATRX atrx(host);
        Calculated(atrx, Stops(1000, 0.5f));
        ExpectLine(atrx, 0, moved(longStop, true));
        ExpectLine(atrx, 1, moved(shortStop, true));
    }
}

TEST_F(ATRXTest, RefusesPeriodsCountsAndFactorsItCannotUse)
{
    CATRX atrx(host);
    sATRXParam period0 = Stops(1000, 3), back = Stops(-1, 3), nan = Stops(1000, std::numeric_limits<float>::quiet_NaN()),
               inf = Stops(1000, std::numeric_limits<float>::infinity());
    period0.period = 0;
    for (const sATRXParam& p : {period0, back, nan, inf})
        EXPECT_FALSE(atrx.ApplyParams(BlockBytes(p)));
    EXPECT_TRUE(atrx.ApplyParams(BlockBytes(Stops(0, -2))));  // no bars back: nothing runs
    ExpectRecordRoundTrip(atrx);
    ExpectRecordsRefused<CATRX>({Bytes(period0), Bytes(back)});
}

TEST_F(ATRXTest, TextsMarkersAndARangeOfNonzeroStops)
{
    Sample();
    series.SetDigits(2);
    CATRX atrx(host);
    Calculated(atrx, Stops(1000, 0.5f));
    EXPECT_EQ(atrx.GetLabel(), QStringLiteral("2, 1000, 0.500"));
    EXPECT_EQ(atrx.GetValueText(1, 2, 1), QStringLiteral("ATRX: 0.00"));  // line 1 whatever is asked
    EXPECT_EQ(atrx.GetValueText(0, 1, 0), QStringLiteral("11.50"));
    auto view = Show(atrx, 10, 16);
    EXPECT_EQ(atrx.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()),
              QStringLiteral("T\n2, 1000, 0.500\n\nATRX: 13.50"));
    std::vector<sPriceMarker> markers;
    atrx.AddPriceMarkers(Minute(2), markers);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].yHigh, view->PriceToY(0));
    EXPECT_EQ(markers[0].colour, 0x0000DCu);
    EXPECT_EQ(markers[1].yHigh, view->PriceToY(13.5f));
    EXPECT_EQ(markers[1].colour, 0x008000u);
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    atrx.GetMinMax(Minute(0), Minute(4), lo, hi, digits);
    EXPECT_FLOAT_EQ(lo, 11.5f);
    EXPECT_FLOAT_EQ(hi, 13.5f);
    chart.lockStamp = 1;
    EXPECT_TRUE(atrx.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()).startsWith(QStringLiteral("T\nLocked\n")));
}

TEST_F(ATRXTest, PaintsEachStopBrokenWhereItIsZero)
{
    Sample();
    CATRX atrx(host);
    Calculated(atrx, Stops(1000, 0.5f));
    auto view = Show(atrx, 10, 16);
    const QImage img = Painted(atrx, *view);
    auto x = [&](int bar) { return int(view->TimeToX(Minute(bar), 1)); };
    EXPECT_EQ(PixelAt(img, x(3) + 5, view->PriceToY(12.675f)), 0x008000u);  // short, flat from bar 3 to 4
    EXPECT_EQ(PixelAt(img, x(5), view->PriceToY(11.15f)), 0x0000DCu);
    // No long line from bar 1 to bar 5 across the short bars.
    const int y = (view->PriceToY(11.5f) + view->PriceToY(11.15f)) / 2;
    for (int dy = -2; dy <= 2; ++dy)
        EXPECT_EQ(PixelAt(img, x(3), y + dy), 0xFFFFFFu) << dy;
}

TEST_F(ATRXTest, MissingInputsLeaveTheOutputs)
{
    sATRXParam close = Stops(1000, 3), high = close;
    close.close = 99;
    high.high = 99;
    ExpectMissingInputsLeaveOutputs<CATRX>({close, high});
}

TEST_F(ATRXTest, DegenerateBarsStayInsideTheOutputs) { ExpectDegenerateBarsHarmless<CATRX>(); }

} // namespace
} // namespace kh::test
