// Footprint bars: widths, cell colours and extents per type, texts, the series built from
// history records with its cumulative delta per trading day, composite cells and labels, and the
// cursor text.

#include <gtest/gtest.h>

#include "chart/model/footprint.h"

namespace kh::test {
namespace {

using namespace kh::footprint;

// Only the three fields the tests vary are set; the others keep the defaults of
// sFootprintSettings, so a changed default can move the expected widths. The composite switch is
// stored as 1 or 0, not as a bool.
sFootprintSettings Settings(int type, int barWidth, bool composite)
{
    sFootprintSettings s;
    s.type = type;
    s.barWidth = barWidth;
    s.showComposite = composite ? 1 : 0;
    return s;
}

TEST(FootprintMaths, WidthsByTypeAndSettings)
{
    struct Case {
        int type, barWidth;
        bool composite;
        float bar, column;
    };
    // A barWidth of 0 picks the width by type: 50 for delta types, 60 for a plain profile, 80 for
    // the others, with a column 20 narrower. A width that is set serves for both bar and column,
    // as in the 33 and 33 row. With the composite shown the column is 160, whether or not a width
    // is set.
    const Case cases[] = {
        {kTypeBidAsk, 0, false, 80, 60},    {kTypeDelta, 0, false, 50, 30},
        {kTypeProfile, 0, false, 60, 40},   {kTypeProfileBidAsk, 0, false, 80, 60},
        {kTypeProfileDelta, 0, false, 50, 30}, {kTypeVolume, 0, false, 80, 60},
        {kTypeProfile, 0, true, 60, 160},   {kTypeBidAsk, 33, true, 33, 160},
        {kTypeDelta, 33, false, 33, 33},
    };
    for (const Case& c : cases) {
        const sFootprintSettings s = Settings(c.type, c.barWidth, c.composite);
        EXPECT_EQ(BarWidth(s), c.bar) << c.type << " " << c.barWidth;
        EXPECT_EQ(ColumnWidth(s), c.column) << c.type << " " << c.barWidth;
    }
}

TEST(FootprintMaths, PriceLevels)
{
    // 100.10 / 0.25 is 400.4 and 99.99 / 0.25 is 399.96: both go down, to 400 and 399, so a level
    // covers the prices from its own up to the next.
    EXPECT_EQ(PriceLevel(100.10, 0.25), 400);
    EXPECT_EQ(PriceLevel(100.0, 0.25), 400);
    EXPECT_EQ(PriceLevel(99.99, 0.25), 399);
    // A price a hair below a level boundary still lands on it.
    EXPECT_EQ(PriceLevel(0.3 - 1e-12, 0.1), 3);
    // -0.1 / 0.25 is -0.4, which must floor to -1; cutting off the fraction would give 0 and merge
    // the levels on both sides of zero.
    EXPECT_EQ(PriceLevel(-0.1, 0.25), -1);
    // No usable tick or a far price: no crash, a held value.
    EXPECT_EQ(PriceLevel(5, 0), 0);
    EXPECT_EQ(PriceLevel(5, std::nan("")), 0);
    // The quotient overflows a double to infinity, so it has to be held to the int32_t range
    // before it is converted.
    EXPECT_EQ(PriceLevel(1e300, 1e-300), std::numeric_limits<int32_t>::max());
}

TEST(FootprintMaths, CellColours)
{
    struct Case {
        int32_t ask, bid;
        int64_t largest;
        COLORREF colour;
    };
    // The shade follows ask + bid against the largest total, the hue follows the bigger side. 40 +
    // 20 = 60 of 100 is above half, while 30 + 20 = 50 is not and falls to the light shade.
    const Case cases[] = {
        {60, 40, 100, 0x61AE5D},  // holds the largest total
        {40, 20, 100, 0x9FCF9F},  // above half
        {30, 20, 100, 0xD4E9D3},  // exactly half: light shade
        {40, 60, 100, 0x8584C2},  {20, 40, 100, 0x999ACC}, {1, 2, 100, 0xD7D6EA},
        {50, 50, 100, kColourEqual},  // equal whatever its size
        {0, 0, 1, kColourEqual},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellColour(c.ask, c.bid, c.largest), c.colour) << c.ask << "x" << c.bid;
    // Only the sign counts: -0.5 is coloured as a full negative, not cut to 0 first.
    EXPECT_EQ(SignColour(3), kColourPositive);
    EXPECT_EQ(SignColour(-0.5), kColourNegative);
    EXPECT_EQ(SignColour(0), kColourEqual);
}

TEST(FootprintMaths, CellSpansPerType)
{
    const sPriceLevelVolume level{30, 20};  // ask 30, bid 20
    for (int type : {kTypeBidAsk, kTypeDelta}) {
        // Left 10 and width 80 give a cell that fills 10 to 90 whatever its volume; only its
        // colour depends on the total, here 50 of 100 and so the light shade.
        const auto s = CellSpans(type, 10, 80, level, 100, 1);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_FLOAT_EQ(s[0].left, 10);
        EXPECT_FLOAT_EQ(s[0].right, 90);
        EXPECT_EQ(s[0].colour, 0xD4E9D3u);
    }
    for (int type : {kTypeProfile, kTypeProfileBidAsk, kTypeProfileDelta}) {
        const auto s = CellSpans(type, 10, 80, level, 100, 1);
        ASSERT_EQ(s.size(), 1u);
        // The total of 50 against 100 takes 40 of the 80 pixels, and one more pixel is added so
        // that a tiny level still shows.
        EXPECT_FLOAT_EQ(s[0].right, 10 + 1 + 40);  // half the largest total
    }
    // A zero largest total divides by 1.
    EXPECT_FLOAT_EQ(CellSpans(kTypeProfile, 0, 10, {1, 0}, 0, 1)[0].right, 11);

    // Volume: ask right of the centre at full peak, bid left.
    const auto v = CellSpans(kTypeVolume, 0, 80, level, 100, 30);
    // The ask span comes first and the bid span second; the checks below rely on that order.
    ASSERT_EQ(v.size(), 2u);
    EXPECT_FLOAT_EQ(v[0].left, 40);
    EXPECT_FLOAT_EQ(v[0].right, 80);
    EXPECT_EQ(v[0].colour, MakeColorRef(120, 200, 120));
    EXPECT_FLOAT_EQ(v[1].right, 40);
    // Each side has half of the width, 40. A bid of 20 against the peak of 30 takes 26.67 of it
    // less 1, so the span starts at about 14.33.
    EXPECT_FLOAT_EQ(v[1].left, 40 - (40.f * 20 / 30 - 1));
    // The share 20 / 30 also sets the brightness: red is 0.667 * 160 + 40, cut to 146, and green
    // and blue are 93. At full share the same steps give the ask colour's 200 and 120.
    const double g = 20.0 / 30;
    EXPECT_EQ(v[1].colour, MakeColorRef(uint8_t(int(g * 160 + 40)), uint8_t(int(g * 80 + 40)), uint8_t(int(g * 80 + 40))));
}

TEST(FootprintMaths, CellTexts)
{
    const sPriceLevelVolume level{30, 20};
    struct Case {
        int type, height;
        const char* text;
    };
    // Bid is written before ask, so {30, 20} reads "20x30", and the delta is ask less bid, 10. A
    // row needs at least 13 pixels of height for its text.
    const Case cases[] = {
        {kTypeBidAsk, 13, "20x30"}, {kTypeProfileBidAsk, 20, "20x30"}, {kTypeDelta, 13, "10"},
        {kTypeProfileDelta, 13, "10"}, {kTypeProfile, 40, ""},      {kTypeVolume, 40, ""},
        {kTypeBidAsk, 12, ""},  // 12 px or less: none
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellText(c.type, level, c.height), QString::fromLatin1(c.text)) << c.type << " " << c.height;
    EXPECT_EQ(CellText(kTypeDelta, {2, 7}, 30), QStringLiteral("-5"));
    // Halves round upwards: 12.5 gives 13 and -2.5 gives -2. Rounding away from zero would give
    // -3, rounding to even would give 12.
    EXPECT_EQ(VolumeRowText(12.5f), QStringLiteral("13"));
    EXPECT_EQ(VolumeRowText(-2.5f), QStringLiteral("-2"));
    EXPECT_EQ(CumulativeDeltaText(-7), QStringLiteral("-7"));
}

// Builds a record whose levels run upwards from `lowest`, with open and low at the bottom level
// and close and high at the top one. Volume and delta are left for BuildSeries to fill in;
// `largest` is the biggest ask + bid of one level.
sDHistoryBar Bar(FILETIME time, int32_t lowest, std::vector<sPriceLevelVolume> levels)
{
    sDHistoryBar b;
    b.time = time;
    b.lowest = lowest;
    b.highest = lowest + int32_t(levels.size()) - 1;
    b.open = float(lowest);
    b.close = float(b.highest);
    b.low = b.open;
    b.high = b.close;
    for (const auto& l : levels)
        b.largest = std::max<int32_t>(b.largest, int32_t(l.Volume()));
    // Moved last, because the range and the largest total above are still read from `levels`.
    b.levels = std::move(levels);
    return b;
}

TEST(FootprintSeries, VolumesDeltasAndCumulativeDeltaPerTradingDay)
{
    // Times are days here; bar 2 starts a new trading day.
    std::vector<sDHistoryBar> bars = {
        Bar(1, 10, {{5, 1}, {2, 2}}),  // delta +4
        Bar(1, 11, {{0, 7}}),          // delta -7
        Bar(2, 12, {{3, 0}}),          // new day: +3
        Bar(2, 12, {{1, 0}, {1, 0}}),  // +2
    };
    sStyledSeries s;
    // A stale count, to show that BuildSeries replaces it rather than adding to it.
    s.count = 99;
    BuildSeries(bars, [](FILETIME t) { return int64_t(t); }, s);
    ASSERT_EQ(s.count, 4);
    for (int i = 0; i < kSeriesLines; ++i)
        EXPECT_EQ(s.Line(i).size(), 4u) << "line " << i;
    EXPECT_EQ(s.times.size(), 4u);
    EXPECT_EQ(s.codes.size(), 4u);

    // Bar 0 has asks 5 + 2 and bids 1 + 2, so 10 in all and a delta of 4. Bar 1 takes the running
    // delta to 4 - 7 = -3; bar 2 opens a new day and restarts at 3, and bar 3 adds 2 for 5.
    const float volume[] = {10, 7, 3, 2}, up[] = {7, 0, 3, 2}, down[] = {3, 7, 0, 0};
    const float delta[] = {4, -7, 3, 2};
    const int32_t cumulative[] = {4, -3, 3, 5};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s.Line(kLineVolume)[i], volume[i]) << i;
        EXPECT_EQ(s.Line(kLineVolumeUp)[i], up[i]) << i;
        EXPECT_EQ(s.Line(kLineVolumeDown)[i], down[i]) << i;
        EXPECT_EQ(s.Line(kLineOpen)[i], bars[i].open);
        EXPECT_EQ(s.Line(kLineClose)[i], bars[i].close);
        EXPECT_EQ(s.times[i], bars[i].time);
        // BuildSeries writes the totals back into the records as well as into the lines, which is
        // why it is given a vector it can change.
        EXPECT_EQ(bars[i].volume, volume[i]) << i;
        EXPECT_EQ(bars[i].delta, delta[i]) << i;
        EXPECT_EQ(CumulativeDelta(bars[i]), cumulative[i]) << i;
    }
    EXPECT_TRUE(s.hasLastBuiltPrice);
    EXPECT_EQ(s.lastBuiltPrice, bars[3].close);
}

TEST(FootprintSeries, NoBarsLeavesOneSlotPerLine)
{
    sStyledSeries s;
    // No day function is given either, as there is no bar to ask it about. The lines keep one slot
    // each, so `count` and not a line's size tells how many bars there are.
    BuildSeries({}, {}, s);
    EXPECT_EQ(s.count, 0);
    for (int i = 0; i < kSeriesLines; ++i)
        EXPECT_EQ(s.Line(i).size(), 1u) << "line " << i;
    EXPECT_FALSE(s.hasLastBuiltPrice);
}

TEST(FootprintSeries, ExtentAndPeak)
{
    const sDHistoryBar b = Bar(0, 400, {{1, 9}, {4, 4}, {0, 0}});
    // Levels 400 to 402 reach from 400 * 0.25 to the upper edge of the last one, 403 * 0.25 =
    // 100.75.
    const sExtent e = BarExtent(b, 0.25);
    EXPECT_DOUBLE_EQ(e.low, 100.0);
    EXPECT_DOUBLE_EQ(e.high, 100.75);
    EXPECT_EQ(PeakSide(b), 9);
    EXPECT_EQ(LargestTotal(b), 10);
    // A bar without volume reports 1 for both, so that code dividing by the peak or the total
    // never divides by zero.
    EXPECT_EQ(PeakSide(Bar(0, 0, {{0, 0}})), 1);
    EXPECT_EQ(LargestTotal(Bar(0, 0, {{0, 0}})), 1);
}

TEST(FootprintComposite, CellsAndLabels)
{
    struct Case {
        sPriceLevelVolume level;
        int64_t largest;
        int left;
        COLORREF colour;
        bool outlined;
    };
    // A cell grows leftwards from 80 pixels inside the right edge, up to 100 pixels long: a total
    // of 25 of 100 starts at 1000 - 25 - 80 = 895. The outline marks the cell whose total equals
    // the largest.
    const Case cases[] = {
        {{60, 40}, 100, 1000 - 100 - 80, kColourPositive, true},
        {{10, 15}, 100, 1000 - 25 - 80, kColourNegative, false},
        {{0, 0}, 100, 1000 - 81, kColourEqual, false},  // no width: one pixel
        {{1, 1}, 0, 1000 - 81, kColourEqual, false},    // T of 0 counts as 1, capped at full width
    };
    for (const Case& c : cases) {
        const sCompositeCell cell = CompositeCell(1000, c.level, c.largest);
        EXPECT_EQ(cell.right, 1000 - 79);
        EXPECT_EQ(cell.colour, c.colour) << c.level.up << "x" << c.level.down;
        EXPECT_EQ(cell.outlined, c.outlined) << c.level.up << "x" << c.level.down;
        if (c.largest > 0)
            EXPECT_EQ(cell.left, c.left) << c.level.up << "x" << c.level.down;
        else
            EXPECT_EQ(cell.left, 1000 - 100 - 80);
    }
    // The indices count from level 400. The value area ends at the upper edge of its top level,
    // (405 + 1) * 0.25 = 101.5, while the other two labels are lower edges.
    const sCompositeLabels l = CompositeLabels(400, 3, 1, 5, 0.25);
    EXPECT_DOUBLE_EQ(l.poc, 100.75);
    EXPECT_DOUBLE_EQ(l.valueLow, 100.25);
    EXPECT_DOUBLE_EQ(l.valueHigh, 101.5);
}

TEST(FootprintCursor, TextOverTheBarsLevels)
{
    const sDHistoryBar b = Bar(0, 399, {{3, 1}, {7, 2}});
    const std::vector<sPriceLevelVolume> composite = {{10, 11}, {20, 5}, {30, 4}};  // from level 398
    // 100.10 falls in level 400: the second level of the bar, {7, 2}, and the third of the
    // composite, {30, 4}. Hence 34 and 4x30 for the composite, 2x7 and 5 for the bar.
    const int32_t c = PriceLevel(100.10, 0.25);
    EXPECT_EQ(CursorText(c, b, 398, composite, 0.25, 2),
              QStringLiteral("Lumetra\u2122\nPrice Range: 100.00 - 100.25\n\nPrice Vol: 34\nBxA Vol: 4x30\n\n"
                             "BxA: 2x7\nDelta: 5"));
    // Outside the bar's levels: nothing.
    EXPECT_TRUE(CursorText(401, b, 398, composite, 0.25, 2).isEmpty());
    EXPECT_TRUE(CursorText(398, b, 398, composite, 0.25, 2).isEmpty());
    // The composite does not reach the level: its entry counts as zero, nothing is read past it.
    EXPECT_TRUE(CursorText(400, b, 401, composite, 0.25, 2).contains(QStringLiteral("Price Vol: 0\n")));
    // A record whose levels fall short of its range reads no further than they go.
    sDHistoryBar shortBar = b;
    // Level 405 is now inside the claimed range but would be index 6 of only two levels; it has to
    // count as zero volume.
    shortBar.highest = 405;
    EXPECT_TRUE(CursorText(405, shortBar, 398, composite, 0.25, 2).endsWith(QStringLiteral("Delta: 0")));
}

} // namespace
} // namespace kh::test
