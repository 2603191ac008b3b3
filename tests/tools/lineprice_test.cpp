// The price tool alerts compare the market with: each line kind's price at the last bar of the
// series it is drawn on comes from its anchors' times and prices, whether or not its chart was
// ever painted (a chart restored minimised never is), and the same once it is.

#include <functional>
#include <memory>
#include <span>

#include <gtest/gtest.h>

#include "tools/channel.h"
#include "tools/regression.h"
#include "tools/trend.h"
#include "tools/wave.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

template <class P>
std::span<const uint8_t> Block(const P& p)
{
    return {reinterpret_cast<const uint8_t*>(&p), sizeof p};
}

TEST(LinePrice, EachLineKindHasItsPriceAtTheLastBarWithoutAPaint)
{
    // Twenty bars closing at 40 + i; each tool holds its anchors as a page's record does.
    struct Row {
        const char* what;
        std::function<std::unique_ptr<CKitTool>(IChartHost&)> make;
        int line;
        float want;
    };
    const auto trend = [](IChartHost& host) {
        auto t = std::make_unique<CToolTrend>(host);
        sTrendParam p;
        p.time1 = Minute(5), p.price1 = 50, p.time2 = Minute(10), p.price2 = 60;
        EXPECT_TRUE(t->ApplyParams(Block(p)));
        return std::unique_ptr<CKitTool>(std::move(t));
    };
    const auto channel = [](IChartHost& host) {
        auto t = std::make_unique<CToolChannel>(host);
        sChannelParam p;
        p.anchors = {Minute(5), 50, Minute(10), 60, Minute(7), 30};
        EXPECT_TRUE(t->ApplyParams(Block(p)));
        return std::unique_ptr<CKitTool>(std::move(t));
    };
    // Stored prices of an older fit: the line is fitted to the closes 45, 46, 47 again.
    const auto regression = [](IChartHost& host) {
        auto t = std::make_unique<CToolRegression>(host);
        sRegressionParam p;
        p.time1 = Minute(5), p.price1 = 10, p.time2 = Minute(7), p.price2 = 90;
        EXPECT_TRUE(t->ApplyParams(Block(p)));
        return std::unique_ptr<CKitTool>(std::move(t));
    };
    const auto wave = [](IChartHost& host) {
        auto t = std::make_unique<CToolSuperWave>(host);
        sWaveParam p;
        p.time1 = Minute(2), p.price1 = 42, p.time2 = Minute(12), p.price2 = 52;
        EXPECT_TRUE(t->ApplyParams(Block(p)));
        return std::unique_ptr<CKitTool>(std::move(t));
    };
    const Row rows[] = {
        {"trend line: 2 a bar from 50 at bar 5", trend, 0, 78},
        {"channel, line 1", channel, 0, 78},
        {"channel, line 2: 2 a bar from 30 at bar 7", channel, 1, 54},
        {"regression: 1 a bar from 45 at bar 5", regression, 0, 59},
        {"wave count: 1 a bar from 42 at bar 2", wave, 0, 59},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ToolFixture f;
        f.chart.scaleSeries = &f.series;
        std::unique_ptr<CKitTool> tool = r.make(f.host);
        const IDrawingTool& drawing = *tool;
        std::unique_ptr<CChartObjectView> view = tool->CreateView(&f.chart);
        EXPECT_NEAR(drawing.GetPriceAtCurrentTime(r.line), r.want, 1e-3) << "never painted";
        FixInPane(*view, f.pane, 0, 100);
        f.Painted(*tool, *view);
        EXPECT_NEAR(drawing.GetPriceAtCurrentTime(r.line), r.want, 1e-3) << "painted";
        // Without the series' bars there is no line to be past.
        f.chart.scaleSeries = nullptr;
        EXPECT_EQ(drawing.GetPriceAtCurrentTime(r.line), 0.0f);
    }
}

} // namespace
} // namespace kh::test
