// Pixels of the series drawing in every plot style, the KPaint marks, the selection squares,
// the glyph strip and the signal glyphs, rendered into a QImage.

#include <gtest/gtest.h>

#include "chart/model/pricescale.h"
#include "chart/model/signal.h"
#include "chartfixtures.h"
#include "testkind.h"

namespace kh::test {
namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRise = 0x0000DC;
constexpr COLORREF kFall = 0xDC0000;

// A KPaint fiber that marks chosen bars.
class FakeMarker : public IBarMarker {
public:
    bool IsTrueAtTime(FILETIME t) override { return std::find(times.begin(), times.end(), t) != times.end(); }
    uint32_t Flags() const override { return flags; }
    int GlyphStyle() const override { return glyphStyle; }
    const CChartObject* TargetObject() const override { return target; }
    int TargetLine() const override { return 0; }
    uint32_t MarkBrushColor() const override { return 0x00A000; }
    uint32_t MarkPenColor() const override { return 0x00A000; }
    uint32_t PaintColor() const override { return 0xFF00FF; }

    std::vector<FILETIME> times;
    uint32_t flags = 0;
    int glyphStyle = 0;
    const CChartObject* target = nullptr;
};

struct DrawFixture : ::testing::Test {
    TestHost host;
    FakeChart chart;
    FakePane pane;
    CTestSeries series{host};
    CTestKind kind{host};
    std::unique_ptr<CChartObjectView> view;
    QImage img = Canvas();

    // Ten one-minute bars; the kind copies the closes (length 1) and draws in `style`.
    void Build(std::vector<float> closes, int style, float barWidth = 20, int shift = 0)
    {
        std::vector<FILETIME> t;
        for (size_t i = 0; i < closes.size(); ++i)
            t.push_back(Minute(int(i)));
        chart.times = t;
        chart.barWidth = barWidth;
        chart.left = 40;
        series.SetBars(t, closes);
        kind.SetSource(&series, 0);
        sTestKindParam p{0, 1, style, shift};
        kind.SetPropertiesBlock(&p, sizeof p);
        kind.SyncWithSource();
        kind.Calculate();
        view = kind.CreateView(&chart);
        FixInPane(*view, pane, -10, 20);
    }

    void Draw(int style, int shift = 0)
    {
        QPainter p(&img);
        Gdi dc(p);
        dc.SelectPen(GdiPen::Solid(kRise));
        kind.DrawSeries(dc, kind.GetSeries(0), view.get(), style, GdiPen::Solid(kRise), 3, kRise, kFall, 0, shift);
    }

    int X(int bar) const { return int(view->TimeToX(Minute(bar), 1)); }
    int Y(float v) const { return view->PriceToY(v); }
    COLORREF At(int x, int y) const { return PixelAt(img, x, y); }
};

TEST_F(DrawFixture, LineRunsThroughZerosAndLeavesOutItsLastPixel)
{
    Build({5, 5, 5, 0, 5, 5}, CIndicator::kLine);
    Draw(CIndicator::kLine);
    EXPECT_EQ(At(X(0), Y(5)), kRise);
    EXPECT_EQ(At(X(1) + 1, Y(5)), kRise);
    EXPECT_EQ(At(X(3), Y(0)), kRise);  // through the zero
    EXPECT_EQ(At(X(5) - 1, Y(5)), kRise);
    EXPECT_EQ(At(X(5), Y(5)), kWhite);  // the last point's pixel is left out
    EXPECT_EQ(At(X(0) - 1, Y(5)), kWhite);
}

TEST_F(DrawFixture, StepsAndStepsWithoutZeros)
{
    // Bar width 20: half width 10, each step runs from x - 10 to x + 10 inclusive.
    for (int style : {CIndicator::kSteps, CIndicator::kStepsNoZero}) {
        SCOPED_TRACE(style);
        img = Canvas();
        Build({5, 0, 5}, style);
        Draw(style);
        EXPECT_EQ(At(X(0) - 10, Y(5)), kRise);
        EXPECT_EQ(At(X(0) + 10, Y(5)), kRise);
        EXPECT_EQ(At(X(0) - 11, Y(5)), kWhite);
        EXPECT_EQ(At(X(1), Y(0)), style == CIndicator::kSteps ? kRise : kWhite);  // the gap at zero
        EXPECT_EQ(At(X(2), Y(5)), kRise);
    }
}

TEST_F(DrawFixture, HistogramWidthFollowsTheBarWidthAndColourTheDirection)
{
    struct Case {
        float barWidth;
        int half;
    };
    for (Case c : {Case{6, 1}, Case{20, 7}, Case{4, 1}}) {
        SCOPED_TRACE(c.barWidth);
        img = Canvas();
        Build({5, 8, 3}, CIndicator::kHistogram, c.barWidth);
        Draw(CIndicator::kHistogram);
        const int x = X(1);
        // Rising bar 1 in the colour, 2 * half + 1 px wide, from its value down to the zero line.
        EXPECT_EQ(At(x - c.half, Y(8)), kRise);
        EXPECT_EQ(At(x + c.half, Y(8)), kRise);
        EXPECT_EQ(At(x + c.half, Y(0)), kRise);
        EXPECT_EQ(At(x - c.half - 1, Y(4)), kWhite);
        EXPECT_EQ(At(x + c.half + 1, Y(4)), kWhite);
        EXPECT_EQ(At(x, Y(0) + 1), kWhite);
        EXPECT_EQ(At(x, Y(8) - 1), kWhite);
        // Falling bar 2 and bar 0 in the second colour.
        EXPECT_EQ(At(X(2), Y(2)), kFall);
        EXPECT_EQ(At(X(0), Y(2)), kFall);
    }
}

TEST_F(DrawFixture, HistogramBelowZeroHangsFromTheZeroLine)
{
    Build({-5, -2}, CIndicator::kHistogram);
    Draw(CIndicator::kHistogram);
    EXPECT_EQ(At(X(1), Y(0)), kRise);
    EXPECT_EQ(At(X(1), Y(-2)), kRise);
    EXPECT_EQ(At(X(1), Y(-2) + 1), kWhite);
}

TEST_F(DrawFixture, DotsAreFourPixelDiscs)
{
    Build({5, 5}, CIndicator::kDots);
    Draw(CIndicator::kDots);
    const int x = X(0), y = Y(5);
    EXPECT_EQ(At(x - 1, y - 1), kRise);
    EXPECT_EQ(At(x, y), kRise);
    EXPECT_EQ(At(x + 2, y), kWhite);
    EXPECT_EQ(At(x, y + 2), kWhite);
    EXPECT_EQ(At(x - 3, y), kWhite);
}

TEST_F(DrawFixture, UnknownStyleDrawsNothing)
{
    Build({5, 5}, 7);
    Draw(7);
    EXPECT_EQ(img, Canvas());
}

TEST_F(DrawFixture, ForwardShiftDrawsPastTheLastBarAndABackwardShiftDropsBars)
{
    std::vector<float> closes(10, 5.f);
    Build(closes, CIndicator::kSteps, 20, 5);
    Draw(CIndicator::kSteps, 5);
    // Values for bar i sit at i + 5: the first five slots are 0, the last five run past bar 9.
    EXPECT_EQ(At(X(2), Y(0)), kRise);
    EXPECT_EQ(At(X(7), Y(5)), kRise);
    for (int n = 0; n < 5; ++n) {
        const int x = int(view->TimeToXEx(Minute(9), 1, n));
        EXPECT_EQ(At(x, Y(5)), kRise) << n;
    }
    EXPECT_EQ(At(int(view->TimeToXEx(Minute(9), 1, 5)), Y(5)), kWhite);

    img = Canvas();
    Build(closes, CIndicator::kSteps, 20, -5);
    Draw(CIndicator::kSteps, -5);
    EXPECT_EQ(At(X(4), Y(5)), kRise);   // bar i + 5's value shown at bar i
    EXPECT_EQ(At(X(5), Y(0)), kWhite);  // bars 5..9 are not drawn
    EXPECT_EQ(At(X(5), Y(5)), kWhite);
    EXPECT_EQ(At(X(9), Y(0)), kWhite);
}

TEST_F(DrawFixture, BarsPlacedFarOffTheDeviceStayDefined)
{
    // Bars billions of pixels apart: every x the chart gives is beyond int; the sanitizer build
    // stops on an undefined conversion.
    Build({5, 6, 7}, CIndicator::kSteps, 3e9f, 2);
    for (int style : {CIndicator::kLine, CIndicator::kHistogram, CIndicator::kDots, CIndicator::kSteps})
        Draw(style, 2);
    QPainter p(&img);
    Gdi dc(p);
    kind.DrawPointMarkers(dc, kind.GetSeries(0), view.get(), kFall);
}

TEST_F(DrawFixture, NothingBeforeTheVisibleRangeIsKnown)
{
    Build({5, 5}, CIndicator::kLine);
    view->ResetRange();
    Draw(CIndicator::kLine);
    EXPECT_EQ(img, Canvas());
}

TEST_F(DrawFixture, KPaintPaintsItsBarsAndStacksGlyphs)
{
    Build({5, 5, 5, 5, 5}, CIndicator::kSteps);
    FakeMarker paint;
    paint.times = {Minute(1)};
    paint.flags = IBarMarker::kPaint;
    paint.target = &kind;
    FakeMarker glyphs;
    glyphs.times = {Minute(3)};
    glyphs.flags = IBarMarker::kGlyph;
    glyphs.glyphStyle = 0;  // square, above
    glyphs.target = &kind;
    FakeMarker elsewhere;  // watches another object: not applied to a line style
    elsewhere.times = {Minute(2)};
    elsewhere.flags = IBarMarker::kPaint;
    kind.AddMarker(&paint);
    kind.AddMarker(&glyphs);
    kind.AddMarker(&glyphs);  // a second glyph of the same side stacks 14 px higher
    kind.AddMarker(&elsewhere);
    Draw(CIndicator::kSteps);
    const int y = Y(5);
    EXPECT_EQ(At(X(1), y), 0xFF00FFu);
    EXPECT_EQ(At(X(2), y), kRise);
    EXPECT_EQ(At(X(0), y), kRise);
    // With markers the step leaves out one more pixel at its right end.
    EXPECT_EQ(At(X(4) + 10, y), kWhite);
    EXPECT_EQ(At(X(4) + 9, y), kRise);
    // The square glyph (cell rows and columns 2..10) at (x - 6, y - 15), then 14 px above.
    const int gx = X(3) - 6;
    for (int top : {y - 15, y - 29}) {
        EXPECT_EQ(At(gx + 6, top + 6), 0x00A000u) << top;
        EXPECT_EQ(At(gx + 2, top + 2), 0x00A000u) << top;
        EXPECT_EQ(At(gx + 1, top + 1), kWhite) << top;  // the chart shows through
    }
    kind.RemoveMarker(&paint);
    kind.RemoveMarker(&glyphs);
    kind.RemoveMarker(&glyphs);
    kind.RemoveMarker(&elsewhere);
    EXPECT_EQ(kind.GetMarkerCount(), 0);
}

TEST_F(DrawFixture, KPaintVerticalLineGlyphSpansTheWindow)
{
    Build({5, 5, 5}, CIndicator::kLine);
    FakeMarker line;
    line.times = {Minute(1)};
    line.flags = IBarMarker::kGlyph;
    line.glyphStyle = 28;
    line.target = &kind;
    kind.AddMarker(&line);
    Draw(CIndicator::kLine);
    EXPECT_EQ(At(X(1), 0), 0x00A000u);
    EXPECT_EQ(At(X(1), chart.clientHeight - 1), 0x00A000u);
    // The series still runs from bar 0 into bar 1 and on.
    EXPECT_EQ(At(X(0) + 5, Y(5)), kRise);
    EXPECT_EQ(At(X(1) + 5, Y(5)), kRise);
    kind.RemoveMarker(&line);
}

TEST_F(DrawFixture, SelectionSquaresEveryEighthBar)
{
    std::vector<float> closes(20, 5.f);
    Build(closes, CIndicator::kLine, 15);
    {
        QPainter p(&img);
        Gdi dc(p);
        kind.DrawPointMarkers(dc, kind.GetSeries(0), view.get(), kFall);
    }
    const int y = Y(5);
    for (int bar : {0, 8, 16}) {
        EXPECT_EQ(At(X(bar) - 3, y - 3), kFall) << bar;
        EXPECT_EQ(At(X(bar) + 4, y + 4), kFall) << bar;
        EXPECT_EQ(At(X(bar) + 5, y), kWhite) << bar;
    }
    EXPECT_EQ(At(X(4) - 3, y - 3), kWhite);
}

TEST_F(DrawFixture, SelectionMarksAtTheCursorBar)
{
    Build({5, 6, 7}, CIndicator::kLine);
    {
        QPainter p(&img);
        Gdi dc(p);
        dc.SelectPen(GdiPen::Solid(kFall));
        view->DrawSelectionMarks(0, 50, Minute(1), dc);
    }
    const int y = Y(6);
    EXPECT_EQ(At(47, y - 3), kFall);
    EXPECT_EQ(At(50 + 3, y + 3), kFall);
    EXPECT_EQ(At(50 + 4, y), kWhite);
}

TEST(GlyphStrip, EachGlyphInItsColourWithTheGroundShowingThrough)
{
    TestHost host;
    ASSERT_TRUE(host.strip.IsCreated());
    for (int i = 0; i < sGlyphStrip::kCells; ++i) {
        SCOPED_TRACE(i);
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(QColor(0x20, 0x30, 0x40));
        {
            QPainter p(&img);
            Gdi dc(p);
            host.strip.DrawGlyph(dc, i, 10, 12, 0x0000FF);
        }
        int ink = 0, ground = 0, outside = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const COLORREF c = PixelAt(img, x, y);
                const bool inCell = x >= 10 && x < 23 && y >= 12 && y < 25;
                if (!inCell && c != 0x403020)
                    ++outside;
                else if (inCell && c == 0x0000FF)
                    ++ink;
                else if (inCell && c == 0x403020)
                    ++ground;
            }
        EXPECT_EQ(outside, 0);
        if (i < sGlyphStrip::kGlyphs) {
            EXPECT_GT(ink, 10);
            EXPECT_GT(ground, 10);
            EXPECT_EQ(ink + ground, 169);
        } else {
            EXPECT_EQ(ink, 0);  // the pickers' cell is not drawn on bars
        }
    }
    // The cells differ from one another.
    for (int i = 1; i < sGlyphStrip::kCells; ++i)
        EXPECT_NE(host.strip.Cell(i, 0), host.strip.Cell(i - 1, 0)) << i;
    EXPECT_TRUE(host.strip.Cell(-1, 0).isNull());
    EXPECT_TRUE(host.strip.Cell(15, 0).isNull());
}

// --- Signals ---

struct SignalCase {
    int kind;
    bool above;
    int move;  // of the running position of that side
};

TEST(Signal, PositionsStackByKind)
{
    const SignalCase cases[] = {
        {CSignal::kSquare, true, -9},      {CSignal::kSquare, false, 9},      {CSignal::kDiamond, true, -9},
        {CSignal::kTriangleUp, true, -9},  {CSignal::kTriangleDown, true, -9}, {CSignal::kTriangleUp, false, 9},
        {CSignal::kArrowUp, true, -13},    {CSignal::kArrowUp, false, 13},    {CSignal::kArrowDown, true, -13},
        {CSignal::kArrowDown, false, 13},  {CSignal::kExitAbove, true, -15},  {CSignal::kExitBelow, false, 13},
        {CSignal::kCircle, false, 9},      {CSignal::kVerticalLine, true, -9}, {42, true, -9},
        {-1, false, 9},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.above ? " above" : " below"));
        QImage img = Canvas(60, 60);
        QPainter p(&img);
        Gdi dc(p);
        CSignal s(7, c.kind, 0x0000FF, c.above);
        int above = 30, below = 30;
        s.Draw(dc, 7, 30, &above, &below);
        EXPECT_EQ(c.above ? above - 30 : below - 30, c.move);
        EXPECT_EQ(c.above ? below : above, 30);  // the other side stays
        // Another bar: nothing drawn, nothing moved.
        int a2 = 30, b2 = 30;
        s.Draw(dc, 8, 30, &a2, &b2);
        EXPECT_EQ(a2, 30);
        EXPECT_EQ(b2, 30);
    }
}

TEST(Signal, GlyphPixels)
{
    constexpr COLORREF kInk = 0x0000FF;
    auto render = [](int kind, bool above, int pos) {
        QImage img = Canvas(60, 60);
        QPainter p(&img);
        Gdi dc(p);
        CSignal s(0, kind, kInk, above);
        int a = pos, b = pos;
        s.Draw(dc, 0, 30, &a, &b);
        return img;
    };
    // Square above, anchored at 40: x 27..32, rows 34..39.
    QImage sq = render(CSignal::kSquare, true, 40);
    EXPECT_EQ(PixelAt(sq, 27, 34), kInk);
    EXPECT_EQ(PixelAt(sq, 32, 39), kInk);
    EXPECT_EQ(PixelAt(sq, 33, 36), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(sq, 30, 40), 0xFFFFFFu);
    // Diamond below from 20: its widest row (7 px) at 23.
    QImage di = render(CSignal::kDiamond, false, 20);
    EXPECT_EQ(PixelAt(di, 27, 23), kInk);
    EXPECT_EQ(PixelAt(di, 33, 23), kInk);
    EXPECT_EQ(PixelAt(di, 26, 23), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(di, 30, 20), kInk);
    EXPECT_EQ(PixelAt(di, 29, 20), 0xFFFFFFu);
    // Arrow up above 40: tip at 32, widest head row (9 px) at 36, 5-px shaft down to 40.
    QImage up = render(CSignal::kArrowUp, true, 40);
    EXPECT_EQ(PixelAt(up, 30, 32), kInk);
    EXPECT_EQ(PixelAt(up, 26, 36), kInk);
    EXPECT_EQ(PixelAt(up, 34, 36), kInk);
    EXPECT_EQ(PixelAt(up, 28, 40), kInk);
    EXPECT_EQ(PixelAt(up, 27, 40), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(up, 30, 41), 0xFFFFFFu);
    // Triangle tip down below 20: tip at 23, widest row at 19.
    QImage tri = render(CSignal::kTriangleDown, false, 20);
    EXPECT_EQ(PixelAt(tri, 30, 23), kInk);
    EXPECT_EQ(PixelAt(tri, 26, 19), kInk);
    EXPECT_EQ(PixelAt(tri, 29, 23), 0xFFFFFFu);
    // Kind 2 below draws nothing.
    EXPECT_EQ(render(CSignal::kTriangleUp, false, 20), Canvas(60, 60));
    // The vertical line spans the whole bitmap.
    QImage vl = render(CSignal::kVerticalLine, true, 20);
    EXPECT_EQ(PixelAt(vl, 30, 0), kInk);
    EXPECT_EQ(PixelAt(vl, 30, 58), kInk);
    // "Exit" above: the tick from 36 to 40 and some text above it.
    QImage ex = render(CSignal::kExitAbove, true, 40);
    EXPECT_EQ(PixelAt(ex, 30, 36), kInk);
    EXPECT_EQ(PixelAt(ex, 30, 40), kInk);
    int text = 0;
    for (int y = 25; y < 36; ++y)
        for (int x = 15; x < 46; ++x)
            text += PixelAt(ex, x, y) != 0xFFFFFFu;
    EXPECT_GT(text, 5);
}

} // namespace
} // namespace kh::test
