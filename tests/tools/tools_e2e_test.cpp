// Tools drawn with the mouse on a live chart of the local quote server: a trend line and a
// horizontal line are placed with clicks, dragged (a move within the drag threshold moves
// nothing), and after the page is left and opened again they are back where they were.

#include "servedchart.h"

#include "chart/model/basedata.h"
#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "shell/chartwindows.h"
#include "shell/mainframe.h"
#include "shell/pages/pagecommands.h"
#include "tools/hline.h"
#include "tools/trend.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace kh;
using namespace kh::test;

namespace {

constexpr uint32_t kDrawTrendline = 32838;
constexpr uint32_t kDrawHorizontalLine = 32876;

struct Anchors {
    FILETIME t1 = 0, t2 = 0;
    float p1 = 0, p2 = 0;
    friend bool operator==(const Anchors&, const Anchors&) = default;
};

Anchors Of(const CToolTrend& t) { return {t.Time(1), t.Time(2), t.Price(1), t.Price(2)}; }

// Press, move in steps with the button held, release.
void Drag(QWidget* w, QPoint from, QPoint to)
{
    QTest::mouseMove(w, from);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    const int steps = 4;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(w, from + (to - from) * i / steps);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

} // namespace

using ToolsEndToEnd = ServedChartTest;

TEST_F(ToolsEndToEnd, TrendAndHorizontalLinesDrawnDraggedAndBackWithThePage)
{
    ASSERT_NO_FATAL_FAILURE(OpenServedChart());
    CMainFrame& frame = *owned;
    const int plot = view->GetPlotRight();
    const int y0 = pane.top() + pane.height() / 3, y1 = pane.top() + pane.height() * 2 / 3;
    const int xa = pane.left() + (plot - pane.left()) * 2 / 5, xb = pane.left() + (plot - pane.left()) * 3 / 5;

    // The trend line: its command, then two clicks.
    ASSERT_TRUE(view->OnCommand(kDrawTrendline));
    Place(view, {xa, y0});
    Place(view, {xb, y1});
    CChartObjectView* trendView = nullptr;
    CToolTrend* trend = ToolOn<CToolTrend>(*view, &trendView);
    ASSERT_NE(trend, nullptr) << "placed with two clicks";
    EXPECT_EQ(frame.Charts().Registry().GetToolCount(), 1);
    EXPECT_LT(trend->Time(1), trend->Time(2));
    view->repaint();

    // A press on the line's middle and a move of 6 pixels: no drag.
    const QPoint mid((int(trendView->TimeToX(trend->Time(1), 0)) + int(trendView->TimeToX(trend->Time(2), 0))) / 2,
                     (trendView->PriceToY(trend->Price(1)) + trendView->PriceToY(trend->Price(2))) / 2);
    const Anchors placed = Of(*trend);
    // Over the bars a press hits the series too and the chart offers its "Select Object" menu;
    // the user picked the line there.
    view->SetSelectedObjectView(trendView);
    Drag(view, mid, mid + QPoint(6, 0));
    EXPECT_EQ(Of(*trend), placed) << "a move of 6 pixels is no drag";
    // Three bars right and 30 pixels up: times by whole bars, both prices by the same amount.
    view->repaint();
    const int barWidth = int(view->TimeToBarCentreX(view->GetVisibleBarTime(1), 0) - view->TimeToBarCentreX(view->GetVisibleBarTime(0), 0));
    ASSERT_GT(barWidth, 0);
    Drag(view, mid, mid + QPoint(3 * barWidth, -30));
    const Anchors dragged = Of(*trend);
    EXPECT_NE(dragged.t1, placed.t1);
    EXPECT_GT(dragged.p1, placed.p1);
    EXPECT_NEAR(dragged.p2 - dragged.p1, placed.p2 - placed.p1, 1e-4);

    // The horizontal line: one click, then dragged down.
    view->SetSelectedObjectView(nullptr);
    ASSERT_TRUE(view->OnCommand(kDrawHorizontalLine));
    const int xh = pane.left() + (plot - pane.left()) / 5;
    Place(view, {xh, y1 + 20});
    CChartObjectView* hlView = nullptr;
    CToolHL* hl = ToolOn<CToolHL>(*view, &hlView);
    ASSERT_NE(hl, nullptr);
    view->repaint();
    const float hlPlaced = hl->Param().price;
    const int hy = hlView->PriceToY(hlPlaced);
    // Picked from the "Select Object" menu, as the trend line was.
    view->SetSelectedObjectView(hlView);
    Drag(view, {xh, hy}, {xh + 50, hy + 25});
    EXPECT_LT(hl->Param().price, hlPlaced) << "dragged down";
    const float hlDragged = hl->Param().price;
    EXPECT_EQ(frame.Charts().Registry().GetToolCount(), 2);

    // Leaving the page writes it; opening it again reads both tools back.
    frame.Pages().NewPage();
    frame.Pages().SwitchPage(0);
    int trends = 0, hls = 0;
    for (CChartView* v : frame.Charts().Views()) {
        if (CToolTrend* t = ToolOn<CToolTrend>(*v)) {
            ++trends;
            EXPECT_EQ(Of(*t), dragged);
        }
        if (CToolHL* h = ToolOn<CToolHL>(*v)) {
            ++hls;
            EXPECT_EQ(h->Param().price, hlDragged);
        }
    }
    EXPECT_EQ(trends, 1);
    EXPECT_EQ(hls, 1);
    frame.close();
}
