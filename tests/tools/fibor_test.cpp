// The Fibonacci retracement: creation order, the level geometry as tables, hit tests, drops,
// the class record at each version gate byte for byte, hostile level blocks, the same-style flag,
// stored defaults and painting.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <tuple>

#include "chart/model/paramfix.h"
#include "chart/model/textroom.h"
#include "core/kit/helpers.h"
#include "tools/fibor.h"
#include "tools/kit/leveltool.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

sLevelLine Level(float v, COLORREF colour = 0x800080, int style = 0)
{
    sLevelLine l;
    l.Init(v);
    l.line.lineColor = colour;
    l.line.penStyle = style;
    return l;
}

TEST(FiboRetracement, SecondClickEarlierBecomesAnchorOne)
{
    ToolFixture f;
    CToolFiboR t(f.host);
    EXPECT_FALSE(t.AddPoint(Minute(10), 70, 1));
    EXPECT_TRUE(t.AddPoint(Minute(9), 60, 2));
    EXPECT_EQ(t.Time(1), Minute(9));
    EXPECT_EQ(t.Price(1), 60);
    EXPECT_EQ(t.Time(2), Minute(10));
    EXPECT_EQ(t.Price(2), 70);
    EXPECT_EQ(t.GetEndTime(), Minute(11));
    EXPECT_EQ(t.GetLevelCount(), 3);
}

TEST(FiboRetracement, LevelGeometry)
{
    struct Row {
        float p1, p2, ratio;
        double price;
    };
    const Row prices[] = {{100, 110, 0.382f, 106.18}, {100, 110, 0.5f, 105}, {100, 110, 0, 110},
                          {100, 110, 1, 100},         {110, 100, 0.618f, 106.18}, {100, 100, 0.5f, 100}};
    for (const Row& r : prices)
        EXPECT_NEAR(RetracePrice(r.p1, r.p2, r.ratio), r.price, 1e-4) << r.ratio;
    struct End {
        int x1, x2, right;
        bool extend;
        int end;
        bool levels;
    };
    const End ends[] = {
        {100, 200, 500, false, 300, true}, {100, 200, 500, true, 500, true},
        {100, 400, 500, false, 500, true}, {200, 100, 500, false, 0, false},  // anchor 2 left of 1: no levels
        {100, 100, 500, false, 100, false},
    };
    for (const End& e : ends) {
        EXPECT_EQ(fibor::EndX(e.x1, e.x2, e.right, e.extend), e.end) << e.x1 << " " << e.x2;
        EXPECT_EQ(fibor::LevelsShown(e.x1, e.x2, e.right), e.levels) << e.x1 << " " << e.x2;
    }
}

struct FiboRFixture : ToolFixture {
    CToolFiboR tool{host};
    std::unique_ptr<CChartObjectView> view;
    // Anchor 1 at bar 5, 50; anchor 2 at bar 10, 60.
    void Make(bool selected = false, uint32_t hitBeyond = 1)
    {
        tool.AddPoint(Minute(5), 50, -1);
        tool.AddPoint(Minute(10), 60, -1);
        sFiboRParam p = tool.Param();
        p.hitBeyond = hitBeyond;
        tool.ApplyParams({reinterpret_cast<const uint8_t*>(&p), sizeof p});
        view = Placed(tool, selected);
    }
};

TEST(FiboRetracement, HitTestTable)
{
    struct Row {
        const char* what;
        uint32_t hitBeyond;
        int x;
        int dy;  // from the base line at x
        int part;
    };
    const Row rows[] = {
        {"anchor 1", 1, 110, 0, 1},          {"anchor 2", 1, 210, 0, 2},
        {"base line middle", 1, 160, 0, 0},  {"6 below the base line", 1, 160, 6, 0},
        {"7 below misses", 1, 160, 7, -1},   {"base line extension right", 1, 300, 0, 0},
        {"beyond anchor 2 without the flag", 0, 300, 0, -1}, {"right of the plot", 1, 401, 0, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FiboRFixture f;
        f.Make(false, r.hitBeyond);
        const int x1 = f.tool.X(1), y1 = f.tool.Y(1), y2 = f.tool.Y(2);
        const int y = int((r.x - x1) * double(y2 - y1) / (f.tool.X(2) - x1)) + y1 + r.dy;
        const int hit = f.tool.CheckPoint(0, r.x, y, f.view.get());
        EXPECT_EQ(hit ? f.tool.HitPart() : -1, r.part);
    }
}

TEST(FiboRetracement, DropsMoveAnAnchorOrTheWholeSwingByBars)
{
    FiboRFixture f;
    f.Make();
    const int gx = 160, gy = (f.tool.Y(1) + f.tool.Y(2)) / 2;
    ASSERT_TRUE(f.tool.CheckPoint(0, gx, gy, f.view.get()));
    ASSERT_EQ(f.tool.HitPart(), 0);
    f.tool.BeginDrag(gx, gy);
    f.tool.MoveTo(gx + 40, gy - 20, 0, 0, f.view.get(), -1);
    EXPECT_EQ(f.tool.Time(1), Minute(7));
    EXPECT_EQ(f.tool.Time(2), Minute(12));
    const float p1 = f.view->YToPrice(f.view->PriceToY(50) - 20);
    EXPECT_FLOAT_EQ(f.tool.Price(1), p1);
    EXPECT_FLOAT_EQ(f.tool.Price(2), f.view->YToPrice(f.view->PriceToY(60) - 20));
    f.Painted(f.tool, *f.view);
    ASSERT_TRUE(f.tool.CheckPoint(0, f.tool.X(2), f.tool.Y(2), f.view.get()));
    f.tool.MoveTo(0, 0, Minute(3), 33, f.view.get(), 1);
    EXPECT_EQ(f.tool.Time(2), Minute(3));
    EXPECT_EQ(f.tool.Price(2), 33);
}

QByteArray FiboRRecord(int version, const std::vector<sLevelLine>& levels)
{
    sFiboRParam p;
    p.anchors = {Minute(5), 50, Minute(10), 60};
    p.hitBeyond = 0;
    QByteArray b = Bytes(p);
    if (version > 16) {
        QByteArray name(512, '\0');
        name[0] = 'K';
        b += name;
    }
    if (version > 37) {
        b += Le<uint32_t>(uint32_t(levels.size()));
        for (const sLevelLine& l : levels)
            b += Bytes(l);
    }
    if (version > 40)
        b += Le<uint32_t>(2);
    if (version >= 88)
        b += Le<uint32_t>(1);
    if (version >= 90)
        b += QByteArray("\x00\x01\x00", 3);
    return b;
}

TEST(FiboRetracement, ClassRecordAtEachVersionGate)
{
    const std::vector<sLevelLine> levels = {Level(0.25f, 0x0000FF), Level(0.75f, 0x00FF00, 2)};
    struct Row {
        int version;
        qint64 size;
        int levels, digits;
        bool same;
        uint8_t showPrices;
    };
    const Row rows[] = {
        {16, 28, 3, 4, false, 1},      {37, 540, 3, 4, false, 1},     {38, 544 + 48, 2, 4, false, 1},
        {41, 548 + 48, 2, 2, false, 1}, {88, 552 + 48, 2, 2, true, 1}, {89, 552 + 48, 2, 2, true, 1},
        {90, 555 + 48, 2, 2, true, 0},  {93, 555 + 48, 2, 2, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        ToolFixture f;
        CToolFiboR t(f.host);
        const QByteArray bytes = FiboRRecord(r.version, levels);
        ASSERT_EQ(bytes.size(), r.size);
        qint64 left = -1;
        ASSERT_TRUE(LoadRecord(t, bytes, r.version, &left));
        EXPECT_EQ(left, 0);
        EXPECT_EQ(t.Time(2), Minute(10));
        EXPECT_EQ(t.Param().hitBeyond, 0u);
        EXPECT_EQ(t.GetLevelCount(), r.levels);
        EXPECT_EQ(t.GetDigits(), r.digits);
        EXPECT_EQ(t.SameStyle(), r.same);
        EXPECT_EQ(t.Options().showPrices, r.showPrices);
        CToolFiboR cut(f.host);
        EXPECT_FALSE(LoadRecord(cut, bytes.left(bytes.size() - 1), r.version));
    }
    ToolFixture f;
    CToolFiboR t(f.host);
    ASSERT_TRUE(LoadRecord(t, FiboRRecord(93, levels), 93));
    EXPECT_EQ(t.GetLevel(1)->line.penStyle, 2);
    EXPECT_EQ(Written([&](QIODevice& d) { t.Save(d); }), FiboRRecord(93, levels));
}

TEST(FiboRetracement, HostileLevelBlocksAreRefusedOrMended)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ToolFixture f;
    CToolFiboR t(f.host);
    const QByteArray good = FiboRRecord(93, {Level(0.5f)});
    const int countAt = 28 + 512;
    QByteArray huge = good;
    const uint32_t many = 0xFFFFFFFF;
    std::memcpy(huge.data() + countAt, &many, 4);
    QByteArray notANumber = good;
    std::memcpy(notANumber.data() + countAt + 4, &nan, 4);
    QByteArray far = good;
    const float big = 1e20f;
    std::memcpy(far.data() + countAt + 4, &big, 4);
    // A count past any list: the record's end is unknown, the load fails.
    EXPECT_FALSE(LoadRecord(t, huge, 93));
    EXPECT_EQ(t.GetLevelCount(), 3) << "the built-in levels stay";
    // The bytes are all there: a ratio that is no number is left out, one past any drawing is
    // brought to the largest, and the load says so.
    for (const auto& [bad, count, ratio] : {std::tuple{notANumber, 0, 0.0f}, std::tuple{far, 1, 1e6f}}) {
        CToolFiboR mended(f.host);
        CLoadNotesScope notes;
        ASSERT_TRUE(LoadRecord(mended, bad, 93));
        ASSERT_EQ(mended.GetLevelCount(), count);
        if (count)
            EXPECT_EQ(mended.GetLevel(0)->value, ratio);
        ASSERT_EQ(notes.Lines().size(), 1u);
        EXPECT_TRUE(notes.Lines()[0].contains(QStringLiteral("Level 1 Ratio"))) << notes.Lines()[0].toStdString();
    }
    // A NaN anchor price from a file is not kept.
    QByteArray price = good;
    std::memcpy(price.data() + 8, &nan, 4);
    ASSERT_TRUE(LoadRecord(t, price, 93));
    EXPECT_TRUE(std::isfinite(t.Price(1)));
}

TEST(FiboRetracement, SameStyleCopiesTheFirstLevelsStyleAndColourOnly)
{
    ToolFixture f;
    CToolFiboR t(f.host);
    ReplaceLevels(t, {Level(0.2f, 0x0000FF, 1), Level(0.4f, 0x00FF00, 2), Level(0.6f, 0xFF0000, 3)});
    t.GetLevel(2)->line.SetWidthF(3);
    t.SetSameStyle(false);
    EXPECT_EQ(t.GetLevel(1)->line.penStyle, 2) << "clearing changes no level";
    t.SetSameStyle(true);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(t.GetLevel(i)->line.penStyle, 1);
        EXPECT_EQ(t.GetLevel(i)->line.lineColor, 0x0000FFu);
    }
    EXPECT_EQ(t.GetLevel(2)->line.WidthF(), 3.0f);
    EXPECT_FLOAT_EQ(t.GetLevel(2)->value, 0.6f);
}

TEST(FiboRetracement, StoredDefaultsAndSaveAsDefaultSizes)
{
    ToolFixture f;
    const sFiboROptions off{0, 0, 0};
    f.StoreDefault(QStringLiteral("FiboRAppearance2"), &off, sizeof off);
    // A stored level set of two replaces the built-in three.
    const uint32_t two = 2;
    f.StoreDefault(QStringLiteral("FiboR_FiboLevels"), &two, 4);
    const float v = 0.3f;
    f.StoreDefault(QStringLiteral("FiboR_FiboLevel_Value1"), &v, 4);
    CToolFiboR t(f.host);
    EXPECT_EQ(t.Options().extendLines, 0);
    ASSERT_EQ(t.GetLevelCount(), 2);
    EXPECT_FLOAT_EQ(t.GetLevel(1)->value, 0.3f);
    t.SaveAsDefault();
    EXPECT_EQ(f.host.defaults[QStringLiteral("FiboRAppearance")].size(), 428);
    EXPECT_EQ(f.host.defaults[QStringLiteral("FiboRAppearance2")].size(), 3);
    t.SaveDefaultLevels(QStringLiteral("FiboR"));
    EXPECT_EQ(f.host.defaults[QStringLiteral("FiboR_FiboLevel_Line1")].size(), 20);
}

TEST(FiboRetracement, PaintsLinesAndLevelsInTheirColours)
{
    FiboRFixture f;
    f.Make();
    ReplaceLevels(f.tool, {Level(0.5f, 0x00C000)});
    sFiboROptions o{0, 0, 0};
    f.tool.SetOptions(o);
    f.image = f.Painted(f.tool, *f.view);
    // The 100 % line at price 1 runs from x1 to 2 x2 - x1 = 310; the level (55) from x2.
    EXPECT_EQ(PixelAt(f.image, 250, f.view->PriceToY(50)), 0x974B00u);
    EXPECT_EQ(PixelAt(f.image, 250, f.view->PriceToY(55)), 0x00C000u);
    EXPECT_NE(PixelAt(f.image, 150, f.view->PriceToY(55)), 0x00C000u) << "levels start at anchor 2";
    EXPECT_NE(PixelAt(f.image, 330, f.view->PriceToY(50)), 0x974B00u) << "not extended: ends at 310";
    // Anchor 2 before the chart's first bar hides the whole tool and its hits.
    sFiboRParam p = f.tool.Param();
    p.anchors.time2 = Minute(-5);
    f.tool.ApplyParams({reinterpret_cast<const uint8_t*>(&p), sizeof p});
    const QImage hidden = f.Painted(f.tool, *f.view);
    EXPECT_NE(PixelAt(hidden, 250, f.view->PriceToY(50)), 0x974B00u);
    EXPECT_FALSE(f.tool.CheckPoint(0, 110, f.view->PriceToY(50), f.view.get()));
}

// With anchor 2 at the pane's right end the level labels would run under the price scale's value
// labels and the bars drawn after them: they go over the bars, whole in the plot, apart.
TEST(FiboRetracement, LevelLabelsStayInThePlotOverTheBars)
{
    FiboRFixture f;
    f.chart.barWidth = 35;
    f.Make();
    ASSERT_GT(f.X(10), f.pane.GetPlotRect().right()) << "the case needs anchor 2 past the plot";
    CTextRoom room;
    // The bars, drawn after the tool.
    const QImage img = PaintedInRoom(*f.view, room, [](Gdi& dc) { dc.FillSolidRect({0, 0, 400, 200}, 0x000000); });
    const GdiRect plot = GdiRect::FromQRect(f.pane.GetPlotRect());
    ASSERT_FALSE(room.Texts().empty());
    for (size_t i = 0; i < room.Texts().size(); ++i) {
        const CTextRoom::sText& t = room.Texts()[i];
        EXPECT_TRUE(RectInside(t.rect, plot)) << t.text.toStdString();
        for (size_t j = 0; j < i; ++j) {
            const GdiRect& o = room.Texts()[j].rect;
            EXPECT_FALSE(t.rect.left < o.right && o.left < t.rect.right && t.rect.top < o.bottom && o.top < t.rect.bottom)
                << t.text.toStdString() << " meets " << room.Texts()[j].text.toStdString();
        }
        EXPECT_EQ(PixelsOf(img, t.rect, 0x000000), 0) << t.text.toStdString() << " under the bars";
    }
}

// A price label is written only beside a line that is drawn: with anchor 1 at or past the end of
// the 0 and 100 % lines (the chart scrolled back past the swing, or both anchors on one bar, as on
// a Three Line Break chart where a swing's times fall within one line) neither the lines nor
// their prices show; the prices are not pulled into the plot on their own.
TEST(FiboRetracement, PriceLabelsShowOnlyWithTheirLines)
{
    const struct {
        const char* what;
        float barWidth;
        int bar1, bar2;
        bool extend;
        bool shown;
    } cases[] = {
        {"both anchors in the plot", 10, 5, 10, true, true},
        {"anchor 2 past the plot", 35, 5, 10, true, true},
        {"both anchors past the plot", 75, 5, 10, true, false},
        {"both anchors on one bar, not extended", 10, 10, 10, false, false},
        {"both anchors on one bar, extended", 10, 10, 10, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FiboRFixture f;
        f.chart.barWidth = c.barWidth;
        f.Make();
        ReplaceLevels(f.tool, {});
        f.tool.SetOptions({1, 1, uint8_t(c.extend)});
        sFiboRParam p = f.tool.Param();
        p.anchors.time1 = Minute(c.bar1);
        p.anchors.time2 = Minute(c.bar2);
        f.tool.ApplyParams({reinterpret_cast<const uint8_t*>(&p), sizeof p});
        CTextRoom room;
        const QImage img = PaintedInRoom(*f.view, room);
        const GdiRect plot = GdiRect::FromQRect(f.pane.GetPlotRect());
        for (const float price : {50.0f, 60.0f}) {
            const QString label = FormatNumber(price, f.tool.GetDigits());
            const bool written = std::any_of(room.Texts().begin(), room.Texts().end(),
                                             [&](const CTextRoom::sText& t) { return t.text == label; });
            int linePixels = 0;
            for (int x = plot.left; x < f.view->GetPlotRight(); ++x)
                linePixels += PixelAt(img, x, f.view->PriceToY(price)) == 0x974B00u;
            EXPECT_EQ(written, c.shown) << label.toStdString();
            EXPECT_EQ(linePixels > 0, c.shown) << label.toStdString();
        }
    }
}

// A level's price label goes under its line on the chart's ground: the line stays whole from
// anchor 2 on, not hidden under its own label.
TEST(FiboRetracement, LevelLineStaysWholeUnderItsLabels)
{
    FiboRFixture f;
    f.Make();
    sLevelLine l;
    l.Init(2.0f);  // at 40, clear of the anchors' labels
    l.line.lineColor = 0x00C000;
    ReplaceLevels(f.tool, {l});
    CTextRoom room;
    const QImage img = PaintedInRoom(*f.view, room);
    ASSERT_TRUE(std::any_of(room.Texts().begin(), room.Texts().end(),
                            [](const CTextRoom::sText& t) { return t.text == QStringLiteral("40.0000"); }));
    const int y = f.view->PriceToY(40);
    for (int x = f.tool.X(2) + 1; x <= f.tool.X(2) + 60; ++x)
        ASSERT_EQ(PixelAt(img, x, y), 0x00C000u) << "x " << x;
}

} // namespace
} // namespace kh::test
