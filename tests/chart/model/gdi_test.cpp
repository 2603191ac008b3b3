/*
 * Draws small scenes through Gdi on white canvases and checks the pixels that come out. A scene
 * goes onto a new canvas, its image is taken with Done(), and the helpers reduce that image to a
 * text map, a count, a bounding box or a list of runs. Simple shapes are compared with numbers
 * worked out by hand; the faster routes, such as direct pixels, LineThrough, kept glyphs and
 * framed texts, are compared with an image of the same scene drawn the plain way. Colours are in
 * COLORREF order, blue in the high byte, while QImage::pixel gives alpha, red, green, blue, so a
 * colour needs converting before the two are compared.
 */
#include "chart/model/gdi.h"
#include "chart/model/textroom.h"
#include "tests/chart/model/canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <limits>
#include <string>
#include <vector>

using namespace kh;
using Canvas = test::GdiCanvas;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

// '#' where the pixel is not white, '.' elsewhere; one string per row.
std::vector<std::string> Map(const QImage& img, int w, int h)
{
    // White is compared with its alpha, 0xFFFFFFFF, because pixel() returns opaque pixels that
    // way. Whatever a test draws in white cannot be told from the ground.
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x)
            row += img.pixel(x, y) == 0xFFFFFFFFu ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

// Each comparison adds 1 or 0, so blended edge pixels count as fully as solid ones.
int CountNonWhite(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != 0xFFFFFFFFu;
    return n;
}

// The bounding box of the pixels that are not white, right and bottom outside.
GdiRect Ink(const QImage& img)
{
    // Starts inside out, so the first pixel found sets all four sides. An image without ink comes
    // back as {width, height, 0, 0}, which is what the tables expect for a shape that draws
    // nothing: {12, 12, 0, 0} on a 12 by 12 canvas.
    GdiRect r{img.width(), img.height(), 0, 0};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != 0xFFFFFFFFu) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return r;
}

// Runs of set pixels along row y from x0: on, off, on, ...
std::vector<int> Runs(const QImage& img, int y, int x0, int x1)
{
    std::vector<int> runs;
    // Counting starts as "on", so a row that begins with white yields a leading 0. A null pen over
    // 48 pixels therefore reads {0, 48}, not {48}.
    bool on = true;
    int n = 0;
    for (int x = x0; x < x1; ++x) {
        const bool set = img.pixel(x, y) != 0xFFFFFFFFu;
        if (set == on) {
            ++n;
        } else {
            runs.push_back(n);
            on = set;
            n = 1;
        }
    }
    // The last run has no change after it to close it, so it is added here; the runs then sum to
    // x1 - x0.
    runs.push_back(n);
    return runs;
}

} // namespace

TEST(GdiColour, ByteOrderIsBlueGreenRed)
{
    // Red sits in the low byte: 0x0000FF is pure red and 0xFF0000 pure blue, the reverse of an RGB
    // literal.
    EXPECT_EQ(ToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(ToQColor(0x01336699), QColor(0x99, 0x66, 0x33));  // top byte ignored
    EXPECT_EQ(ToColorRef(QColor(0x12, 0x34, 0x56)), 0x563412u);
    EXPECT_EQ(MakeColorRef(1, 2, 3), 0x030201u);

    Canvas c(4, 4);
    // The same order has to hold when drawing: 0x4080FF gives red FF, green 80, blue 40 in the
    // image, and converting the pixel back returns the value that was put in.
    c.gdi->FillSolidRect({0, 0, 2, 2}, 0x4080FF);
    EXPECT_EQ(c.Done().pixel(0, 0), qRgb(0xFF, 0x80, 0x40));
    EXPECT_EQ(ColorRefOfPixel(c.image.pixel(1, 1)), 0x4080FFu);
}

TEST(GdiLine, LeavesOutTheLastPixel)
{
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {2, 5, 12, 5},   // right
        {12, 5, 2, 5},   // left
        {5, 2, 5, 12},   // down
        {5, 12, 5, 2},   // up
        {2, 2, 10, 10},  // diagonal
        {10, 2, 2, 10},  // anti-diagonal
        {1, 3, 13, 7},   // shallow
        {3, 1, 6, 13},   // steep
        {4, 4, 5, 4},    // one pixel
    };
    for (const Case& k : cases) {
        Canvas c(16, 16);
        c.gdi->Line(k.x1, k.y1, k.x2, k.y2);
        const QImage& img = c.Done();
        // One pixel is drawn per step along the longer axis. The shallow line from (1, 3) to (13,
        // 7) moves 12 by 4 and so has 12 pixels, the start included and the end not.
        const int n = std::max(std::abs(k.x2 - k.x1), std::abs(k.y2 - k.y1));
        EXPECT_EQ(CountNonWhite(img), n) << k.x1 << "," << k.y1 << " -> " << k.x2 << "," << k.y2;
        EXPECT_EQ(img.pixel(k.x1, k.y1), qRgb(0, 0, 0)) << k.x1 << "," << k.y1;
        EXPECT_EQ(img.pixel(k.x2, k.y2), qRgb(255, 255, 255)) << k.x2 << "," << k.y2;
    }

    Canvas empty(8, 8);
    // With start and end the same there are no steps, so even the start pixel stays white.
    empty.gdi->Line(3, 3, 3, 3);
    EXPECT_EQ(CountNonWhite(empty.Done()), 0);
}

TEST(GdiLine, PositionAndPolylineJoins)
{
    Canvas c(12, 8);
    // MoveTo returns the position it replaces, which is (0, 0) in a new context.
    EXPECT_EQ(c.gdi->MoveTo(1, 1), QPoint(0, 0));
    c.gdi->LineTo(6, 1);
    // The first line stopped short of (6, 1); this one starts there and so draws the corner once.
    // Joined lines have neither a hole nor a doubled pixel, which matters under an XOR operation.
    c.gdi->LineTo(6, 6);
    EXPECT_EQ(c.gdi->CurrentPosition(), QPoint(6, 6));
    const QPoint pl[] = {{8, 1}, {10, 1}, {10, 4}};
    // Ends at (10, 4), which is left out: column 10 is drawn in rows 1 to 3 only.
    c.gdi->Polyline(pl);
    EXPECT_EQ(c.gdi->CurrentPosition(), QPoint(6, 6));  // a polyline leaves the position alone
    const std::vector<std::string> want = {
        "............",
        ".######.###.",
        "......#...#.",
        "......#...#.",
        "......#.....",
        "......#.....",
        "............",
        "............",
    };
    EXPECT_EQ(Map(c.Done(), 12, 8), want);
}

TEST(GdiRectangle, LeavesOutRightAndBottom)
{
    // Pen 0x0000FF, brush 0x00FF00: the frame covers [1, 7) x [1, 5), the inside the rest.
    Canvas c(9, 7);
    c.gdi->SelectPen(GdiPen::Solid(0x0000FF));
    c.gdi->SelectBrush(GdiBrush::Solid(0x00FF00));
    c.gdi->Rectangle(1, 1, 7, 5);
    const QImage& img = c.Done();
    const std::vector<std::string> want = {
        ".........",
        ".######..",
        ".#....#..",
        ".#....#..",
        ".######..",
        ".........",
        ".........",
    };
    std::vector<std::string> got;
    for (int y = 0; y < 7; ++y) {
        std::string row;
        for (int x = 0; x < 9; ++x) {
            const COLORREF px = ColorRefOfPixel(img.pixel(x, y));
            // The brush colour is mapped to '.' so that the map shows the frame alone; the fill is
            // checked by itself below. A '?' would stand for a colour that is neither pen, brush
            // nor ground, such as a blended edge.
            row += px == 0x0000FF ? '#' : px == 0x00FF00 ? '.' : px == kWhite ? '.' : '?';
        }
        got.push_back(row);
    }
    EXPECT_EQ(got, want);
    // The pen stays inside the given corners: columns 1 to 6 and rows 1 to 4, with nothing at 7 or
    // 5.
    EXPECT_EQ(Ink(img), (GdiRect{1, 1, 7, 5}));
    EXPECT_EQ(ColorRefOfPixel(img.pixel(2, 2)), 0x00FF00u);
    EXPECT_EQ(ColorRefOfPixel(img.pixel(5, 3)), 0x00FF00u);
}

TEST(GdiRectangle, ShapesAndFillsCoverHalfOpenBoxes)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the scenes must be lambdas without captures and draw only
        // through the Gdi they are given.
        void (*draw)(Gdi&);
        GdiRect ink;
        int pixels;  // -1: not checked
    };
    // The box {2, 3, 9, 7} is 7 by 4, so a fill has 28 pixels and a one pixel frame has 28 - 5 * 2
    // = 18. Corners given the wrong way round cover the same pixels.
    const Case cases[] = {
        {"fill", [](Gdi& g) { g.FillSolidRect({2, 3, 9, 7}, kBlack); }, {2, 3, 9, 7}, 28},
        {"fill swapped corners", [](Gdi& g) { g.FillSolidRect({9, 7, 2, 3}, kBlack); }, {2, 3, 9, 7}, 28},
        {"brush fill", [](Gdi& g) { g.FillRect({2, 3, 9, 7}, GdiBrush::Solid(kBlack)); }, {2, 3, 9, 7}, 28},
        {"hollow fill", [](Gdi& g) { g.FillRect({2, 3, 9, 7}, GdiBrush::Hollow()); }, {12, 12, 0, 0}, 0},
        {"frame", [](Gdi& g) { g.FrameRect({2, 3, 9, 7}, kBlack); }, {2, 3, 9, 7}, 18},
        {"rectangle hollow", [](Gdi& g) {
             g.SelectBrush(GdiBrush::Hollow());
             g.Rectangle(2, 3, 9, 7);
         }, {2, 3, 9, 7}, 18},
        {"rectangle without pen", [](Gdi& g) {
             // Without a pen the shape loses one more column and row, as there is no outline to
             // cover them: 6 by 3 pixels. That these are 18 too, as with the hollow frame, is
             // chance; the box tells the two apart.
             g.SelectPen(GdiPen::Null());
             g.SelectBrush(GdiBrush::Solid(kBlack));
             g.Rectangle(2, 3, 9, 7);
         }, {2, 3, 8, 6}, 18},
        {"empty rectangle", [](Gdi& g) { g.Rectangle(2, 3, 2, 7); }, {12, 12, 0, 0}, 0},
        {"ellipse", [](Gdi& g) { g.Ellipse(2, 2, 9, 9); }, {2, 2, 9, 9}, -1},
        {"filled ellipse", [](Gdi& g) {
             g.SelectBrush(GdiBrush::Solid(kBlack));
             g.Ellipse(2, 2, 9, 9);
         }, {2, 2, 9, 9}, -1},
        {"ellipse without pen", [](Gdi& g) {
             g.SelectPen(GdiPen::Null());
             g.SelectBrush(GdiBrush::Solid(kBlack));
             g.Ellipse(2, 2, 9, 9);
         }, {2, 2, 8, 8}, -1},
        {"gradient", [](Gdi& g) { g.GradientFillH({1, 1, 5, 4}, 0x102030, 0x405060); }, {1, 1, 5, 4}, 12},
        {"vertical gradient", [](Gdi& g) { g.GradientFillV({1, 1, 5, 4}, 0x102030, 0x405060); }, {1, 1, 5, 4}, 12},
        {"pixel", [](Gdi& g) { g.SetPixel(4, 5, 0x123456); }, {4, 5, 5, 6}, 1},
        {"triangle", [](Gdi& g) {
             g.SelectBrush(GdiBrush::Solid(kBlack));
             // Unlike a rectangle, a polygon draws its corner points: the vertices at 9 are inked,
             // so the box ends at 10.
             const QPoint pts[] = {{2, 2}, {9, 2}, {2, 9}};
             g.Polygon(pts);
         }, {2, 2, 10, 10}, -1},
    };
    for (const Case& k : cases) {
        // A new canvas for each case, since the pens and brushes selected by one scene would
        // otherwise carry over into the next.
        Canvas c(12, 12);
        k.draw(*c.gdi);
        const QImage& img = c.Done();
        EXPECT_EQ(Ink(img), k.ink) << k.name;
        // Curved and slanted outlines are held to their bounding box only; their exact pixel count
        // is not part of the rule tested here.
        if (k.pixels >= 0) {
            EXPECT_EQ(CountNonWhite(img), k.pixels) << k.name;
        }
    }
}

TEST(GdiRectangle, GradientEndsOnItsColours)
{
    Canvas c(40, 4);
    c.gdi->GradientFillH({0, 0, 40, 4}, 0xD5D9E5, 0xBBC7C9);
    const QImage& img = c.Done();
    EXPECT_EQ(ColorRefOfPixel(img.pixel(0, 2)), 0xD5D9E5u);
    // The end colour belongs to the last column, 39, not to the excluded edge at 40.
    EXPECT_EQ(ColorRefOfPixel(img.pixel(39, 2)), 0xBBC7C9u);
    // Each channel moves one way only.
    for (int x = 1; x < 40; ++x) {
        const QColor a = img.pixelColor(x - 1, 0), b = img.pixelColor(x, 0);
        // From 0xD5D9E5 to 0xBBC7C9 all three channels fall: red from E5 to C9, green from D9 to
        // C7, blue from D5 to BB. Equal neighbours are allowed, as 40 columns share fewer than 40
        // steps.
        EXPECT_LE(b.red(), a.red()) << x;
        EXPECT_LE(b.green(), a.green()) << x;
        EXPECT_LE(b.blue(), a.blue()) << x;
        EXPECT_EQ(img.pixel(x, 0), img.pixel(x, 3)) << x;
    }
}

// A tall gradient is filled in bands: no row left out or restarted where one band meets the next.
TEST(GdiRectangle, TallGradientsRunWholeFromEndToEnd)
{
    // All three channels rise between these two colours, so a band that started over would show as
    // a falling value.
    constexpr COLORREF kFrom = 0x0A1428, kTo = 0xF0DCC8;
    for (const bool horizontal : {true, false}) {
        Canvas c(300, 300);
        const GdiRect r{0, 0, 300, 300};
        horizontal ? c.gdi->GradientFillH(r, kFrom, kTo) : c.gdi->GradientFillV(r, kFrom, kTo);
        const QImage& img = c.Done();
        // Along the gradient: one way only, from the first colour to the last; across: constant.
        auto at = [&](int along, int across) { return horizontal ? img.pixel(along, across) : img.pixel(across, along); };
        EXPECT_EQ(ColorRefOfPixel(at(0, 0)), kFrom) << horizontal;
        EXPECT_EQ(ColorRefOfPixel(at(299, 299)), kTo) << horizontal;
        for (int along = 0; along < 300; ++along) {
            // ASSERT stops at the first wrong pixel; with 90,000 pixels in each direction, EXPECT
            // could bury the cause under its messages.
            for (int across = 1; across < 300; ++across)
                ASSERT_EQ(at(along, across), at(along, 0)) << horizontal << " " << along << "," << across;
            if (along > 0) {
                const QColor a(at(along - 1, 0)), b(at(along, 0));
                ASSERT_GE(b.red(), a.red()) << horizontal << " " << along;
                ASSERT_GE(b.green(), a.green()) << horizontal << " " << along;
                ASSERT_GE(b.blue(), a.blue()) << horizontal << " " << along;
            }
        }
    }
}

TEST(GdiPenStyles, PatternsOfThinPens)
{
    struct Case {
        int style;
        std::vector<int> runs;  // on, off, on, ... over 48 pixels
    };
    // The patterns are built from units of 3 pixels, and each repeats within 48: dots every 6
    // pixels, the other broken styles every 24. Two whole periods, or eight for the dots, are
    // therefore checked.
    const Case cases[] = {
        {PenSolid, {48}},
        {PenDash, {18, 6, 18, 6}},
        {PenDot, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {PenDashDot, {9, 6, 3, 6, 9, 6, 3, 6}},
        {PenDashDotDot, {9, 3, 3, 3, 3, 3, 9, 3, 3, 3, 3, 3}},
        {PenNull, {0, 48}},
    };
    for (const Case& k : cases) {
        Canvas c(60, 6);
        c.gdi->SelectPen(GdiPen::Cosmetic(k.style, 1, 0x0000FF));
        // Runs to 49 so that the 48 pixels read below all lie before the left-out end; column 49
        // itself must stay white.
        c.gdi->Line(0, 2, 49, 2);
        EXPECT_EQ(Runs(c.Done(), 2, 0, 48), k.runs) << "style " << k.style;
        EXPECT_EQ(ColorRefOfPixel(c.image.pixel(49, 2)), kWhite) << "style " << k.style;
        if (k.style != PenNull) {
            // The start of a line is the start of a dash. The null pen is skipped as it has no
            // pixel there.
            EXPECT_EQ(ColorRefOfPixel(c.image.pixel(0, 2)), 0x0000FFu);
        }
    }
}

TEST(GdiPenStyles, PatternRunsOnAroundCornersAndLeftwards)
{
    // A dotted polyline keeps its pattern round the corner: 3 on, 3 off across the turn.
    Canvas c(20, 20);
    c.gdi->SelectPen(GdiPen::Cosmetic(PenDot, 1, kBlack));
    // Four steps along the row and eleven down the column make 15, so the corner is step 4, inside
    // the first gap. Starting the pattern again at the corner would ink it.
    const QPoint pts[] = {{1, 1}, {5, 1}, {5, 12}};
    c.gdi->Polyline(pts);
    const QImage& img = c.Done();
    std::string along;
    for (int x = 1; x < 5; ++x)
        along += img.pixel(x, 1) == 0xFFFFFFFFu ? '.' : '#';
    // Column 5 is read from row 1, the corner, which the loop above left out, so every step
    // appears once.
    for (int y = 1; y < 12; ++y)
        along += img.pixel(5, y) == 0xFFFFFFFFu ? '.' : '#';
    EXPECT_EQ(along, "###...###...###");

    Canvas l(40, 4);
    l.gdi->SelectPen(GdiPen::Cosmetic(PenDash, 1, kBlack));
    l.gdi->Line(30, 1, 0, 1);
    const QImage& li = l.Done();
    // From x = 30 leftwards: 18 on (30..13), 6 off, 6 on (6..1); x = 0 is the left-out end.
    EXPECT_EQ(Ink(li), (GdiRect{1, 1, 31, 2}));
    EXPECT_EQ(CountNonWhite(li), 24);
    // Runs reads left to right while the line was drawn right to left, so its first dash of 18
    // comes last and the cut one of 6 comes first.
    EXPECT_EQ(Runs(li, 1, 1, 31), (std::vector<int>{6, 6, 18}));
}

// A styled row or column keeps its pattern from its start point wherever the clip or the image
// cuts it: steps left off before the first pixel shown still count.
TEST(GdiPenStyles, CutRowsAndColumnsKeepTheirPattern)
{
    struct Style {
        int style;
        std::vector<int> runs;  // on, off, ... one period
    };
    const Style styles[] = {
        {PenDash, {18, 6}}, {PenDot, {3, 3}}, {PenDashDot, {9, 6, 3, 6}}, {PenDashDotDot, {9, 3, 3, 3, 3, 3}}};
    struct Line {
        const char* name;
        QPoint a, b;
    };
    // The starts lie off the image and some ends inside it, so both the skipped first steps and
    // the left-out end pixel are tested.
    const Line lines[] = {
        {"rightwards from off the image", {-37, 20}, {75, 20}},
        {"leftwards past both sides", {95, 30}, {-20, 30}},
        {"downwards from off the image", {25, -41}, {25, 55}},
        {"upwards past both ends", {45, 70}, {45, -13}},
    };
    // Covers columns 10 to 60 and rows 8 to 46.
    const QRect clip(10, 8, 51, 39);
    for (const Style& s : styles) {
        int period = 0;
        for (int r : s.runs)
            period += r;
        // Tells whether a step is inked, without using Gdi: the step is reduced to one period and
        // the runs are taken off in turn, even ones being ink. For PenDashDot, step 16 leaves 16 -
        // 9 - 6 = 1, which is inside the 3 pixel dot.
        auto on = [&](int step) {
            step %= period;
            for (size_t i = 0; i < s.runs.size(); ++i) {
                if (step < s.runs[i])
                    return i % 2 == 0;
                step -= s.runs[i];
            }
            return false;
        };
        for (const Line& l : lines) {
            for (const bool direct : {false, true}) {
                for (const bool clipped : {false, true}) {
                    Canvas c(80, 60);
                    // Each line is drawn by the painter and by direct pixels, with and without a
                    // clip, and all four are held to the same computed pattern rather than to each
                    // other.
                    if (direct)
                        c.gdi->AllowDirectPixels();
                    if (clipped)
                        c.gdi->IntersectClipRect(GdiRect::FromQRect(clip));
                    c.gdi->SelectPen(GdiPen::Cosmetic(s.style, 1, kBlack));
                    c.gdi->Line(l.a.x(), l.a.y(), l.b.x(), l.b.y());
                    const QImage& img = c.Done();
                    const bool row = l.a.y() == l.b.y();
                    const int steps = row ? std::abs(l.b.x() - l.a.x()) : std::abs(l.b.y() - l.a.y());
                    int wrong = 0;
                    for (int y = 0; y < 60; ++y)
                        for (int x = 0; x < 80; ++x) {
                            // Steps count from the line's own start, not from the first visible
                            // pixel. For the line from -37, column 0 is step 37, and 37 % 24 = 13
                            // is still inside a dash of 18.
                            const int step = row ? std::abs(x - l.a.x()) : std::abs(y - l.a.y());
                            // The distance loses its sign, so the product checks that the pixel
                            // lies on the end's side of the start. `step < steps` leaves out the
                            // end point.
                            const bool onLine = (row ? y == l.a.y() : x == l.a.x()) && step < steps &&
                                                (row ? (x - l.a.x()) * (l.b.x() - l.a.x()) >= 0
                                                     : (y - l.a.y()) * (l.b.y() - l.a.y()) >= 0);
                            const bool expected = onLine && on(step) && (!clipped || clip.contains(x, y));
                            // Mismatches are summed and reported once for each canvas, which keeps
                            // a broken pattern from printing thousands of lines.
                            wrong += expected != (img.pixel(x, y) != 0xFFFFFFFFu);
                        }
                    EXPECT_EQ(wrong, 0) << "style " << s.style << ", " << l.name << (direct ? ", direct" : "")
                                        << (clipped ? ", clipped" : "");
                }
            }
        }
    }
}

TEST(GdiPenStyles, WidePens)
{
    {
        // A cosmetic styled pen wider than one pixel draws solid.
        Canvas c(40, 10);
        c.gdi->SelectPen(GdiPen::Cosmetic(PenDash, 3, kBlack));
        c.gdi->Line(5, 5, 35, 5);
        const QImage& img = c.Done();
        // All 30 pixels are set although the pen is a dash: cosmetic styles hold for width 1 only.
        // The three pixels of width lie evenly about row 5, on rows 4 to 6.
        EXPECT_EQ(Runs(img, 5, 5, 35), std::vector<int>{30});
        for (int x : {10, 20, 30}) {
            EXPECT_NE(img.pixel(x, 4), 0xFFFFFFFFu);
            EXPECT_NE(img.pixel(x, 6), 0xFFFFFFFFu);
            EXPECT_EQ(img.pixel(x, 3), 0xFFFFFFFFu);
            EXPECT_EQ(img.pixel(x, 7), 0xFFFFFFFFu);
        }
    }
    {
        // A geometric one keeps its gaps.
        Canvas c(60, 10);
        // The width scales the pattern of a geometric pen: at width 2 the first dash is 6 pixels
        // and the gap after it 2, three widths on and one off.
        c.gdi->SelectPen(GdiPen::Geometric(PenDash, 2, kBlack));
        c.gdi->Line(4, 5, 56, 5);
        const std::vector<int> runs = Runs(c.Done(), 5, 4, 28);
        // Stops here if the line came out solid, as the entries read next would not exist.
        ASSERT_GE(runs.size(), 3u);
        EXPECT_EQ(runs[0], 6);
        EXPECT_EQ(runs[1], 2);
    }
}

TEST(GdiRasterOps, XorTwiceRestoresAndNotInverts)
{
    Canvas c(30, 20);
    // Only the upper half is coloured, so the shapes cross both a coloured and a white ground.
    c.gdi->FillSolidRect({0, 0, 30, 10}, 0x336699);
    // A deep copy, so the drawing that follows cannot change what is compared at the end.
    const QImage before = [&] {
        QImage copy = c.image.copy();
        return copy;
    }();
    c.gdi->SetROP2(Rop2Xor);
    c.gdi->SelectPen(GdiPen::Solid(0xFFFFFF, 2));
    c.gdi->Line(0, 8, 30, 8);
    c.gdi->SelectPen(GdiPen::Solid(0x00FF00));
    c.gdi->SelectBrush(GdiBrush::Hollow());
    c.gdi->Rectangle(2, 2, 20, 15);
    // The painter is ended to read the half-way state. The second round then needs a new painter
    // session and a new Gdi, which knows nothing of the earlier selections, so mode, pens and
    // brush are all set again.
    c.painter.end();
    EXPECT_EQ(ColorRefOfPixel(c.image.pixel(2, 5)), 0x336699u ^ 0x00FF00u);
    // Row 14 is the bottom edge of a rectangle given down to 15. It lies on white, so XOR with the
    // pen gives 0xFF00FF; the hollow inside, checked next, stays as it was.
    EXPECT_EQ(ColorRefOfPixel(c.image.pixel(10, 14)), 0xFFFFFFu ^ 0x00FF00u);
    EXPECT_EQ(ColorRefOfPixel(c.image.pixel(10, 12)), 0xFFFFFFu);
    EXPECT_EQ(ColorRefOfPixel(c.image.pixel(25, 8)), 0x336699u ^ 0xFFFFFFu);
    c.painter.begin(&c.image);
    c.gdi = std::make_unique<Gdi>(c.painter);
    c.gdi->SetROP2(Rop2Xor);
    c.gdi->SelectPen(GdiPen::Solid(0xFFFFFF, 2));
    c.gdi->Line(0, 8, 30, 8);
    c.gdi->SelectPen(GdiPen::Solid(0x00FF00));
    c.gdi->SelectBrush(GdiBrush::Hollow());
    c.gdi->Rectangle(2, 2, 20, 15);
    // Wherever the line and the rectangle cross, a pixel is XORed once by each in both rounds, so
    // it comes back too. A pixel touched twice within one shape would cancel itself and show up in
    // the checks above.
    EXPECT_EQ(c.Done(), before);

    Canvas n(10, 10);
    n.gdi->FillSolidRect({0, 0, 10, 10}, 0x102030);
    n.gdi->InvertRect({2, 2, 6, 6});
    const QImage& ni = n.Done();
    // Every bit is flipped: 10 becomes EF, 20 becomes DF and 30 becomes CF. Pixel (5, 5) is the
    // last one inside the half-open box and (6, 6) the first outside.
    EXPECT_EQ(ColorRefOfPixel(ni.pixel(2, 2)), 0xEFDFCFu);
    EXPECT_EQ(ColorRefOfPixel(ni.pixel(5, 5)), 0xEFDFCFu);
    EXPECT_EQ(ColorRefOfPixel(ni.pixel(6, 6)), 0x102030u);

    Canvas m(10, 4);
    // This operation looks at the ground only: white turns black whatever the pen's colour.
    m.gdi->SetROP2(Rop2Not);
    m.gdi->Line(0, 1, 10, 1);
    EXPECT_EQ(m.At(4, 1), kBlack);
}

TEST(GdiClip, HalfOpenClipAndSavedState)
{
    Canvas c(20, 20);
    c.gdi->SelectPen(GdiPen::Solid(0x0000FF));
    c.gdi->SaveDC();
    c.gdi->IntersectClipRect({5, 5, 10, 10});
    // Nothing is drawn with this pen; it is selected to show that RestoreDC brings the red one
    // back along with the wider clip.
    c.gdi->SelectPen(GdiPen::Solid(0x00FF00));
    c.gdi->FillSolidRect({0, 0, 20, 20}, kBlack);
    c.gdi->RestoreDC();
    EXPECT_EQ(c.gdi->Pen(), GdiPen::Solid(0x0000FF));
    c.gdi->Line(0, 19, 20, 19);  // no clip any more
    const QImage& img = c.Done();
    // The fill reaches from row 5 to row 9 and the line lies on row 19, full width. Their common
    // box proves both that the clip held for the fill and that it was gone for the line.
    EXPECT_EQ(Ink(img), (GdiRect{0, 5, 20, 20}));
    EXPECT_EQ(ColorRefOfPixel(img.pixel(9, 9)), kBlack);
    EXPECT_EQ(ColorRefOfPixel(img.pixel(10, 9)), kWhite);
    EXPECT_EQ(ColorRefOfPixel(img.pixel(9, 10)), kWhite);
    EXPECT_EQ(ColorRefOfPixel(img.pixel(0, 19)), 0x0000FFu);
}

// Selections kept and put back leave the context as SaveDC and RestoreDC do (the clip aside):
// a dashed line goes on in its pattern from where it was, and text comes out in the same font,
// colours, background and alignment.
TEST(GdiClip, SelectionsPutBackAsRestoreDCLeavesThem)
{
    QImage images[2];
    for (int kept = 0; kept < 2; ++kept) {
        Canvas c(120, 40);
        Gdi& dc = *c.gdi;
        dc.SelectPen(GdiPen::Cosmetic(PenDashDot, 1, 0x0000C0));
        dc.SelectBrush(GdiBrush::Solid(0x40C040));
        dc.SelectFont(MakeGdiFont("DejaVu Sans", -11));
        dc.SetTextColor(0xC00000);
        dc.SetBkColor(0xE0E0A0);
        dc.SetTextAlign(TaRight | TaBottom);
        dc.MoveTo(2, 3);
        dc.LineTo(17, 3);  // stops inside a dash
        // Taken in both rounds, so the taking itself cannot make the images differ; only the
        // second round puts it back.
        const Gdi::Selections before = dc.KeepSelections();
        if (!kept)
            dc.SaveDC();
        // Each selection made above is moved to another value, with background mode and raster
        // operation too, so one that is not put back changes the drawing below.
        dc.SelectPen(GdiPen::Solid(0x00A0A0, 3));
        dc.SelectBrush(GdiBrush::Hollow());
        dc.SelectFont(MakeGdiFont("DejaVu Sans", -20, 700));
        dc.SetTextColor(0x202020);
        dc.SetBkColor(0x000000);
        dc.SetBkMode(BkTransparent);
        dc.SetTextAlign(TaLeft | TaTop);
        dc.SetROP2(Rop2Xor);
        dc.MoveTo(100, 30);
        if (kept)
            dc.PutSelections(before);
        else
            dc.RestoreDC();
        // From here each call leans on what was put back: the line on position, pen and place in
        // the pattern, the rectangle on the brush, the text on font, colours, background and
        // alignment.
        dc.LineTo(110, 3);
        dc.Rectangle(60, 8, 80, 20);
        dc.TextOut(118, 38, "1.2345");
        images[kept] = c.Done();
    }
    EXPECT_EQ(images[0], images[1]);
}

TEST(GdiText, TextOutAlignment)
{
    const QFont font = MakeGdiFont("DejaVu Sans", -12);
    struct Case {
        unsigned align;
        int x, y;
    };
    const Case cases[] = {
        {TaLeft | TaTop, 40, 20},
        {TaRight | TaTop, 40, 20},
        {TaCenter | TaTop, 40, 20},
        {TaLeft | TaBottom, 40, 40},
        {TaLeft | TaBaseline, 40, 40},
    };
    for (const Case& k : cases) {
        Canvas c(120, 60);
        c.gdi->SelectFont(font);
        c.gdi->SetBkMode(BkTransparent);
        c.gdi->SetTextAlign(k.align);
        // Digits are used because they have no descenders, so the bottom of the ink is the
        // baseline.
        const QSize ext = c.gdi->GetTextExtent("8888");
        const int ascent = c.gdi->TextAscent();
        c.gdi->TextOut(k.x, k.y, "8888");
        const GdiRect ink = Ink(c.Done());
        ASSERT_FALSE(ink.IsEmpty()) << k.align;
        // TaCenter and TaBaseline serve as masks for the horizontal and vertical part of the
        // alignment: each holds the bits of the other choices on its axis. Testing for them with a
        // plain `&` would mistake right for centre.
        const unsigned h = k.align & TaCenter, v = k.align & TaBaseline;
        if (h == TaLeft) {
            EXPECT_GE(ink.left, k.x) << k.align;
            // The 3 pixels of play allow for the blank space a font leaves beside its glyphs; text
            // is placed by its advance, not by its ink.
            EXPECT_LE(ink.left, k.x + 3) << k.align;
        } else if (h == TaRight) {
            EXPECT_LE(ink.right, k.x + 1) << k.align;
            EXPECT_GE(ink.right, k.x - 3) << k.align;
        } else {
            EXPECT_LE(std::abs((ink.left + ink.right) / 2 - k.x), 2) << k.align;
        }
        if (v == TaTop) {
            EXPECT_GE(ink.top, k.y) << k.align;
            EXPECT_LT(ink.bottom, k.y + ext.height() + 1) << k.align;
        } else if (v == TaBottom) {
            EXPECT_LE(ink.bottom, k.y) << k.align;
        } else {
            EXPECT_LE(ink.bottom, k.y + 1) << k.align;  // digits sit on the baseline
            EXPECT_GE(ink.top, k.y - ascent) << k.align;
        }
    }
}

// TextOut keeps the shaped glyphs of a text: what it draws, the first time and again, in either
// direction of the layout and under a shift of the painter, is what the painter's own drawText
// draws at the same baseline, texts the painter lays out in ways of its own included.
TEST(GdiText, TextOutDrawsWhatThePainterDraws)
{
    QFont underlined = MakeGdiFont("DejaVu Sans", -12);
    underlined.setUnderline(true);
    const QFont fonts[] = {MakeGdiFont("DejaVu Sans", -12), MakeGdiFont("Liberation Sans", -17, 700),
                           MakeGdiFont("Arial", -11, 700, true), underlined};
    // Besides plain labels, the texts hold what can make the painter shape or place glyphs in its
    // own way: a trailing space, ligature and kerning pairs, Cyrillic, a tab, Hebrew with digits,
    // an invisible direction mark, and characters a font may lack.
    const QString texts[] = {
        QStringLiteral("08:30"), QStringLiteral("1.45570"), QStringLiteral("-0.0005"), QStringLiteral("Jan 21"),
        QStringLiteral("RSI(14) 36.95 "), QStringLiteral("fi ffl AV To"), QStringLiteral("Цена €"),
        QStringLiteral("tab\there"), QStringLiteral("\u05e9\u05dc\u05d5\u05dd 12"), QStringLiteral("a\u200fb"),
        QStringLiteral("\u4e2d\u6587 \u2192"), QStringLiteral("?")};
    for (const QFont& font : fonts)
        for (const QString& text : texts)
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft})
                for (const QPoint shift : {QPoint(0, 0), QPoint(3, -2)}) {
                    QImage drawn[2];
                    // Drawn twice on separate canvases: the first round shapes the text, the
                    // second can use what was kept, and neither can hide behind pixels the other
                    // left.
                    for (int round = 0; round < 2; ++round) {
                        Canvas c(160, 40);
                        c.painter.setLayoutDirection(direction);
                        c.painter.translate(shift);
                        c.gdi->SelectFont(font);
                        c.gdi->SetBkMode(BkTransparent);
                        c.gdi->SetTextColor(0x203040);
                        // Baseline alignment, because QPainter::drawText with a point takes that
                        // point as the baseline; another alignment would compare different places.
                        c.gdi->SetTextAlign(TaLeft | TaBaseline);
                        c.gdi->TextOut(7, 25, text);
                        drawn[round] = c.Done();
                    }
                    // The reference goes through QPainter alone, with the same direction, shift,
                    // font and colour, so no Gdi code takes part in it.
                    Canvas painter(160, 40);
                    painter.painter.setLayoutDirection(direction);
                    painter.painter.translate(shift);
                    painter.painter.setFont(font);
                    painter.painter.setPen(ToQColor(0x203040));
                    painter.painter.drawText(QPoint(7, 25), text);
                    const QImage& expected = painter.Done();
                    const std::string what = font.family().toStdString() + " " + text.toStdString() +
                                             (direction == Qt::RightToLeft ? " rtl" : "") +
                                             (shift.isNull() ? "" : " shifted");
                    EXPECT_EQ(drawn[0], expected) << what;
                    EXPECT_EQ(drawn[1], expected) << what << ", again";
                }
}

TEST(GdiText, OpaqueBackgroundAndColour)
{
    Canvas c(80, 30);
    c.gdi->SelectFont(MakeGdiFont("DejaVu Sans", -12));
    // The background mode is not set here: a new context fills behind its text. The other text
    // tests select BkTransparent for that reason, so that Ink measures glyphs and not this box.
    c.gdi->SetBkColor(0x00FFFF);
    c.gdi->SetTextColor(0xFF0000);
    const QSize ext = c.gdi->GetTextExtent("A1");
    c.gdi->TextOut(10, 5, "A1");
    const QImage& img = c.Done();
    EXPECT_EQ(Ink(img), (GdiRect{10, 5, 10 + ext.width(), 5 + ext.height()}));
    EXPECT_EQ(ColorRefOfPixel(img.pixel(10, 5)), 0x00FFFFu);
    // One pixel of the pure text colour is enough. Smoothed glyph edges blend with the background,
    // so most of the ink may be some other colour.
    bool blue = false;
    for (int y = 5; y < 5 + ext.height(); ++y)
        for (int x = 10; x < 10 + ext.width(); ++x)
            blue = blue || ColorRefOfPixel(img.pixel(x, y)) == 0xFF0000u;
    EXPECT_TRUE(blue);
}

TEST(GdiText, DrawTextPlacesMeasuresAndClips)
{
    const QFont font = MakeGdiFont("DejaVu Sans", -11);
    {
        Canvas c(100, 40);
        c.gdi->SelectFont(font);
        c.gdi->SetBkMode(BkTransparent);
        GdiRect r{10, 5, 90, 35};
        c.gdi->DrawText("1.2345", r, DtRight | DtVCenter | DtSingleLine);
        const GdiRect ink = Ink(c.Done());
        EXPECT_LE(ink.right, 90);
        // The text ends at the box's right side, less up to 4 pixels of blank beside the last
        // glyph. Vertically its middle lies near row 20, half-way between 5 and 35.
        EXPECT_GE(ink.right, 86);
        EXPECT_GT(ink.left, 40);
        EXPECT_LE(std::abs((ink.top + ink.bottom) / 2 - 20), 2);
    }
    {
        Canvas c(100, 40);
        c.gdi->SelectFont(font);
        // Far too small for the text on purpose: with DtCalcRect the left and top stay, and right
        // and bottom are moved out to the measured size.
        GdiRect r{10, 5, 11, 6};
        const int h = c.gdi->DrawText("Pips: 12", r, DtSingleLine | DtCalcRect);
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.top, 5);
        EXPECT_EQ(r.Width(), c.gdi->GetTextExtent("Pips: 12").width());
        EXPECT_EQ(h, c.gdi->TextHeight());
        EXPECT_EQ(r.Height(), h);
        EXPECT_EQ(CountNonWhite(c.Done()), 0);  // measuring draws nothing
    }
    {
        Canvas c(100, 40);
        c.gdi->SelectFont(font);
        c.gdi->SetBkMode(BkTransparent);
        GdiRect r{10, 5, 20, 35};
        c.gdi->DrawText("123456789", r, DtLeft | DtTop | DtSingleLine);
        const GdiRect ink = Ink(c.Done());
        EXPECT_GE(ink.left, 10);
        // The box is 10 pixels wide and the text longer, so the clip to the box cuts it at column
        // 20. The same call with DtNoClip below runs on past 30.
        EXPECT_LE(ink.right, 20);
        GdiRect r2{10, 5, 20, 35};
        Canvas d(100, 40);
        d.gdi->SelectFont(font);
        d.gdi->SetBkMode(BkTransparent);
        d.gdi->DrawText("123456789", r2, DtLeft | DtTop | DtSingleLine | DtNoClip);
        EXPECT_GT(Ink(d.Done()).right, 30);
    }
}

TEST(GdiText, FontHeights)
{
    // A negative height is the font's pixel size, taken as it is.
    const QFont px = MakeGdiFont("DejaVu Sans", -13, 700);
    EXPECT_EQ(px.pixelSize(), 13);
    EXPECT_EQ(px.weight(), QFont::Bold);
    // A positive height asks for the whole line, ascent and descent together, so the pixel size
    // comes out smaller. Pixel sizes are whole numbers, which is why the height may miss 16 by
    // one.
    const QFont cell = MakeGdiFont("DejaVu Sans", 16);
    const int h = QFontMetrics(cell).height();
    EXPECT_NEAR(h, 16, 1);
}

TEST(GdiLine, HugeCoordinatesStayBoundedAndKeepThePattern)
{
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    {
        Canvas c(40, 10);
        // The length, 4,000,000,000, does not fit an int, so the steps have to be counted in a
        // wider type.
        c.gdi->Line(-2'000'000'000, 5, 2'000'000'000, 5);
        EXPECT_EQ(Runs(c.Done(), 5, 0, 40), std::vector<int>{40});
        EXPECT_EQ(CountNonWhite(c.image), 40);
    }
    {
        // Steps before the image are skipped, not walked, and the dash pattern still lines up.
        Canvas c(40, 10);
        c.gdi->SelectPen(GdiPen::Cosmetic(PenDash, 1, kBlack));
        c.gdi->Line(-1000, 3, 1000, 3);
        c.gdi->SelectPen(GdiPen::Cosmetic(PenDot, 1, kBlack));
        c.gdi->Line(-1'000'000, -999'994, 1'000'000, 1'000'006);  // the diagonal y = x + 6
        const QImage& img = c.Done();
        // Column 0 is step 1000, and 1000 % 24 = 16: two more pixels of ink, then the gap over
        // columns 2 to 7. A pattern started at the image's edge would show 18 pixels first.
        for (int x = 0; x < 40; ++x)
            EXPECT_EQ(img.pixel(x, 3) != 0xFFFFFFFFu, (x + 1000) % 24 < 18) << x;
        // Only columns 0 to 3 of the diagonal lie in the 10 rows. Column 0 is step 1,000,000,
        // which leaves 4 when divided by 6, so columns 0 and 1 are gap and 2 and 3 are ink.
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(img.pixel(x, x + 6) != 0xFFFFFFFFu, (x + 1'000'000) % 6 < 3) << x;
    }
    {
        Canvas c(20, 20);
        c.gdi->SelectBrush(GdiBrush::Solid(0x00FF00));
        // Width and height, kMax - kMin, overflow an int. The shapes below stress the same sums,
        // and each that covers the middle of the image fills it with the same green, which is what
        // the last check looks for.
        c.gdi->Rectangle(kMin, kMin, kMax, kMax);
        c.gdi->Ellipse(kMin, kMin, kMax, kMax);
        c.gdi->FrameRect({kMin, kMin, kMax, kMax}, kBlack);
        c.gdi->GradientFillV({kMin, 0, kMax, kMax}, 0x00FF00, 0x00FF00);
        c.gdi->TextOut(kMax, kMax, "x");
        GdiRect r{kMin, kMin, kMax, kMax};
        c.gdi->DrawText("x", r, DtSingleLine | DtCalcRect);
        const QPoint pts[] = {{kMin, kMin}, {kMax, 0}, {0, kMax}};
        c.gdi->Polygon(pts);
        c.gdi->SetPixel(kMin, kMax, kBlack);
        EXPECT_EQ(ColorRefOfPixel(c.Done().pixel(10, 10)), 0x00FF00u);
    }
}

// Thin lines and single pixels written straight into the image give the painter's pixels,
// whatever clip, shift or raster operation stands when they are drawn, however it was set.
TEST(GdiLine, DirectPixelsMatchThePainter)
{
    using Scene = void (*)(Gdi&);
    struct Case {
        const char* name;
        Scene draw;
    };
    // Static, so the scenes can use it without a capture and still convert to a plain function
    // pointer. The points run off the image on three sides, so clipping to the image is part of
    // each scene that draws it.
    static const QPoint zigzag[] = {{-5, 3}, {20, 40}, {33, 2}, {70, 55}, {90, -8}};
    const Case cases[] = {
        {"every style, every direction",
         [](Gdi& dc) {
             for (int s = PenSolid; s <= PenDashDotDot; ++s) {
                 // The style is added to the colour, so pixels drawn by the wrong pass differ even
                 // where lines cross.
                 dc.SelectPen(GdiPen::Cosmetic(s, 1, 0x2040F0 + COLORREF(s)));
                 dc.Line(2, 2 + 5 * s, 75, 40 - 3 * s);
                 dc.Line(70, 5 + 4 * s, 3, 50);
                 dc.Line(10 + 6 * s, 58, 12 + 5 * s, 0);
             }
             dc.Polyline(zigzag);
         }},
        {"clip of the context, saved and restored",
         [](Gdi& dc) {
             dc.SaveDC();
             dc.IntersectClipRect({10, 10, 50, 40});
             dc.Polyline(zigzag);
             dc.RestoreDC();
             dc.SelectPen(GdiPen::Solid(0x00A000));
             dc.Line(0, 45, 80, 20);
         }},
        {"clip set on the painter between lines",
         [](Gdi& dc) {
             dc.Line(0, 0, 80, 60);
             // This clip bypasses the context's own calls: it is set on the painter after a line
             // has been drawn, so the next line has to look at the painter's clip afresh.
             dc.Painter().setClipRect(QRect(20, 5, 30, 30));
             dc.Line(0, 60, 80, 0);
             dc.Polyline(zigzag);
             dc.Painter().setClipRect(QRect(25, 10, 40, 40), Qt::IntersectClip);
             dc.Line(0, 30, 80, 31);
             dc.Painter().setClipping(false);
             dc.Line(0, 50, 80, 52);
         }},
        {"clip of two rectangles and a path",
         [](Gdi& dc) {
             // These clips are not one rectangle, so their bounding box does not say which pixels
             // may be written.
             dc.Painter().setClipRegion(QRegion(5, 5, 20, 20) + QRegion(40, 30, 30, 25));
             dc.Polyline(zigzag);
             QPainterPath round;
             round.addEllipse(QRectF(10, 10, 50, 40));
             dc.Painter().setClipPath(round);
             dc.Line(0, 30, 80, 29);
         }},
        {"rows and columns across the clip's edges, either way",
         [](Gdi& dc) {
             dc.IntersectClipRect({10, 8, 70, 50});
             for (int k = 0; k < 4; ++k) {
                 dc.SelectPen(GdiPen::Solid(0x30A0F0 + COLORREF(k)));
                 // The end moves in by 10 pixels with each pass: at k = 0 the line leaves the clip
                 // on the right, at k = 3 it ends at 50, well inside.
                 dc.Line(-5 + k, 8 + k, 80 - 10 * k, 8 + k);    // rightwards, past both sides or ending inside
                 dc.Line(75 - k, 20 + k, 9 + 21 * k, 20 + k);   // leftwards
                 dc.Line(10 + k, -3, 10 + k, 60 - 12 * k);      // downwards
                 dc.Line(69 - k, 55, 69 - k, 7 + 15 * k);       // upwards
             }
             dc.Line(0, 7, 80, 7);    // rows and columns just outside
             dc.Line(0, 50, 80, 50);
             dc.Line(9, 0, 9, 60);
             dc.Line(70, 0, 70, 60);
             dc.Line(20, 30, 70, 30);  // ending on the clip's right edge, which is left out
             dc.Line(40, 8, 40, 8);    // no length
         }},
        {"shifted painter",
         [](Gdi& dc) {
             dc.Painter().translate(7, -4);
             dc.Polyline(zigzag);
             // The shift is now 7.5 pixels, so coordinates no longer fall on whole pixels and
             // cannot simply be offset by an integer.
             dc.Painter().translate(0.5, 0);
             dc.Line(0, 20, 60, 22);
         }},
        {"single pixels: inside, on and past the clip's edges, shifted, under every raster operation",
         [](Gdi& dc) {
             dc.IntersectClipRect({10, 8, 70, 50});
             // The columns run from 8 to 71 and the rows take in 7 and 50, so the grid has pixels
             // just outside the clip on all four sides as well as inside.
             for (int x = 8; x < 73; x += 3)
                 for (int y : {7, 8, 30, 49, 50})
                     dc.SetPixel(x, y, 0x30A0F0 + COLORREF(x));
             dc.SetPixel(-100000000, 20, 0);
             dc.Painter().translate(3, 2);
             // The clip was set before the shift and does not move with it: 66 + 3 = 69 is the
             // last column inside, 67 + 3 = 70 the first outside.
             dc.SetPixel(66, 40, 0x102030);
             dc.SetPixel(67, 40, 0x102030);
             for (int rop : {Rop2Black, Rop2White, Rop2Xor}) {
                 dc.SetROP2(rop);
                 // The operation's number moves the pixel along the row, so no result is drawn
                 // over another.
                 dc.SetPixel(20 + rop, 20, 0x00A000);
             }
         }},
        {"filled and framed rectangles, blocks and an inverted block across the clip",
         [](Gdi& dc) {
             dc.IntersectClipRect({10, 8, 70, 50});
             dc.SelectBrush(GdiBrush::Solid(0x20C040));
             for (int k = 0; k < 6; ++k) {
                 // Odd passes have no pen, so framed and unframed boxes both cross the clip: the
                 // first over its top left corner, the last over its right and bottom sides.
                 dc.SelectPen(k % 2 ? GdiPen::Null() : GdiPen::Solid(0x4020A0));
                 dc.Rectangle(4 + 12 * k, 3 + 5 * k, 14 + 13 * k, 20 + 7 * k);
             }
             dc.FillSolidRect({-100000000, 40, 100000000, 44}, 0xA0A0A0);
             // One or two pixels outside the clip on every side, so the whole frame must be left
             // undrawn.
             dc.FrameRect({8, 6, 72, 52}, 0x000080);
             dc.InvertRect({30, 20, 45, 35});
             dc.SetROP2(Rop2White);
             dc.Rectangle(50, 10, 60, 16);
             dc.SetROP2(Rop2Xor);
             dc.Rectangle(20, 25, 40, 45);
             dc.SetROP2(Rop2Copy);
             // At half opacity a pixel depends on what was there before, so writing the plain
             // colour into the image would give a different result.
             dc.Painter().setOpacity(0.5);
             dc.FillSolidRect({12, 10, 30, 18}, 0x0000FF);
         }},
        {"clips selected over one another, undone and replaced before anything is drawn",
         [](Gdi& dc) {
             dc.SelectClipRect({5, 5, 60, 50});
             dc.SelectClipRect({20, 10, 70, 40});
             dc.Polyline(zigzag);
             dc.SaveDC();
             dc.SelectClipRect({0, 0, 30, 30});
             dc.RestoreDC();
             dc.Line(0, 25, 80, 27);  // in the clip of SaveDC, not the one dropped
             dc.SelectClipRect({40, 0, 80, 60});
             dc.SaveDC();             // saves the clip just selected
             // Dropping the clip after SaveDC must not touch the saved one: the box below is drawn
             // whole, while the text after RestoreDC starts at 30 and is cut at column 40 again.
             dc.SelectClipNone();
             dc.SelectBrush(GdiBrush::Solid(0x2080C0));
             dc.Rectangle(30, 30, 60, 50);
             dc.RestoreDC();
             dc.SetTextColor(0x0000C0);
             dc.TextOut(30, 5, "42.5");
             dc.SelectClipNone();
             dc.IntersectClipRect({10, 20, 50, 55});  // on no clip, though one was asked for before
             dc.FillSolidRect({0, 0, 80, 60}, 0xC0C0C0);
             dc.SelectClipRect({0, 40, 45, 60});
             dc.Painter().fillRect(QRect(0, 0, 80, 60), Qt::darkGreen);  // the painter holds the clip too
             // The bound stands while another clip is selected on top of it and is taken off again
             // before the end, so line and text are drawn with both in force.
             dc.SetClipBound(GdiRect{25, 0, 80, 60});
             dc.SelectClipRect({0, 0, 35, 60});
             dc.SelectPen(GdiPen::Solid(0x800080));
             dc.Line(0, 5, 80, 58);
             GdiRect box{0, 0, 80, 20};
             dc.DrawText("clipped", box, DtSingleLine);
             dc.SetClipBound(std::nullopt);
             dc.SelectClipRect({0, 0, 10, 10});  // left selected as the context ends
         }},
        {"raster operations and opacity",
         [](Gdi& dc) {
             dc.SetROP2(Rop2Xor);
             dc.Polyline(zigzag);
             // The second pass undoes the first, so any pixel written in one pass and missed in
             // the other stays behind as a difference.
             dc.Polyline(zigzag);
             dc.SetROP2(Rop2Black);
             dc.Line(0, 10, 80, 12);
             dc.SetROP2(Rop2Copy);
             dc.Painter().setOpacity(0.5);
             dc.Line(0, 20, 80, 22);
         }},
    };
    for (const Case& k : cases) {
        // Two pixel layouts, as code that writes into the image itself must store a colour, alpha
        // included, the way each format holds it.
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            QImage images[2];
            for (int direct = 0; direct < 2; ++direct) {
                QImage& img = images[direct];
                img = QImage(80, 60, format);
                img.fill(Qt::white);
                QPainter p(&img);
                {
                    // Gdi lives in a block of its own, so it ends before its painter does, and the
                    // painter ends before the two images are compared.
                    Gdi dc(p);
                    if (direct)
                        dc.AllowDirectPixels();
                    k.draw(dc);
                }
            }
            EXPECT_EQ(images[0], images[1]) << k.name << ", format " << int(format);
        }
    }
}

// A series line in one call draws what a point-by-point MoveTo and LineTo draw, the pen selected
// again at each point: one pixel a column (steep, flat, up and down), gaps and steps back, ends
// outside the clip, every pen, with and without direct pixels; and a run of columns longer than
// the pieces it is drawn in, broken by a point outside and by a skipped column.
TEST(GdiLine, LineThroughIsLineToFromPointToPoint)
{
    std::vector<QPoint> columns;  // a point a column, rows jumping by 0 to 9 both ways
    for (int x = -3, y = 30, step = 0; x < 83; ++x, step = (step * 7 + 3) % 19)
        columns.push_back({x, y += step - 9});
    std::vector<QPoint> longColumns;  // 3 to 6 rows a column, five columns up, five down
    for (int x = -2, y = 30, step = 0; x < 700; ++x, step = (step * 7 + 3) % 19) {
        // Five columns go up and five go down by turns, 3 to 6 rows at a time; the next line
        // throws the path back by 18 rows when it nears the top or bottom, so it stays in the 60
        // rows over all 700 columns.
        y += (x + 2) / 5 % 2 ? 3 + step % 4 : -3 - step % 4;
        y += y < 2 ? 18 : y > 57 ? -18 : 0;
        // Column 520 is skipped and 521 gets two points instead, and the point at 300 lies above
        // the image. Both break the one-column-a-point run; `y` itself is not changed, so the path
        // goes on as before.
        longColumns.push_back({x == 520 ? 521 : x, x == 300 ? -4 : y});
    }
    // Holds a vertical step at 8, a gap from 8 to 11, a step back to 10, points above and below
    // the image, and a stretch from 16 to 40 that lies wholly below it.
    std::vector<QPoint> mixed = {{5, 5}, {6, 30}, {7, 31}, {8, 31}, {8, 40}, {11, 42}, {10, 20}, {11, 21},
                                 {12, 0},  {13, -6}, {14, 3},  {15, 59}, {16, 61}, {40, 61}, {41, 10}, {42, 11}};
    // A lone point has no segment: nothing is drawn, but the position must still move to it.
    const std::vector<QPoint> single = {{20, 20}};
    struct Case {
        const char* name;
        const std::vector<QPoint>* points;
        GdiPen pen;
        GdiRect clip;  // empty: none
        int width = 80;
    };
    const Case cases[] = {
        {"columns", &columns, GdiPen::Solid(0x102030), {}},
        {"columns clipped", &columns, GdiPen::Solid(0x102030), {10, 12, 61, 47}},
        {"long columns", &longColumns, GdiPen::Solid(0x102030), {}, 720},
        {"long columns clipped", &longColumns, GdiPen::Solid(0x102030), {3, 5, 690, 50}, 720},
        {"mixed", &mixed, GdiPen::Geometric(PenSolid, 1, 0x2040F0), {}},
        {"mixed clipped", &mixed, GdiPen::Solid(0x2040F0), {6, 4, 41, 35}},
        {"dashed", &columns, GdiPen::Cosmetic(PenDash, 1, 0x00A000), {}},
        {"wide", &mixed, GdiPen::Geometric(PenSolid, 3, 0x0000A0), {}},
        {"null pen", &mixed, GdiPen::Null(), {}},
        {"one point", &single, GdiPen::Solid(0), {}},
    };
    for (const Case& k : cases) {
        for (int direct = 0; direct < 2; ++direct) {
            QImage images[2];
            QPoint ends[2];
            for (int through = 0; through < 2; ++through) {
                Canvas c(k.width, 60);
                if (direct)
                    c.gdi->AllowDirectPixels();
                if (!k.clip.IsEmpty())
                    c.gdi->IntersectClipRect(k.clip);
                const std::vector<QPoint>& p = *k.points;
                if (through) {
                    c.gdi->SelectPen(k.pen);
                    c.gdi->LineThrough(p);
                } else {
                    c.gdi->MoveTo(p[0].x(), p[0].y());
                    for (size_t i = 1; i < p.size(); ++i) {
                        // The pen is selected before each segment because that is the sequence
                        // LineThrough is held to; moving it out of the loop would change the
                        // reference.
                        c.gdi->SelectPen(k.pen);
                        c.gdi->LineTo(p[i].x(), p[i].y());
                    }
                }
                // Read before Done(), while the context is still in use. LineThrough has to leave
                // the position at the last point, so that a LineTo after it goes on from there.
                ends[through] = c.gdi->CurrentPosition();
                images[through] = c.Done();
            }
            EXPECT_EQ(images[0], images[1]) << k.name << (direct ? ", direct" : "");
            EXPECT_EQ(ends[0], ends[1]) << k.name;
        }
    }
}

// What a text measures is kept by font and text: the same text in another font, or another
// text in the same place, is measured for itself.
TEST(GdiText, MeasuresFollowFontAndText)
{
    Canvas c(200, 60);
    const QFont small = MakeGdiFont("DejaVu Sans", -10), large = MakeGdiFont("DejaVu Sans", -24);
    QSize seen[2][2];
    // The fonts take turns, so the second ask for one comes after the same text was measured in
    // the other. A measure kept by text alone would return the wrong size.
    for (int round = 0; round < 2; ++round)
        for (int f = 0; f < 2; ++f) {
            c.gdi->SelectFont(f ? large : small);
            seen[f][round] = c.gdi->GetTextExtent("1.23456");
        }
    for (int f = 0; f < 2; ++f) {
        c.gdi->SelectFont(f ? large : small);
        const QFontMetrics fm(f ? large : small);
        EXPECT_EQ(seen[f][0], QSize(fm.horizontalAdvance("1.23456"), fm.ascent() + fm.descent()));
        EXPECT_EQ(seen[f][1], seen[f][0]);
        GdiRect r{0, 0, 150, 40};
        c.gdi->DrawText("1.23456", r, DtCalcRect | DtSingleLine);
        // The box starts at 0, so its right side is the width: DrawText's measuring must agree
        // with GetTextExtent.
        EXPECT_EQ(r.right, fm.horizontalAdvance("1.23456"));
        EXPECT_NE(c.gdi->GetTextExtent("1.2345").width(), seen[f][0].width());
    }
    EXPECT_GT(seen[1][0].width(), seen[0][0].width());
}

// Many texts, more than share a hash: each measure is its own text's, on the first ask and again.
TEST(GdiText, MeasuresOfManyTextsStayTheirOwn)
{
    Canvas c(20, 20);
    const QFont font = MakeGdiFont("DejaVu Sans", -12);
    c.gdi->SelectFont(font);
    const QFontMetrics fm(font);
    std::vector<QString> texts;
    // 7919 shares no factor with 100000, so the 3000 numbers all differ. The products stay below
    // 24 million, within an int.
    for (int i = 0; i < 3000; ++i)
        texts.push_back(QString::number(i * 7919 % 100000) + (i % 3 ? QStringLiteral(".5") : QStringLiteral(":0")));
    // The second round asks again after thousands of other texts, when an entry may have been
    // replaced: it must then be measured anew, not read from its neighbour.
    for (int round = 0; round < 2; ++round)
        for (const QString& t : texts)
            ASSERT_EQ(c.gdi->GetTextExtent(t).width(), fm.horizontalAdvance(t)) << t.toStdString() << " round " << round;
}

namespace {

// One framed text as a label draws it: its frame and text settings, the box and format, and the
// painter's state around it.
struct FramedCase {
    const char* name;
    const char* text;
    // Passed to MakeGdiFont, so a negative value is a pixel size.
    int fontHeight;
    GdiRect frame, box;
    unsigned format;
    int bkMode;
    QPoint shift;     // painter translation
    GdiRect clip;     // empty: none
    GdiPen pen;
    GdiBrush brush;
};

// On a ground of one colour, or of stripes: whatever is under a label that does not cover it
// must show through.
void DrawFramedTextCase(Canvas& c, const FramedCase& k, GdiFramedText* keep, CTextRoom& room, int ground = 0)
{
    // Painted row by row before the shift and the clip are set, so the ground covers the whole
    // image in each case.
    for (int y = 0; y < c.image.height(); ++y) {
        const COLORREF colour = ground == 0 ? 0xFFFFFF : ground == 1 ? (y % 3 ? 0x00C000 : 0x000000) : 0x808080;
        c.gdi->FillSolidRect({0, y, c.image.width(), y + 1}, colour);
    }
    c.painter.translate(k.shift);
    c.gdi->SetTextRoom(&room);
    if (!k.clip.IsEmpty())
        c.gdi->IntersectClipRect(k.clip);
    c.gdi->SelectFont(MakeGdiFont("DejaVu Sans", k.fontHeight));
    c.gdi->SelectBrush(k.brush);
    c.gdi->SelectPen(k.pen);
    c.gdi->SetTextColor(0xFFFFFF);
    c.gdi->SetBkColor(0x00FFFF);
    c.gdi->SetBkMode(k.bkMode);
    if (keep) {
        // The route under test. With `keep` null the branch below draws the same label as a
        // Rectangle and a DrawText, which serves as the reference.
        c.gdi->FramedText(k.frame, QString::fromUtf8(k.text), k.box, k.format, *keep);
    } else {
        c.gdi->Rectangle(k.frame);
        // DrawText takes its box by reference, so it gets a copy and the case stays unchanged for
        // the next paint.
        GdiRect b = k.box;
        c.gdi->DrawText(QString::fromUtf8(k.text), b, k.format);
    }
}

} // namespace

// A framed text drawn, and copied on the next paints, has the pixels and the room entry of the
// frame and text drawn one after the other: with the text inside the frame, reaching out of it,
// on a shifted painter, under a clip that cuts it, on an opaque ground.
TEST(GdiText, FramedTextIsTheFrameAndTheText)
{
    constexpr unsigned kLabel = DtSingleLine | DtVCenter | DtRight;
    const GdiPen kPen = GdiPen::Solid(0x105AA8);
    const GdiBrush kBrush = GdiBrush::Solid(0x2080F0);
    // The frame is 15 pixels high. "big font" has text taller than that, and "wide box" sets its
    // text to end at 130, 20 pixels right of the frame, so both reach ground the frame does not
    // cover.
    const FramedCase cases[] = {
        {"inside", "1.08725", -11, {40, 20, 110, 35}, {40, 18, 106, 35}, kLabel, BkTransparent, {}, {}, kPen, kBrush},
        {"shifted", "1.08725", -11, {40, 20, 110, 35}, {40, 18, 106, 35}, kLabel, BkTransparent, {7, -3}, {}, kPen, kBrush},
        {"clipped", "1.08725", -11, {40, 20, 110, 35}, {40, 18, 106, 35}, kLabel, BkTransparent, {}, {0, 0, 90, 30}, kPen, kBrush},
        {"big font", "Wg1.0872", -22, {40, 20, 110, 35}, {40, 12, 106, 35}, kLabel, BkTransparent, {}, {}, kPen, kBrush},
        {"wide box", "1.08725", -11, {40, 20, 110, 35}, {30, 18, 130, 35}, kLabel, BkTransparent, {}, {}, kPen, kBrush},
        {"opaque", "1.08725", -11, {40, 20, 110, 35}, {40, 18, 106, 35}, kLabel, BkOpaque, {}, {}, kPen, kBrush},
        {"left top", "-0.5%", -11, {40, 20, 110, 35}, {40, 18, 106, 35}, DtSingleLine | DtLeft | DtTop, BkTransparent, {}, {}, kPen, kBrush},
        {"no pen", "1.08725", -11, {40, 20, 110, 35}, {40, 18, 106, 35}, kLabel, BkTransparent, {}, {}, GdiPen::Null(), kBrush},
        {"wide pen", "1.08725", -11, {40, 20, 110, 35}, {40, 18, 106, 35}, kLabel, BkTransparent, {}, {}, GdiPen::Geometric(PenSolid, 5, 0x105AA8), kBrush},
        {"dashed", "1.08725", -11, {40, 20, 110, 35}, {40, 18, 106, 35}, kLabel, BkTransparent, {}, {}, GdiPen::Cosmetic(PenDot, 1, 0x105AA8), kBrush},
        {"hollow", "1.08725", -11, {40, 20, 110, 35}, {40, 18, 106, 35}, kLabel, BkTransparent, {}, {}, kPen, GdiBrush::Hollow()},
    };
    for (const FramedCase& k : cases) {
        // `k` refers into the array, so its address gives its place: the first three cases have to
        // be copied. For the others only the pixels count, whichever way they are drawn.
        const bool copied = &k < cases + 3;  // a value label's shape: these are the copies under test
        // Outlives the three paints of a case, which is what lets a later paint copy from an
        // earlier one, and starts empty for the next case.
        GdiFramedText keep;
        for (int paint = 0; paint < 3; ++paint) {
            Canvas expected(160, 60);
            CTextRoom expectedRoom;
            DrawFramedTextCase(expected, k, nullptr, expectedRoom, paint);
            const QImage want = expected.Done();
            Canvas c(160, 60);
            CTextRoom room;
            // The paint number also picks the ground: white, stripes, then grey. A copy that had
            // taken in the ground of an earlier paint would fail on the next.
            DrawFramedTextCase(c, k, &keep, room, paint);
            EXPECT_EQ(c.Done(), want) << k.name << ", paint " << paint;
            // The first paint notes a label; from the second on it is copied.
            if (paint == 0)
                EXPECT_TRUE(keep.pixels.isNull()) << k.name;
            else if (copied)
                EXPECT_FALSE(keep.pixels.isNull()) << k.name << ", paint " << paint;
            // Stops if the counts differ, since the loop reads both lists with one index.
            ASSERT_EQ(room.Texts().size(), expectedRoom.Texts().size()) << k.name;
            for (size_t i = 0; i < room.Texts().size(); ++i) {
                EXPECT_EQ(room.Texts()[i].rect, expectedRoom.Texts()[i].rect) << k.name;
                EXPECT_EQ(room.Texts()[i].text, expectedRoom.Texts()[i].text) << k.name;
                EXPECT_EQ(room.Texts()[i].cut, expectedRoom.Texts()[i].cut) << k.name;
            }
        }
    }
    // What is kept for one label is not copied for another: a new number, colour or size draws anew.
    Canvas first(160, 60);
    CTextRoom room;
    GdiFramedText keep;
    DrawFramedTextCase(first, cases[0], &keep, room);
    first.Done();
    // `keep` still holds the note of the first label. The first change alters one digit of the
    // text; the second leaves the text and widens the frame by 2 pixels.
    FramedCase changed = cases[0];
    changed.text = "1.08726";
    for (int change = 0; change < 2; ++change) {
        if (change == 1)
            changed.frame.right = 112;
        Canvas expected(160, 60), c(160, 60);
        CTextRoom r1, r2;
        DrawFramedTextCase(expected, changed, nullptr, r1);
        DrawFramedTextCase(c, changed, &keep, r2);
        EXPECT_EQ(c.Done(), expected.Done()) << "change " << change;
    }
    Canvas recoloured(160, 60), expectedRecoloured(160, 60);
    CTextRoom r3, r4;
    DrawFramedTextCase(expectedRecoloured, changed, nullptr, r3);
    expectedRecoloured.gdi->SetTextColor(0x000000);
    // The same label a second time, so `keep` may now hold its pixels. The colour is then changed
    // and the label drawn once more: a copy chosen without regard to the text colour would show
    // white digits instead of black.
    DrawFramedTextCase(recoloured, changed, &keep, r4);
    recoloured.gdi->SetTextColor(0x000000);
    GdiRect b1 = changed.box;
    expectedRecoloured.gdi->Rectangle(changed.frame);
    expectedRecoloured.gdi->DrawText(QString::fromUtf8(changed.text), b1, changed.format);
    recoloured.gdi->FramedText(changed.frame, QString::fromUtf8(changed.text), changed.box, changed.format, keep);
    EXPECT_EQ(recoloured.Done(), expectedRecoloured.Done()) << "text colour";
}
