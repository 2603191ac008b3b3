// HSI: point sizes and level prices as tables, the built-in and stored level sets, the same-style
// flag, hit tests on the base line, the class record at each version gate pinned byte for byte
// with hostile level counts and values refused, and the lines painted in their colours.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "chart/model/objectrecord.h"
#include "tools/hsi.h"
#include "tools/kit/pricetrack.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

TEST(HSI, PointSizeAndLevelPrices)
{
    struct Point {
        int digits;
        double size;
    };
    // The size is ten to the power of minus digits, so 4 gives 0.0001. A negative count is treated
    // like 0 and gives whole points. The tolerance is relative because the sizes span ten decades.
    for (const Point& p : {Point{-1, 1}, Point{0, 1}, Point{4, 1e-4}, Point{9, 1e-9}, Point{10, 1e-10}})
        EXPECT_NEAR(PointSize(p.digits), p.size, p.size * 1e-15) << p.digits;

    struct Row {
        const char* what;
        float base, distance;
        int digits;
        bool buy;
        float price;
    };
    // The price is the base plus or minus the distance times the point size: 1.2 - 55 * 0.0001 =
    // 1.1945 for a sell, and with 0 digits 18000 - 89 = 17911. The comparison allows for float
    // rounding.
    const Row rows[] = {
        {"sell, level 1 below the base", 1.2f, 55, 4, false, 1.1945f},
        {"buy, level 1 above the base", 1.2f, 55, 4, true, 1.2055f},
        {"buy, last built-in level", 1.2f, 4181, 4, true, 1.6181f},
        {"no digits: whole points", 18000, 89, 0, false, 17911},
        {"nine digits", 0.5f, 144, 9, true, 0.500000144f},
        {"a distance far beyond the price range stays finite", 1, 1e30f, 0, true, 1e30f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_FLOAT_EQ(HsiLevelPrice(r.base, r.distance, r.digits, r.buy), r.price);
    }
    // Level numbers in labels count from 1, with S for a sell and R for a buy.
    EXPECT_EQ(HsiLevelLabel(1, false), QStringLiteral("S1"));
    EXPECT_EQ(HsiLevelLabel(10, true), QStringLiteral("R10"));
}

TEST(HSI, NewToolHasTheBuiltInLevelsOrTheStoredSet)
{
    {
        ToolFixture f;
        CToolHSI t(f.host);
        const int distances[] = {55, 89, 144, 233, 377, 610, 987, 1597, 2584, 4181};
        ASSERT_EQ(t.GetLevelCount(), 10);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(t.GetLevel(i)->value, float(distances[i]));
            EXPECT_EQ(t.GetLevel(i)->line.lineColor, 0xDC0000u);
            EXPECT_EQ(t.GetLevel(i)->line.WidthF(), 1.0f);
        }
        EXPECT_TRUE(t.SameStyle());
        // The ten distances of a stored parameter block do not make the levels.
        sHSIParam p;
        p.distances[0] = 7;
        // The stored block does reach the parameters, where the 7 is read back, yet level 1 stays
        // at the built-in 55. The levels have a stored set of their own.
        f.StoreDefault(QStringLiteral("HSIParam"), &p, sizeof p);
        CToolHSI stored(f.host);
        EXPECT_EQ(stored.Param().distances[0], 7);
        EXPECT_EQ(stored.GetLevel(0)->value, 55.0f);
    }
    {
        // "Save as Default" of one tool's levels is the next tool's level set.
        ToolFixture f;
        CToolHSI first(f.host);
        first.GetLevel(0)->value = 21;
        first.RemoveLevel(first.GetLevel(9));
        // The set goes under a key formed from this name; the capped case below writes that key,
        // HSILines_FiboLevels, directly. The next tool reads it on construction, so it has to be
        // saved before that tool is created.
        first.SaveDefaultLevels(QStringLiteral("HSILines"));
        CToolHSI next(f.host);
        ASSERT_EQ(next.GetLevelCount(), 9);
        EXPECT_EQ(next.GetLevel(0)->value, 21.0f);
        // A stored count past any list is cut to the cap.
        const int32_t huge = 0x7FFFFFFF;
        f.StoreDefault(QStringLiteral("HSILines_FiboLevels"), &huge, sizeof huge);
        CToolHSI capped(f.host);
        EXPECT_EQ(capped.GetLevelCount(), CChartObject::kMaxDefaultLevels);
    }
}

// A sell at 80 with no digits (a point is 1): levels at 25, -9, … of which the first shows.
struct HSIFixture : ToolFixture {
    CToolHSI tool{host};
    std::unique_ptr<CChartObjectView> view;
    // The steps depend on their order: the anchor and direction are set first, then saved, patched
    // and loaded again, and the view is placed last so that it shows the final state.
    explicit HSIFixture(bool buy = false, float base = 80)
    {
        tool.AddPoint(Minute(5), base, -1);
        sHSIParam p = tool.Param();
        p.buy = buy;
        tool.ApplyParams({reinterpret_cast<const uint8_t*>(&p), sizeof p});
        // Digits 0 come with the record, as a page of an index would hold it.
        QByteArray rec = Written([&](QIODevice& d) { tool.Save(d); });
        const uint32_t zero = 0;
        // The digits follow 56 bytes of parameters and 512 of name. With 0 in them a distance of
        // 55 is 55 whole prices, which puts level 1 at 80 - 55 = 25, inside the visible range.
        std::memcpy(rec.data() + 56 + 512, &zero, 4);
        EXPECT_TRUE(LoadRecord(tool, rec, 93));
        view = Placed(tool);
    }
};

TEST(HSI, BaseLineIsHitWithinSixPixelsAndNeverRightOfThePlot)
{
    struct Row {
        int dx, dy;
        bool hit;
    };
    // Six pixels above or below still hit and seven do not. The line is also hit 100 pixels left
    // of the anchor, while 300 pixels to the right is past the plot and misses.
    const Row rows[] = {{0, 0, true}, {0, 6, true}, {0, -6, true}, {0, 7, false}, {0, -7, false}, {-100, 0, true},
                        {300, 0, false}};
    HSIFixture f;
    EXPECT_EQ(f.tool.GetDigits(), 0);
    const int y0 = f.view->PriceToY(80);
    for (const Row& r : rows) {
        EXPECT_EQ(f.tool.CheckPoint(0, f.X(5) + r.dx, y0 + r.dy, f.view.get()) != 0, r.hit) << r.dx << "," << r.dy;
        if (r.hit)
            EXPECT_EQ(f.tool.HitPart(), 0);
    }
    // Level lines are not hit.
    EXPECT_FALSE(f.tool.CheckPoint(0, f.X(8), f.view->PriceToY(25), f.view.get()));
}

TEST(HSI, PaintsBaseAndLevelsInTheirColoursAndSameStyleGivesLevelsTheBase)
{
    HSIFixture f;
    // The flag has to be off before the level gets its own colour, so that the two lines can be
    // told apart in the image.
    f.tool.SetSameStyle(false);
    f.tool.GetLevel(0)->line.lineColor = 0x00AA00;
    f.tool.GetLevel(0)->line.SetWidthF(1.0f);
    f.image = f.Painted(f.tool, *f.view);
    const int x = f.X(12);
    EXPECT_EQ(PixelAt(f.image, x, f.view->PriceToY(80)), 0xDC0000u);
    EXPECT_EQ(PixelAt(f.image, x, f.view->PriceToY(25)), 0x00AA00u) << "S1: 80 - 55";
    EXPECT_EQ(PixelAt(f.image, f.X(2), f.view->PriceToY(80)), 0xFFFFFFu) << "nothing left of the anchor";
    // Same style: the level takes the base line's pen, colour included.
    f.tool.SetSameStyle(true);
    // Switching the flag on changes the pen stored in the level itself, so the green set above is
    // gone and not merely hidden during painting.
    EXPECT_EQ(f.tool.GetLevel(0)->line.lineColor, 0xDC0000u);
    f.image = f.Painted(f.tool, *f.view);
    EXPECT_EQ(PixelAt(f.image, x, f.view->PriceToY(25)), 0xDC0000u);
    // A buy puts R1 above the base.
    HSIFixture buy(true, 20);
    EXPECT_EQ(PixelAt(buy.image, x, buy.view->PriceToY(75)), 0xDC0000u);
    EXPECT_EQ(PixelAt(buy.image, x, buy.view->PriceToY(50)), 0xFFFFFFu);
}

TEST(HSI, DropCaptionCursorAndAlertPriceFollowTheBase)
{
    HSIFixture f;
    f.tool.BeginDrag(f.X(5), f.view->PriceToY(80));
    f.tool.MoveTo(f.X(7), f.view->PriceToY(60), Minute(7), 60.4f, f.view.get(), -1);
    EXPECT_EQ(f.tool.Param().time, Minute(7));
    // The dropped price is kept as it is, 60.4; only the caption rounds it to the 0 digits of the
    // tool. The price for alerts is the unrounded one.
    EXPECT_EQ(f.tool.Param().basePrice, 60.4f);
    EXPECT_EQ(f.tool.Caption(), QStringLiteral("Price: 60"));
    EXPECT_EQ(f.tool.GetCursorValueAsText(QStringLiteral("ignored"), 0, f.view.get()), QStringLiteral("\nPrice: 60"));
    EXPECT_EQ(f.tool.GetPriceAtCurrentTime(0), 60.4f);
    // Off the bars the anchor keeps its time.
    f.tool.MoveTo(0, 0, 0, 61, f.view.get(), -1);
    EXPECT_EQ(f.tool.Param().time, Minute(7));
}

// Builds the record by hand for a given version. The count is written as passed, but at most two
// levels follow it, so a larger count gives a record that promises more than it holds. value2 lets
// a caller put a bad number into the second level.
QByteArray HSIRecord(int version, uint32_t count = 2, float value2 = 89)
{
    sHSIParam p;
    p.time = Minute(5);
    p.basePrice = 1.2f;
    p.buy = 1;
    QByteArray b = Bytes(p);
    if (version > 16)
        b += QByteArray(512, '\0');
    if (version > 40)
        b += Le<uint32_t>(5);
    if (version >= 89) {
        // The first value is the same-style flag, here off, and the second the number of levels
        // that follow.
        b += Le<uint32_t>(0) + Le<uint32_t>(count);
        for (uint32_t i = 0; i < std::min<uint32_t>(count, 2); ++i) {
            sLevelLine l;
            l.value = i == 0 ? 34 : value2;
            l.line.lineColor = 0x0000FF;
            l.line.SetWidthF(2);
            b += Bytes(l);
        }
    }
    return b;
}

TEST(HSI, ClassRecordAtEachVersionGate)
{
    struct Row {
        int version;
        qint64 size;
        int digits, levels;
        float first;
        bool same;
    };
    // The sizes add up gate by gate: 56 bytes of parameters, 512 of name above version 16, four of
    // digits above 40, then from 89 eight for flag and count and 24 for each of two levels, 580 +
    // 48. Older records leave the ten built-in levels and the same-style flag as a new tool has
    // them.
    const Row rows[] = {
        {16, 56, 4, 10, 55, true},          {17, 568, 4, 10, 55, true},  {41, 572, 5, 10, 55, true},
        {88, 572, 5, 10, 55, true},         {89, 580 + 48, 5, 2, 34, false}, {93, 580 + 48, 5, 2, 34, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        ToolFixture f;
        CToolHSI t(f.host);
        const QByteArray bytes = HSIRecord(r.version);
        ASSERT_EQ(bytes.size(), r.size);
        qint64 left = -1;
        ASSERT_TRUE(LoadRecord(t, bytes, r.version, &left));
        EXPECT_EQ(left, 0);
        EXPECT_EQ(t.Param().basePrice, 1.2f);
        EXPECT_EQ(t.GetDigits(), r.digits);
        ASSERT_EQ(t.GetLevelCount(), r.levels);
        EXPECT_EQ(t.GetLevel(0)->value, r.first);
        EXPECT_EQ(t.SameStyle(), r.same);
        EXPECT_EQ(t.Caption(), QStringLiteral("Price: ") + (r.digits == 4 ? QStringLiteral("1.2000") : QStringLiteral("1.20000")));
        CToolHSI cut(f.host);
        // One byte is cut at every version, so the field that ends short is a different one from
        // gate to gate: parameters, name, digits or the last level.
        EXPECT_FALSE(LoadRecord(cut, bytes.left(bytes.size() - 1), r.version));
    }
    ToolFixture f;
    CToolHSI t(f.host);
    ASSERT_TRUE(LoadRecord(t, HSIRecord(93), 93));
    EXPECT_EQ(Written([&](QIODevice& d) { t.Save(d); }), HSIRecord(93));
    // The class record is wrapped by the object record: the -1 passed in, the value 12, the class
    // name padded to 512 bytes, and a zero after the class data. The six bytes copied below are
    // the three UTF-16 units of the name.
    const QByteArray rec = Written([&](QIODevice& d) { WriteObjectRecord(d, t, -1, eObjectSection::PageTools); });
    QByteArray name(512, '\0');
    std::memcpy(name.data(), u"HSI", 6);
    EXPECT_EQ(rec, Le<int32_t>(-1) + Le<uint32_t>(12) + name + HSIRecord(93) + Le<uint32_t>(0));
}

TEST(HSI, HostileLevelBlocksAreRefusedAndValuesMadeFinite)
{
    ToolFixture f;
    {
        // A count past the cap, or more records than the file holds: the load fails and the
        // tool keeps its levels.
        CToolHSI t(f.host);
        // The failed load has to leave the ten built-in levels in place, so the count must be
        // judged before the old list is dropped.
        EXPECT_FALSE(LoadRecord(t, HSIRecord(93, 0xFFFFFFFF), 93));
        EXPECT_EQ(t.GetLevelCount(), 10);
        CToolHSI shortOne(f.host);
        // A count of 3 with two levels present ends in the middle of the list. Levels already read
        // must not replace the old ones.
        EXPECT_FALSE(LoadRecord(shortOne, HSIRecord(93, 3), 93));
        EXPECT_EQ(shortOne.GetLevelCount(), 10);
    }
    {
        CToolHSI t(f.host);
        // A value that is not a number does not fail the load, unlike a bad count. It becomes 0,
        // and the level stays in the list.
        ASSERT_TRUE(LoadRecord(t, HSIRecord(93, 2, std::numeric_limits<float>::quiet_NaN()), 93));
        EXPECT_EQ(t.GetLevel(1)->value, 0.0f);
        CToolHSI none(f.host);
        // A count of 0 is valid and gives an empty list, not the built-in set. The base line must
        // still be hit without any levels.
        ASSERT_TRUE(LoadRecord(none, HSIRecord(93, 0), 93));
        EXPECT_EQ(none.GetLevelCount(), 0);
        auto view = f.Placed(none, true);
        EXPECT_TRUE(none.CheckPoint(0, 200, view->PriceToY(1.2f), view.get()));
    }
}

TEST(HSI, CloneCarriesTheLevelsAndFarCoordinatesPaintWithoutHarm)
{
    HSIFixture f;
    f.tool.SetSameStyle(false);
    f.tool.GetLevel(2)->value = 7;
    f.tool.RemoveLevel(f.tool.GetLevel(9));
    CToolHSI clone(f.host);
    // The clone already has its view when the state is copied, so CopyFrom has to work on a tool
    // in use. Parameters, edited and removed levels and the same-style flag must all arrive.
    auto view = clone.CreateView(&f.chart);
    clone.CopyFrom(f.tool);
    EXPECT_EQ(std::memcmp(&clone.Param(), &f.tool.Param(), sizeof(sHSIParam)), 0);
    ASSERT_EQ(clone.GetLevelCount(), 9);
    EXPECT_EQ(clone.GetLevel(2)->value, 7.0f);
    EXPECT_FALSE(clone.SameStyle());

    // The lowest and highest times meet huge prices of both signs. Nothing is compared here: the
    // cases pass when placing, painting and the hit test return, as overflow in the pixel
    // conversion could otherwise stop the run.
    for (FILETIME time : {FILETIME(0), ~FILETIME(0)}) {
        for (float base : {1e30f, -1e30f}) {
            ToolFixture g;
            CToolHSI t(g.host);
            t.AddPoint(time, base, -1);
            auto v = g.Placed(t, true);
            t.CheckPoint(0, 100, 100, v.get());
        }
    }
}

} // namespace
} // namespace kh::test
