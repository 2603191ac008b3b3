// Andrew's Pitchfork: its lines and its hit test as tables of numbers, creation and drops, the
// class record at each version gate pinned byte for byte with damaged level lists refused, and
// the lines drawn in their colours.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "core/kit/helpers.h"
#include "chart/model/paramfix.h"
#include "tools/kit/leveltool.h"
#include "tools/pitchfork.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

TEST(Pitchfork, LinesAndLevelsAsNumbers)
{
    struct Row {
        const char* what;
        double x1, y1, x2, y2, x3, y3;
        double slope, medianEndY, tine2EndY, tine3EndY;
    };
    // R = 400 throughout.
    const Row rows[] = {
        {"rising median", 0, 100, 100, 40, 100, 80, -0.4, -60, -80, -40},
        {"flat median", 0, 50, 200, 30, 200, 70, 0, 50, 30, 70},
        {"three anchors at one x: slope 1 and the lines still reach R", 100, 50, 100, 30, 100, 70, 1.0, 350, 330, 370},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const sPitchforkLines g = PitchforkGeometry(r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, 400);
        EXPECT_DOUBLE_EQ(g.slope, r.slope);
        EXPECT_DOUBLE_EQ(g.median.x2, 400);
        EXPECT_DOUBLE_EQ(g.median.y2, r.medianEndY);
        EXPECT_DOUBLE_EQ(g.tine2.y2, r.tine2EndY);
        EXPECT_DOUBLE_EQ(g.tine3.y2, r.tine3EndY);
        EXPECT_DOUBLE_EQ(g.base.x1, r.x2);
        EXPECT_DOUBLE_EQ(g.base.y2, r.y3);
        // Level 1 lies on the tines, level 0 on the median's midpoint, 0.5 halfway.
        const auto [on3, on2] = PitchforkLevel(g, r.x2, r.y2, r.x3, r.y3, 1.0, 400);
        EXPECT_DOUBLE_EQ(on3.y1, r.y3);
        EXPECT_DOUBLE_EQ(on3.y2, r.tine3EndY);
        EXPECT_DOUBLE_EQ(on2.y2, r.tine2EndY);
        const auto [mid3, mid2] = PitchforkLevel(g, r.x2, r.y2, r.x3, r.y3, 0.0, 400);
        EXPECT_DOUBLE_EQ(mid3.x1, g.mx);
        EXPECT_DOUBLE_EQ(mid2.y1, g.my);
        const auto [half3, half2] = PitchforkLevel(g, r.x2, r.y2, r.x3, r.y3, 0.5, 400);
        EXPECT_DOUBLE_EQ(half3.y1, (g.my + r.y3) / 2);
        EXPECT_DOUBLE_EQ(half2.y2, (g.median.y2 + r.tine2EndY) / 2);
    }
}

// The pitchfork's hit test on its anchor pixels with the median's slope: no hit right of the
// plot end; anchors 1, 2, 3 as squares of the tolerance, in that order; else part 0 within the
// tolerance of the line through anchor 1 (left of it too); -1: no hit.
TEST(Pitchfork, ThreeAnchorHitTable)
{
    sAnchorPixels px;
    px.x[0] = 100, px.y[0] = 100;
    px.x[1] = 200, px.y[1] = 60;
    px.x[2] = 200, px.y[2] = 140;
    px.slope = 0.25;  // the median falls 1 px every 4
    struct Row {
        const char* what;
        int x, y, part;
    };
    const Row rows[] = {
        {"anchor 1", 100, 100, 1},
        {"anchor 1 corner", 106, 94, 1},
        {"anchor 2", 205, 55, 2},
        {"anchor 3", 194, 146, 3},
        {"median away from anchors", 300, 150, 0},
        {"median, 6 above", 300, 144, 0},
        {"median, 7 above misses", 300, 143, -1},
        {"median left of anchor 1", 20, 80, 0},
        {"the run along the median is truncated: 2.75 -> 2", 111, 96, 0},
        {"right of the plot end", 401, 175, -1},
        {"beside a tine is no hit", 300, 85, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(WholeAnchorHit(px, px.slope, 400, r.x, r.y), r.part);
    }
}

// Anchors at bars 2, 8, 8 and prices 50, 70, 30: the median is flat at 50.
struct ForkFixture : ToolFixture {
    CToolPitchfork tool{host};
    std::unique_ptr<CChartObjectView> view;
    void Make(bool selected = false)
    {
        EXPECT_FALSE(tool.AddPoint(Minute(2), 50, 1));
        EXPECT_EQ(tool.CreationStage(), 1);
        EXPECT_FALSE(tool.AddPoint(Minute(8), 70, -1));
        EXPECT_EQ(tool.CreationStage(), 2);
        EXPECT_TRUE(tool.AddPoint(Minute(8), 30, 2));
        EXPECT_EQ(tool.CreationStage(), 0);
        view = Placed(tool, selected);
    }
};

TEST(Pitchfork, ThreeClicksPlaceTheAnchorsWithTheirSnapCodes)
{
    ForkFixture f;
    f.Make();
    EXPECT_EQ(f.tool.Time(1), Minute(2));
    EXPECT_EQ(f.tool.Price(2), 70);
    EXPECT_EQ(f.tool.Price(3), 30);
    EXPECT_EQ(f.tool.Attach(1), 1);
    EXPECT_EQ(f.tool.Attach(2), -1);
    EXPECT_EQ(f.tool.Attach(3), 2);
    EXPECT_EQ(f.tool.GetLastTime(), Minute(2));
    EXPECT_EQ(f.tool.GetEndTime(), Minute(14));
    // The built-in levels: 0.5 and 2, dashed purple.
    ASSERT_EQ(f.tool.GetLevelCount(), 2);
    EXPECT_EQ(f.tool.GetLevel(1)->value, 2.0f);
    EXPECT_EQ(f.tool.GetLevel(0)->line.penStyle, 1);
    EXPECT_EQ(f.tool.GetLevel(0)->line.lineColor, 0x800080u);
    EXPECT_EQ(f.tool.GetDisplayName(), QStringLiteral("Andrew's Pitchfork"));
}

// Pixels of that colour along the row of `price` from bar `from` to the plot's end, one pixel
// above or below (float y rounds either way; dashed lines show in pieces).
int RunOf(const ToolFixture& f, const CChartObjectView& view, int from, float price, COLORREF colour)
{
    int n = 0;
    const int y = view.PriceToY(price);
    for (int x = f.X(from); x < 400; ++x)
        for (int dy = -1; dy <= 1; ++dy)
            if (PixelAt(f.image, x, y + dy) == colour) {
                ++n;
                break;
            }
    return n;
}

TEST(Pitchfork, PaintsMedianTinesAndLevelsInTheirColours)
{
    ForkFixture f;
    f.Make();
    const int span = 400 - f.X(8);
    EXPECT_GE(RunOf(f, *f.view, 2, 50, 0x808080u), (400 - f.X(2)) * 2 / 3);  // median, a pixel off in parts
    EXPECT_GE(RunOf(f, *f.view, 8, 70, 0x808080u), span - 1);          // tine through anchor 2
    EXPECT_GE(RunOf(f, *f.view, 8, 30, 0x808080u), span - 1);          // tine through anchor 3
    // Levels 0.5 and 2, dashed: halfway to the tines and as far outside.
    for (float price : {60.0f, 40.0f, 90.0f, 10.0f}) {
        SCOPED_TRACE(price);
        EXPECT_GT(RunOf(f, *f.view, 8, price, 0x800080u), span / 3);
        EXPECT_LT(RunOf(f, *f.view, 8, price, 0x800080u), span);
    }
    // The base from anchor 2 to 3: upright at bar 8.
    EXPECT_EQ(PixelAt(f.image, f.X(8), f.view->PriceToY(50)), 0x808080u);
}

TEST(Pitchfork, HitsOnEveryPaintAndNotWhenNotDrawn)
{
    ForkFixture f;
    f.Make(false);  // never painted selected: its anchors still answer
    EXPECT_TRUE(f.tool.CheckPoint(0, f.X(8), f.view->PriceToY(70), f.view.get()));
    EXPECT_EQ(f.tool.HitPart(), 2);
    EXPECT_TRUE(f.tool.CheckPoint(0, f.X(12), f.view->PriceToY(50), f.view.get()));
    EXPECT_EQ(f.tool.HitPart(), 0);
    CToolPitchfork fresh(f.host);
    EXPECT_FALSE(fresh.CheckPoint(0, f.X(12), f.view->PriceToY(50), f.view.get()));
}

TEST(Pitchfork, DropsMoveTheHeldPart)
{
    struct Row {
        const char* what;
        int part, dx, dy;
        FILETIME t1, t2, t3;
        float p1, p2, p3;
        int attach1, attach3;
    };
    // 20 px a bar, 2 px a unit of price.
    const Row rows[] = {
        {"whole tool: anchors 1 and 2 by two bars and 20 px up, anchor 3 stays", 0, 40, -20, Minute(4), Minute(10), Minute(8), 0, 0, 30, -1, -1},
        {"anchor 3 to the drop", 3, 0, 0, Minute(2), Minute(8), Minute(5), 50, 70, 33, 1, 2},
        {"anchor 1 to the drop", 1, 0, 0, Minute(5), Minute(8), Minute(8), 33, 70, 30, 2, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ForkFixture f;
        f.Make();
        const int gx = r.part == 0 ? f.X(12) : r.part == 1 ? f.X(2) : f.X(8);
        const int gy = f.view->PriceToY(r.part == 3 ? 30 : 50);
        ASSERT_TRUE(f.tool.CheckPoint(0, gx, gy, f.view.get()));
        ASSERT_EQ(f.tool.HitPart(), r.part);
        f.tool.BeginDrag(gx, gy);
        f.tool.MoveTo(gx + r.dx, gy + r.dy, Minute(5), 33, f.view.get(), 2);
        EXPECT_EQ(f.tool.Time(1), r.t1);
        EXPECT_EQ(f.tool.Time(2), r.t2);
        EXPECT_EQ(f.tool.Time(3), r.t3);
        // A whole-tool drop takes the prices at the anchors' pixels moved by dy.
        EXPECT_FLOAT_EQ(f.tool.Price(1), r.part ? r.p1 : f.view->YToPrice(f.view->PriceToY(50) + r.dy));
        EXPECT_FLOAT_EQ(f.tool.Price(2), r.part ? r.p2 : f.view->YToPrice(f.view->PriceToY(70) + r.dy));
        EXPECT_FLOAT_EQ(f.tool.Price(3), r.p3);
        EXPECT_EQ(f.tool.Attach(1), r.attach1);
        EXPECT_EQ(f.tool.Attach(3), r.attach3);
    }
}

TEST(Pitchfork, CursorTextFollowsTheLineThroughAnchorsOneAndTwo)
{
    ForkFixture f;
    f.Make();
    // From 50 at bar 2 to 70 at bar 8: at bar 5 the line stands at 60.
    EXPECT_EQ(f.tool.GetCursorValueAsText(QStringLiteral("T"), Minute(5), f.view.get()),
              QStringLiteral("Andrew's Pitchfork\n\nT\n\n60.0000"));
}

// The class record: block, name, (periods and attachments), levels, digits.
QByteArray ForkRecord(int version, uint32_t count = 1, bool shortLevel = false)
{
    sPitchforkParam p;
    p.time1 = Minute(2), p.price1 = 50;
    p.time2 = Minute(8), p.price2 = 70;
    p.time3 = Minute(8), p.price3 = 30;
    QByteArray b = Bytes(p);
    QByteArray name(512, '\0');
    name[0] = 'K';
    b += name;
    if (version > 54)
        b += Le<uint32_t>(60) + Le<uint32_t>(60) + Le<uint32_t>(1440) + Le<int32_t>(1) + Le<int32_t>(-1) + Le<int32_t>(2);
    b += Le<uint32_t>(count);
    for (uint32_t i = 0; i < std::min(count, 3u); ++i) {
        sLevelLine l;
        l.Init(0.25f * float(i + 1));
        l.line.lineColor = 0x112233;
        b += shortLevel && i == 0 ? Bytes(l).left(10) : Bytes(l);
    }
    if (version > 40)
        b += Le<uint32_t>(2);
    return b;
}

TEST(Pitchfork, ClassRecordAtEachVersionGate)
{
    struct Row {
        int version;
        qint64 size;
        uint32_t period3;
        int attach3, digits;
    };
    const Row rows[] = {
        {40, 36 + 512 + 4 + 24, kUnknownAnchorPeriod, -1, 4},
        {54, 36 + 512 + 4 + 24 + 4, kUnknownAnchorPeriod, -1, 2},
        {55, 36 + 512 + 24 + 4 + 24 + 4, 1440, 2, 2},
        {93, 580 + 24, 1440, 2, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        ToolFixture f;
        CToolPitchfork t(f.host);
        const QByteArray bytes = ForkRecord(r.version);
        ASSERT_EQ(bytes.size(), r.size);
        qint64 left = -1;
        ASSERT_TRUE(LoadRecord(t, bytes, r.version, &left));
        EXPECT_EQ(left, 0);
        EXPECT_EQ(t.Price(3), 30);
        EXPECT_EQ(t.Period(3), r.period3);
        EXPECT_EQ(t.Attach(3), r.attach3);
        EXPECT_EQ(t.GetDigits(), r.digits);
        ASSERT_EQ(t.GetLevelCount(), 1);  // the record's list replaces the built-in one
        EXPECT_EQ(t.GetLevel(0)->line.lineColor, 0x112233u);
        CToolPitchfork cut(f.host);
        EXPECT_FALSE(LoadRecord(cut, bytes.left(bytes.size() - 1), r.version));
    }
    ToolFixture f;
    CToolPitchfork t(f.host);
    ASSERT_TRUE(LoadRecord(t, ForkRecord(93, 3), 93));
    EXPECT_EQ(Written([&](QIODevice& d) { t.Save(d); }), ForkRecord(93, 3));
}

TEST(Pitchfork, DamagedLevelListsAndPricesAreRefused)
{
    ToolFixture f;
    // A count no list has, and a level record cut short: the tool fails instead of reading on.
    CToolPitchfork huge(f.host);
    EXPECT_FALSE(LoadRecord(huge, ForkRecord(93, 0xFFFFFFFFu), 93));
    CToolPitchfork cut(f.host);
    EXPECT_FALSE(LoadRecord(cut, ForkRecord(93, 1, true), 93));
    // NaN and far prices are held to finite ones.
    QByteArray bytes = ForkRecord(93);
    const float nan = std::numeric_limits<float>::quiet_NaN(), far = 1e38f;
    std::memcpy(bytes.data() + 8, &nan, 4);
    std::memcpy(bytes.data() + 20, &far, 4);
    CToolPitchfork t(f.host);
    ASSERT_TRUE(LoadRecord(t, bytes, 93));
    EXPECT_EQ(t.Price(1), 0.0f);
    EXPECT_EQ(t.Price(2), CKitTool::kMaxPrice);
    auto view = f.Placed(t, true);
    t.CheckPoint(0, 100, 100, view.get());
}

TEST(Pitchfork, LevelRatiosFromAFileAreMendedLikeTheOtherLevelTools)
{
    // The first level's ratio sits after the block, the name, the periods and the count.
    constexpr int ratioAt = 36 + 512 + 24 + 4;
    struct Row {
        const char* what;
        float ratio;
        int count;
        float kept;
    };
    const Row rows[] = {
        {"a ratio that is no number is left out", std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {"a ratio past any drawing is brought to the largest", 1e20f, 1, kMaxLevelRatio},
        {"and the most negative to the least", -1e20f, 1, -kMaxLevelRatio},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QByteArray bytes = ForkRecord(93);
        std::memcpy(bytes.data() + ratioAt, &r.ratio, 4);
        ToolFixture f;
        CToolPitchfork t(f.host);
        CLoadNotesScope notes;
        ASSERT_TRUE(LoadRecord(t, bytes, 93));
        ASSERT_EQ(t.GetLevelCount(), r.count);
        if (r.count)
            EXPECT_EQ(t.GetLevel(0)->value, r.kept);
        ASSERT_EQ(notes.Lines().size(), 1u);
        EXPECT_TRUE(notes.Lines()[0].contains(QStringLiteral("Level 1 Ratio"))) << notes.Lines()[0].toStdString();
    }
}

} // namespace
} // namespace kh::test
