// The trend line: creation order, hit tests and drops as tables from the tool's distances, the
// class record at each version gate pinned byte for byte, the legacy alert record carried
// whole, re-fitting attached anchors, and painting far outside the data.

#include <gtest/gtest.h>

#include <QBuffer>

#include "alerts/legacyalert.h"
#include "core/kit/helpers.h"
#include "chart/model/objectrecord.h"
#include "tools/trend.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

// A line from bar 5 at 50 to bar 10 at 60.
struct TrendFixture : ToolFixture {
    CToolTrend tool{host};
    std::unique_ptr<CChartObjectView> view;
    void Make(bool extendLeft, bool extendRight)
    {
        EXPECT_FALSE(tool.AddPoint(Minute(5), 50, -1));
        EXPECT_TRUE(tool.AddPoint(Minute(10), 60, -1));
        sTrendParam p = tool.Param();
        p.extendLeft = extendLeft;
        p.extendRight = extendRight;
        tool.ApplyParams({reinterpret_cast<const uint8_t*>(&p), sizeof p});
        view = Placed(tool);
    }
};

TEST(TrendLine, SecondClickEarlierSwapsTheAnchorsWithTheirSnapCodes)
{
    ToolFixture f;
    CToolTrend t(f.host);
    EXPECT_FALSE(t.IsAnchored());
    EXPECT_FALSE(t.AddPoint(Minute(8), 55, 1));
    EXPECT_TRUE(t.IsAnchored());
    EXPECT_TRUE(t.AddPoint(Minute(3), 45, 2));
    EXPECT_EQ(t.Time(1), Minute(3));
    EXPECT_EQ(t.Price(1), 45);
    EXPECT_EQ(t.Attach(1), 2);
    EXPECT_EQ(t.Time(2), Minute(8));
    EXPECT_EQ(t.Attach(2), 1);
    EXPECT_FALSE(t.IsAnchored());
}

TEST(TrendLine, HitTestTable)
{
    // Anchor 1 at bar 5 (x 110), anchor 2 at bar 10 (x 210); y from the pane's scale.
    struct Row {
        const char* what;
        bool extendLeft, extendRight;
        int dx, dy;  // from anchor 1
        int anchor;  // offsets are from this anchor (1 or 2), or 0: from the line at x1 + dx
        int part;    // -1 miss
    };
    const Row rows[] = {
        {"on anchor 1", false, false, 0, 0, 1, 1},
        {"anchor 1 corner of the square", false, false, 6, 6, 1, 1},
        {"just outside anchor 1 vertically, still on the line", false, false, 0, 7, 1, -1},
        {"on anchor 2", false, false, 0, 0, 2, 2},
        {"anchor 2 within 6 to the left", false, false, -6, -6, 2, 2},
        {"right of anchor 2 without extension misses", false, false, 1, 0, 0, -1},
        {"right of anchor 2 with extension hits the line", false, true, 50, 0, 0, 0},
        {"6 left of anchor 1 without extension", false, false, -6, 0, 0, 1},
        {"7 left of anchor 1 without extension misses", false, false, -7, 0, 0, -1},
        {"far left with extension", true, true, -100, 0, 0, 0},
        {"middle of the line", false, false, 50, 0, 0, 0},
        {"6 below the line", false, false, 50, 6, 0, 0},
        {"7 below the line misses", false, false, 50, 7, 0, -1},
        {"right of the plot misses", false, true, 300, 0, 0, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TrendFixture f;
        f.Make(r.extendLeft, r.extendRight);
        const float x1 = f.view->TimeToX(Minute(5), 0), y1 = f.view->PriceToYf(50);
        const float x2 = f.view->TimeToX(Minute(10), 0), y2 = f.view->PriceToYf(60);
        int x, y;
        if (r.anchor == 2) {
            x = int(x2) + r.dx;
            y = int(y2) + r.dy;
        } else if (r.anchor == 1) {
            x = int(x1) + r.dx;
            y = int(y1) + r.dy;
        } else {
            const double xr = (r.dx > 0 && x1 + r.dx > x2 && !r.extendRight) ? x2 + 1 : x1 + r.dx;
            x = int(xr);
            y = int((xr - x1) * (y2 - y1) / (x2 - x1) + y1) + r.dy;
            if (r.dx == 1)
                x = int(x2) + 1, y = int(y2);
        }
        const int hit = f.tool.CheckPoint(0, x, y, f.view.get());
        EXPECT_EQ(hit ? f.tool.HitPart() : -1, r.part) << x << "," << y;
    }
}

TEST(TrendLine, NeverPaintedOrNotDrawnLineIsNotHit)
{
    TrendFixture f;
    f.Make(false, true);
    const int x = f.X(5), y = f.view->PriceToY(50);
    EXPECT_TRUE(f.tool.CheckPoint(0, x, y, f.view.get()));
    // Anchor 1 moves before the chart's first bar: the line is not drawn, and not hit either.
    CToolTrend early(f.host);
    early.AddPoint(Minute(5), 50, -1);
    early.AddPoint(Minute(10), 60, -1);
    EXPECT_FALSE(early.CheckPoint(0, x, y, f.view.get()));
    sTrendParam p = f.tool.Param();
    p.time1 = Minute(-30);
    f.tool.ApplyParams({reinterpret_cast<const uint8_t*>(&p), sizeof p});
    f.Painted(f.tool, *f.view);
    EXPECT_FALSE(f.tool.CheckPoint(0, x, y, f.view.get()));
}

TEST(TrendLine, DropsMoveTheHeldPart)
{
    struct Row {
        const char* what;
        int part;
        int dx, dy;
        FILETIME t1, t2;
        float p1, p2;
        int attach1, attach2;
    };
    // Whole-line drags move by whole bars (20 px) and keep the price height; y runs 2 px per unit.
    const Row rows[] = {
        {"whole line two bars right and 20 px up", 0, 40, -20, Minute(7), Minute(12), 0, 0, -1, -1},
        {"whole line sideways only", 0, -20, 0, Minute(4), Minute(9), 0, 0, -1, -1},
        {"anchor 1 to the drop", 1, 0, 0, Minute(2), Minute(10), 33, 60, 2, 1},
        {"anchor 2 to the drop", 2, 0, 0, Minute(5), Minute(2), 50, 33, 1, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TrendFixture f;
        f.Make(false, false);
        f.tool.SetAttach(1, 1);
        f.tool.SetAttach(2, 1);
        // Grab the part as the chart does: hit test, then the drag origin.
        const int gx = r.part == 2 ? f.X(10) : r.part == 1 ? f.X(5) : (f.X(5) + f.X(10)) / 2;
        const int gy = r.part == 2 ? f.view->PriceToY(60) : r.part == 1 ? f.view->PriceToY(50) : f.view->PriceToY(55);
        ASSERT_TRUE(f.tool.CheckPoint(0, gx, gy, f.view.get()));
        ASSERT_EQ(f.tool.HitPart(), r.part);
        f.tool.BeginDrag(gx, gy);
        f.tool.MoveTo(gx + r.dx, gy + r.dy, Minute(2), 33, f.view.get(), 2);
        EXPECT_EQ(f.tool.Time(1), r.t1);
        EXPECT_EQ(f.tool.Time(2), r.t2);
        // A whole-line drop moves price 1 by dy whole pixels through the scale.
        const float p1 = r.part ? r.p1 : f.view->YToPrice(int(RoundHalfUp(f.view->PriceToYf(50) + float(r.dy))));
        EXPECT_FLOAT_EQ(f.tool.Price(1), p1);
        EXPECT_FLOAT_EQ(f.tool.Price(2), r.part ? r.p2 : p1 + 10);
        EXPECT_EQ(f.tool.Attach(1), r.attach1);
        EXPECT_EQ(f.tool.Attach(2), r.attach2);
    }
}

// The class record as hand-laid bytes: parameter block, name, the gated extras, digits.
QByteArray TrendRecord(int version, bool alert = false)
{
    sTrendParam p;
    p.time1 = Minute(5);
    p.price1 = 50;
    p.time2 = Minute(10);
    p.price2 = 60;
    p.extendLeft = 1;
    p.extendRight = 0;
    QByteArray b(reinterpret_cast<const char*>(&p), sizeof p);
    if (version > 16) {
        QByteArray name(512, '\0');
        name[0] = 'K';
        name[2] = 'y';
        b += name;
    }
    b += AnchorPeriodBytes(version);
    if (version > 25)
        b += Le<uint32_t>(alert ? 1 : 0);
    if (version > 25 && alert) {
        QBuffer rec;
        rec.open(QIODevice::WriteOnly);
        alerts::CTrendAlert a(QStringLiteral("GBPUSD"), nullptr, nullptr, nullptr);
        a.comment = QStringLiteral("old alert");
        a.Save(rec);
        // Before version 27 the record ends before its order fields.
        b += version >= alerts::kLegacyOrderSinceVersion ? rec.data() : rec.data().left(alerts::kLegacyRecordSizeBefore27);
    }
    if (version > 40)
        b += Le<uint32_t>(5);
    return b;
}

TEST(TrendLine, ClassRecordAtEachVersionGate)
{
    struct Row {
        int version;
        qint64 size;
        uint32_t period1, period2;
        int attach1, attach2;
        int digits;
    };
    const Row rows[] = {
        {16, 32, CToolTrend::kUnknownPeriod, CToolTrend::kUnknownPeriod, -1, -1, 4},
        {17, 544, CToolTrend::kUnknownPeriod, CToolTrend::kUnknownPeriod, -1, -1, 4},
        {26, 548, CToolTrend::kUnknownPeriod, CToolTrend::kUnknownPeriod, -1, -1, 4},
        {41, 552, CToolTrend::kUnknownPeriod, CToolTrend::kUnknownPeriod, -1, -1, 5},
        {50, 564, 60, CToolTrend::kUnknownPeriod, 1, 2, 5},
        {51, 568, 60, 1440, 1, 2, 5},
        {93, 568, 60, 1440, 1, 2, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        ToolFixture f;
        CToolTrend t(f.host);
        const QByteArray bytes = TrendRecord(r.version);
        ASSERT_EQ(bytes.size(), r.size);
        qint64 left = -1;
        ASSERT_TRUE(LoadRecord(t, bytes, r.version, &left));
        EXPECT_EQ(left, 0);
        EXPECT_EQ(t.Time(2), Minute(10));
        EXPECT_EQ(t.Param().extendLeft, 1u);
        EXPECT_EQ(t.Period(1), r.period1);
        EXPECT_EQ(t.Period(2), r.period2);
        EXPECT_EQ(t.Attach(1), r.attach1);
        EXPECT_EQ(t.Attach(2), r.attach2);
        EXPECT_EQ(t.GetDigits(), r.digits);
        // Every record is cut short by one byte: the load fails.
        CToolTrend cut(f.host);
        EXPECT_FALSE(LoadRecord(cut, bytes.left(bytes.size() - 1), r.version));
    }
    // Written now: the record of version 93 byte for byte.
    ToolFixture f;
    CToolTrend t(f.host);
    ASSERT_TRUE(LoadRecord(t, TrendRecord(93), 93));
    EXPECT_EQ(Written([&](QIODevice& d) { t.Save(d); }), TrendRecord(93));
}

TEST(TrendLine, LegacyAlertRecordIsCarriedWholeAndACutOneFailsTheLoad)
{
    for (int version : {26, 93}) {
        SCOPED_TRACE(version);
        ToolFixture f;
        CToolTrend t(f.host);
        const QByteArray bytes = TrendRecord(version, true);
        qint64 left = -1;
        ASSERT_TRUE(LoadRecord(t, bytes, version, &left));
        EXPECT_EQ(left, 0);
        EXPECT_TRUE(t.HasLegacyAlert());
        if (version == 93)
            EXPECT_EQ(Written([&](QIODevice& d) { t.Save(d); }), bytes);
        // The alert record cut anywhere: the tool fails instead of reading the next one askew.
        CToolTrend cut(f.host);
        EXPECT_FALSE(LoadRecord(cut, bytes.left(bytes.size() - 100), version));
    }
}

TEST(TrendLine, ToolSectionFramePinned)
{
    ToolFixture f;
    CToolTrend t(f.host);
    ASSERT_TRUE(LoadRecord(t, TrendRecord(93), 93));
    const QByteArray rec = Written([&](QIODevice& d) { WriteObjectRecord(d, t, -1, eObjectSection::PageTools); });
    QByteArray header = Le<int32_t>(-1) + Le<uint32_t>(1);
    QByteArray name(512, '\0');
    const char16_t kind[] = u"TrendLine";
    std::memcpy(name.data(), kind, sizeof kind);
    EXPECT_EQ(rec, header + name + TrendRecord(93) + Le<uint32_t>(0));
    EXPECT_EQ(rec.size(), 524 + 568);
}

TEST(TrendLine, StoredDefaultsOfOtherSizesAreNotTakenWhole)
{
    ToolFixture f;
    sTrendParam p;
    p.extendRight = 0;
    p.extendLeft = 1;
    f.StoreDefault(QStringLiteral("TrendParam"), &p, sizeof p);
    sLineF a = CToolTrend::kAppearanceDefaults;
    a.lineColor = 0x123456;
    QByteArray longer(reinterpret_cast<const char*>(&a), sizeof a);
    longer += "xx";
    f.StoreDefault(QStringLiteral("TrendAppearance"), longer.data(), size_t(longer.size()));
    CToolTrend t(f.host);
    EXPECT_EQ(t.Param().extendLeft, 1u);
    EXPECT_EQ(t.Param().extendRight, 0u);
    sLineF made;
    std::memcpy(&made, t.NewAppearance(93).data(), sizeof made);
    EXPECT_EQ(made.lineColor, CToolTrend::kAppearanceDefaults.lineColor);
}

TEST(TrendLine, IntegerWidthOfOlderAppearanceBlocks)
{
    ToolFixture f;
    CToolTrend t(f.host);
    for (int version : {65, 66}) {
        sLineI old{1, 0xFFFFFF, 0, 2, 0x004080};
        std::vector<uint8_t> block(reinterpret_cast<uint8_t*>(&old), reinterpret_cast<uint8_t*>(&old) + sizeof old);
        t.UpgradeAppearance(version, block);
        sLineF now;
        std::memcpy(&now, block.data(), sizeof now);
        if (version == 65)
            EXPECT_EQ(now.width, 2.0f);
        else
            EXPECT_NE(now.width, 2.0f);  // already a float: left alone
    }
}

TEST(TrendLine, FarCoordinatesPaintAndHitWithoutHarm)
{
    const float prices[] = {0.0f, -1e30f, 1e30f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()};
    for (float price : prices) {
        ToolFixture f;
        CToolTrend t(f.host);
        t.AddPoint(Minute(0), price, -1);
        t.AddPoint(Minute(100000), -price, -1);
        auto view = f.Placed(t, true);
        t.CheckPoint(0, 100, 100, view.get());
        EXPECT_TRUE(std::isfinite(t.Price(1)));
        EXPECT_TRUE(std::isfinite(t.Price(2)));
        t.GetCursorValueAsText(QString(), Minute(3), view.get());
    }
}

TEST(TrendLine, PaintsTheSegmentInItsColourAndGivesItsPriceAtTheLastBar)
{
    TrendFixture f;
    f.Make(false, true);
    const int xm = (f.X(5) + f.X(10)) / 2;
    EXPECT_EQ(PixelAt(f.image, xm, f.view->PriceToY(55)), 0x004080u);
    // The line climbs 10 over 5 bars: at bar 19 of its series it stands at 50 + 14 * 2.
    f.chart.scaleSeries = &f.series;
    EXPECT_NEAR(f.tool.GetPriceAtCurrentTime(0), 78.0f, 0.01f);
    EXPECT_EQ(f.tool.GetLastTime(), Minute(5));
    const QString cursor = f.tool.GetCursorValueAsText(QStringLiteral("T"), Minute(7), f.view.get());
    EXPECT_EQ(cursor, QStringLiteral("T\n\nPrice: 54.0000\nSpeed: 2.00000/bar"));
}

// The series the tool sits on, for re-fitting.
class RefitChart : public FakeChart {
public:
    CChartObject* FindSeriesOfScale(ATOM) const override { return series; }
    CChartObject* series = nullptr;
};

TEST(TrendLine, AttachedAnchorFollowsTheHighestHighOfItsCoarserBar)
{
    ToolFixture f;
    // Bars of one minute; highs peak at bar 7.
    std::vector<float> high(20, 50), low(20, 40), close(20, 45);
    high[7] = 70;
    high[8] = 70;
    low[12] = 10;
    f.Bars(close, high, low, close);
    RefitChart chart;
    chart.times = f.chart.times;
    chart.barWidth = f.chart.barWidth;
    chart.series = &f.series;
    CToolTrend t(f.host);
    auto view = t.CreateView(&chart);
    FixInPane(*view, f.pane, 0, 100);
    // Placed on a chart of 10-minute bars: anchors at minutes 5 and 10, attached high and low.
    t.AddPoint(Minute(5), 50, 1);
    t.AddPoint(Minute(10), 40, 2);
    EXPECT_EQ(t.Period(1), 1u);  // both unknown until now: they take the chart's period
    sTrendParam p = t.Param();
    t.ApplyParams({reinterpret_cast<const uint8_t*>(&p), sizeof p});
    // As if placed at period 10: re-fit on the one-minute chart.
    QByteArray rec = Written([&](QIODevice& d) { t.Save(d); });
    const uint32_t ten = 10;
    std::memcpy(rec.data() + 32 + 512, &ten, 4);
    std::memcpy(rec.data() + 32 + 516, &ten, 4);
    ASSERT_TRUE(LoadRecord(t, rec, 93));
    t.FinishCreation();
    EXPECT_EQ(t.Time(1), Minute(7));  // the first of the equal highs
    EXPECT_EQ(t.Price(1), 70);
    EXPECT_EQ(t.Time(2), Minute(12));
    EXPECT_EQ(t.Price(2), 10);
    EXPECT_EQ(t.Period(1), 1u);
    EXPECT_EQ(t.Period(2), 1u);
}

TEST(TrendLine, MakeTheCloneCopiesAnchorsAndViewButNotPeriodsOrSnaps)
{
    TrendFixture f;
    f.Make(true, false);
    f.tool.SetAttach(1, 1);
    CToolTrend clone(f.host);
    auto view = clone.CreateView(&f.chart);
    clone.CopyFrom(f.tool);
    EXPECT_EQ(std::memcmp(&clone.Param(), &f.tool.Param(), sizeof(sTrendParam)), 0);
    EXPECT_EQ(view->Appearance(), f.view->Appearance());
    EXPECT_EQ(clone.Attach(1), -1);
    EXPECT_EQ(clone.Period(1), CToolTrend::kUnknownPeriod);
}

} // namespace
} // namespace kh::test
