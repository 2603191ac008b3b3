// The figure: hit test and text places as tables of numbers, creation and drops, the class record
// pinned byte for byte, and each shape and fill drawn in its colours.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "tools/figure.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

TEST(Figure, HitTestTable)
{
    struct Row {
        const char* what;
        int x1, y1, x2, y2;
        bool leftOpen, rightOpen;
        int x, y, part;
    };
    // After the name each row gives the box corners, leftOpen, rightOpen, the mouse point and the
    // expected part: 1 or 2 for an anchor, 0 for the body, -1 for a miss. Y grows downwards. The
    // edge row tests y = 60, ten pixels below the corner, because nearer points belong to the
    // square of anchor 1. That square reaches left of x1 only with leftOpen, and the square of
    // anchor 2 reaches right of x2 only with rightOpen.
    const Row rows[] = {
        {"anchor 1", 100, 50, 200, 150, false, true, 104, 44, 1},
        {"anchor 2", 100, 50, 200, 150, false, true, 206, 156, 2},
        {"inside", 100, 50, 200, 150, false, true, 150, 100, 0},
        {"left and top edges are inside", 100, 50, 200, 150, false, true, 100, 50 + 10, 0},
        {"right edge is outside", 100, 50, 200, 150, false, true, 200, 100, -1},
        {"bottom edge is outside", 100, 50, 200, 150, false, true, 150, 150, -1},
        {"a rising box is hit as well", 100, 150, 200, 50, false, true, 150, 100, 0},
        {"anchor 1 square reaches left only when open", 100, 50, 200, 150, false, true, 96, 50, -1},
        {"left open: anchor square left of x1", 100, 50, 200, 150, true, true, 96, 50, 1},
        {"right closed: anchor square right of x2 misses", 100, 50, 200, 150, false, false, 204, 150, -1},
        {"right of the plot end", 100, 50, 500, 150, false, true, 450, 100, -1},
        {"outside the curve of an ellipse is still the box", 100, 50, 200, 150, false, true, 102, 140, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The plot ends at x = 400 for every row, so the box from 100 to 500 is not hit at 450
        // although the point lies between its edges.
        EXPECT_EQ(FigureHit(r.x1, r.y1, r.x2, r.y2, r.leftOpen, r.rightOpen, 400, r.x, r.y), r.part);
    }
}

TEST(Figure, TextPlacesTable)
{
    struct Row {
        uint32_t placement;
        int x, y;
        unsigned align;
    };
    // A corner text sits four pixels inside the box: top left is 100 + 4, 50 + 4 and bottom right
    // is 200 - 4, 150 - 4. The centre is the midpoint, 150, 100. The unknown placement 77 has to
    // fall back to the centre instead of giving an unset point.
    const Row rows[] = {
        {kTextCentre, 150, 100, TaCenter | TaBaseline}, {kTextTopLeft, 104, 54, TaLeft | TaTop},
        {kTextTopRight, 196, 54, TaRight | TaTop},      {kTextBottomLeft, 104, 146, TaLeft | TaBottom},
        {kTextBottomRight, 196, 146, TaRight | TaBottom}, {77, 150, 100, TaCenter | TaBaseline},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.placement);
        const sTextAnchor a = FigureTextAnchor(r.placement, 100, 50, 200, 150);
        EXPECT_EQ(a.x, r.x);
        EXPECT_EQ(a.y, r.y);
        EXPECT_EQ(a.align, r.align);
    }
}

// The tool is built on the host of the base class, which is constructed first. The view is
// declared after the tool, so it is destroyed before it; keep that order.
struct FigureFixture : ToolFixture {
    CToolFigure tool{host};
    std::unique_ptr<CChartObjectView> view;
    // A box from bar 4 at 70 to bar 12 at 30, drawn with that appearance.
    void Make(const sFigureAppearance& look = {})
    {
        // The later bar is clicked first, so each test that uses Make also goes through the
        // reordering of the anchors. AddPoint returns false while a point is still wanted and true
        // once the second completes the figure.
        EXPECT_FALSE(tool.AddPoint(Minute(12), 30, 1));
        EXPECT_TRUE(tool.AddPoint(Minute(4), 70, 2));
        view = Show(tool, 0, 100);
        view->GetScale()->LockRange();
        // The appearance belongs to the view, not to the tool, and has to be written before
        // Painted renders the image that the pixel checks read.
        view->SetAppearance(&look, sizeof look);
        image = Painted(tool, *view);
    }
};

TEST(Figure, SecondClickEarlierBecomesAnchorOne)
{
    FigureFixture f;
    f.Make();
    EXPECT_EQ(f.tool.Time(1), Minute(4));
    EXPECT_EQ(f.tool.Price(1), 70);
    EXPECT_EQ(f.tool.Time(2), Minute(12));
    EXPECT_EQ(f.tool.Price(2), 30);
    // The last time is that of anchor 1, the earlier bar, and not the right edge of the box at bar
    // 12.
    EXPECT_EQ(f.tool.GetLastTime(), Minute(4));
    EXPECT_EQ(f.tool.GetDisplayName(), QStringLiteral("Rectangle"));
    // Bar 8 is halfway between bars 4 and 12, and the price shown is halfway between 70 and 30. It
    // has four decimals because a new tool starts with four digits.
    EXPECT_EQ(f.tool.GetCursorValueAsText(QStringLiteral("T"), Minute(8), f.view.get()),
              QStringLiteral("Figure\n\nT\n\nPrice: 50.0000"));
}

TEST(Figure, ShapesAndFillsInTheirColours)
{
    struct Row {
        const char* what;
        uint32_t kind, fillType;
        bool cornerFilled;  // the box's inner corner is the shape's
    };
    const Row rows[] = {
        {"rectangle, solid", kFigureRectangle, 0, true},
        {"round rectangle", kFigureRoundRect, 0, false},
        {"ellipse", kFigureEllipse, 0, false},
        {"rectangle, diagonal cross hatch", kFigureRectangle, 6, true},
        {"rectangle, horizontal hatch", kFigureRectangle, 1, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FigureFixture f;
        // The colours are left at their defaults: 0x004080 for the border and 0xFF8080 for the
        // fill in the checks below.
        sFigureAppearance look;
        look.kind = r.kind;
        look.fillType = r.fillType;
        f.Make(look);
        const int left = f.X(4), right = f.X(12), top = f.view->PriceToY(70), bottom = f.view->PriceToY(30);
        // The middle of the top edge and the middle of the left edge lie on the outline of all
        // three shapes, so one check serves each row.
        EXPECT_EQ(PixelAt(f.image, (left + right) / 2, top), 0x004080u) << "the border";
        EXPECT_EQ(PixelAt(f.image, left, (top + bottom) / 2), 0x004080u);
        EXPECT_EQ(f.tool.GetDisplayName(),
                  r.kind == kFigureEllipse ? QStringLiteral("Ellipse") : r.kind == kFigureRoundRect ? QStringLiteral("Round Rectangle")
                                                                                                    : QStringLiteral("Rectangle"));
        // Two pixels inside the corner is within a rectangle but outside the curve of the other
        // shapes. Either colour counts, as the border may cover the point. For the hatched
        // rectangles the expected value is false, so neither a hatch line nor the border may touch
        // this pixel.
        EXPECT_EQ(PixelAt(f.image, left + 2, top + 2) == 0xFF8080u || PixelAt(f.image, left + 2, top + 2) == 0x004080u,
                  r.cornerFilled && r.fillType == 0);
        // Inside (its middle third): solid everywhere; a hatch leaves the chart showing between its lines.
        int fill = 0, blank = 0;
        // The middle third also lies wholly inside the ellipse: its corners are a third of each
        // half-axis from the centre, and 1/9 + 1/9 is less than 1. White pixels counted here
        // therefore come from the fill pattern and not from the shape.
        const int w = (right - left) / 3, h = (bottom - top) / 3;
        for (int y = top + h; y < bottom - h; ++y)
            for (int x = left + w; x < right - w; ++x) {
                const COLORREF c = PixelAt(f.image, x, y);
                fill += c == 0xFF8080u;
                blank += c == 0xFFFFFFu;
            }
        EXPECT_GT(fill, 0);
        // This checks both directions: a solid fill may leave no white pixel, and a hatch has to
        // leave at least one.
        EXPECT_EQ(blank == 0, r.fillType == 0);
        // Outside the box the chart is untouched.
        EXPECT_EQ(PixelAt(f.image, right + 3, (top + bottom) / 2), 0xFFFFFFu);
    }
}

TEST(Figure, TextIsDrawnInItsColourAtItsPlaceAndAnEmptyTextDrawsNone)
{
    for (uint32_t placement : {kTextTopLeft, kTextBottomRight}) {
        SCOPED_TRACE(placement);
        FigureFixture f;
        sFigureAppearance look;
        look.textColor = 0x0000FF;
        look.placement = placement;
        SetFixedText(look.text, QStringLiteral("MMMM"));
        f.Make(look);
        const int left = f.X(4), right = f.X(12), top = f.view->PriceToY(70), bottom = f.view->PriceToY(30);
        const int midX = (left + right) / 2, midY = (top + bottom) / 2;
        int inCorner = 0, elsewhere = 0;
        // Every text pixel in the box is sorted by quadrant. One on a middle line counts as
        // elsewhere, so the text must stay strictly within its own quarter. Only more than ten
        // pixels are asked for, which leaves the glyph shapes open.
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (PixelAt(f.image, x, y) == 0x0000FFu)
                    ++((placement == kTextTopLeft ? x < midX && y < midY : x > midX && y > midY) ? inCorner : elsewhere);
        EXPECT_GT(inCorner, 10);
        EXPECT_EQ(elsewhere, 0);
    }
    FigureFixture f;
    sFigureAppearance look;
    look.textColor = 0x0000FF;
    f.Make(look);
    EXPECT_EQ(f.image.text().size(), 0);
    bool any = false;
    // The scan goes beyond the box, so a stray text pixel outside it would be found as well.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            any |= PixelAt(f.image, x, y) == 0x0000FFu;
    EXPECT_FALSE(any);
}

TEST(Figure, DropsKeepTheBoxHeight)
{
    struct Row {
        const char* what;
        FILETIME t2;  // anchor 2 before the drag
        int part, dx;
        FILETIME nt1, nt2;
    };
    // A bar is 20 pixels wide, so dx = 40 moves bars 4 and 12 to 6 and 14, and dx = -20 moves a
    // shared bar 4 to 3. In the last row only anchor 2 moves, to the bar of the drop.
    const Row rows[] = {
        {"whole box two bars right", Minute(12), 0, 40, Minute(6), Minute(14)},
        {"whole box whose anchors share a bar", Minute(4), 0, -20, Minute(3), Minute(3)},
        {"anchor 2 to the drop", Minute(12), 2, 0, Minute(4), Minute(9)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FigureFixture f;
        f.tool.AddPoint(Minute(4), 70, -1);
        f.tool.AddPoint(r.t2, 30, -1);
        if (r.t2 == Minute(4)) {  // one bar: anchor 1 is the later click
            // With both clicks on one bar the prices come out as 30 and 70. They are swapped back
            // so that price 1 minus price 2 is +40 in this row too.
            sFigureParam p = f.tool.Param();
            p.price1 = 70, p.price2 = 30;
            f.tool.ApplyParams({reinterpret_cast<const uint8_t*>(&p), sizeof p});
        }
        f.view = f.Placed(f.tool);
        // Anchor 2 is grabbed at its own pixel. A whole box is grabbed one bar in from its left
        // edge at price 50, between 70 and 30 and away from the anchors; a box without width only
        // offers its own bar.
        const int gx = r.part == 2 ? f.X(12) : f.X(4) + (r.t2 == Minute(4) ? 0 : 20);
        const int gy = r.part == 2 ? f.view->PriceToY(30) : f.view->PriceToY(50);
        // A box of no width is held as a whole without a hit (the chart's part stays 0).
        if (r.t2 != Minute(4))
            ASSERT_TRUE(f.tool.CheckPoint(0, gx, gy, f.view.get()));
        f.tool.BeginDrag(gx, gy);
        // Minute(9) and 33 are passed in each row, but only the anchor drag takes them over. A
        // whole box is shifted by the pixels moved, and since the mouse also goes up ten pixels,
        // both prices must change by the same amount.
        f.tool.MoveTo(gx + r.dx, gy - 10, Minute(9), 33, f.view.get(), -1);
        EXPECT_EQ(f.tool.Time(1), r.nt1);
        EXPECT_EQ(f.tool.Time(2), r.nt2);
        if (r.part == 0)
            EXPECT_NEAR(f.tool.Price(1) - f.tool.Price(2), 40, 1e-3);
        else
            EXPECT_EQ(f.tool.Price(2), 33);
    }
}

// Builds the expected bytes by hand, independently of Save: 32 bytes of parameters, 512 of name
// and, above version 40, four of digits. That makes 544 or 548 bytes.
QByteArray FigureRecord(int version)
{
    sFigureParam p;
    p.time1 = Minute(4), p.price1 = 70;
    p.time2 = Minute(12), p.price2 = 30;
    p.leftOpen = 1, p.rightOpen = 0;
    QByteArray b = Bytes(p);
    QByteArray name(512, '\0');
    name[0] = 'K';
    b += name;
    if (version > 40)
        b += Le<uint32_t>(3);
    return b;
}

TEST(Figure, ClassRecordAtEachVersionGate)
{
    // 40 and 41 stand on the two sides of the digits gate. Below it the tool keeps its default of
    // 4 digits instead of the 3 in the newer record.
    for (int version : {16, 40, 41, 93}) {
        SCOPED_TRACE(version);
        ToolFixture f;
        CToolFigure t(f.host);
        const QByteArray bytes = FigureRecord(version);
        EXPECT_EQ(bytes.size(), version > 40 ? 548 : 544);  // the name is read at every version
        qint64 left = -1;
        ASSERT_TRUE(LoadRecord(t, bytes, version, &left));
        // Nothing may be left unread: a surplus or missing field would shift whatever follows in
        // the stream.
        EXPECT_EQ(left, 0);
        EXPECT_EQ(t.Param().leftOpen, 1u);
        EXPECT_EQ(t.GetDigits(), version > 40 ? 3 : 4);
        // A fresh tool is used, so the failure comes from the one missing byte and not from state
        // left by the load before.
        CToolFigure cut(f.host);
        EXPECT_FALSE(LoadRecord(cut, bytes.left(bytes.size() - 1), version));
    }
    ToolFixture f;
    CToolFigure t(f.host);
    ASSERT_TRUE(LoadRecord(t, FigureRecord(93), 93));
    EXPECT_EQ(Written([&](QIODevice& d) { t.Save(d); }), FigureRecord(93));
    EXPECT_EQ(t.NewAppearance(93).size(), 2184u);
}

TEST(Figure, HostileAppearanceAndPricesAreHeld)
{
    FigureFixture f;
    // A view block from a file: no terminator in the text or the face name, absurd font and kinds.
    sFigureAppearance look;
    std::fill(std::begin(look.text), std::end(look.text), u'W');
    std::fill(std::begin(look.font.faceName), std::end(look.font.faceName), u'x');
    // The lowest int32_t has no positive counterpart in that type, so code that negates a font
    // height has to cope with it.
    look.font.height = std::numeric_limits<int32_t>::min();
    look.kind = 99;
    look.fillType = 1000;
    look.penStyle = 77;
    look.width = std::numeric_limits<float>::quiet_NaN();
    // Make also paints, so the bad kind, fill, pen, width and font all pass through the drawing
    // code here, not only through the getters.
    f.Make(look);
    EXPECT_EQ(FixedText(f.tool.Look(f.view.get()).text).size(), 1023);
    EXPECT_EQ(f.tool.GetDisplayName(), QStringLiteral("Figure"));
    QByteArray bytes = FigureRecord(93);
    const float inf = std::numeric_limits<float>::infinity();
    // Offset 8 is price 1, right after the eight bytes of time 1. The infinite price does not fail
    // the load; it is cut to kMaxPrice.
    std::memcpy(bytes.data() + 8, &inf, 4);
    CToolFigure t(f.host);
    ASSERT_TRUE(LoadRecord(t, bytes, 93));
    EXPECT_EQ(t.Price(1), CKitTool::kMaxPrice);
}

} // namespace
} // namespace kh::test
