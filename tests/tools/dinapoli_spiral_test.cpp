// The DiNapoli retracement and the Fibonacci spiral: their geometry on numbers (levels, arcs, the
// spiral's vertices), hits, drops that move only anchors, their class records, and painting.

#include <gtest/gtest.h>

#include <cmath>

#include "tools/dinapoli.h"
#include "tools/spiral.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

TEST(DiNapoli, LevelsEndOneSwingRightAndArcsSpanTheirLevels)
{
    EXPECT_NEAR(RetracePrice(100, 110, 0.382f), 106.18, 1e-4);
    EXPECT_NEAR(RetracePrice(100, 110, 0.618f), 103.82, 1e-4);
    EXPECT_EQ(dinapoli::EndX(100, 200, 500), 300);
    EXPECT_EQ(dinapoli::EndX(100, 200, 250), 250);
    EXPECT_EQ(dinapoli::EndX(200, 100, 500), 0) << "anchor 2 left of anchor 1: the end lies left of x2";
    // The right half of the ellipse from y 40 to y 80 at x 300: top, rightmost, bottom.
    const std::vector<QPoint> arc = dinapoli::HalfArc(300, 40, 80);
    EXPECT_EQ(arc.front(), QPoint(300, 40));
    EXPECT_EQ(arc[arc.size() / 2], QPoint(310, 60));
    EXPECT_EQ(arc.back(), QPoint(300, 80));
}

TEST(DiNapoli, BuiltInBlockHitsAndDrops)
{
    ToolFixture f;
    CToolDiNapoliR t(f.host);
    sDiNapoliAppearance a;
    EXPECT_EQ(a.levels[2].showMarker, 1);
    EXPECT_EQ(a.levels[3].showMarker, 0);
    EXPECT_FLOAT_EQ(a.values[4], 0.618f);
    EXPECT_FALSE(t.AddPoint(Minute(10), 60, -1));
    EXPECT_TRUE(t.AddPoint(Minute(5), 50, -1));
    EXPECT_EQ(t.Time(1), Minute(10)) << "no reordering";
    ToolFixture g;
    CToolDiNapoliR d(g.host);
    d.AddPoint(Minute(5), 50, -1);
    d.AddPoint(Minute(10), 60, -1);
    auto view = g.Placed(d);
    const int xm = (d.X(1) + d.X(2)) / 2, ym = (d.Y(1) + d.Y(2)) / 2;
    ASSERT_TRUE(d.CheckPoint(0, xm, ym, view.get()));
    EXPECT_EQ(d.HitPart(), 0);
    EXPECT_FALSE(d.CheckPoint(0, d.X(2) + 1, d.Y(2), view.get())) << "nothing right of anchor 2";
    // The body does not move; an anchor does.
    d.BeginDrag(xm, ym);
    d.MoveTo(xm + 40, ym + 20, Minute(12), 30, view.get(), -1);
    EXPECT_EQ(d.Time(1), Minute(5));
    EXPECT_EQ(d.Price(2), 60);
    ASSERT_TRUE(d.CheckPoint(0, d.X(2), d.Y(2), view.get()));
    d.MoveTo(0, 0, Minute(12), 30, view.get(), -1);
    EXPECT_EQ(d.Time(2), Minute(12));
    EXPECT_EQ(d.Price(2), 30);
    EXPECT_EQ(d.GetCursorValueAsText(QStringLiteral("ignored"), Minute(5), view.get()),
              QStringLiteral("DiNapoli Retracement\n\n50.0000"));
}

TEST(DiNapoli, ClassRecordAtEachVersionGate)
{
    sAnchorPair p{Minute(5), 50, Minute(10), 60};
    const QByteArray name(512, '\0');
    struct Row {
        int version;
        QByteArray bytes;
        int digits;
    };
    for (const Row& r : {Row{16, Bytes(p), 4}, Row{40, Bytes(p) + name, 4}, Row{93, Bytes(p) + name + Le<uint32_t>(2), 2}}) {
        SCOPED_TRACE(r.version);
        ToolFixture f;
        CToolDiNapoliR t(f.host);
        qint64 left = -1;
        ASSERT_TRUE(LoadRecord(t, r.bytes, r.version, &left));
        EXPECT_EQ(left, 0);
        EXPECT_EQ(t.GetDigits(), r.digits);
        EXPECT_EQ(t.Price(2), 60);
        CToolDiNapoliR cut(f.host);
        EXPECT_FALSE(LoadRecord(cut, r.bytes.left(r.bytes.size() - 1), r.version));
        if (r.version == 93)
            EXPECT_EQ(Written([&](QIODevice& d) { t.Save(d); }), r.bytes);
    }
}

// Anchor 1 at bar 5, 50; anchor 2 at bar 10, 60; drawn once.
struct DiNapoliFixture : ToolFixture {
    CToolDiNapoliR t{host};
    std::unique_ptr<CChartObjectView> view;
    DiNapoliFixture()
    {
        t.AddPoint(Minute(5), 50, -1);
        t.AddPoint(Minute(10), 60, -1);
        view = Placed(t);
    }
};

TEST(DiNapoli, PaintsShownLevelsToTheEndWithTheirArcs)
{
    DiNapoliFixture f;
    CToolDiNapoliR& t = f.t;
    auto& view = f.view;
    // The 0.618 level (56.18) from x2 to the end (x = 310), shown; the 0.5 level is not.
    const int x = t.X(2) + 50;
    EXPECT_EQ(PixelAt(f.image, x, view->PriceToY(RetracePrice(50, 60, 0.618f))), 0x974B00u);
    EXPECT_NE(PixelAt(f.image, x, view->PriceToY(55)), 0x974B00u);
    // The outer arc bulges right of the end between anchor 1's price and the 0.618 level.
    const int end = dinapoli::EndX(t.X(1), t.X(2), 400);
    const int ymid = (t.Y(1) + view->PriceToY(RetracePrice(50, 60, 0.618f))) / 2;
    bool arc = false;
    for (int dx = 5; dx <= 10; ++dx)
        arc |= PixelAt(f.image, end + dx, ymid) == 0x974B00u;
    EXPECT_TRUE(arc);
}

// Its level labels belong over the bars drawn after the tool, as the Fibonacci tools' do: whole,
// in the plot, apart.
TEST(DiNapoli, LevelLabelsGoOverTheBars)
{
    DiNapoliFixture f;
    CTextRoom room;
    // The bars, drawn after the tool.
    const QImage img = PaintedInRoom(*f.view, room, [](Gdi& dc) { dc.FillSolidRect({0, 0, 400, 200}, 0x000000); });
    const GdiRect plot = GdiRect::FromQRect(f.pane.GetPlotRect());
    ASSERT_FALSE(room.Texts().empty());
    for (const CTextRoom::sText& text : room.Texts()) {
        EXPECT_TRUE(RectInside(text.rect, plot)) << text.text.toStdString();
        EXPECT_EQ(PixelsOf(img, text.rect, 0x000000), 0) << text.text.toStdString() << " under the bars";
    }
}

TEST(Spiral, VerticesFromTheAnchors)
{
    EXPECT_NEAR(spiral::Growth(), -0.30634896, 1e-7);
    EXPECT_EQ(spiral::Points(0, 0, 100, 0, false).size(), 52u) << "the 53rd point lies past 500 pixels";
    const std::vector<QPoint> small = spiral::Points(0, 0, 10, 0, false);
    ASSERT_EQ(small.size(), 100u);
    EXPECT_NEAR(std::hypot(small.back().x(), small.back().y()), 214, 2);
    EXPECT_DOUBLE_EQ(spiral::StartAngle(0, -5), -1.57079632679485);
    EXPECT_DOUBLE_EQ(spiral::StartAngle(0, 5), 1.57079632679485);
    EXPECT_NEAR(spiral::StartAngle(-5, 0), spiral::kPi, 1e-12);
    EXPECT_TRUE(spiral::Points(7, 7, 7, 7, false).empty());
    // The first step turns one way, or the other with the direction flag; each 0.1 rad further out.
    const QPoint a = spiral::Points(0, 0, 100, 0, false).front(), b = spiral::Points(0, 0, 100, 0, true).front();
    EXPECT_EQ(a.x(), b.x());
    EXPECT_EQ(a.y(), -b.y());
    EXPECT_NE(a.y(), 0);
    EXPECT_NEAR(std::hypot(a.x(), a.y()), 100 * std::exp(-0.1 * spiral::Growth()), 1.5);
}

TEST(Spiral, RecordHasNoNameAndDirectionComesFromTheDefaults)
{
    ToolFixture f;
    sSpiralParam stored;
    stored.reverse = 1;
    f.StoreDefault(QStringLiteral("SpiralParam"), &stored, sizeof stored);
    CToolSpiral t(f.host);
    EXPECT_EQ(t.Param().reverse, 1u);
    sSpiralParam p;
    p.anchors = {Minute(5), 50, Minute(6), 52};
    for (int version : {40, 93}) {
        const QByteArray bytes = version > 40 ? Bytes(p) + Le<uint32_t>(3) : Bytes(p);
        qint64 left = -1;
        ASSERT_TRUE(LoadRecord(t, bytes, version, &left));
        EXPECT_EQ(left, 0);
        EXPECT_EQ(t.Param().reverse, 0u);
        if (version == 93) {
            EXPECT_EQ(t.GetDigits(), 3);
            EXPECT_EQ(Written([&](QIODevice& d) { t.Save(d); }), bytes);
            EXPECT_EQ(bytes.size(), 32);
        }
        EXPECT_FALSE(LoadRecord(t, bytes.left(bytes.size() - 1), version));
    }
    EXPECT_EQ(t.GetColor(), kNoColor);
}

TEST(Spiral, PaintsTheAnchorLineAndTurnsButNoRubberBandAndNoBodyDrag)
{
    ToolFixture f;
    CToolSpiral t(f.host);
    EXPECT_FALSE(t.AddPoint(Minute(8), 50, -1));
    EXPECT_TRUE(t.AddPoint(Minute(10), 50, -1));
    auto view = f.Placed(t);
    // Anchor 1 at x 170, anchor 2 at x 210 on the same price: the line and the turns are red.
    EXPECT_EQ(PixelAt(f.image, 190, view->PriceToY(50)), 0xDC0000u);
    int red = 0;
    for (int y = 0; y < 200; ++y)
        red += PixelAt(f.image, 170, y) == 0xDC0000u;
    EXPECT_GE(red, 2) << "the spiral crosses anchor 1's vertical";
    const int xm = 190, ym = view->PriceToY(50);
    ASSERT_TRUE(t.CheckPoint(0, xm, ym, view.get()));
    t.BeginDrag(xm, ym);
    t.MoveTo(xm + 40, ym, Minute(12), 30, view.get(), -1);
    EXPECT_EQ(t.Time(1), Minute(8));
    EXPECT_EQ(t.Time(2), Minute(10));
}

} // namespace
} // namespace kh::test
