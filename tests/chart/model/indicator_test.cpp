// Indicator base: the bar search, the hit tests, buffers, and the test kind's maths and pattern.

#include <gtest/gtest.h>

#include <QBuffer>

#include <cmath>

#include "chart/model/pricescale.h"
#include "chartfixtures.h"
#include "testkind.h"

namespace kh::test {
namespace {

// A kind over a series of `n` bars at minutes 0, 60, 120, ... (one hour apart).
struct BarsFixture {
    TestHost host;
    CTestSeries series{host};
    CTestKind kind{host};

    explicit BarsFixture(int n)
    {
        std::vector<FILETIME> t;
        for (int i = 0; i < n; ++i)
            t.push_back(Minute(60 * i));
        series.SetBars(t, std::vector<float>(size_t(n), 1.f), 60);
        kind.SetSource(&series, 0);
        kind.SyncWithSource();
    }
};

TEST(FindBar, Table)
{
    struct Case {
        int bars;
        int minute;
        int expected;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, 0, 0},       {1, 30, 0},      {1, -30, 0},
        {3, 0, 0},       {3, 60, 1},      {3, 90, 1},    {3, 120, 2},
        {3, 150, 0},  // after the last bar's time: no bar
        {3, -10, 0},  // before the first
        {2, 30, 0},      {2, 60, 1},      {2, 61, 0},
        {5, 239, 3},     {5, 240, 4},     {5, 241, 0},   {5, 1, 0},
        {7, 359, 5},     {7, 360, 6},     {7, 400, 0},   {7, 180, 3},
        {8, 420, 7},     {8, 430, 0},     {8, 419, 6},
        {9, 479, 7},     {9, 480, 8},     {9, 500, 0},   {9, 5, 0},
        {100, 5939, 98}, {100, 5940, 99}, {100, 5999, 0}, {100, 2990, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bars << " bars, minute " << c.minute);
        BarsFixture f(c.bars);
        const FILETIME t = c.minute < 0 ? Minute(0) - FILETIME(-c.minute) * 60 * kFileTimePerSecond : Minute(c.minute);
        EXPECT_EQ(f.kind.FindBar(t), c.expected);
    }
}

TEST(FindBar, NeverReadsPastTheTimesItHas)
{
    // The source's times shrank under a stale bar count (a rebuild in progress).
    BarsFixture f(9);
    f.series.TruncateTimes(5);
    EXPECT_EQ(f.kind.FindBar(Minute(4 * 60)), 4);
    EXPECT_EQ(f.kind.FindBar(Minute(8 * 60)), 0);
}

TEST(Indicator, LastTimeAndBuffers)
{
    BarsFixture f(4);
    EXPECT_EQ(f.kind.GetLastTime(), Minute(180));
    EXPECT_EQ(f.kind.Output().size(), 4u);

    CTestKind lone{f.host};
    EXPECT_EQ(lone.GetLastTime(), 0u);
    lone.SyncWithSource();  // nothing to take: one-value buffer stays
    EXPECT_EQ(lone.Output().size(), 1u);

    BarsFixture empty(0);
    EXPECT_EQ(empty.kind.Output().size(), 1u);  // never smaller than one value

    BarsFixture shifted(4);
    sTestKindParam p{0, 2, 0, 5};
    shifted.kind.SetPropertiesBlock(&p, sizeof p);
    shifted.kind.SyncWithSource();
    EXPECT_EQ(shifted.kind.Output().size(), 9u);
    // A stored block with a shift past any chart is not taken.
    sTestKindParam huge{0, 2, 0, 0x7FFFFFFF};
    shifted.kind.SetPropertiesBlock(&huge, sizeof huge);
    shifted.kind.SyncWithSource();
    EXPECT_EQ(shifted.kind.Param().shift, 5);
    EXPECT_EQ(shifted.kind.Output().size(), 9u);
}

// The maths alone, without painting: trailing sums, shifts both ways, degenerate lengths.
TEST(TestKindMaths, Table)
{
    struct Case {
        std::vector<float> in;
        int length, shift;
        size_t outSize;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, 2, 0, 4, {0, 3, 5, 7}},
        {{1, 2, 3, 4}, 1, 0, 4, {1, 2, 3, 4}},
        {{1, 2, 3, 4}, 4, 0, 4, {0, 0, 0, 10}},
        {{1, 2, 3, 4}, 9, 0, 4, {0, 0, 0, 0}},         // longer than the data
        {{1, 2, 3, 4}, 0, 0, 4, {0, 0, 0, 0}},         // no length
        {{1, 2, 3, 4}, 2, 2, 6, {0, 0, 0, 3, 5, 7}},   // forward shift
        {{1, 2, 3, 4}, 2, -2, 4, {5, 7, 0, 0}},        // backward shift: the last two drop out
        {{1, 2, 3, 4}, 2, -9, 4, {0, 0, 0, 0}},
        {{}, 2, 0, 1, {0}},
    };
    for (const Case& c : cases) {
        std::vector<float> out(c.outSize, -1.f);
        TestKindSum(c.in, out, c.length, c.shift);
        EXPECT_EQ(out, c.expected) << "length " << c.length << " shift " << c.shift;
    }
}

// The chart, a pane and a view over a series, for the hit tests.
struct ViewFixture : ::testing::Test {
    TestHost host;
    FakeChart chart;
    FakePane pane;
    CTestSeries series{host};
    CTestKind kind{host};
    std::unique_ptr<CChartObjectView> view;

    void SetUp() override
    {
        std::vector<FILETIME> t;
        for (int i = 0; i < 10; ++i)
            t.push_back(Minute(i));
        chart.times = t;
        chart.barWidth = 18;
        series.SetBars(t, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, 1);
        kind.SetSource(&series, 0);
        sTestKindParam p{0, 1, 0, 0};
        kind.SetPropertiesBlock(&p, sizeof p);
        kind.SyncWithSource();
        kind.Calculate();
        view = kind.CreateView(&chart);
        view->SetPane(&pane, 2);
        view->GetScale()->SetRect(GdiRect{0, 0, 400, 200});
        view->GetScale()->MinAccumulator() = 0;
        view->GetScale()->MaxAccumulator() = 20;
        view->GetScale()->UpdateRange();
    }
};

TEST_F(ViewFixture, ViewCountsAUseAndBecomesCurrent)
{
    EXPECT_EQ(kind.GetUseCount(), 1);
    EXPECT_EQ(kind.GetCurrentView(), view.get());
    EXPECT_EQ(view->AppearanceSize(), 20u);
    view.reset();
    EXPECT_EQ(kind.GetCurrentView(), nullptr);
}

TEST_F(ViewFixture, NearLineWithinSixPixels)
{
    const float* s = kind.GetSeries(0);
    const int lineY = view->PriceToY(10);
    const int x = int(view->TimeToX(Minute(3), 1)) + 4;
    EXPECT_TRUE(kind.IsNearLine(3, s, x, lineY));
    EXPECT_TRUE(kind.IsNearLine(3, s, x, lineY + 6));
    EXPECT_TRUE(kind.IsNearLine(3, s, x, lineY - 6));
    EXPECT_FALSE(kind.IsNearLine(3, s, x, lineY + 7));
    EXPECT_FALSE(kind.IsNearLine(9, s, x, lineY));   // the last bar
    EXPECT_FALSE(kind.IsNearLine(-1, s, x, lineY));
    // Left of bar 0 there is no segment.
    EXPECT_FALSE(kind.IsNearLine(0, s, int(view->TimeToX(Minute(0), 1)) - 2, lineY));
    // Through the view: the hit test finds the bar under x itself.
    EXPECT_EQ(view->HitTest(x, lineY + 3), 1);
    EXPECT_EQ(view->HitTest(x, lineY + 30), 0);
}

TEST_F(ViewFixture, NearASlopedLineByPerpendicularDistance)
{
    // A segment rising about one pixel per pixel from bar 4 to bar 5.
    std::vector<float> s(10, 0.f);
    const int x0 = int(view->TimeToX(Minute(4), 1));
    const int x1 = int(view->TimeToX(Minute(5), 1));
    s[5] = view->YToPrice(view->PriceToY(0) - (x1 - x0));
    const double y0 = view->PriceToYf(0), y1 = view->PriceToYf(s[5]);
    const double k = (y1 - y0) / (x1 - x0);
    const double c = std::cos(std::atan(k));
    ASSERT_LT(c, 0.8);  // steep enough that vertical and perpendicular distances differ
    const int x = x0 + (x1 - x0) / 2;
    const int yl = int(std::trunc((x - x0) * k + y0));
    const int inside = int(std::floor(5.9 / c));   // vertically more than 6 px off, yet a hit
    const int outside = int(std::ceil(6.1 / c));
    ASSERT_GT(inside, 6);
    EXPECT_TRUE(kind.IsNearLine(4, s.data(), x, yl + inside));
    EXPECT_TRUE(kind.IsNearLine(4, s.data(), x, yl - inside));
    EXPECT_FALSE(kind.IsNearLine(4, s.data(), x, yl + outside));
}

TEST_F(ViewFixture, HistogramBarHitBetweenValueAndZero)
{
    const int zero = view->PriceToY(0);
    const int top = view->PriceToY(10);
    EXPECT_TRUE(kind.IsInHistogramBar(3, top, 0, top, view.get()));
    EXPECT_TRUE(kind.IsInHistogramBar(3, top, 0, zero, view.get()));
    EXPECT_TRUE(kind.IsInHistogramBar(3, top, 0, (top + zero) / 2, view.get()));
    EXPECT_FALSE(kind.IsInHistogramBar(3, top, 0, top - 1, view.get()));
    EXPECT_FALSE(kind.IsInHistogramBar(3, top, 0, zero + 1, view.get()));
    EXPECT_FALSE(kind.IsInHistogramBar(0, top, 0, (top + zero) / 2, view.get()));  // bar 0 never
    EXPECT_FALSE(kind.IsInHistogramBar(10, top, 0, (top + zero) / 2, view.get()));
}

} // namespace
} // namespace kh::test
