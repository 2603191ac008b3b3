// The channel: its geometry (lines, extensions, levels, line prices) as tables, three-click
// creation in click order, hit tests and drops, the class record at each version gate byte for
// byte, hostile level blocks, re-fitting attached anchors, and painting of the fill styles.

#include <gtest/gtest.h>

#include <limits>

#include "indicators/kit/levellist.h"
#include "tools/channel.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

TEST(Channel, GeometryTable)
{
    const double x[3] = {100, 200, 150}, y[3] = {100, 80, 140};
    struct Row {
        const char* what;
        bool extendLeft, extendRight;
        channel::sSegment line1, line2;
    };
    // Slope -0.2 pixels of y per pixel of x; the plot ends at 400.
    const Row rows[] = {
        {"plain", false, false, {100, 100, 200, 80}, {150, 140, 400, 90}},
        {"extended right", false, true, {100, 100, 400, 40}, {150, 140, 400, 90}},
        {"extended left", true, false, {0, 120, 200, 80}, {0, 170, 400, 90}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const channel::sLines l = channel::Place(x, y, 400, r.extendLeft, r.extendRight);
        for (auto [got, want] : {std::pair{l.line1, r.line1}, std::pair{l.line2, r.line2}}) {
            EXPECT_DOUBLE_EQ(got.x1, want.x1);
            EXPECT_DOUBLE_EQ(got.y1, want.y1);
            EXPECT_DOUBLE_EQ(got.x2, want.x2);
            EXPECT_DOUBLE_EQ(got.y2, want.y2);
        }
    }
    // Levels: 0 on line 1, 1 on line 2, 2.0 as far beyond line 2 as line 2 is from line 1.
    const channel::sLines l = channel::Place(x, y, 400, false, false);
    struct Lv {
        double v;
        channel::sSegment s;
    };
    // Both ends are interpolated, x as well as y: level 0.5 starts halfway between (100, 100) and
    // (150, 140), at (125, 120). Level 2 ends at x 600, so a level is not cut at the plot's end of
    // 400.
    for (const Lv& lv : {Lv{0, {100, 100, 200, 80}}, Lv{1, {150, 140, 400, 90}}, Lv{0.5, {125, 120, 300, 85}},
                         Lv{2, {200, 180, 600, 100}}}) {
        const channel::sSegment s = channel::Level(l, lv.v);
        EXPECT_DOUBLE_EQ(s.x1, lv.s.x1) << lv.v;
        EXPECT_DOUBLE_EQ(s.y1, lv.s.y1) << lv.v;
        EXPECT_DOUBLE_EQ(s.x2, lv.s.x2) << lv.v;
        EXPECT_DOUBLE_EQ(s.y2, lv.s.y2) << lv.v;
    }
    // Prices: line 1 through (100, 50) and (200, 60); line 2 through price 3 = 40 at x 150.
    EXPECT_DOUBLE_EQ(channel::LinePrice(1, 300, x, 50, 60, 40), 70);
    // Both lines share the slope (60 - 50) / (200 - 100) = 0.1 per pixel: 50 + 200 * 0.1 = 70
    // above, and 40 + 150 * 0.1 = 55 here.
    EXPECT_DOUBLE_EQ(channel::LinePrice(2, 300, x, 50, 60, 40), 55);
    const double same[3] = {100, 100, 150};
    // With no width between anchors 1 and 2 the slope is taken as 1.0 instead of dividing by zero:
    // 50 + (102 - 100) * 1 = 52.
    EXPECT_DOUBLE_EQ(channel::LinePrice(1, 102, same, 50, 60, 40), 52) << "factor 1.0 when x1 = x2";
    EXPECT_DOUBLE_EQ(channel::Slope(5, 1, 5, 9), 1.0);
}

// A channel on the shared chart. Make must run before LineY or a hit test, since it places the
// three anchors and creates the view.
struct ChannelFixture : ToolFixture {
    CToolChannel tool{host};
    std::unique_ptr<CChartObjectView> view;
    // Line 1 from bar 5 at 50 to bar 10 at 60, anchor 3 at bar 7 at 30.
    void Make(bool extendLeft = false, bool extendRight = true, bool selected = false)
    {
        // The third click lies in time between the first two, so sorting the anchors by time would
        // show. Only the third call reports the tool complete.
        EXPECT_FALSE(tool.AddPoint(Minute(5), 50, 1));
        EXPECT_FALSE(tool.AddPoint(Minute(10), 60, -1));
        EXPECT_TRUE(tool.AddPoint(Minute(7), 30, 2));
        sChannelParam p = tool.Param();
        p.extendLeft = extendLeft;
        p.extendRight = extendRight;
        // The parameters go in as the raw bytes of the whole struct, so it starts from the tool's
        // current values to keep the anchors just placed.
        tool.ApplyParams({reinterpret_cast<const uint8_t*>(&p), sizeof p});
        view = Placed(tool, selected);
    }
    int LineY(int line, int x) const
    {
        const float x1 = view->TimeToX(Minute(5), 0), x2 = view->TimeToX(Minute(10), 0), x3 = view->TimeToX(Minute(7), 0);
        const float y1 = view->PriceToYf(50), y2 = view->PriceToYf(60), y3 = view->PriceToYf(30);
        const double s = (y2 - y1) / double(x2 - x1);
        return int(line == 1 ? (x - x1) * s + y1 : (x - x3) * s + y3);
    }
};

TEST(Channel, ThreeClicksKeepClickOrderWithTheirSnapCodes)
{
    ChannelFixture f;
    f.Make();
    EXPECT_EQ(f.tool.Time(3), Minute(7));
    EXPECT_EQ(f.tool.Price(3), 30);
    EXPECT_EQ(f.tool.Attach(1), 1);
    EXPECT_EQ(f.tool.Attach(3), 2);
    EXPECT_EQ(f.tool.GetLastTime(), Minute(5));
    EXPECT_EQ(f.tool.GetLevelCount(), 1);
    EXPECT_FLOAT_EQ(f.tool.GetLevel(0)->value, 0.5f);
}

TEST(Channel, HitTestTable)
{
    struct Row {
        const char* what;
        bool extendLeft, extendRight;
        int x, line, dy;  // line 1 or 2 at x, or an anchor (-n)
        int part;
    };
    const Row rows[] = {
        {"anchor 1", false, true, 0, -1, 0, 1},
        {"anchor 2", false, true, 0, -2, 0, 2},
        {"anchor 3", false, true, 0, -3, 0, 3},
        {"line 1", false, true, 170, 1, 0, 0},
        {"6 off line 1", false, true, 170, 1, 6, 0},
        {"7 off line 1", false, true, 170, 1, 7, -1},
        {"line 2", false, true, 190, 2, 0, 0},
        {"line 2 left of anchor 3 without extension", false, true, 120, 2, 0, -1},
        {"line 2 left of anchor 3 with extension", true, true, 120, 2, 0, 0},
        {"line 2 right of anchor 2 without extension right", false, false, 300, 2, 0, -1},
        {"right of the plot", false, true, 401, 1, 0, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ChannelFixture f;
        f.Make(r.extendLeft, r.extendRight);
        int x = r.x, y = 0;
        if (r.line < 0) {
            // Listed in click order, so a row's line value -n picks entry n - 1.
            const FILETIME t[3] = {Minute(5), Minute(10), Minute(7)};
            const float p[3] = {50, 60, 30};
            x = int(f.view->TimeToX(t[-r.line - 1], 0));
            y = int(f.view->PriceToYf(p[-r.line - 1]));
        } else {
            y = f.LineY(r.line, x) + r.dy;
        }
        // HitPart is read only after a hit, as 0 from CheckPoint means that nothing was touched.
        const int hit = f.tool.CheckPoint(0, x, y, f.view.get());
        EXPECT_EQ(hit ? f.tool.HitPart() : -1, r.part) << x << "," << y;
    }
}

TEST(Channel, WholeDropMovesAllTimesByBarsKeepsTheHeightAndDetaches)
{
    ChannelFixture f;
    f.Make();
    const int gx = 170, gy = f.LineY(1, gx);
    ASSERT_TRUE(f.tool.CheckPoint(0, gx, gy, f.view.get()));
    ASSERT_EQ(f.tool.HitPart(), 0);
    f.tool.BeginDrag(gx, gy);
    // A whole-tool drag works from the pixel distance since BeginDrag; the zero time and price are
    // not used. Bars are 20 pixels apart, so 40 pixels shift each anchor by two bars: 5 to 7, 10
    // to 12, 7 to 9.
    f.tool.MoveTo(gx + 40, gy - 20, 0, 0, f.view.get(), 1);
    EXPECT_EQ(f.tool.Time(1), Minute(7));
    EXPECT_EQ(f.tool.Time(2), Minute(12));
    EXPECT_EQ(f.tool.Time(3), Minute(9));
    // The new price comes from anchor 1's whole pixel, moved up 20.
    const float p1 = f.view->YToPrice(int(f.view->PriceToYf(50)) - 20);
    EXPECT_FLOAT_EQ(f.tool.Price(1), p1);
    // Anchor 2 keeps its distance of 10 from anchor 1 instead of being rounded to a pixel itself,
    // so the slope survives the drop. Anchor 3 is converted from its own pixel.
    EXPECT_FLOAT_EQ(f.tool.Price(2), p1 + 10);
    EXPECT_FLOAT_EQ(f.tool.Price(3), f.view->YToPrice(int(f.view->PriceToYf(30)) - 20));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(f.tool.Attach(n), -1);
    // Anchor 3 alone takes the drop and its snap code.
    f.Painted(f.tool, *f.view);
    // The repaint above matters: hits on anchors go by the positions of the last paint, and anchor
    // 3 has moved from bar 7 to bar 9.
    ASSERT_TRUE(f.tool.CheckPoint(0, int(f.view->TimeToX(Minute(9), 0)), f.view->PriceToY(f.tool.Price(3)), f.view.get()));
    ASSERT_EQ(f.tool.HitPart(), 3);
    // For a single anchor it is the other way round: the time, price and snap code given are
    // stored and the pixels are ignored.
    f.tool.MoveTo(0, 0, Minute(2), 20, f.view.get(), 2);
    EXPECT_EQ(f.tool.Time(3), Minute(2));
    EXPECT_EQ(f.tool.Price(3), 20);
    EXPECT_EQ(f.tool.Attach(3), 2);
}

// Builds the class record as a file of the given version holds it. The blocks do not follow the
// order of their versions: the periods and snap codes, present above 52, come before the levels,
// present above 44, and the digits, present above 40, come last.
QByteArray ChannelRecord(int version, int levels)
{
    sChannelParam p;
    p.anchors = {Minute(5), 50, Minute(10), 60, Minute(7), 30};
    p.extendLeft = 1;
    QByteArray b = Bytes(p);
    if (version > 16)
        b += QByteArray(512, '\0');
    // Three periods, then three snap codes, 24 bytes in all.
    if (version > 52)
        b += Le<uint32_t>(60) + Le<uint32_t>(60) + Le<uint32_t>(240) + Le<int32_t>(1) + Le<int32_t>(-1) + Le<int32_t>(2);
    if (version > 44) {
        b += Le<uint32_t>(uint32_t(levels));
        for (int i = 0; i < levels; ++i) {
            sLevelLine l;
            l.Init(0.25f * float(i + 1));
            b += Bytes(l);
        }
    }
    if (version > 40)
        b += Le<uint32_t>(3);
    return b;
}

// Fields that a version lacks must come out as defaults: unknown period, snap code -1, one level
// and 4 digits. Sizes add up by block: 44 + 512 + 4 = 560 at version 41, then 4 for the level
// count and 24 for each level from 45, and 24 more from 53.
TEST(Channel, ClassRecordAtEachVersionGate)
{
    struct Row {
        int version;
        qint64 size;
        int levels;
        uint32_t period3;
        int attach3;
        int digits;
    };
    const Row rows[] = {
        {16, 44, 1, kUnknownAnchorPeriod, -1, 4},  {41, 560, 1, kUnknownAnchorPeriod, -1, 3},
        {45, 564 + 48, 2, kUnknownAnchorPeriod, -1, 3}, {52, 564 + 48, 2, kUnknownAnchorPeriod, -1, 3},
        {53, 588 + 48, 2, 240, 2, 3},                 {93, 588 + 48, 2, 240, 2, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        ToolFixture f;
        CToolChannel t(f.host);
        const QByteArray bytes = ChannelRecord(r.version, 2);
        ASSERT_EQ(bytes.size(), r.size);
        qint64 left = -1;
        ASSERT_TRUE(LoadRecord(t, bytes, r.version, &left));
        // Nothing may remain unread, or whatever follows this record in a file would be read from
        // the wrong place.
        EXPECT_EQ(left, 0);
        EXPECT_EQ(t.Time(3), Minute(7));
        EXPECT_EQ(t.Param().extendLeft, 1u);
        EXPECT_EQ(t.GetLevelCount(), r.levels);
        EXPECT_EQ(t.Period(3), r.period3);
        EXPECT_EQ(t.Attach(3), r.attach3);
        EXPECT_EQ(t.GetDigits(), r.digits);
        CToolChannel cut(f.host);
        // One byte short must fail at each version, whichever block comes last.
        EXPECT_FALSE(LoadRecord(cut, bytes.left(bytes.size() - 1), r.version));
    }
    ToolFixture f;
    CToolChannel t(f.host);
    ASSERT_TRUE(LoadRecord(t, ChannelRecord(93, 2), 93));
    // Saving gives back the version 93 layout byte for byte.
    EXPECT_EQ(Written([&](QIODevice& d) { t.Save(d); }), ChannelRecord(93, 2));
    // A level record cut short, a count past the cap: refused, the levels stay.
    const QByteArray whole = ChannelRecord(93, 1);
    CToolChannel bad(f.host);
    // Drops the 4 bytes of digits and 10 of the 24 bytes of the only level.
    EXPECT_FALSE(LoadRecord(bad, whole.left(whole.size() - 4 - 10), 93));
    QByteArray huge = whole;
    const uint32_t many = 5000;
    // Offset 580 is the level count, behind the parameters, the 512-byte block and the periods
    // with their snap codes.
    std::memcpy(huge.data() + 44 + 512 + 24, &many, 4);
    EXPECT_FALSE(LoadRecord(bad, huge, 93));
    EXPECT_EQ(bad.GetLevelCount(), 1);
}

TEST(Channel, PricesOfBothLinesAtTheLastBarAndUnderTheCursor)
{
    ChannelFixture f;
    f.Make();
    // Line 1 climbs 2 a bar from 50 at bar 5: 78 at bar 19; line 2 from 30 at bar 7: 54.
    f.chart.scaleSeries = &f.series;
    // The line index counts from 0 here, while LinePrice and the cursor text count from 1.
    EXPECT_NEAR(f.tool.GetPriceAtCurrentTime(0), 78, 1e-3);
    EXPECT_NEAR(f.tool.GetPriceAtCurrentTime(1), 54, 1e-3);
    EXPECT_EQ(f.tool.GetCursorValueAsText(QStringLiteral("T"), Minute(8), f.view.get()),
              QStringLiteral("T\n\nLine 1: 56.0000\nLine 2: 32.0000"));
}

// Fill 0 must leave the band empty, 1 must cover it fully, and both 2 and 7 must cover it in part.
TEST(Channel, FillStylesPaintTheBand)
{
    for (uint32_t fill : {0u, 1u, 2u, 7u}) {
        SCOPED_TRACE(fill);
        ChannelFixture f;
        f.Make();
        sChannelAppearance a;
        // Starts from the view's current appearance so that only the fill changes.
        std::memcpy(&a, f.view->Appearance().data(), sizeof a);
        a.fillType = fill;
        a.fillColor = 0x00C000;
        f.view->SetAppearance(&a, sizeof a);
        // The default level at 0.5 would draw its line through the middle of the band and spoil
        // the count for the solid fill.
        ReplaceLevels(f.tool, {});
        const QImage img = f.Painted(f.tool, *f.view);
        // Inside the band at x = 300: count the fill's pixels on the column between the lines.
        const int top = f.LineY(1, 300) + 3, bottom = f.LineY(2, 300) - 3;
        int filled = 0;
        for (int y = top; y <= bottom; ++y)
            filled += PixelAt(img, 300, y) == 0x00C000u;
        const int span = bottom - top + 1;
        if (fill == 0)
            EXPECT_EQ(filled, 0);
        else if (fill == 1)
            EXPECT_EQ(filled, span);
        else
            EXPECT_TRUE(filled > 0 && filled < span) << "hatched: " << filled << " of " << span;
        // Holds for each fill, so the line must stay visible on top of the band.
        EXPECT_EQ(PixelAt(img, 300, f.LineY(1, 300)), 0x0000F0u) << "line 1 in the line colour";
    }
}

// The series the tool sits on, for re-fitting.
class RefitChart : public FakeChart {
public:
    // Gives the same series whichever scale is asked for.
    CChartObject* FindSeriesOfScale(ATOM) const override { return series; }
    CChartObject* series = nullptr;
};

// Each anchor was placed on 10-minute bars and the chart has one-minute bars. Anchor 1 searches
// from bar 5 and finds the high of 70 at bar 8; anchor 3 searches from bar 12 and finds the low of
// 10 at bar 14.
TEST(Channel, AttachedAnchorsFollowTheirCoarseBarsExtremes)
{
    ToolFixture f;
    std::vector<float> high(20, 50), low(20, 40), close(20, 45);
    high[8] = 70;
    low[14] = 10;
    f.Bars(close, high, low, close);
    RefitChart chart;
    chart.times = f.chart.times;
    chart.barWidth = f.chart.barWidth;
    chart.series = &f.series;
    CToolChannel t(f.host);
    auto view = t.CreateView(&chart);
    FixInPane(*view, f.pane, 0, 100);
    // As placed at period 10: anchor 1 attached high, anchor 3 low, anchor 2 free.
    QByteArray rec = ChannelRecord(93, 1);
    // Overwrites the parameters at the start of the record, moving anchor 3 to bar 12 so that its
    // coarse bar covers the low at bar 14.
    sChannelParam p;
    p.anchors = {Minute(5), 50, Minute(10), 60, Minute(12), 30};
    std::memcpy(rec.data(), &p, sizeof p);
    // Written over the periods at offset 556 and the snap codes 12 bytes later. Version 93 is
    // needed, as this block exists only above 52.
    const uint32_t periods[3] = {10, 10, 10};
    const int32_t attach[3] = {1, -1, 2};
    std::memcpy(rec.data() + 44 + 512, periods, 12);
    std::memcpy(rec.data() + 44 + 512 + 12, attach, 12);
    ASSERT_TRUE(LoadRecord(t, rec, 93));
    // The positions are checked only after this call, once the loaded anchors have been fitted to
    // the chart's bars.
    t.FinishCreation();
    EXPECT_EQ(t.Time(1), Minute(8));
    EXPECT_EQ(t.Price(1), 70);
    EXPECT_EQ(t.Time(2), Minute(10)) << "not attached: stays";
    EXPECT_EQ(t.Time(3), Minute(14));
    EXPECT_EQ(t.Price(3), 10);
    EXPECT_EQ(t.Period(1), 1u);
    EXPECT_EQ(t.Period(2), 10u) << "only a re-fitted anchor takes the chart's period";
    EXPECT_EQ(t.Period(3), 1u);
}

} // namespace
} // namespace kh::test
