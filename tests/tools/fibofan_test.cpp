// The Fibonacci fan: the rays' geometry as a table, creation without reordering, hit tests on the
// base line, the class record byte for byte with hostile level blocks, and painting with labels.

#include <gtest/gtest.h>

#include "indicators/kit/levellist.h"
#include "tools/fibofan.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

TEST(FiboFan, RayGeometry)
{
    struct Row {
        double x1, x2, right;
        float p1, p2, ratio;
        double end;
    };
    const Row rows[] = {
        {100, 200, 500, 100, 110, 0.5f, 120},   // v = 105; 100 + 400 * 5 / 100
        {100, 200, 500, 100, 110, 0, 140},      // through anchor 2
        {100, 200, 500, 100, 110, 1, 100},      // the horizontal through anchor 1
        {100, 100, 500, 100, 110, 0.5f, 105},   // same bar: the level price itself
        {200, 100, 500, 100, 110, 0.5f, 85},    // anchor 2 left: the ray slopes back across the origin
    };
    for (const Row& r : rows)
        EXPECT_NEAR(fan::RayEndPrice(r.x1, r.x2, r.right, r.p1, r.p2, r.ratio), r.end, 1e-9) << r.x1 << " " << r.ratio;
}

TEST(FiboFan, ClicksAreNotReorderedAndHitsAreOnTheBaseLine)
{
    ToolFixture f;
    CToolFiboFan t(f.host);
    EXPECT_FALSE(t.AddPoint(Minute(10), 60, 1));
    EXPECT_TRUE(t.AddPoint(Minute(5), 50, 1));
    EXPECT_EQ(t.Time(1), Minute(10));
    EXPECT_EQ(t.Time(2), Minute(5));
    auto view = f.Placed(t);
    const int x1 = t.X(1), y1 = t.Y(1), x2 = t.X(2), y2 = t.Y(2);
    struct Row {
        int x, y, part;
    };
    const int xm = (x1 + x2) / 2, ym = y1 + int((xm - x1) * double(y2 - y1) / (x2 - x1));
    for (const Row& r : {Row{x1, y1, 1}, Row{x2 + 6, y2 - 6, 2}, Row{xm, ym, 0}, Row{xm, ym + 7, -1}, Row{401, y1, -1}}) {
        const int hit = t.CheckPoint(0, r.x, r.y, view.get());
        EXPECT_EQ(hit ? t.HitPart() : -1, r.part) << r.x << "," << r.y;
    }
}

QByteArray FanRecord(int version)
{
    sAnchorPair p{Minute(5), 50, Minute(10), 60};
    QByteArray b = Bytes(p) + QByteArray(512, '\0') + Le<uint32_t>(1);
    sLevelLine l;
    l.Init(0.25f);
    b += Bytes(l);
    if (version > 40)
        b += Le<uint32_t>(2);
    return b;
}

TEST(FiboFan, ClassRecordAlwaysCarriesNameAndLevels)
{
    for (int version : {16, 40, 41, 93}) {
        SCOPED_TRACE(version);
        ToolFixture f;
        CToolFiboFan t(f.host);
        const QByteArray bytes = FanRecord(version);
        EXPECT_EQ(bytes.size(), version > 40 ? 544 + 24 : 540 + 24);
        qint64 left = -1;
        ASSERT_TRUE(LoadRecord(t, bytes, version, &left));
        EXPECT_EQ(left, 0);
        ASSERT_EQ(t.GetLevelCount(), 1);
        EXPECT_FLOAT_EQ(t.GetLevel(0)->value, 0.25f);
        EXPECT_EQ(t.GetDigits(), version > 40 ? 2 : 4);
        CToolFiboFan cut(f.host);
        EXPECT_FALSE(LoadRecord(cut, bytes.left(bytes.size() - 1), version));
        if (version == 93)
            EXPECT_EQ(Written([&](QIODevice& d) { t.Save(d); }), bytes);
    }
}

TEST(FiboFan, RaysRunToThePlotsEndAndOnlyMarkedLevelsGetALabel)
{
    ToolFixture f;
    CToolFiboFan t(f.host);
    t.AddPoint(Minute(5), 50, -1);
    t.AddPoint(Minute(10), 60, -1);
    sLevelLine shown, quiet;
    shown.Init(0.5f);
    shown.line.lineColor = 0x00C000;
    quiet.Init(1.0f);
    quiet.line.lineColor = 0xC00000;
    quiet.line.showMarker = 0;
    ReplaceLevels(t, {shown, quiet});
    auto view = f.Placed(t);
    // The 0.5 ray passes 55 on anchor 2's vertical; the 1.0 ray is flat at 50.
    const auto near = [&](int x, int y, COLORREF c) {
        return PixelAt(f.image, x, y - 1) == c || PixelAt(f.image, x, y) == c || PixelAt(f.image, x, y + 1) == c;
    };
    EXPECT_TRUE(near(t.X(2), view->PriceToY(55), 0x00C000u));
    EXPECT_TRUE(near(300, view->PriceToY(50), 0xC00000u));
    // At the plot's end the marked level has its label box, the other only its line.
    const auto count = [&](COLORREF c) {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            n += PixelAt(f.image, 396, y) == c;
        return n;
    };
    EXPECT_GE(count(0x00C000u), 5);
    EXPECT_LE(count(0xC00000u), 2);
    // The base line is dashed grey: some pixels between the anchors are grey.
    int grey = 0;
    for (int x = t.X(1) + 1; x < t.X(2); ++x)
        grey += PixelAt(f.image, x, t.Y(1) + int((x - t.X(1)) * double(t.Y(2) - t.Y(1)) / (t.X(2) - t.X(1)))) == 0x808080u;
    EXPECT_GT(grey, 10);
}

} // namespace
} // namespace kh::test
