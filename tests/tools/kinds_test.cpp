// The sixteen tool kinds as the program's kinds table makes them: the name each writes into the
// object header of page files, what the chart does differently for it, and where each chart
// showing a tool hits it.

#include <gtest/gtest.h>

#include "chart/model/chartobject.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "toolfixture.h"

using namespace kh;
using namespace kh::test;

TEST(ToolKinds, HeaderNamesAndChartFlagsOfEveryKind)
{
    struct Row {
        uint32_t id;
        const char* header;
        uint32_t flags;
    };
    const Row rows[] = {
        {1, "TrendLine", kKindOffersAlert},
        {2, "Fibonacci Retracement", 0},
        {3, "DiNapoli Retracement", 0},
        {4, "Horizontal Line", kKindOffersAlert | kKindPlacedFromScale},
        {5, "Fibo Spiral", 0},
        {6, "Channel", 0},
        {7, "Vertical Line", kKindSpansPanes},
        {8, "Fibonacci Fan Lines", 0},
        {9, "Fibonacci Extension", 0},
        {10, "Andrew's Pitchfork", 0},
        {11, "Figure", 0},
        {12, "HSI", kKindPropertiesOnPlacing},
        {13, "PAT", kKindPropertiesOnPlacing},
        {14, "Text Tool", 0},
        {15, "SuperWave", 0},
        {16, "Regression Lines", 0},
    };
    ToolFixture f;
    const CChartObjectKinds& kinds = BuiltInToolKinds();
    EXPECT_EQ(kinds.Count(), std::size(rows));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        const std::unique_ptr<CChartObject> tool = kinds.Create(r.id, f.host);
        ASSERT_TRUE(tool);
        EXPECT_EQ(tool->GetKindName(), QString::fromLatin1(r.header));
        EXPECT_EQ(kinds.Flags(r.id), r.flags);
    }
}

namespace {

// A chart whose scale holds the fixture's bars (the regression lines fit their closes).
class SeriesChart : public FakeChart {
public:
    CChartObject* FindSeriesOfScale(ATOM) const override { return series; }
    CChartObject* series = nullptr;
};

// The tool on `chart` in `pane` (prices low..high), selected, with its kind's appearance.
std::unique_ptr<CChartObjectView> ShowOn(CKitTool& tool, SeriesChart& chart, FakePane& pane, float low, float high)
{
    std::unique_ptr<CChartObjectView> view = tool.CreateView(&chart);
    FixInPane(*view, pane, low, high);
    view->GetScale()->LockRange();
    const std::vector<uint8_t> look = tool.NewAppearance(0);
    view->SetAppearance(look.data(), uint32_t(look.size()));
    view->SetSelected(true);
    return view;
}

// The points of the pane, every third pixel, where the view hits the tool.
std::vector<QPoint> Hits(CChartObjectView& view)
{
    std::vector<QPoint> out;
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 400; x += 3)
            if (view.HitTest(x, y))
                out.emplace_back(x, y);
    return out;
}

} // namespace

// A tool shown in two charts (a page may name it in both) is hit where each chart draws it,
// whichever chart painted it last.
TEST(ToolKinds, ATwoChartToolIsHitWhereEachChartDrawsIt)
{
    for (uint32_t id = 1; id <= 16; ++id) {
        SCOPED_TRACE(id);
        ToolFixture f;
        std::unique_ptr<CChartObject> made = BuiltInToolKinds().Create(id, f.host);
        auto* tool = dynamic_cast<CKitTool*>(made.get());
        ASSERT_TRUE(tool);
        // The creation clicks, on the first chart's bars and prices.
        const std::pair<int, float> clicks[] = {{4, 30}, {12, 70}, {8, 50}};
        for (const auto& [bar, price] : clicks)
            if (tool->AddPoint(Minute(bar), price, -1))
                break;
        // The first chart as the fixture lays out its bars; the second with bars half as wide
        // and prices on a scale twice as tall.
        SeriesChart chartA, chartB;
        for (SeriesChart* c : {&chartA, &chartB}) {
            c->times = f.chart.times;
            c->series = &f.series;
        }
        chartA.barWidth = f.chart.barWidth;
        chartB.barWidth = f.chart.barWidth / 2;
        FakePane paneA, paneB;
        std::unique_ptr<CChartObjectView> a = ShowOn(*tool, chartA, paneA, 0, 100);
        std::unique_ptr<CChartObjectView> b = ShowOn(*tool, chartB, paneB, 0, 200);

        f.Painted(*tool, *a);
        const std::vector<QPoint> inA = Hits(*a);
        f.Painted(*tool, *b);
        const std::vector<QPoint> inB = Hits(*b);
        ASSERT_FALSE(inA.empty());
        ASSERT_NE(inA, inB) << "the charts draw it apart";
        // The second chart painted last: the first is still hit where it draws the tool.
        f.Painted(*tool, *b);
        EXPECT_EQ(Hits(*a), inA);
        f.Painted(*tool, *a);
        EXPECT_EQ(Hits(*b), inB);
    }
}
