// The Fibonacci extension: its level geometry as a table, three clicks with snap codes, hits and
// drops, the class record at each version gate byte for byte, and painting.

#include <gtest/gtest.h>

#include <limits>

#include "indicators/kit/levellist.h"
#include "tools/fiboe.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

// A level lies at p3 + (p2 - p1) * ratio: 105 + 10 * 0.618 = 111.18, and for a falling swing 105 -
// 10 = 95. Its line ends at x3 + 1.5 * (x2 - x1), capped at the right edge: 300 + 150 = 450, or
// 400 when the plot stops there. With anchor 2 left of anchor 1 it runs back to 150.
TEST(FiboExtension, LevelGeometry)
{
    struct Row {
        float p1, p2, p3, ratio;
        double price;
    };
    for (const Row& r : {Row{100, 110, 105, 0.618f, 111.18}, Row{100, 110, 105, 1.382f, 118.82}, Row{100, 110, 105, 0, 105},
                         Row{110, 100, 105, 1, 95}})
        EXPECT_NEAR(fiboe::LevelPrice(r.p1, r.p2, r.p3, r.ratio), r.price, 1e-4);
    struct End {
        int x1, x2, x3, right, end;
    };
    for (const End& e : {End{100, 200, 300, 400, 400}, End{100, 200, 300, 500, 450}, End{200, 100, 300, 500, 150}})
        EXPECT_EQ(fiboe::EndX(e.x1, e.x2, e.x3, e.right), e.end);
}

// Member order matters: the tool is built on the base's host, and the view, declared last, is
// destroyed before the tool it shows.
struct FiboEFixture : ToolFixture {
    CToolFiboE tool{host};
    std::unique_ptr<CChartObjectView> view;
    void Make()
    {
        EXPECT_FALSE(tool.AddPoint(Minute(2), 40, 2));
        EXPECT_FALSE(tool.AddPoint(Minute(5), 60, 1));
        EXPECT_TRUE(tool.AddPoint(Minute(8), 50, -1));
        view = Placed(tool);
    }
    // One level, 1.0 in green: at 50 + 20 = 70.
    void OneLevel()
    {
        sLevelLine l;
        l.Init(1.0f);
        l.line.lineColor = 0x00C000;
        // The built-in levels are replaced, so a green pixel can come only from this level.
        ReplaceLevels(tool, {l});
    }
};

TEST(FiboExtension, ClicksHitsAndDrops)
{
    FiboEFixture f;
    f.Make();
    EXPECT_EQ(f.tool.GetLevelCount(), 5);
    EXPECT_EQ(f.tool.Attach(1), 2);
    EXPECT_EQ(f.tool.Attach(2), 1);
    EXPECT_EQ(f.tool.GetEndTime(), Minute(8));
    struct Row {
        int x, y, part;
    };
    // The midpoint of the line from anchor 1 to anchor 2 serves as a point on the body, which is
    // part 0.
    const int xm = (f.tool.X(1) + f.tool.X(2)) / 2, ym = (f.tool.Y(1) + f.tool.Y(2)) / 2;
    for (const Row& r : {Row{f.tool.X(1), f.tool.Y(1), 1}, Row{f.tool.X(2), f.tool.Y(2), 2}, Row{f.tool.X(3), f.tool.Y(3), 3},
                         Row{xm, ym, 0}, Row{xm, ym + 8, -1}, Row{401, ym, -1}}) {
        // HitPart is read only after a hit; a miss is mapped to -1.
        const int hit = f.tool.CheckPoint(0, r.x, r.y, f.view.get());
        EXPECT_EQ(hit ? f.tool.HitPart() : -1, r.part) << r.x << "," << r.y;
    }
    // The body: anchors 1 and 2 move by whole bars, anchor 3 stays, every snap code is cleared.
    ASSERT_TRUE(f.tool.CheckPoint(0, xm, ym, f.view.get()));
    f.tool.BeginDrag(xm, ym);
    // Bars are 20 pixels wide here, so 20 pixels to the right move anchors 1 and 2 by one minute.
    // The snap code 1 passed in must not be kept.
    f.tool.MoveTo(xm + 20, ym + 10, 0, 0, f.view.get(), 1);
    EXPECT_EQ(f.tool.Time(1), Minute(3));
    EXPECT_EQ(f.tool.Time(2), Minute(6));
    EXPECT_EQ(f.tool.Time(3), Minute(8));
    EXPECT_EQ(f.tool.Price(3), 50);
    // The expected price goes through the same pixel conversion as the drag, so rounding to whole
    // pixels cannot cause a mismatch.
    EXPECT_FLOAT_EQ(f.tool.Price(1), f.view->YToPrice(f.view->PriceToY(40) + 10));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(f.tool.Attach(n), -1);
}

// Three 12-byte anchors and a 512-byte name give 548 bytes. The level count and one 24-byte level
// make 576, the size at version 40.
QByteArray FiboERecord(int version)
{
    sAnchorTrio p{Minute(2), 40, Minute(5), 60, Minute(8), 50};
    QByteArray b = Bytes(p) + QByteArray(512, '\0');
    // Three periods, then three snap codes, add 24 bytes after version 55.
    if (version > 55)
        b += Le<uint32_t>(5) + Le<uint32_t>(5) + Le<uint32_t>(15) + Le<int32_t>(2) + Le<int32_t>(1) + Le<int32_t>(-1);
    b += Le<uint32_t>(1);
    sLevelLine l;
    l.Init(2.0f);
    b += Bytes(l);
    if (version > 40)
        b += Le<uint32_t>(3);
    return b;
}

TEST(FiboExtension, ClassRecordAtEachVersionGate)
{
    struct Row {
        int version;
        qint64 size;
        uint32_t period3;
        int attach1;
    };
    // Versions 55 and 56 stand on either side of that gate: before it the period must load as
    // unknown and the snap code as -1.
    for (const Row& r : {Row{40, 576, kUnknownAnchorPeriod, -1}, Row{55, 580, kUnknownAnchorPeriod, -1}, Row{56, 604, 15, 2},
                         Row{93, 604, 15, 2}}) {
        SCOPED_TRACE(r.version);
        ToolFixture f;
        CToolFiboE t(f.host);
        const QByteArray bytes = FiboERecord(r.version);
        ASSERT_EQ(bytes.size(), r.size);
        qint64 left = -1;
        ASSERT_TRUE(LoadRecord(t, bytes, r.version, &left));
        EXPECT_EQ(left, 0);
        EXPECT_EQ(t.Period(3), r.period3);
        EXPECT_EQ(t.Attach(1), r.attach1);
        ASSERT_EQ(t.GetLevelCount(), 1);
        // A fresh tool takes the record that is one byte short, so t keeps its loaded state for
        // the Save comparison.
        CToolFiboE cut(f.host);
        EXPECT_FALSE(LoadRecord(cut, bytes.left(bytes.size() - 1), r.version));
        if (r.version == 93)
            EXPECT_EQ(Written([&](QIODevice& d) { t.Save(d); }), bytes);
    }
}

TEST(FiboExtension, PaintsThePolylineAndLevelsFromAnchorThree)
{
    FiboEFixture f;
    f.Make();
    f.OneLevel();
    const QImage img = f.Painted(f.tool, *f.view);
    // Level 1.0 lies at 50 + 20 = 70, from x3 to x3 + 1.5 (x2 - x1) = x3 + 90.
    const int y = f.view->PriceToY(70);
    // The line ends 90 pixels past anchor 3, so 80 must be green and 100 must not.
    EXPECT_EQ(PixelAt(img, f.tool.X(3) + 80, y), 0x00C000u);
    EXPECT_NE(PixelAt(img, f.tool.X(3) + 100, y), 0x00C000u);
    // Minute 3 is a third of the way from 40 to 60: 40 + 20 / 3 = 46.6667.
    EXPECT_EQ(f.tool.GetCursorValueAsText(QStringLiteral("T"), Minute(3), f.view.get()), QStringLiteral("T\n46.6667"));
}

// The labels go over the bars on the chart's ground, the price under its level: the level's line
// stays whole from anchor 3 to its end, not hidden under its own label.
TEST(FiboExtension, LevelLineStaysWholeUnderItsLabels)
{
    FiboEFixture f;
    f.Make();
    f.OneLevel();
    CTextRoom room;
    const QImage img = PaintedInRoom(*f.view, room);
    ASSERT_EQ(room.Texts().size(), 2u) << "the ratio and the price";
    const int y = f.view->PriceToY(70);
    // The scan stops 10 pixels short of the line's end and checks each pixel, so a label covering
    // any part of that stretch fails.
    for (int x = f.tool.X(3) + 1; x <= f.tool.X(3) + 80; ++x)
        ASSERT_EQ(PixelAt(img, x, y), 0x00C000u) << "x " << x;
}

} // namespace
} // namespace kh::test
