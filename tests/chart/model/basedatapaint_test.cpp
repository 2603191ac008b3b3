// Pixels of the main series rendered into a QImage: the last bar's close tick, flat candles, the
// gradient threshold, hollow bicolor candles, the daily code strip, session delimiters over
// midnight, the price line, Point & Figure and Pit bars, and the two message boxes.

#include <gtest/gtest.h>

#include "chart/model/pricescale.h"
#include "seriesfixtures.h"

namespace kh::test {
namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kUp = 0x0000C0;
constexpr COLORREF kDown = 0xC00000;
constexpr COLORREF kShadow = 0x00A000;
constexpr COLORREF kBoxGrey = 0xACACAC;

struct PaintFixture : ::testing::Test {
    SeriesHost host;
    std::unique_ptr<CHistory> history;
    CBaseData series{host};
    FakeChart chart;
    FakePane pane;
    std::unique_ptr<CChartObjectView> view;
    QImage img = Canvas();

    PaintFixture()
    {
        sBaseDataAppearance a;
        a.upColour = kUp;
        a.downColour = kDown;
        a.shadowColour = kShadow;
        a.showPriceLine = 0;
        a.showPriceLabel = 0;
        series.SetObjectAppearance(a);
        series.SetShowSessionDelimiter(false);
    }

    // Bars of `period` minutes, `pixelsPerMinute` wide per minute, prices 0..20 over the pane.
    void Show(const std::vector<sBar>& bars, int style, float pixelsPerMinute, int period = 1,
              const sSymbolRecord& record = SymbolRecord(3, 2), bool active = true)
    {
        sBaseDataParam p = series.Param();
        p.style = style;
        series.SetParam(p);
        history = MakeHistory(bars, record, period, active);
        series.SetDataSource(history.get());
        series.SetSymbolAndPeriod(QStringLiteral("TEST"), period);
        series.Calculate();
        chart.times.assign(series.GetTimes().begin(), series.GetTimes().end());
        chart.barWidth = pixelsPerMinute;
        view = series.CreateView(&chart);
        FixInPane(*view, pane, 0, 20);
    }

    void Draw()
    {
        QPainter p(&img);
        Gdi dc(p);
        series.ResetVisibleRange();
        view->Paint(dc);
    }

    int X(int bar) const { return int(view->TimeToX(series.GetTimes()[size_t(bar)], series.GetPeriod())); }
    int Y(float v) const { return view->PriceToY(v); }
    COLORREF At(int x, int y) const { return PixelAt(img, x, y); }
};

TEST_F(PaintFixture, TheLastBarsCloseTickIsTenPixelsAtAnyZoom)
{
    const std::vector<sBar> bars = {Bar(Minute(0), 5, 9, 4, 8), Bar(Minute(1), 5, 9, 4, 8), Bar(Minute(2), 5, 9, 4, 8)};
    // Narrow bars: 1-px pens, half width 1.
    Show(bars, kStyleBars, 4);
    Draw();
    const int last = X(2), first = X(0), y = Y(8);
    EXPECT_EQ(At(last + 9, y), kUp);
    EXPECT_EQ(At(last + 10, y), kWhite);
    EXPECT_EQ(At(first + 1, y), kUp);
    EXPECT_EQ(At(first + 2, y), kWhite);
    EXPECT_EQ(At(first - 1, Y(5)), kUp);  // the open tick

    // Wide bars: a 5-px pen with flat ends, the tick as long.
    img = Canvas();
    Show(bars, kStyleBars, 20);
    Draw();
    EXPECT_EQ(At(X(2) + 8, Y(8)), kUp);
    EXPECT_EQ(At(X(2) + 11, Y(8)), kWhite);
    int rows = 0;
    for (int y = Y(8) - 4; y <= Y(8) + 4; ++y)
        rows += At(X(2) + 5, y) == kUp;
    EXPECT_EQ(rows, 5);  // 1 + bar width / 5
    EXPECT_EQ(At(X(0) + 12, Y(8)), kWhite);  // other bars: half width 9
}

TEST_F(PaintFixture, AFlatCandleIsALineOfTwiceTheHalfWidthPlusOne)
{
    Show({Bar(Minute(0), 10, 12, 8, 10)}, kStyleCandles, 20);
    Draw();
    const int x = X(0), y = Y(10);
    EXPECT_EQ(At(x - 9, y), kShadow);
    EXPECT_EQ(At(x + 9, y), kShadow);
    EXPECT_EQ(At(x - 10, y), kWhite);
    EXPECT_EQ(At(x + 10, y), kWhite);

    // Renko bricks keep the full half width so that neighbours touch.
    img = Canvas();
    Show({Close(Minute(0), 10)}, kStyleRenko, 20);
    Draw();
    EXPECT_EQ(At(X(0) - 10, y), kShadow);
    EXPECT_EQ(At(X(0) + 10, y), kShadow);
    EXPECT_EQ(At(X(0) + 11, y), kWhite);
}

TEST_F(PaintFixture, GradientBodiesOnlyAboveAHalfWidthOfFive)
{
    series.SetGradientFill(true);
    // Half width 6: two gradients, the up colour at both edges and its tint near the middle.
    Show({Bar(Minute(0), 6, 16, 4, 14)}, kStyleCandles, 14);
    Draw();
    const int x = X(0), y = Y(10);
    EXPECT_EQ(At(x - 6, y), kUp);
    EXPECT_EQ(At(x + 6, y), kUp);
    EXPECT_GT(GreenOf(At(x, y)), 150);
    EXPECT_EQ(At(x + 7, y), kWhite);

    // Half width 5: a plain filled body with its outline.
    img = Canvas();
    Show({Bar(Minute(0), 6, 16, 4, 14)}, kStyleCandles, 12);
    Draw();
    EXPECT_EQ(At(X(0), y), kUp);
    EXPECT_EQ(At(X(0) - 4, y), kUp);
    EXPECT_EQ(At(X(0) - 5, y), kShadow);

    // Falling candles fade in the down colour.
    img = Canvas();
    Show({Bar(Minute(0), 14, 16, 4, 6)}, kStyleCandles, 14);
    Draw();
    EXPECT_EQ(At(X(0) - 6, y), kDown);
    EXPECT_NE(At(X(0), y), kDown);
}

TEST_F(PaintFixture, BicolorRisingCandlesAreHollowInTheUpColour)
{
    series.SetBicolor(true);
    Show({Bar(Minute(0), 6, 16, 4, 14), Bar(Minute(1), 14, 16, 4, 6)}, kStyleCandles, 20);
    Draw();
    const int x = X(0);
    EXPECT_EQ(At(x, Y(10)), kWhite);  // hollow, and no wick through the body
    EXPECT_EQ(At(x - 9, Y(10)), kUp);
    EXPECT_EQ(At(x, Y(15)), kUp);  // wick above
    EXPECT_EQ(At(x, Y(5)), kUp);   // and below
    EXPECT_EQ(At(X(1), Y(10)), kDown);
}

TEST_F(PaintFixture, DailyChartsColourAStripByTheBarCode)
{
    const int32_t codes[] = {0, 1, 2, 3, 4, 5, 7};
    const COLORREF colours[] = {0xFFFFFF, 0x80FFFF, 0x00FF00, 0xFF0000, 0x0000FF, 0x000000, 0xFFFFFF};
    std::vector<sBar> bars;
    for (int d = 0; d < 7; ++d) {
        bars.push_back(Close(Utc(d, 0, 0), 15));
        bars.back().carried = std::bit_cast<uint32_t>(float(codes[d]) + 0.25f);
    }
    series.SetShowSessionDelimiter(true);
    img.fill(QColor(0x80, 0x80, 0x80));
    Show(bars, kStyleCandles, 20.0f / 1440, 1440);
    Draw();
    // The strip lies from 22 to 17 px above the chart's bottom.
    const int bottom = chart.GetClientHeight();
    for (int d = 0; d < 7; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(At(X(d), bottom - 22), colours[d]);
        EXPECT_EQ(At(X(d), bottom - 18), colours[d]);
        EXPECT_NE(At(X(d), bottom - 17), colours[d]);
    }
}

TEST_F(PaintFixture, SessionDelimitersFollowTheTradingDay)
{
    // Five-minute bars from 17:00 to 00:55 of a session of 18:00 to 17:00: the day starts at 18:00.
    std::vector<sBar> bars;
    for (int i = 0; i < 96; ++i)
        bars.push_back(Close(Utc(0, 17, 0) + FILETIME(i) * 300 * kFileTimePerSecond, 15));
    series.SetShowSessionDelimiter(true);
    chart.left = 20;
    Show(bars, kStyleCandles, 0.8f, 5, SymbolRecord(3, 2, 18, 17));
    Draw();
    const COLORREF delimiter = series.SessionDelimiterColour();
    auto lineX = [&](int bar) { return int(float(X(bar)) - 4 * 0.5f); };
    EXPECT_EQ(At(lineX(0), 100), delimiter);   // the first visible bar
    EXPECT_EQ(At(lineX(12), 100), delimiter);  // 18:00
    EXPECT_EQ(At(lineX(12), 182), delimiter);
    EXPECT_EQ(At(lineX(12), 183), kWhite);
    EXPECT_NE(At(lineX(84), 100), delimiter);  // midnight is inside the day
    EXPECT_NE(At(lineX(11), 100), delimiter);

    // Kagi and Three Line Break charts have none.
    img = Canvas();
    Show(bars, kStyleLineBreak, 0.8f, 5, SymbolRecord(3, 2, 18, 17));
    Draw();
    EXPECT_NE(At(lineX(0), 100), delimiter);
}

TEST_F(PaintFixture, PriceLineAtTheLastBuiltPrice)
{
    sBaseDataAppearance a = series.ObjectAppearance();
    a.showPriceLine = 1;
    series.SetObjectAppearance(a);
    Show({Close(Minute(0), 9), Close(Minute(1), 12)}, kStyleLinear, 10);
    Draw();
    const int y = Y(12);
    EXPECT_EQ(At(1, y), a.priceLineColour);
    EXPECT_EQ(At(390, y), a.priceLineColour);
    EXPECT_EQ(At(0, y), kWhite);
    EXPECT_EQ(At(399, y), kWhite);
}

// The line of a 5-minute chart bends at every bar's close, not every third.
TEST_F(PaintFixture, TheLineRunsThroughEveryClose)
{
    const float closes[] = {10, 14, 9, 15, 8, 12, 11, 16, 7};
    std::vector<sBar> bars;
    for (int i = 0; i < int(std::size(closes)); ++i)
        bars.push_back(Close(Minute(5 * i), closes[i]));
    Show(bars, kStyleLinear, 2, 5);
    Draw();
    // Every vertex starts the next run (the line's very last pixel is left out, as GDI does).
    for (int i = 0; i + 1 < int(std::size(closes)); ++i)
        EXPECT_EQ(At(X(i), Y(closes[i])), kShadow) << "bar " << i;
}

TEST_F(PaintFixture, PointAndFigureColumnsAndPitBars)
{
    sBaseDataAppearance a = series.ObjectAppearance();
    a.pfXColour = 0x0000FF;
    a.pfOColour = 0xFF00FF;
    series.SetObjectAppearance(a);
    sBaseDataParam p = series.Param();
    p.pfBox = 100;  // one unit at two digits
    p.pfReversal = 2;
    series.SetParam(p);
    Show({Bar(Minute(0), 10, 14.5f, 10.2f, 14), Bar(Minute(1), 12, 13, 8.5f, 9)}, kStylePointFigure, 20);
    Draw();
    auto count = [&](int x0, int x1, COLORREF c) {
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            for (int y = 0; y < 200; ++y)
                n += At(x, y) == c;
        return n;
    };
    EXPECT_GT(count(X(0) - 10, X(0) + 10, a.pfXColour), 20);
    EXPECT_EQ(count(X(0) - 10, X(0) + 10, a.pfOColour), 0);
    EXPECT_GT(count(X(1) - 10, X(1) + 10, a.pfOColour), 20);
    // The first X: from the lower left of the box at 10.
    EXPECT_EQ(At(X(0) - 8, Y(10) - 1), a.pfXColour);

    // Pit bars split their width by volume: the down share at the bottom.
    img = Canvas();
    sBar pit = Bar(Minute(0), 8, 16, 4, 12, 10, 1);
    pit.second[kVolumeFlagged] = 5;  // volume down
    Show({pit}, kStylePitBars, 20);
    Draw();
    EXPECT_EQ(At(X(0) - 8, Y(14)), kUp);
    EXPECT_EQ(At(X(0) - 8, Y(6)), kDown);
    EXPECT_EQ(series.GetLargestVisibleVolume(), 10);

    // A down volume above the bar's volume fills the bar from its high to its low, no higher.
    img = Canvas();
    pit.second[kVolumeFlagged] = 50;
    Show({pit}, kStylePitBars, 20);
    Draw();
    EXPECT_EQ(At(X(0) - 8, Y(15)), kDown);
    EXPECT_EQ(At(X(0) - 8, Y(5)), kDown);
    for (float above : {16.5f, 18.0f, 19.5f})
        EXPECT_EQ(At(X(0) - 8, Y(above)), kWhite) << above;
}

TEST_F(PaintFixture, KagiThickensAboveABrokenShoulder)
{
    sBaseDataParam p = series.Param();
    p.kagiBreak = 2;
    series.SetParam(p);
    // Lines: 10 up to 12; 12 down to 9; 9 up to 13, past the shoulder at 12.
    Show({Close(Minute(0), 10), Close(Minute(1), 12), Close(Minute(2), 9), Close(Minute(3), 13)}, kStyleKagi, 20, 1,
         SymbolRecord(3, 0));
    ASSERT_EQ(series.GetBarCount(), 3);
    Draw();
    const int x = X(2);
    auto across = [&](float v, COLORREF c) {
        int n = 0;
        for (int dx = -6; dx <= 6; ++dx)
            n += At(x + dx, Y(v)) == c;
        return n;
    };
    // Bar width 20: lines of 1 + 20 / 5 pixels, one more above the shoulder.
    EXPECT_EQ(across(12.5f, kUp), 6);
    EXPECT_EQ(across(10.5f, kShadow), 5);
    EXPECT_EQ(At((X(0) + X(1)) / 2, Y(12)), kShadow);  // the step from one line to the next
}

TEST_F(PaintFixture, KagiIsOneLineWithJoinedCorners)
{
    sBaseDataParam p = series.Param();
    p.kagiBreak = 2;
    series.SetParam(p);
    // Lines: 10 up to 12; 12 down to 9; 9 up to 13 (thick past 12); 13 down to 10 (still thick).
    Show({Close(Minute(0), 10), Close(Minute(1), 12), Close(Minute(2), 9), Close(Minute(3), 13), Close(Minute(4), 10)},
         kStyleKagi, 20, 1, SymbolRecord(3, 0));
    ASSERT_EQ(series.GetBarCount(), 4);
    Draw();
    // Thick pen of 6 px: the outer corners where a line meets its step are filled, at the top
    // of the thick line and at the bottom of the thin one.
    EXPECT_EQ(At(X(2) - 2, Y(13) - 2), kUp);
    EXPECT_EQ(At(X(3) + 2, Y(13) - 2), kUp);
    EXPECT_EQ(At(X(0) - 2, Y(12) - 2), kShadow);
    EXPECT_EQ(At(X(1) + 2, Y(12) - 2), kShadow);
    // Walking along the line from the first line's foot to the last line's foot never leaves it:
    // the steps join the lines at their closes.
    for (int x = X(0); x <= X(3); ++x) {
        const float level = x <= X(1) ? 12.f : x <= X(2) ? 9.f : 13.f;
        EXPECT_NE(At(x, Y(level)), kWhite) << x;
    }
    EXPECT_EQ(At(X(3), Y(10.5f)), kUp) << "the falling line above the waist at 9 stays thick";
}

// A KPaint condition that holds at every bar of the series.
class PaintMarker : public IBarMarker {
public:
    explicit PaintMarker(const CChartObject* target, uint32_t flags) : m_target(target), m_flags(flags) {}
    bool IsTrueAtTime(FILETIME) override { return true; }
    uint32_t Flags() const override { return m_flags; }
    int GlyphStyle() const override { return 0; }
    const CChartObject* TargetObject() const override { return m_target; }
    int TargetLine() const override { return 0; }
    uint32_t MarkBrushColor() const override { return 0; }
    uint32_t MarkPenColor() const override { return 0; }
    uint32_t PaintColor() const override { return 0xFF00FF; }

private:
    const CChartObject* m_target;
    uint32_t m_flags;
};

TEST_F(PaintFixture, KPaintConditionsPaintTheBars)
{
    // Body and outline in the paint colour.
    PaintMarker paint(&series, IBarMarker::kPaint);
    series.AddMarker(&paint);
    Show({Bar(Minute(0), 6, 16, 4, 14)}, kStyleCandles, 20);
    Draw();
    EXPECT_EQ(At(X(0) - 5, Y(10)), 0xFF00FFu);
    EXPECT_EQ(At(X(0) - 9, Y(10)), 0xFF00FFu);
    series.RemoveMarker(&paint);

    // The outline only: the body keeps the up colour.
    PaintMarker outline(&series, IBarMarker::kPaint | IBarMarker::kPaintOutlineOnly);
    series.AddMarker(&outline);
    img = Canvas();
    Draw();
    EXPECT_EQ(At(X(0) - 5, Y(10)), kUp);
    EXPECT_EQ(At(X(0) - 9, Y(10)), 0xFF00FFu);
    series.RemoveMarker(&outline);

    // A condition on another object leaves the series alone.
    PaintMarker other(nullptr, IBarMarker::kPaint);
    series.AddMarker(&other);
    img = Canvas();
    Draw();
    EXPECT_EQ(At(X(0) - 9, Y(10)), kShadow);
    series.RemoveMarker(&other);
}

TEST_F(PaintFixture, LoadingBoxWhileTheHistoryWaitsForData)
{
    // Bars are drawn, and the box tells that more are coming.
    Show({Bar(Minute(0), 6, 16, 4, 14)}, kStyleCandles, 20, 1, SymbolRecord(3, 2), false);
    Draw();
    EXPECT_EQ(At(X(0), Y(10)), kUp);
    EXPECT_EQ(At(200 - 115, 100 + 25), kBoxGrey);
    EXPECT_EQ(At(200 - 120, 100), 0u);
    EXPECT_EQ(At(200 - 121, 100), kWhite);

    // With no bar on the chart the view asks for the box alone.
    img = Canvas();
    chart.times.clear();
    {
        QPainter p(&img);
        Gdi dc(p);
        view->Paint(dc);
    }
    EXPECT_EQ(At(200 - 115, 100 + 25), kBoxGrey);

    // Synchronised: no box.
    history->CompareBlock(sHistoryBlockHead{}, 0);
    ASSERT_TRUE(history->IsActive());
    img = Canvas();
    chart.times.assign(series.GetTimes().begin(), series.GetTimes().end());
    Draw();
    EXPECT_EQ(At(200 - 115, 100 + 25), kWhite);
}

TEST_F(PaintFixture, TooManyBarsBox)
{
    series.SetMaxBars(3);
    Show({Bar(Minute(0), 1, 19, 1, 10)}, kStylePointFigure, 20);
    ASSERT_TRUE(series.IsTooManyBars());
    Draw();
    EXPECT_EQ(At(200 - 115, 100 + 45), kBoxGrey);
    EXPECT_EQ(At(200 + 119, 100 - 45), 0u);
    EXPECT_EQ(At(200 + 120, 100 - 45), kWhite);
}

} // namespace
} // namespace kh::test
