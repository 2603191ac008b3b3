// The wave count: labels and hit rectangles as tables, points placed by clicks and dragged one by
// one, circles and labels in their colours, and the class record with its points pinned byte for
// byte, damaged counts and labels refused or held.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "tools/kit/logfont.h"
#include "tools/wave.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

// The index n counts from zero, so digits give n + 1 (11 gives "12"). Roman numerals stop at the
// tenth, so index 11 still reads "X". Letters do not wrap: index 26 is one past 'z' in the
// character table, which is "{". A style that is none of the named ones, here 7, falls back to
// digits, so index 4 reads "5".
TEST(Wave, LabelsTable)
{
    struct Row {
        uint32_t style, n;
        const char16_t* label;
    };
    const Row rows[] = {
        {kWaveDigits, 0, u"1"}, {kWaveDigits, 11, u"12"}, {kWaveRoman, 0, u"I"},  {kWaveRoman, 3, u"IV"},
        {kWaveRoman, 8, u"IX"}, {kWaveRoman, 9, u"X"},    {kWaveRoman, 11, u"X"}, {kWaveLower, 0, u"a"},
        {kWaveLower, 25, u"z"}, {kWaveLower, 26, u"{"},   {kWaveUpper, 2, u"C"},  {7, 4, u"5"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        EXPECT_EQ(WaveLabel(r.style, r.n), QString::fromUtf16(r.label));
    }
}

// The two rectangles overlap from x 101 to 108, and there the earlier one wins: x 105 gives 0.
// Left and top edges belong to a rectangle while right and bottom do not, so x 109 has left the
// first and hits the second, x 119 and y 109 hit nothing, and the corner 91,91 counts.
TEST(Wave, FirstRectangleInClickOrderWins)
{
    const std::vector<GdiRect> rects = {{91, 91, 109, 109}, {101, 91, 119, 109}};
    struct Row {
        int x, y, hit;
    };
    const Row rows[] = {{100, 100, 0}, {105, 100, 0}, {112, 100, 1}, {109, 100, 1}, {119, 100, -1}, {100, 109, -1}, {91, 91, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(FirstHit(rects, r.x, r.y), r.hit) << r.x << "," << r.y;
}

// The view is declared after the tool it shows, so it is destroyed first.
struct WaveFixture : ToolFixture {
    CToolSuperWave tool{host};
    std::unique_ptr<CChartObjectView> view;
    // Points at bars 3, 8, 13 and prices 40, 70, 50; never complete by clicks.
    void Make()
    {
        EXPECT_FALSE(tool.IsAnchored());
        // AddPoint returns false for each point because a wave has no last click that completes
        // it; the first point alone is enough to anchor it.
        EXPECT_FALSE(tool.AddPoint(Minute(3), 40, 1));
        EXPECT_TRUE(tool.IsAnchored());
        EXPECT_FALSE(tool.AddPoint(Minute(8), 70, -1));
        EXPECT_FALSE(tool.AddPoint(Minute(13), 50, -1));
        view = Placed(tool);
    }
};

TEST(Wave, ClicksPlaceLabelledPointsAndTheBeginDialogRunsOnce)
{
    int asked = 0;
    // The hook is static and so shared by every wave tool. It replaces the real dialog, is handed
    // the tool's current circle colour, and its answer sets the style and colour of the points.
    CToolSuperWave::SetBeginDialog([&](COLORREF colour) {
        ++asked;
        EXPECT_EQ(colour, 0x800000u);
        return CToolSuperWave::sBegin{kWaveRoman, 0x00FF00};
    });
    WaveFixture f;
    f.Make();
    // The lambda holds a reference to the local counter, so it has to be removed before this test
    // returns, or a later test's first click would call it with a dead reference.
    CToolSuperWave::SetBeginDialog(nullptr);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(f.tool.Points().size(), 3u);
    EXPECT_EQ(FixedText(f.tool.Points()[2].label), QStringLiteral("III"));
    EXPECT_EQ(f.tool.Points()[1].circleColor, 0x00FF00u);
    EXPECT_EQ(f.tool.Colours().circleColor, 0x00FF00u) << "the view of the completed wave takes it";
    EXPECT_EQ(f.tool.ContextMenuId(), 690u);
    // Despite its name the call gives the time of the first point, minute 3, although the points
    // run on to minute 13.
    EXPECT_EQ(f.tool.GetLastTime(), Minute(3));
}

TEST(Wave, CirclesAndLabelsInTheirColoursAndOnePointDragged)
{
    WaveFixture f;
    f.Make();
    // Centre of the second point's circle in image pixels: 6 pixels to the left is still inside
    // the circle, 12 pixels up is already background.
    const int x = f.X(8), y = f.view->PriceToY(70);
    EXPECT_EQ(PixelAt(f.image, x - 6, y), 0x800000u) << "the circle";
    EXPECT_EQ(PixelAt(f.image, x, y - 12), 0xFFFFFFu) << "outside it";
    // Glyph shapes depend on the font, so the test counts pixels of the label colour in the 18 x
    // 18 square around the centre instead of expecting them at fixed places.
    int label = 0;
    for (int py = y - 9; py < y + 9; ++py)
        for (int px = x - 9; px < x + 9; ++px)
            label += PixelAt(f.image, px, py) == 0xF0F0F0u;
    EXPECT_GT(label, 3) << "the label inside the circle";

    // CheckPoint does more than answer: it stores which point was hit, and the cursor text and the
    // drag that follow work on that point. Hence the ASSERT, since without a hit the rest means
    // nothing. The stored index counts from zero, the text from one.
    ASSERT_TRUE(f.tool.CheckPoint(0, x + 8, y, f.view.get()));
    EXPECT_EQ(f.tool.HitIndex(), 1);
    EXPECT_EQ(f.tool.GetCursorValueAsText(QStringLiteral("T"), 0, f.view.get()), QStringLiteral("SuperWave\n\nT\n\nPoint: 2"));
    f.tool.BeginDrag(x, y);
    // The dragged point takes the time and price passed in; its neighbours on both sides must keep
    // theirs.
    f.tool.MoveTo(x + 20, y + 20, Minute(9), 61, f.view.get(), -1);
    EXPECT_EQ(f.tool.Points()[1].time, Minute(9));
    EXPECT_EQ(f.tool.Points()[1].price, 61);
    EXPECT_EQ(f.tool.Points()[0].time, Minute(3));
    EXPECT_EQ(f.tool.Points()[2].price, 50);
    // A miss also clears the stored hit, which is why the cursor text is empty afterwards.
    EXPECT_FALSE(f.tool.CheckPoint(0, x, y + 40, f.view.get()));
    EXPECT_EQ(f.tool.GetCursorValueAsText(QStringLiteral("T"), 0, f.view.get()), QString());
    CToolSuperWave fresh(f.host);
    fresh.AddPoint(Minute(3), 40, -1);
    EXPECT_FALSE(fresh.CheckPoint(0, f.X(3), f.view->PriceToY(40), f.view.get())) << "not hit before its first paint";
}

// Builds the record by hand in the field order of the file. The version gates are not in ascending
// order because they follow the layout, so moving one would shift all the fields behind it.
QByteArray WaveRecord(int version, uint32_t count = 2)
{
    sWaveParam p;
    p.time1 = Minute(2), p.price1 = 45;
    QByteArray b = Bytes(p);
    if (version > 16) {
        QByteArray name(512, '\0');
        name[0] = 'K';
        b += name;
    }
    if (version >= 50)
        b += Le<uint32_t>(60);
    if (version > 50)
        b += Le<uint32_t>(240);
    if (version >= 50)
        b += Le<int32_t>(1) + Le<int32_t>(2);
    if (version >= 26)
        b += Le<uint32_t>(0);
    if (version > 40)
        b += Le<uint32_t>(3);
    b += Le<uint32_t>(count);
    // At most two points are written whatever the count says, so a larger count makes a record
    // that promises more than it holds.
    for (uint32_t i = 0; i < std::min(count, 2u); ++i) {
        sWavePointRecord w;
        w.time = Minute(int(3 + 5 * i));
        w.price = 40 + 30 * float(i);
        SetFixedText(w.label, QString::number(i + 1));
        w.circleColor = 0x800000;
        w.labelColor = 0xF0F0F0;
        w.hitIndex = -1;
        b += Bytes(w);
    }
    return b;
}

TEST(Wave, ClassRecordAtEachVersionGate)
{
    struct Row {
        int version;
        qint64 size;
        uint32_t period2;
        int attach1, digits;
    };
    // Sizes are the fixed part, the 4-byte count and two points of 60 bytes. Version 50 has 32 +
    // 512 + 4 + 8 + 4 + 4 = 564 before the count; version 93 adds the second period, and its 572
    // already includes the count. Fields a version lacks must load as the defaults in the row.
    const Row rows[] = {
        {16, 32 + 4 + 120, kUnknownAnchorPeriod, -1, 4},
        {25, 544 + 4 + 120, kUnknownAnchorPeriod, -1, 4},
        {26, 548 + 4 + 120, kUnknownAnchorPeriod, -1, 4},
        {50, 564 + 4 + 120, kUnknownAnchorPeriod, 1, 3},
        {93, 572 + 120, 240, 1, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        ToolFixture f;
        CToolSuperWave t(f.host);
        const QByteArray bytes = WaveRecord(r.version);
        ASSERT_EQ(bytes.size(), r.size);
        // Starts at -1 so that the zero expected below must have been written by the load.
        qint64 left = -1;
        ASSERT_TRUE(LoadRecord(t, bytes, r.version, &left));
        EXPECT_EQ(left, 0);
        ASSERT_EQ(t.Points().size(), 2u);
        EXPECT_EQ(t.Points()[1].price, 70);
        EXPECT_EQ(t.Period(2), r.period2);
        EXPECT_EQ(t.Attach(1), r.attach1);
        EXPECT_EQ(t.GetDigits(), r.digits);
        CToolSuperWave cut(f.host);
        // One byte short cuts into the last point, and the load must fail instead of keeping a
        // partial record.
        EXPECT_FALSE(LoadRecord(cut, bytes.left(bytes.size() - 1), r.version));
    }
    ToolFixture f;
    CToolSuperWave t(f.host);
    ASSERT_TRUE(LoadRecord(t, WaveRecord(93), 93));
    EXPECT_EQ(Written([&](QIODevice& d) { t.Save(d); }), WaveRecord(93));
}

TEST(Wave, DamagedCountsAndLabelsAreRefusedOrHeld)
{
    ToolFixture f;
    for (uint32_t count : {3u, 0xFFFFFFFFu, CToolSuperWave::kMaxPoints + 1}) {
        SCOPED_TRACE(count);
        CToolSuperWave t(f.host);
        EXPECT_FALSE(LoadRecord(t, WaveRecord(93, count), 93));
    }
    QByteArray bytes = WaveRecord(93);
    sWavePointRecord w;
    // Start of the last point, whose record is 60 bytes long.
    const qsizetype at = bytes.size() - 60;
    std::memcpy(&w, bytes.data() + at, sizeof w);
    // Fills the label to its end with no terminator; it must come back as 15 characters.
    std::fill(std::begin(w.label), std::end(w.label), u'Z');
    w.price = std::numeric_limits<float>::infinity();
    w.hitIndex = 5;
    std::memcpy(bytes.data() + at, &w, sizeof w);
    CToolSuperWave t(f.host);
    ASSERT_TRUE(LoadRecord(t, bytes, 93));
    EXPECT_EQ(FixedText(t.Points()[1].label).size(), 15);
    EXPECT_EQ(t.Points()[1].price, CKitTool::kMaxPrice);
    EXPECT_EQ(t.Points()[1].hitIndex, -1);
    auto view = f.Placed(t, true);
}

// Both values are stored under the same name, so the size alone decides. The 20 zero bytes would
// turn the circle colour to 0 if they were taken, but the default stays. Each tool is built after
// its value is stored, because the defaults are read on construction.
TEST(Wave, OnlyAnEightByteStoredAppearanceIsTaken)
{
    ToolFixture f;
    uint8_t trend[20] = {};
    f.StoreDefault(QStringLiteral("TrendAppearance"), trend, sizeof trend);
    CToolSuperWave a(f.host);
    EXPECT_EQ(a.Colours().circleColor, 0x800000u);
    const sWaveAppearance mine{0x123456, 0x654321};
    f.StoreDefault(QStringLiteral("TrendAppearance"), &mine, sizeof mine);
    CToolSuperWave b(f.host);
    EXPECT_EQ(b.Colours().labelColor, 0x654321u);
}

} // namespace
} // namespace kh::test
