// Geometry of the chart window: timelines, conversions between times, bars and x, zoom and
// scroll steps, pane weights, splitters and the pan drag's dead zone.

#include <gtest/gtest.h>

#include "chart/view/panes.h"
#include "chart/view/timeaxis.h"
#include "viewfixtures.h"

namespace kh::test {
namespace {

FILETIME Min(int m) { return Minute(m); }

// A series of `count` bars of `period` minutes, starting at minute `start`.
std::unique_ptr<CTestSeries> Series(TestHost& host, int count, int period, int start = 0)
{
    auto s = std::make_unique<CTestSeries>(host);
    std::vector<FILETIME> times;
    std::vector<float> close;
    for (int i = 0; i < count; ++i) {
        times.push_back(Min(start + i * period));
        close.push_back(1.f);
    }
    s->SetBars(std::move(times), std::move(close), period);
    return s;
}

struct AxisFixture : ::testing::Test {
    TestHost host;
    FakeChart chart;
    CChartTimeAxis axis;
    std::vector<std::unique_ptr<CTestSeries>> series;
    std::vector<std::unique_ptr<CChartObjectView>> views;

    // Plot width 800 after the 80-px margin.
    AxisFixture() { axis.SetRect({0, 500, 880, 519}); }

    void Add(int count, int period, int start = 0)
    {
        series.push_back(Series(host, count, period, start));
        views.push_back(std::make_unique<CChartObjectView>(series.back().get(), &chart));
    }
    bool Build()
    {
        std::vector<CChartObjectView*> v;
        for (auto& p : views)
            v.push_back(p.get());
        return axis.BuildTimeline(v, false);
    }
};

TEST_F(AxisFixture, OneSeriesFillsThePlotFromTheRight)
{
    Add(1000, 1);
    ASSERT_TRUE(Build());
    EXPECT_EQ(axis.VisibleBars(), 103);
    EXPECT_EQ(axis.Period(), 1);
    EXPECT_DOUBLE_EQ(axis.PixelsPerMinute(), 8.0);
    const FILETIME last = axis.GetLastBarTime();
    EXPECT_EQ(last, Min(999));
    EXPECT_FLOAT_EQ(axis.TimeToX(last), 800 - 4);
    EXPECT_FLOAT_EQ(axis.TimeToBarCentreX(last, 0), 800);
    // A time before the first bar maps to the first bar, one between bars to the earlier one.
    const FILETIME first = axis.BarTimes().front();
    EXPECT_FLOAT_EQ(axis.TimeToX(first - 1), axis.TimeToX(first));
    EXPECT_FLOAT_EQ(axis.TimeToX(Min(998) + 30 * kFileTimePerSecond), axis.TimeToX(Min(998)));
    EXPECT_EQ(axis.GetVisibleBarTime(100000), last);
    EXPECT_EQ(axis.GetVisibleBarTime(-1), 0u);
    EXPECT_EQ(axis.ScrollInfo().maximum, 1000);
}

// The places of many times at once are those of each time alone: bars in order, between bars,
// before the first and past the last, repeated, backwards, another period.
TEST_F(AxisFixture, TimesToBarCentreXIsTimeToBarCentreXOfEach)
{
    Add(1000, 1);
    ASSERT_TRUE(Build());
    const std::vector<FILETIME> bars(axis.BarTimes().begin(), axis.BarTimes().end());
    std::vector<FILETIME> times = {Min(0), bars.front() - 1, bars.front()};
    for (size_t i = 1; i < bars.size(); i += 3)
        times.insert(times.end(), {bars[i], bars[i] + 30 * kFileTimePerSecond, bars[i]});
    times.insert(times.end(), {bars.back(), bars.back() + 5 * (Min(1) - Min(0)), bars[7], bars[6], bars[5], Min(500)});
    for (int period : {0, 1, 5}) {
        std::vector<float> x(times.size() + 1, -1.f);
        axis.TimesToBarCentreX(times, period, x.data());
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_EQ(x[i], axis.TimeToBarCentreX(times[i], period)) << i << " period " << period;
        EXPECT_EQ(x.back(), -1.f);
    }
}

TEST_F(AxisFixture, XToBarRoundsHalvesUpAndRunsPastTheLastBar)
{
    Add(1000, 1);
    ASSERT_TRUE(Build());
    const int n = axis.BarTimeCount();
    const struct {
        int x;
        int bar;
    } cases[] = {{800, n - 1}, {796, n - 2}, {797, n - 1}, {801, n}, {792, n - 2}, {808, n + 1}, {700, n - 14}};
    for (const auto& c : cases)
        EXPECT_EQ(axis.XToBar(c.x), c.bar) << "x " << c.x;
}

TEST_F(AxisFixture, MergedTimelinesTakeTheCommonStep)
{
    const struct {
        int p1, p2;
        int step;
        double ppm;
    } cases[] = {{5, 15, 5, 8.0 / 5}, {10, 15, 5, 8.0 / 10}, {15, 5, 5, 8.0 / 5}, {60, 60, 60, 8.0 / 60}};
    for (const auto& c : cases) {
        views.clear();
        series.clear();
        Add(300, c.p1);
        Add(100, c.p2);
        ASSERT_TRUE(Build());
        EXPECT_EQ(axis.Period(), c.step) << c.p1 << "/" << c.p2;
        EXPECT_DOUBLE_EQ(axis.PixelsPerMinute(), c.ppm) << c.p1 << "/" << c.p2;
        // Sorted and without repeats.
        const auto t = axis.BarTimes();
        EXPECT_TRUE(std::adjacent_find(t.begin(), t.end(), std::greater_equal<>()) == t.end());
    }
}

TEST_F(AxisFixture, TwoSeriesMergeTheirTimes)
{
    Add(10, 10);      // 0, 10, .. 90
    Add(4, 15, 30);   // 30, 45, 60, 75
    ASSERT_TRUE(Build());
    const std::vector<FILETIME> want = {Min(0), Min(10), Min(20), Min(30), Min(40), Min(45), Min(50),
                                        Min(60), Min(70), Min(75), Min(80), Min(90)};
    EXPECT_EQ(std::vector<FILETIME>(axis.BarTimes().begin(), axis.BarTimes().end()), want);
}

TEST_F(AxisFixture, NoBarsNoTimeline)
{
    EXPECT_FALSE(Build());
    Add(0, 1);
    EXPECT_FALSE(Build());
    EXPECT_EQ(axis.TimeToX(Min(1)), 0.f);
    EXPECT_EQ(axis.GetLastBarTime(), 0u);
}

TEST_F(AxisFixture, AOneBarSeriesBuildsWithinItsBars)
{
    Add(1, 1);
    ASSERT_TRUE(Build());
    EXPECT_EQ(axis.BarTimeCount(), 1);
    EXPECT_EQ(axis.GetLastBarTime(), Min(0));
}

TEST(TimeAxis, ZoomDragSteps)
{
    const struct {
        std::vector<int> moves;
        double width;
    } cases[] = {
        {{-9}, 8.0},              // inside the dead zone
        {{-30}, 9.0},             // 30 px left: 10 taken by the zone, 20 px = 1 px
        {{-5, -30}, 9.0},
        {{-1000}, 50.0},          // clamped
        {{1000}, 1.0},
        {{-30, 0}, 7.5},          // back to the start: the zone is not taken again
    };
    for (const auto& c : cases) {
        CChartTimeAxis axis;
        axis.BeginZoomDrag(500, 10);
        for (int dx : c.moves)
            axis.ZoomDragTo(500 + dx);
        axis.EndZoomDrag();
        EXPECT_DOUBLE_EQ(axis.BarWidth(), c.width);
    }
}

// --- Panes

TEST(Panes, WeightsToPixels)
{
    CChartTimeAxis axis;
    const struct {
        std::vector<double> weights;
        int height;
        std::vector<std::pair<int, int>> spans;
    } cases[] = {
        {{3, 1}, 401, {{0, 301}, {301, 402}}},
        {{1}, 400, {{0, 401}}},
        {{1, 1, 2}, 399, {{0, 100}, {100, 200}, {200, 400}}},
        {{1, 0}, 100, {{0, 53}, {53, 101}}},  // a pane of no weight still gets its least height
    };
    for (const auto& c : cases) {
        CChartAreas panes(axis);
        for (double w : c.weights)
            panes.AddPane(w);
        panes.Layout({0, 0, 600, c.height});
        EXPECT_EQ(panes.LayoutRect().bottom, c.height + 1);
        for (size_t i = 0; i < c.spans.size(); ++i) {
            EXPECT_EQ(panes.GetAt(int(i))->Rect().top, c.spans[i].first) << i;
            EXPECT_EQ(panes.GetAt(int(i))->Rect().bottom, c.spans[i].second) << i;
        }
    }
}

TEST(Panes, AllWeightsZeroLeavesThePanes)
{
    CChartTimeAxis axis;
    CChartAreas panes(axis);
    panes.AddPane(1);
    panes.Layout({0, 0, 100, 100});
    panes.GetAt(0)->SetWeight(0);
    panes.Layout({0, 0, 100, 50});
    EXPECT_EQ(panes.GetAt(0)->Rect().bottom, 101);
}

TEST(Panes, SplitterMovesKeepTheSumAndNeverCloseAPane)
{
    CChartTimeAxis axis;
    const struct {
        int height;  // of the two panes, 3:1
        int y;
        int upper;  // the upper pane's height after the move
    } cases[] = {
        {401, 201, 201},
        {401, -50, CChartAreas::kMinPaneHeight},
        {401, 1000, 402 - CChartAreas::kMinPaneHeight},
        {401, 10, CChartAreas::kMinPaneHeight},
        {401, 390, 402 - CChartAreas::kMinPaneHeight},
        {29, -50, 15},  // lower together than two minimum heights: they meet in the middle
        {29, 1000, 15},
    };
    for (const auto& c : cases) {
        CChartAreas panes(axis);
        CChartArea* a = panes.AddPane(3);
        CChartArea* b = panes.AddPane(1);
        panes.Layout({0, 0, 600, c.height});
        panes.MoveSplitter(b, c.y);
        EXPECT_NEAR(a->Rect().Height(), c.upper, 1) << c.height << " " << c.y;
        EXPECT_NEAR(b->Rect().Height(), c.height + 1 - c.upper, 1) << c.height << " " << c.y;
        EXPECT_DOUBLE_EQ(a->Weight() + b->Weight(), 4.0);
        EXPECT_EQ(panes.LayoutRect().bottom, c.height + 1) << "laid out once, not enlarged twice";
        // A second drag moves the same splitter again: nothing was merged or lost.
        panes.MoveSplitter(b, c.height / 2);
        EXPECT_EQ(panes.Count(), 2);
        EXPECT_GE(b->Rect().Height(), std::min(CChartAreas::kMinPaneHeight, (c.height + 1) / 2));
        panes.MoveSplitter(a, 10);  // the top pane has no splitter
        EXPECT_DOUBLE_EQ(a->Weight() + b->Weight(), 4.0);
    }
}

// No pane is laid out lower than its least height while the chart holds every pane's: the low
// ones are raised and the others give up pixels in proportion to what they have above theirs.
// A chart too low for them all keeps the price pane readable (or gives it all there is) and
// shares the rest; the splitter under the price pane stops at its readable height.
TEST(Panes, LeastHeightsAndAReadablePricePane)
{
    CChartTimeAxis axis;
    const int L = CChartAreas::kMinPaneHeight, R = CChartAreas::kReadablePriceHeight;
    const struct {
        const char* name;
        std::vector<double> weights;
        int price;  // index of the price pane; -1 none
        int height;  // of the layout rectangle, one less than the panes cover
        std::vector<int> heights;
    } cases[] = {
        {"by weight", {1, 1}, 0, 399, {200, 200}},
        {"five low panes", {5, 0.2, 0.2, 0.2, 0.2, 0.2}, 0, 399, {400 - 5 * L, L, L, L, L, L}},
        {"two give in proportion", {2, 1, 0.1}, -1, 299, {165, 87, L}},
        {"too low: the price pane keeps its least", {5, 0.2, 0.2, 0.2, 0.2, 0.2}, 0, R + 99, {R, 20, 20, 20, 20, 20}},
        {"too low without a price pane", {1, 1, 1}, -1, 89, {30, 30, 30}},
        {"lower than the price pane's least", {1, 1}, 1, 59, {0, 60}},
    };
    for (const auto& c : cases) {
        CChartAreas panes(axis);
        for (double w : c.weights)
            panes.AddPane(w);
        panes.SetPricePane(panes.GetAt(c.price));
        panes.Layout({0, 0, 600, c.height});
        int top = 0;
        for (size_t i = 0; i < c.heights.size(); ++i) {
            const GdiRect& r = panes.GetAt(int(i))->Rect();
            EXPECT_EQ(r.top, top) << c.name << " pane " << i;
            EXPECT_NEAR(r.Height(), c.heights[i], 1) << c.name << " pane " << i;
            top = r.bottom;
        }
        EXPECT_EQ(top, c.height + 1) << c.name;
    }

    CChartAreas panes(axis);
    CChartArea* price = panes.AddPane(1);
    CChartArea* lower = panes.AddPane(1);
    panes.SetPricePane(price);
    panes.Layout({0, 0, 600, 399});
    panes.MoveSplitter(lower, -100);
    EXPECT_EQ(price->Rect().Height(), R);
    panes.MoveSplitter(lower, 1000);
    EXPECT_EQ(lower->Rect().Height(), L);
    // The price pane gone unused, the chart has none.
    panes.MarkAllUnused();
    lower->SetInUse(true);
    panes.RemoveUnused();
    EXPECT_EQ(panes.PricePane(), nullptr);
    EXPECT_EQ(panes.Count(), 1);
}

// Oscillators added one after another: the price pane keeps half the chart (or the smaller
// share the user gave it), the new pane an even part of the rest, a page's weights as stored.
TEST(Panes, NewPanesLeaveThePricePaneItsHalf)
{
    CChartTimeAxis axis;
    const struct {
        const char* name;
        std::vector<double> weights;  // before the adds
        int main;                     // index of the price pane, -1 for none
        int adds;                     // panes of weight 0.5 added
        std::vector<double> shares;   // of every pane afterwards
    } cases[] = {
        {"one", {1}, 0, 1, {2 / 3.0, 1 / 3.0}},
        {"two", {1}, 0, 2, {0.5, 0.25, 0.25}},
        {"five", {1}, 0, 5, {0.5, 0.1, 0.1, 0.1, 0.1, 0.1}},
        {"a smaller share kept", {0.4, 0.6}, 0, 1, {0.4, 0.3, 0.3}},
        {"others keep their proportions", {2, 1.5, 0.5}, 0, 1, {0.5, 0.25, 0.25 / 3, 0.5 / 3}},
        {"the price pane lower down", {0.5, 1}, 1, 2, {1 / 6.0, 0.5, 1 / 6.0, 1 / 6.0}},
        {"no price pane", {1}, -1, 3, {0.4, 0.2, 0.2, 0.2}},
        {"an empty pane stays empty", {1, 0}, 0, 3, {0.5, 0, 1 / 6.0, 1 / 6.0, 1 / 6.0}},
        {"only empty panes beside it", {0.2, 0}, 0, 1, {0.5, 0, 0.5}},
    };
    for (const auto& c : cases) {
        CChartAreas panes(axis);
        for (double w : c.weights)
            panes.AddPane(w);
        for (int i = 0; i < c.adds; ++i)
            panes.AddPane(0.5, panes.GetAt(c.main));
        panes.Layout({0, 0, 600, 700});
        ASSERT_EQ(panes.Count(), int(c.shares.size())) << c.name;
        for (int i = 0; i < panes.Count(); ++i)
            EXPECT_NEAR(panes.GetAt(i)->HeightFraction(), c.shares[size_t(i)], 1e-9) << c.name << " pane " << i;
    }
}

// The info boxes go up from the bottom, each at its pane's bottom or above the box below it,
// and are cut at the top of the panes.
TEST(Panes, InfoBoxesStack)
{
    CChartTimeAxis axis;
    CChartAreas panes(axis);
    for (double w : {2, 1, 1})
        panes.AddPane(w);
    panes.Layout({0, 0, 600, 400});  // 0-200, 200-300, 300-401
    const struct {
        const char* name;
        std::vector<QSize> sizes;
        std::vector<GdiRect> boxes;
    } cases[] = {
        {"each fits its pane", {{90, 50}, {80, 60}, {70, 40}}, {{1, 150, 91, 200}, {1, 240, 81, 300}, {1, 361, 71, 401}}},
        {"taller than their panes", {{90, 50}, {80, 150}, {70, 160}}, {{1, 41, 91, 91}, {1, 91, 81, 241}, {1, 241, 71, 401}}},
        {"cut at the top", {{90, 120}, {80, 150}, {70, 160}}, {{1, 0, 91, 91}, {1, 91, 81, 241}, {1, 241, 71, 401}}},
        {"no room left", {{90, 120}, {80, 250}, {70, 160}}, {{}, {1, 0, 81, 241}, {1, 241, 71, 401}}},
        {"a pane without a box", {{90, 50}, {}, {70, 160}}, {{1, 150, 91, 200}, {}, {1, 241, 71, 401}}},
    };
    for (const auto& c : cases) {
        const std::vector<GdiRect> boxes = panes.StackInfoBoxes(c.sizes);
        ASSERT_EQ(boxes.size(), c.boxes.size()) << c.name;
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i], c.boxes[i]) << c.name << " pane " << i << ": " << boxes[i].left << "," << boxes[i].top
                                            << " " << boxes[i].right << "," << boxes[i].bottom;
    }
}

TEST(Panes, HitTests)
{
    CChartTimeAxis axis;
    CChartAreas panes(axis);
    panes.AddPane(3);
    CChartArea* lower = panes.AddPane(1);
    panes.Layout({0, 0, 600, 401});
    const struct {
        int y;
        bool splitter;
    } cases[] = {{301, true}, {297, true}, {304, true}, {296, false}, {305, false}, {0, false}, {2, false}};
    for (const auto& c : cases)
        EXPECT_EQ(panes.SplitterAt(10, c.y) == lower, c.splitter) << c.y;
    EXPECT_EQ(panes.PaneAt(10, 310), lower);
    EXPECT_EQ(panes.PaneAt(10, 1000), nullptr);
    EXPECT_TRUE(lower->IsOnPriceStrip(599, 350));
    EXPECT_EQ(panes.PriceScaleWidth(), 65);
    EXPECT_EQ(panes.IndexOf(lower), 1);
    EXPECT_EQ(panes.GetAt(2), nullptr);
}

TEST_F(AxisFixture, PanDragHasADeadZone)
{
    Add(1000, 1);
    axis.SetBarWidth(10);
    ASSERT_TRUE(Build());
    const struct {
        std::vector<int> moves;
        int value;
    } cases[] = {{{29}, 0}, {{-29}, 0}, {{40}, 1}, {{-40}, -1}, {{29, 60}, 3}, {{100000}, 500}};
    for (const auto& c : cases) {
        CChartAreas panes(axis);
        panes.SetScrollCopy(0, true);
        panes.BeginDrag(400, 100);
        for (int dx : c.moves)
            panes.DragTo(400 - dx, 100);
        EXPECT_EQ(panes.DragValue(), c.value) << c.moves.back();
    }
}

TEST_F(AxisFixture, PanesRemoveWhatIsNotInUse)
{
    CChartAreas panes(axis);
    CChartArea* a = panes.AddPane(1);
    panes.AddPane(1);
    CChartArea* c = panes.AddPane(1);
    panes.Layout({0, 0, 100, 300});
    panes.MarkAllUnused();
    a->SetInUse(true);
    c->SetInUse(true);
    panes.RemoveUnused();
    ASSERT_EQ(panes.Count(), 2);
    EXPECT_EQ(panes.GetAt(1), c);
    EXPECT_EQ(c->Rect().top, 150);
}

} // namespace
} // namespace kh::test
