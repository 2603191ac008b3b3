// A chart as a trader keeps one - a random walk under 30 Moving Averages of every method, with
// their value labels crowding the price scale, and trend and horizontal lines over them -
// painted whole: the frame stays the one it has been, pixel for pixel, at one pixel a bar (each
// average's line a point a column) and with the bars spread out.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "indicators/averages/moving.h"
#include "tools/hline.h"
#include "tools/trend.h"
#include "viewfixtures.h"

namespace kh::test {
namespace {

// FNV-1a over the pixels, row by row.
uint64_t Checksum(const QImage& img)
{
    uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            h ^= row[x] & 0xFFFFFFu;
            h *= 1099511628211ull;
        }
    }
    return h;
}

// The chart: 1,500 bars of the walk, 30 averages and 10 tools at that bar width.
struct AveragesChart {
    TestViewHost host;
    std::unique_ptr<CChartView> view = std::make_unique<CChartView>(host);
    std::unique_ptr<CHistory> history = MakeHistory(WalkBars(1500, 2024), SymbolRecord(3, 4), 1);
    CBaseData* s = nullptr;
    std::vector<CChartObject*> averages;
    std::vector<std::shared_ptr<CKitTool>> tools;

    explicit AveragesChart(float barWidth)
    {
        view->resize(900, 500);
        s = static_cast<CBaseData*>(view->CreateMainSeries(QStringLiteral("EURUSD"), 1, 0));
        s->SetShowSessionDelimiter(false);
        s->SetDataSource(history.get());
        s->SetSymbolAndPeriod(s->GetSymbolName(), 1);
        s->Calculate();
        CChartArea* pane = view->Panes().GetAt(0);
        for (int i = 0; i < 30; ++i) {
            auto ma = std::make_shared<CMoving>(host.host);
            const sMovingParam p{3, float(5 + i * 10), 0, i % 5, 0};
            ma->ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&p), sizeof p));
            ma->SetSource(s, 3);
            CChartObject* o = host.registry.RegisterChartObject(ma);
            view->AddObjectView(o, pane);
            o->SyncWithSource();
            o->Calculate();
            averages.push_back(o);
        }
        view->Axis().SetBarWidth(barWidth);
        view->Layout();
        const int bars = view->GetVisibleBarCount();
        const auto timeAt = [&](int i) { return view->GetVisibleBarTime(std::clamp(i, 0, bars - 1)); };
        for (int i = 0; i < 10; ++i) {
            std::shared_ptr<CKitTool> t;
            const float price = 1.1f + 0.001f * float(i - 5);
            if (i < 6) {
                auto trend = std::make_shared<CToolTrend>(host.host);
                trend->AddPoint(timeAt(i * bars / 8), price, -1);
                trend->AddPoint(timeAt(i * bars / 8 + bars / 3), price + 0.003f, -1);
                t = trend;
            } else {
                t = std::make_shared<CToolHL>(host.host);
                t->AddPoint(0, price, -1);
            }
            t->BindScaleAtom(s->GetScaleAtom());
            tools.push_back(t);
            view->AddObjectView(t.get(), pane);
        }
        view->Layout();
    }
    ~AveragesChart() { view.reset(); }
    // A trade `second`s after the last bar of the walk opened; the averages follow it.
    void Trade(float price, int second)
    {
        history->OnTrade(price, 5, WalkBars(1500, 2024).back().time + FILETIME(second) * kFileTimePerSecond, false);
        s->Calculate();
        for (CChartObject* o : averages) {
            o->SyncWithSource();
            o->Calculate();
        }
    }
};

uint64_t PaintAveragesAndTools(float barWidth)
{
    AveragesChart chart(barWidth);
    CChartView* view = chart.view.get();
    QImage img;
    view->PaintInto(img);
    EXPECT_EQ(img.size(), QSize(900, 500));
    const uint64_t sum = Checksum(img);
    // Later paints copy what earlier ones kept (value labels); the frame stays the same.
    for (int paint = 2; paint <= 3; ++paint) {
        QImage again;
        view->PaintInto(again);
        EXPECT_EQ(Checksum(again), sum) << "paint " << paint;
    }
    return sum;
}

TEST(AveragesAndToolsPaint, TheFrameStaysPixelForPixel)
{
    const struct {
        float barWidth;
        uint64_t checksum;
    } cases[] = {
        {1, 13242745485561695947ull},
        {5, 16008409197905769883ull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaintAveragesAndTools(c.barWidth), c.checksum) << "bar width " << c.barWidth;
}

// Live prices over the averages and tools paint what a whole repaint does, through prices in
// the scale and past it, a new bar, a scroll and a zoom between them, and a part shown: the
// lines drawn over the kept layers land as they do over a fresh ground.
TEST(AveragesAndToolsPaint, LivePricesPaintWhatAWholeRepaintDoes)
{
    AveragesChart chart(1);
    CChartView& view = *chart.view;
    const float last = WalkBars(1500, 2024).back().close1;
    struct Step {
        const char* name;
        std::function<void()> act;
        bool reused;
        QRect shown = {};
    };
    const Step steps[] = {
        {"a price in the scale", [&] { chart.Trade(last + 0.0002f, 20); }, true},
        {"another", [&] { chart.Trade(last - 0.0003f, 30); }, true},
        {"a part shown", [&] { chart.Trade(last - 0.0001f, 35); }, true, QRect(500, 40, 380, 300)},
        {"a new high moves the scale", [&] { chart.Trade(last + 0.02f, 40); }, false},
        {"a price after it", [&] { chart.Trade(last + 0.019f, 45); }, true},
        {"a new bar", [&] { chart.Trade(last + 0.019f, 70); }, false},
        {"a scroll", [&] { view.Commands().ScrollBars(-40); }, false},
        {"a price while scrolled", [&] { chart.Trade(last + 0.0185f, 80); }, true},
        {"a zoom", [&] { view.Commands().ZoomIn(); }, false},
        {"a price while zoomed", [&] { chart.Trade(last + 0.0182f, 90); }, true},
    };
    QImage frame;
    view.PaintInto(frame, true);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        view.PaintInto(frame, true, step.shown);
        EXPECT_EQ(view.LastPaintReusedLayers(), step.reused);
        QImage whole;
        view.PaintInto(whole);
        const QRect part = step.shown.isNull() ? whole.rect() : step.shown;
        EXPECT_EQ(frame.copy(part), whole.copy(part));
    }
}

} // namespace
} // namespace kh::test
