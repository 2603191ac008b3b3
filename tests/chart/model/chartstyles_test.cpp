// The chart styles built from hand-made 64-byte bars: display-mode prices, volumes and codes,
// taking part, the chart bar limit, each derived style's rules and edge cases, the inversion, and
// bounds that hold whatever the parameters and prices.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart/model/chartstyles.h"
#include "core/kit/helpers.h"
#include "seriesfixtures.h"

namespace kh::test {
namespace {

sStyleParams Params(int style, int digits = 0, bool twoSided = false)
{
    sStyleParams p;
    p.style = style;
    p.digits = digits;
    p.twoSided = twoSided;
    return p;
}

// Every line, the times and the codes hold max(count, 1) elements.
void ExpectSettled(const sStyledSeries& s)
{
    const size_t n = size_t(std::max(s.count, 1));
    for (int i = 0; i < kSeriesLines; ++i)
        EXPECT_EQ(s.Line(i).size(), n) << "line " << i;
    EXPECT_EQ(s.times.size(), n);
    EXPECT_EQ(s.codes.size(), n);
}

std::array<float, 4> Ohlc(const sStyledSeries& s, int i)
{
    return {s.Line(kLineOpen)[size_t(i)], s.Line(kLineHigh)[size_t(i)], s.Line(kLineLow)[size_t(i)],
            s.Line(kLineClose)[size_t(i)]};
}

TEST(ChartStylesTest, PlainPricesFollowTheDisplayMode)
{
    // Bid 1.1000 / ask 1.1001: the index mode's nudge makes the mid round up.
    const sBar quote = Quote(Utc(0, 10, 0), {1.1000f, 1.1020f, 1.0980f, 1.1010f}, {1.1001f, 1.1023f, 1.0983f, 1.1013f});
    struct Case {
        bool twoSided;
        int mode;
        std::array<float, 4> ohlc;
        bool lastBuilt;
        float lastBuiltPrice;
    };
    const Case cases[] = {
        {false, kModeAsk, {1.1000f, 1.1020f, 1.0980f, 1.1010f}, true, 1.1010f},
        {true, kModeBid, {1.1000f, 1.1020f, 1.0980f, 1.1010f}, true, 1.1010f},
        {true, kModeAsk, {1.1001f, 1.1023f, 1.0983f, 1.1013f}, true, 1.1013f},
        {true, kModeIndex, {1.1001f, 1.1022f, 1.0982f, 1.1012f}, true, (1.1010f + 1.1013f) * 0.5f},
        {true, kModeBidAsk, {1.1000f, 1.1023f, 1.0980f, 1.1013f}, true, 1.1013f},
        {true, 7, {1.1000f, 1.1023f, 1.0980f, 1.1013f}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "two-sided " << c.twoSided << " mode " << c.mode);
        for (int style : {int(kStyleBars), int(kStyleCandles), int(kStyleLinear), int(kStyleDots), int(kStyleBarsNoOpen),
                          int(kStylePitBars), 0, 9}) {
            sStyleParams p = Params(style, 4, c.twoSided);
            p.forexMode = c.mode;
            const sStyledSeries s = BuildStyledSeries(std::vector<sBar>{quote}, p);
            ASSERT_EQ(s.count, 1);
            const auto got = Ohlc(s, 0);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(got[size_t(k)], c.ohlc[size_t(k)], 1e-6) << "price " << k << " style " << style;
            EXPECT_EQ(s.hasLastBuiltPrice, c.lastBuilt);
            if (c.lastBuilt) {
                EXPECT_FLOAT_EQ(s.lastBuiltPrice, c.lastBuiltPrice);
            }
            EXPECT_FLOAT_EQ(s.Line(kLineMiddle)[0], (got[1] + got[2]) / 2);
            EXPECT_FLOAT_EQ(s.Line(kLineHlc3)[0], (got[1] + got[2] + got[3]) / 3);
            EXPECT_FLOAT_EQ(s.Line(kLineOhlc4)[0], (got[0] + got[1] + got[2] + got[3]) / 4);
        }
    }
}

TEST(ChartStylesTest, VolumesAndCodesByStyleAndSide)
{
    sBar b = Bar(Utc(0, 10, 0), 10, 12, 9, 11, 30, 7);
    b.second[kVolumeUnflagged] = 10;
    b.second[kVolumeFlagged] = 20;
    b.second[kCountUnflagged] = 3;
    b.second[kCountFlagged] = 4;
    b.carried = std::bit_cast<uint32_t>(3.7f);  // open interest
    b.times2 = 6;                              // volume at the offer
    b.times1 = 5;                              // volume at the bid
    sBar quote = b;
    for (int i = 0; i < 4; ++i)
        quote.SetSecond(i, 11.f);

    struct Case {
        const char* name;
        int style;
        bool twoSided;
        // volume up, down, tick up, tick down, bid, offer, open interest, code
        std::array<float, 7> lines;
        int32_t code;
    };
    const Case cases[] = {
        {"plain one-sided", kStyleCandles, false, {10, 20, 3, 4, 5, 6, 3.7f}, 3},
        {"plain two-sided", kStyleCandles, true, {30, 0, 7, 0, 5, 6, 3.7f}, 0},
        {"pit one-sided", kStylePitBars, false, {10, 20, 3, 4, 5, 6, 3.7f}, 3},
        {"pit two-sided", kStylePitBars, true, {6, 5, 6, 5, 0, 0, 0}, 0},
        // Heikin Ashi reads ask prices as nothing but prices: their bits are no volumes.
        {"heikin ashi two-sided", kStyleHeikinAshi, true, {30, 0, 7, 0, 0, 0, 0}, 0},
        {"heikin ashi one-sided", kStyleHeikinAshi, false, {10, 20, 3, 4, 0, 0, 0}, 0},
    };
    const int lines[] = {kLineVolumeUp,   kLineVolumeDown,  kLineTickVolumeUp,  kLineTickVolumeDown,
                         kLineVolumeBid, kLineVolumeOffer, kLineOpenInterest};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const sStyledSeries s = BuildStyledSeries(std::vector<sBar>{c.twoSided ? quote : b}, Params(c.style, 2, c.twoSided));
        ASSERT_EQ(s.count, 1);
        EXPECT_EQ(s.Line(kLineVolume)[0], 30);
        EXPECT_EQ(s.Line(kLineTickVolume)[0], 7);
        for (size_t k = 0; k < 7; ++k)
            EXPECT_FLOAT_EQ(s.Line(lines[k])[0], c.lines[k]) << "line " << lines[k];
        EXPECT_EQ(s.codes[0], c.code);
    }
    // Counts above 2^31 stay positive.
    b.volume = 0xFFFFFFF0u;
    EXPECT_GT(BuildStyledSeries(std::vector<sBar>{b}, Params(kStyleBars)).Line(kLineVolume)[0], 4e9f);
}

TEST(ChartStylesTest, EmptyRecordsAndHiddenBarsLeaveNoSlot)
{
    std::vector<sBar> empty(3);
    for (int style : {kStyleBars, kStylePointFigure, kStyleKagi, kStyleRenko, kStyleLineBreak, kStyleHeikinAshi,
                      kStyleRangeBars, kStylePitBars}) {
        SCOPED_TRACE(style);
        const sStyledSeries s = BuildStyledSeries(empty, Params(style));
        EXPECT_EQ(s.count, 0);
        ExpectSettled(s);
    }

    sStyleParams p = Params(kStyleCandles);
    p.hidden = {true, 16, 0, 23, 59};
    std::vector<sBar> bars = {Close(Utc(0, 15, 0), 1), Close(Utc(0, 16, 0), 2), sBar{}, Close(Utc(0, 23, 59, 59), 3),
                              Close(Utc(1, 0, 0), 4)};
    const sStyledSeries s = BuildStyledSeries(bars, p);
    ASSERT_EQ(s.count, 2);
    EXPECT_EQ(s.times[0], Utc(0, 15, 0));
    EXPECT_EQ(s.times[1], Utc(1, 0, 0));
    EXPECT_EQ(s.Line(kLineClose)[1], 4);
}

TEST(ChartStylesTest, HiddenSessionWindow)
{
    struct Case {
        sHiddenSession window;
        FILETIME time;
        bool hidden;
    };
    const Case cases[] = {
        {{true, 16, 0, 23, 59}, Utc(0, 15, 59, 59), false},
        {{true, 16, 0, 23, 59}, Utc(0, 16, 0), true},
        {{true, 16, 0, 23, 59}, Utc(0, 23, 59, 59), true},
        {{true, 16, 0, 23, 59}, Utc(1, 0, 0), false},
        {{false, 16, 0, 23, 59}, Utc(0, 17, 0), false},
        // A window over midnight hides nothing.
        {{true, 22, 0, 2, 0}, Utc(0, 23, 0), false},
        {{true, 22, 0, 2, 0}, Utc(0, 1, 0), false},
        // Same hour: the minutes decide.
        {{true, 10, 30, 10, 45}, Utc(0, 10, 29), false},
        {{true, 10, 30, 10, 45}, Utc(0, 10, 45, 30), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.window.Hides(c.time), c.hidden) << c.window.startHour << ":" << c.window.startMinute;
}

TEST(ChartStylesTest, PlainAndHeikinAshiBuildTheRecentBarsPointFigureAllOfThem)
{
    std::vector<sBar> bars;
    for (int i = 0; i < 10000; ++i) {
        const float c = float(100 + 3 * ((i / 2) % 2));  // a turn every two bars: a column each
        bars.push_back(Bar(Minute(i), c, c + 0.5f, c - 0.5f, c));
    }
    for (int style : {kStyleCandles, kStyleHeikinAshi, kStylePitBars}) {
        SCOPED_TRACE(style);
        const sStyledSeries s = BuildStyledSeries(bars, Params(style));
        ASSERT_EQ(s.count, 2500);
        EXPECT_EQ(s.times.front(), Minute(7500));
        EXPECT_EQ(s.times.back(), Minute(9999));
    }
    sStyleParams p = Params(kStylePointFigure);
    p.pfBox = 1;
    p.pfReversal = 2;
    sStyledSeries pf = BuildStyledSeries(bars, p);
    ASSERT_GT(pf.count, 2500);
    const FILETIME lastTime = pf.times.back();
    const float lastHigh = pf.Line(kLineHigh).back();
    KeepNewestBars(pf, 2500);
    EXPECT_EQ(pf.count, 2500);
    ExpectSettled(pf);
    EXPECT_EQ(pf.times.back(), lastTime);
    EXPECT_EQ(pf.Line(kLineHigh).back(), lastHigh);
}

TEST(ChartStylesTest, HeikinAshiAndRangeBars)
{
    const std::vector<sBar> bars = {Bar(Minute(0), 10, 14, 8, 12, 5, 2), Bar(Minute(1), 12, 13, 11, 11.5f, 6, 3)};
    const sStyledSeries ha = BuildStyledSeries(bars, Params(kStyleHeikinAshi));
    ASSERT_EQ(ha.count, 2);
    EXPECT_EQ(Ohlc(ha, 0), (std::array<float, 4>{10, 14, 8, 11}));
    // Open of the second: the first's (open + close) / 2; close: the bar's mean; extremes widened.
    EXPECT_EQ(Ohlc(ha, 1), (std::array<float, 4>{10.5f, 13, 10.5f, 11.875f}));
    EXPECT_EQ(ha.lastBuiltPrice, 11.5f);
    EXPECT_EQ(ha.Line(kLineVolume)[1], 6);

    // Range bars: the first open rounded; a symbol with 10 digits builds with 9.
    const std::vector<sBar> fine = {Bar(Minute(0), 1.00000000049f, 1.5f, 0.5f, 1.0f)};
    const sStyledSeries range = BuildStyledSeries(fine, Params(kStyleRangeBars, 10));
    EXPECT_EQ(range.digits, 9);
    EXPECT_FLOAT_EQ(range.Line(kLineOpen)[0], RoundToDecimals(1.00000000049f, 9));
    EXPECT_EQ(BuildStyledSeries(fine, Params(kStyleRangeBars, 4)).digits, 4);
}

TEST(ChartStylesTest, ThreeLineBreakNeedsABreakOfTheLastLines)
{
    // Up lines at 11, 12, 13; 10.5 stays inside the last three lines' range (low 10); 9.5 breaks it.
    const float closes[] = {10, 11, 12, 13, 10.5f, 9.5f};
    std::vector<sBar> bars;
    for (int i = 0; i < 6; ++i)
        bars.push_back(Close(Minute(i), closes[i], uint32_t(i + 1)));
    sStyleParams p = Params(kStyleLineBreak);
    p.lineBreakLines = 3;
    const sStyledSeries s = BuildStyledSeries(bars, p);
    ASSERT_EQ(s.count, 5);
    EXPECT_EQ(Ohlc(s, 0), (std::array<float, 4>{10, 10, 10, 10}));
    EXPECT_EQ(Ohlc(s, 1), (std::array<float, 4>{10, 11, 10, 11}));
    EXPECT_EQ(Ohlc(s, 3), (std::array<float, 4>{12, 13, 12, 13}));
    EXPECT_EQ(s.Line(kLineVolume)[3], 4 + 5);  // the bar inside the range adds to the last line
    EXPECT_EQ(Ohlc(s, 4), (std::array<float, 4>{12, 12, 9.5f, 9.5f}));
    EXPECT_EQ(s.times[4], Minute(5));
    EXPECT_EQ(s.lastBuiltPrice, 9.5f);

    // With one line, any close beyond the last line's range makes a line; fewer than one counts as one.
    for (int lines : {1, 0, -4}) {
        p.lineBreakLines = lines;
        EXPECT_EQ(BuildStyledSeries(bars, p).count, 6) << lines;
    }
}

TEST(ChartStylesTest, PointAndFigureFirstColumn)
{
    // Box 50 points of 0.0001: 0.005.
    sStyleParams p = Params(kStylePointFigure, 4);
    p.pfBox = 50;
    const sStyledSeries s = BuildStyledSeries(std::vector<sBar>{Bar(Minute(0), 1.235f, 1.23789f, 1.23456f, 1.236f)}, p);
    ASSERT_EQ(s.count, 1);
    EXPECT_NEAR(s.Line(kLineLow)[0], 1.2300, 1e-6);
    EXPECT_NEAR(s.Line(kLineHigh)[0], 1.2400, 1e-6);
    EXPECT_FLOAT_EQ(s.pfBox, 0.005f);
    // An X column: close (the high) at or above open (the low).
    EXPECT_EQ(s.Line(kLineOpen)[0], 1.23456f);
    EXPECT_EQ(s.Line(kLineClose)[0], 1.23789f);
}

TEST(ChartStylesTest, PointAndFigureReversesOnlyBeyondTheReversal)
{
    // Box 1, reversal 2. X column [10, 13), then an O column [8, 12).
    sStyleParams p = Params(kStylePointFigure, 0);
    p.pfBox = 1;
    p.pfReversal = 2;
    std::vector<sBar> bars = {Bar(Minute(0), 11, 12.5f, 10.2f, 12), Bar(Minute(1), 11, 12, 8.5f, 9)};
    sStyledSeries s = BuildStyledSeries(bars, p);
    ASSERT_EQ(s.count, 2);
    EXPECT_EQ(Ohlc(s, 0), (std::array<float, 4>{10.2f, 13, 10, 12.5f}));
    EXPECT_EQ(Ohlc(s, 1), (std::array<float, 4>{12, 12, 8, 8.5f}));

    // A high exactly two boxes above the O column's low does not reverse.
    bars.push_back(Bar(Minute(2), 9.5f, 10, 9, 9.5f));
    EXPECT_EQ(BuildStyledSeries(bars, p).count, 2);
    // Above it does: a new X column from one box above the low.
    bars.push_back(Bar(Minute(3), 9.5f, 10.01f, 9.5f, 10));
    s = BuildStyledSeries(bars, p);
    ASSERT_EQ(s.count, 3);
    EXPECT_EQ(Ohlc(s, 2), (std::array<float, 4>{9.5f, 11, 9, 10}));
    EXPECT_EQ(s.times[2], Minute(3));
    // A lower low extends the O column instead.
    bars[3] = Bar(Minute(3), 9, 9.5f, 6.5f, 7);
    s = BuildStyledSeries(bars, p);
    ASSERT_EQ(s.count, 2);
    EXPECT_EQ(s.Line(kLineLow)[1], 6);
    EXPECT_EQ(s.Line(kLineClose)[1], 6.5f);
}

TEST(ChartStylesTest, PointAndFigureStopsAtTheMaximumBoxes)
{
    sStyleParams p = Params(kStylePointFigure, 0);
    p.pfBox = 1;
    p.maxBars = 5;
    const std::vector<sBar> bars = {Bar(Minute(0), 0.5f, 20, 0.5f, 10), Bar(Minute(1), 1, 30, 1, 30)};
    const sStyledSeries s = BuildStyledSeries(bars, p);
    EXPECT_TRUE(s.tooMany);
    ASSERT_EQ(s.count, 1);
    EXPECT_EQ(s.Line(kLineHigh)[0], 5);  // the growth stopped; the next bar was not looked at
    EXPECT_EQ(s.Line(kLineClose)[0], 20);

    // No box, no columns.
    for (int box : {0, -50}) {
        p.pfBox = box;
        const sStyledSeries none = BuildStyledSeries(bars, p);
        EXPECT_EQ(none.count, 0) << box;
        ExpectSettled(none);
    }
}

TEST(ChartStylesTest, KagiTurnsBeyondTheThreshold)
{
    sStyleParams p = Params(kStyleKagi, 0);
    p.kagiBreak = 2;
    // The second bar fixes the first line's direction though it moves less than the threshold.
    const float closes[] = {10, 9.5f, 9, 10.5f, 11.5f, 12, 10.5f, 9.9f};
    std::vector<sBar> bars;
    for (int i = 0; i < 8; ++i)
        bars.push_back(Close(Minute(i), closes[i]));
    const sStyledSeries s = BuildStyledSeries(bars, p);
    EXPECT_EQ(s.kagiAmount, 2);
    ASSERT_EQ(s.count, 3);
    EXPECT_EQ(Ohlc(s, 0), (std::array<float, 4>{10, 10, 9, 9}));
    // Up from the previous line's close once the price passes its low + 2.
    EXPECT_EQ(Ohlc(s, 1), (std::array<float, 4>{9, 12, 9, 12}));
    EXPECT_EQ(s.times[1], Minute(4));
    // Down once the price falls below its high - 2.
    EXPECT_EQ(Ohlc(s, 2), (std::array<float, 4>{12, 12, 9.9f, 9.9f}));
    EXPECT_EQ(s.lastBuiltPrice, 9.9f);

    // Two-sided bars turn on the mid close whatever the display mode.
    p.twoSided = true;
    p.forexMode = kModeAsk;
    const sBar q = Quote(Minute(0), {1, 1, 1, 10}, {1, 1, 1, 12});
    EXPECT_EQ(BuildStyledSeries(std::vector<sBar>{q}, p).Line(kLineClose)[0], 11);
}

TEST(ChartStylesTest, RenkoBricks)
{
    sStyleParams p = Params(kStyleRenko, 0);
    p.renkoBrick = 50;
    // Up 175 points: three up bricks with times t + 1, t + 2, t + 3.
    std::vector<sBar> bars = {Close(Minute(0), 1020), Close(Minute(1), 1175)};
    sStyledSeries s = BuildStyledSeries(bars, p);
    ASSERT_EQ(s.count, 4);
    EXPECT_EQ(Ohlc(s, 0), (std::array<float, 4>{1000, 1000, 1000, 1000}));  // the first price to a whole brick
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(s.times[size_t(k)], Minute(1) + FILETIME(k));
        EXPECT_EQ(s.Line(kLineLow)[size_t(k)], 1000 + 50 * (k - 1));
        EXPECT_EQ(s.Line(kLineClose)[size_t(k)], 1050 + 50 * (k - 1));
        EXPECT_EQ(s.Line(kLineVolume)[size_t(k)], 1);
    }
    // Down bricks are made against the last brick: from its low, while the price is a brick below.
    bars.push_back(Close(Minute(2), 1000));
    s = BuildStyledSeries(bars, p);
    ASSERT_EQ(s.count, 6);
    EXPECT_EQ(Ohlc(s, 4), (std::array<float, 4>{1100, 1100, 1050, 1050}));
    EXPECT_EQ(Ohlc(s, 5), (std::array<float, 4>{1050, 1050, 1000, 1000}));
    EXPECT_EQ(s.times[5], Minute(2) + 2);
    EXPECT_EQ(s.lastBuiltPrice, 1000);

    // The maximum stops the bricks and the build.
    p.maxBars = 3;
    s = BuildStyledSeries(bars, p);
    EXPECT_TRUE(s.tooMany);
    EXPECT_EQ(s.count, 3);
    // A brick of nothing is 0.01.
    p.maxBars = 50000;
    p.renkoBrick = 0;
    s = BuildStyledSeries(std::vector<sBar>{Close(Minute(0), 1.0f), Close(Minute(1), 1.035f)}, p);
    EXPECT_EQ(s.count, 4);
}

TEST(ChartStylesTest, InversionShowsOneOverThePrice)
{
    const std::vector<sBar> bars = {Bar(Minute(0), 2, 4, 1, 2.5f), Bar(Minute(1), 2, 4, 0, 3)};
    sStyledSeries s = BuildStyledSeries(bars, Params(kStyleCandles, 4));
    InvertStyledSeries(s);
    EXPECT_EQ(Ohlc(s, 0), (std::array<float, 4>{0.5f, 1, 0.25f, 0.4f}));
    EXPECT_FLOAT_EQ(s.Line(kLineMiddle)[0], 0.625f);
    // A bar with a zero price becomes a flat bar at 1.0.
    EXPECT_EQ(Ohlc(s, 1), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(s.lastBuiltPrice, 1.0f / 3);
}

TEST(ChartStylesTest, ABuildIntoOldStorageKeepsNothingOfIt)
{
    std::vector<sBar> bars;
    for (int i = 0; i < 10; ++i)
        bars.push_back(Bar(Minute(i), 5, 9, 4, 8, 3, 1));
    sStyledSeries s;
    BuildStyledSeries(bars, Params(kStyleCandles), s);
    ASSERT_EQ(s.count, 10);
    // A style that builds nothing, and one that builds less.
    sStyleParams none = Params(kStylePointFigure);
    none.pfBox = 0;
    BuildStyledSeries(bars, none, s);
    EXPECT_EQ(s.count, 0);
    ExpectSettled(s);
    EXPECT_EQ(s.Line(kLineClose)[0], 0);
    EXPECT_FALSE(s.hasLastBuiltPrice);
    BuildStyledSeries(std::span(bars).first(3), Params(kStyleHeikinAshi), s);
    EXPECT_EQ(s.count, 3);
    ExpectSettled(s);
}

TEST(ChartStylesTest, EveryStyleStaysInBoundsWhateverItIsGiven)
{
    // Hostile parameters and prices: every build ends, and its lines, times and codes agree.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<sBar> bars;
    for (int i = 0; i < 40; ++i)
        bars.push_back(Bar(Minute(i), float(i % 5), float(i % 7) + 1, float(i % 3) - 1, float(i % 4)));
    bars.push_back(Bar(Minute(40), nan, nan, nan, nan));
    bars.push_back(Bar(Minute(41), 1, inf, -inf, inf));
    bars.push_back(Bar(Minute(42), 1e30f, 1e30f, 1e-30f, 1e30f));
    sBar odd = Close(Minute(43), 2);
    odd.flags = 3;  // counted and built alike
    bars.push_back(odd);
    for (int style = -1; style <= 15; ++style) {
        for (int variant = 0; variant < 3; ++variant) {
            sStyleParams p = Params(style, variant == 2 ? 12 : 2, variant == 1);
            p.forexMode = variant == 1 ? 99 : kModeIndex;
            p.lineBreakLines = variant == 0 ? -3 : 1 << 30;
            p.pfBox = variant == 0 ? -5 : 1;
            p.pfReversal = variant == 1 ? -2 : 1 << 30;
            p.renkoBrick = variant == 0 ? -1 : 1;
            p.kagiBreak = variant == 2 ? -7 : 0;
            p.maxBars = variant == 0 ? 0 : variant == 1 ? -5 : 50000;
            p.chartMaxBars = variant == 2 ? 0 : 10;
            SCOPED_TRACE(testing::Message() << "style " << style << " variant " << variant);
            sStyledSeries s = BuildStyledSeries(bars, p);
            ExpectSettled(s);
            InvertStyledSeries(s);
            KeepNewestBars(s, 3);
            ExpectSettled(s);
            EXPECT_LE(s.count, 3);
        }
    }
}

} // namespace
} // namespace kh::test

namespace kh::test {
namespace {

// Everything a build gives, compared whole.
void ExpectSameSeries(const sStyledSeries& a, const sStyledSeries& b)
{
    ASSERT_EQ(a.count, b.count);
    for (int i = 0; i < kSeriesLines; ++i)
        EXPECT_EQ(a.Line(i), b.Line(i)) << "line " << i;
    EXPECT_EQ(a.times, b.times);
    EXPECT_EQ(a.codes, b.codes);
    EXPECT_EQ(a.hasLastBuiltPrice, b.hasLastBuiltPrice);
    if (a.hasLastBuiltPrice && b.hasLastBuiltPrice)
        EXPECT_EQ(a.lastBuiltPrice, b.lastBuiltPrice);
}

TEST(ChartStylesTest, UpdatingTheNewestBarsGivesWhatAWholeBuildGives)
{
    // Two-sided bars with volumes, sides and open interest; a hidden session at 00:50..00:59.
    auto bar = [](int minute, float c) {
        sBar b = Quote(Minute(minute), {c - 0.002f, c + 0.003f, c - 0.004f, c}, {c - 0.001f, c + 0.004f, c - 0.003f, c + 0.001f});
        b.volume = 10 + uint32_t(minute % 7);
        b.ticks = 1 + uint32_t(minute % 3);
        b.times1 = uint32_t(minute);
        b.times2 = uint32_t(2 * minute);
        return b;
    };
    enum Change { Extend, Append, HiddenNewest, WindowMoves, BarNoLongerHolds };
    struct Case {
        const char* what;
        int style;
        bool twoSided;
        Change change;
        bool updated;  // false: the update leaves it to a whole build
    };
    const Case cases[] = {
        {"candles, newest bar extended", kStyleCandles, true, Extend, true},
        {"bars, one-sided, bars appended", kStyleBars, false, Append, true},
        {"Pit bars, newest bar extended", kStylePitBars, true, Extend, true},
        {"line, a hidden newest bar", kStyleLinear, true, HiddenNewest, true},
        {"dots, the newest bar emptied", kStyleDots, false, BarNoLongerHolds, true},
        {"bars without open, appended", kStyleBarsNoOpen, true, Append, true},
        {"Heikin Ashi, extended", kStyleHeikinAshi, true, Extend, true},
        {"Heikin Ashi, appended", kStyleHeikinAshi, false, Append, true},
        {"Range bars, appended", kStyleRangeBars, true, Append, true},
        {"candles, the chart's window moves", kStyleCandles, true, WindowMoves, false},
        {"Renko builds whole", kStyleRenko, true, Extend, false},
        {"Kagi builds whole", kStyleKagi, true, Extend, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sStyleParams p = Params(c.style, 4, c.twoSided);
        p.chartMaxBars = c.change == WindowMoves ? 30 : 1000;
        p.hidden = {true, 0, 50, 0, 59};
        std::vector<sBar> bars;
        for (int i = 0; i < 40; ++i)
            bars.push_back(bar(i, 1.1f + 0.001f * float(i % 9)));
        sStyledSeries s;
        BuildStyledSeries(bars, p, s);
        const sStyledSeries before = s;
        const size_t newestAt = bars.size() - 1;
        switch (c.change) {
        case Extend:
            bars.back().close1 += 0.005f;
            bars.back().high1 += 0.005f;
            bars.back().volume += 3;
            break;
        case Append:
        case WindowMoves:
            bars.back().close1 -= 0.002f;
            bars.push_back(bar(40, 1.12f));
            bars.push_back(bar(41, 1.09f));
            break;
        case HiddenNewest:
            bars.push_back(bar(52, 1.13f));
            break;
        case BarNoLongerHolds:
            bars.back().flags = 0;
            break;
        }
        const std::span<const sBar> newest = std::span<const sBar>(bars).subspan(newestAt);
        ASSERT_EQ(UpdateNewestBars(newest, p, s, p.chartMaxBars), c.updated);
        if (!c.updated) {
            ExpectSameSeries(s, before);
            continue;
        }
        ExpectSettled(s);
        ExpectSameSeries(s, BuildStyledSeries(bars, p));
        // A second update from there still agrees.
        bars.back().close1 += 0.001f;
        ASSERT_TRUE(UpdateNewestBars(std::span<const sBar>(bars).last(1), p, s, p.chartMaxBars));
        ExpectSameSeries(s, BuildStyledSeries(bars, p));
    }
}

} // namespace
} // namespace kh::test
