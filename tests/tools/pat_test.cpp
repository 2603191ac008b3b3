// The trade plan: its levels as a table, the lines painted in their records' colours, the hit
// test on the base line, the drop, and the class record at each version gate byte for byte.

#include <gtest/gtest.h>

#include <limits>

#include "chart/model/objectrecord.h"
#include "tools/pat.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

TEST(TradePlan, LevelsFromTheBaseAndTheEnterLine)
{
    struct Row {
        const char* what;
        float base;
        bool buy;
        int32_t enter, stop, limit;
        int digits;
        float e, s, l;
    };
    const Row rows[] = {
        {"buy with the defaults", 1.3f, true, 50, 25, 25, 4, 1.3050f, 1.3025f, 1.3075f},
        {"sell with the defaults", 1.3f, false, 50, 25, 25, 4, 1.2950f, 1.2975f, 1.2925f},
        {"negative enter puts Enter on the other side", 1.3f, true, -50, 25, 25, 4, 1.2950f, 1.2925f, 1.2975f},
        {"no digits: whole points", 18000, true, 50, 20, 40, 0, 18050, 18030, 18090},
        {"zero distances", 1.3f, false, 0, 0, 0, 2, 1.3f, 1.3f, 1.3f},
        {"a distance beyond any price stays finite", 0, true, std::numeric_limits<int32_t>::max(), 0, 0, 0, 2147483648.0f,
         2147483648.0f, 2147483648.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        sPATParam p;
        p.basePrice = r.base;
        p.buy = r.buy;
        p.enter = r.enter;
        p.stop = r.stop;
        p.limit = r.limit;
        const sPlanLevels plan = PlanLevels(p, r.digits);
        // These decimals have no exact float form, so the comparison allows a few units in the
        // last place. The largest int32, 2147483647, likewise becomes 2147483648 as a float.
        EXPECT_FLOAT_EQ(plan.enter, r.e);
        EXPECT_FLOAT_EQ(plan.stop, r.s);
        EXPECT_FLOAT_EQ(plan.limit, r.l);
    }
}

// A buy at 20 with no digits and distances 30, 10, 20: Enter 50, Stop 40, Limit 70.
struct PlanFixture : ToolFixture {
    // The tool uses the base fixture's host, which is built first. The view is declared after the
    // tool and so is destroyed before it.
    CToolPAT tool{host};
    std::unique_ptr<CChartObjectView> view;
    PlanFixture()
    {
        tool.AddPoint(Minute(5), 20, -1);
        sPATParam p = tool.Param();
        p.buy = 1;
        p.enter = 30;
        p.stop = 10;
        p.limit = 20;
        tool.ApplyParams({reinterpret_cast<const uint8_t*>(&p), sizeof p});
        QByteArray rec = Written([&](QIODevice& d) { tool.Save(d); });
        const uint32_t zero = 0;
        // The digits follow the 28-byte block and the 512-byte name, at offset 540. Setting them
        // to 0 in a saved record and loading it again makes the distances whole prices.
        std::memcpy(rec.data() + 28 + 512, &zero, 4);
        EXPECT_TRUE(LoadRecord(tool, rec, 93));
        view = Placed(tool, true);
    }
};

TEST(TradePlan, PaintsEachLineInItsRecordsColourFromTheAnchorOn)
{
    PlanFixture f;
    const int x = f.X(12);
    EXPECT_EQ(PixelAt(f.image, x, f.view->PriceToY(20)), 0x0000DCu) << "Base";
    EXPECT_EQ(PixelAt(f.image, x, f.view->PriceToY(50)), 0xDC0000u) << "Enter";
    EXPECT_EQ(PixelAt(f.image, x, f.view->PriceToY(40)), 0x00DC00u) << "Stop";
    EXPECT_EQ(PixelAt(f.image, x, f.view->PriceToY(70)), 0x00DC00u) << "Limit";
    // Bar 2 lies before the anchor at bar 5, so the background must show even at Enter's height.
    EXPECT_EQ(PixelAt(f.image, f.X(2), f.view->PriceToY(50)), 0xFFFFFFu) << "nothing left of the anchor";
    // The view's own records rule: a blue Stop.
    std::vector<uint8_t> look = f.view->Appearance();
    // Four line records of 20 bytes each. The copy below reads all 80, so a shorter block must
    // stop the test first.
    ASSERT_EQ(look.size(), 80u);
    sPATAppearance a;
    std::memcpy(&a, look.data(), sizeof a);
    a.lines[2].lineColor = 0xFF0000;
    f.view->SetAppearance(&a, sizeof a);
    // Changing the appearance does not alter the image already painted, so it has to be painted
    // again before the pixel is read.
    f.image = f.Painted(f.tool, *f.view);
    EXPECT_EQ(PixelAt(f.image, x, f.view->PriceToY(40)), 0xFF0000u);
}

TEST(TradePlan, HitOnlyOnTheBaseLineAndDroppedWhole)
{
    PlanFixture f;
    const int y0 = f.view->PriceToY(20);
    EXPECT_TRUE(f.tool.CheckPoint(0, f.X(8), y0 + 6, f.view.get()));
    EXPECT_FALSE(f.tool.CheckPoint(0, f.X(8), y0 - 7, f.view.get()));
    EXPECT_FALSE(f.tool.CheckPoint(0, f.X(8), f.view->PriceToY(50), f.view.get())) << "Enter is not hit";
    EXPECT_FALSE(f.tool.CheckPoint(0, 401, y0, f.view.get()));
    f.tool.BeginDrag(f.X(8), y0);
    // The drop sets the time and the base price together. Enter, Stop and Limit are kept as
    // distances, so they move along with the base.
    f.tool.MoveTo(f.X(9), y0 - 20, Minute(6), 30, f.view.get(), -1);
    EXPECT_EQ(f.tool.Param().time, Minute(6));
    EXPECT_EQ(f.tool.Param().basePrice, 30.0f);
    EXPECT_EQ(f.tool.Caption(), QStringLiteral("Price: 30"));
    EXPECT_EQ(f.tool.GetCursorValueAsText(QString(), 0, f.view.get()), QStringLiteral("\nPrice: 30"));
    // The price given for the plan is that of its base line, not of Enter.
    EXPECT_EQ(f.tool.GetPriceAtCurrentTime(0), 30.0f);
}

QByteArray PlanRecord(int version)
{
    sPATParam p;
    p.time = Minute(5);
    p.basePrice = 1.3f;
    p.buy = 1;
    p.enter = -50;
    QByteArray b = Bytes(p);
    if (version > 16) {
        QByteArray name(512, '\0');
        // A name that is not all zeros shows up in the byte comparison if loading or saving loses
        // it.
        name[0] = 'K';
        b += name;
    }
    if (version > 40)
        b += Le<uint32_t>(5);
    return b;
}

TEST(TradePlan, ClassRecordAtEachVersionGate)
{
    struct Row {
        int version;
        qint64 size;
        int digits;
    };
    // The versions stand on both sides of each gate: 16 and 17 for the name, 40 and 41 for the
    // digits. The digits are 5 in the record, so a tool that skipped them would show its default
    // 4.
    for (const Row& r : {Row{16, 28, 4}, Row{17, 540, 4}, Row{40, 540, 4}, Row{41, 544, 5}, Row{93, 544, 5}}) {
        SCOPED_TRACE(r.version);
        ToolFixture f;
        CToolPAT t(f.host);
        const QByteArray bytes = PlanRecord(r.version);
        ASSERT_EQ(bytes.size(), r.size);
        qint64 left = -1;
        ASSERT_TRUE(LoadRecord(t, bytes, r.version, &left));
        EXPECT_EQ(left, 0);
        EXPECT_EQ(t.Param().enter, -50);
        EXPECT_EQ(t.GetDigits(), r.digits);
        CToolPAT cut(f.host);
        EXPECT_FALSE(LoadRecord(cut, bytes.left(bytes.size() - 1), r.version));
    }
    ToolFixture f;
    CToolPAT t(f.host);
    ASSERT_TRUE(LoadRecord(t, PlanRecord(93), 93));
    EXPECT_EQ(Written([&](QIODevice& d) { t.Save(d); }), PlanRecord(93));
    const QByteArray rec = Written([&](QIODevice& d) { WriteObjectRecord(d, t, -1, eObjectSection::PageTools); });
    QByteArray name(512, '\0');
    // Six bytes are the three UTF-16 characters; the rest of the 512-byte field stays zero.
    std::memcpy(name.data(), u"PAT", 6);
    EXPECT_EQ(rec, Le<int32_t>(-1) + Le<uint32_t>(13) + name + PlanRecord(93) + Le<uint32_t>(0));
    EXPECT_EQ(t.GetAppearanceSize(93), 80u);
    // A NaN base from a file is not taken.
    QByteArray nan = PlanRecord(93);
    const float bad = std::numeric_limits<float>::quiet_NaN();
    // The base price sits at offset 8, after the 8-byte time. The record still loads, but the base
    // stays 0.
    std::memcpy(nan.data() + 8, &bad, 4);
    CToolPAT n(f.host);
    ASSERT_TRUE(LoadRecord(n, nan, 93));
    EXPECT_EQ(n.Param().basePrice, 0.0f);
}

TEST(TradePlan, FarCoordinatesPaintWithoutHarm)
{
    for (FILETIME time : {FILETIME(0), ~FILETIME(0)}) {
        // The smallest int32 has no positive counterpart, so negating it as an int would overflow.
        for (int32_t enter : {0, std::numeric_limits<int32_t>::min()}) {
            ToolFixture f;
            CToolPAT t(f.host);
            t.AddPoint(time, 1e30f, -1);
            sPATParam p = t.Param();
            p.enter = enter;
            t.ApplyParams({reinterpret_cast<const uint8_t*>(&p), sizeof p});
            auto view = f.Placed(t, true);
            // The result is not checked: the case passes if painting and hit testing get through
            // these values.
            t.CheckPoint(0, 100, 100, view.get());
        }
    }
}

} // namespace
} // namespace kh::test
