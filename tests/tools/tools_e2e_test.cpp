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
#include "tools/kit/kittool.h"
#include "tools/trend.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTest>

#include <map>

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

// Press, move in steps with the button held, release. Live prices handled while the pointer
// travels can rescale or scroll the chart, so the press point is taken once the pointer is
// there and the chart is painted in full as it now stands (the press hits what was drawn);
// with the button held nothing else is handled until the release.
template <class At>
void Drag(CChartView* view, At from, QPoint by)
{
    QTest::mouseMove(view, from());
    ASSERT_TRUE(PaintFully(view));
    const QPoint start = from();
    CChartObjectView* picked = view->MouseController().Selected();
    ASSERT_NE(picked, nullptr) << "the object stays picked";
    EXPECT_TRUE(picked->HitTest(start.x(), start.y()))
        << "the press lands on it at " << start.x() << "," << start.y() << "; the chart shows "
        << view->GetVisibleBarCount() << " bars from " << view->GetVisibleBarTime(0) << " to "
        << view->GetVisibleBarTime(view->GetVisibleBarCount() - 1);
    QTest::mousePress(view, Qt::LeftButton, {}, start);
    EXPECT_EQ(view->MouseController().Selected(), picked) << "the press keeps it picked";
    const int steps = 4;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(view, start + by * i / steps);
    QTest::mouseRelease(view, Qt::LeftButton, {}, start + by);
    EXPECT_EQ(view->MouseController().Selected(), picked) << "picked after the drop";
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
    const auto mid = [&] {
        return QPoint((int(trendView->TimeToX(trend->Time(1), 0)) + int(trendView->TimeToX(trend->Time(2), 0))) / 2,
                      (trendView->PriceToY(trend->Price(1)) + trendView->PriceToY(trend->Price(2))) / 2);
    };
    const Anchors placed = Of(*trend);
    // Over the bars a press hits the series too and the chart offers its "Select Object" menu;
    // the user picked the line there.
    view->MouseController().Select(trendView);
    Drag(view, mid, QPoint(6, 0));
    EXPECT_EQ(Of(*trend), placed) << "a move of 6 pixels is no drag";
    // Three bars right and 30 pixels up: times by whole bars, both prices by the same amount.
    view->repaint();
    const int barWidth = int(view->TimeToBarCentreX(view->GetVisibleBarTime(1), 0) - view->TimeToBarCentreX(view->GetVisibleBarTime(0), 0));
    ASSERT_GT(barWidth, 0);
    Drag(view, mid, QPoint(3 * barWidth, -30));
    const Anchors dragged = Of(*trend);
    EXPECT_NE(dragged.t1, placed.t1);
    EXPECT_GT(dragged.p1, placed.p1);
    EXPECT_NEAR(dragged.p2 - dragged.p1, placed.p2 - placed.p1, 1e-4);

    // The horizontal line: one click, then dragged down.
    view->MouseController().Select(nullptr);
    ASSERT_TRUE(view->OnCommand(kDrawHorizontalLine));
    const int xh = pane.left() + (plot - pane.left()) / 5;
    Place(view, {xh, y1 + 20});
    CChartObjectView* hlView = nullptr;
    CToolHL* hl = ToolOn<CToolHL>(*view, &hlView);
    ASSERT_NE(hl, nullptr);
    view->repaint();
    const float hlPlaced = hl->Param().price;
    // Picked from the "Select Object" menu, as the trend line was.
    view->MouseController().Select(hlView);
    Drag(view, [&] { return QPoint(xh, hlView->PriceToY(hlPlaced)); }, QPoint(50, 25));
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

namespace {

// The tool of that kind on the chart, and the view that shows it.
CKitTool* KindOn(CChartView& view, uint32_t kind, CChartObjectView** shownBy = nullptr)
{
    for (int i = 0; i < view.GetObjectViewCount(); ++i)
        if (CChartObjectView* ov = view.GetObjectViewAt(i))
            if (auto* t = dynamic_cast<CKitTool*>(ov->GetObject()); t && t->GetTypeId() == kind) {
                if (shownBy)
                    *shownBy = ov;
                return t;
            }
    return nullptr;
}

// The class record, the view's appearance and where the view puts a price beside where the main
// series puts it: anchors, levels, options, looks and the scale the tool is drawn on (live prices
// move the scale itself meanwhile).
QByteArray Record(CChartView& chart, const CKitTool& tool, const CChartObjectView& view)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    tool.Save(b);
    const std::vector<uint8_t>& look = view.Appearance();
    CChartObjectView* series = nullptr;
    for (int i = 0; i < chart.GetObjectViewCount() && !series; ++i)
        if (CChartObjectView* ov = chart.GetObjectViewAt(i); ov && ov->GetObject() && ov->GetObject()->GetTypeId() == 1)
            series = ov;
    EXPECT_NE(series, nullptr);
    const int y = view.PriceToY(1.1f) - (series ? series->PriceToY(1.1f) : 0);
    return b.data() + QByteArray(reinterpret_cast<const char*>(look.data()), qsizetype(look.size())) +
           QByteArray(reinterpret_cast<const char*>(&y), sizeof y);
}

} // namespace

TEST_F(ToolsEndToEnd, FibonacciToolsAndChannelDrawnWithClicksAndBackWithThePage)
{
    ASSERT_NO_FATAL_FAILURE(OpenServedChart());
    CMainFrame& frame = *owned;
    const int plot = view->GetPlotRight();
    const auto at = [&](int xFifths, int yQuarters) {
        return QPoint(pane.left() + (plot - pane.left()) * xFifths / 10, pane.top() + pane.height() * yQuarters / 8);
    };
    struct Kind {
        uint32_t command, kind;
        int clicks;
    };
    // Retracement, DiNapoli, spiral, channel, fan, extension.
    const Kind kinds[] = {{32870, 2, 2}, {32871, 3, 2}, {32877, 5, 2}, {32894, 6, 3}, {32984, 8, 2}, {33001, 9, 3}};
    std::map<uint32_t, QByteArray> placed;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.kind);
        ASSERT_TRUE(view->OnCommand(k.command));
        Place(view, at(3, 2));
        Place(view, at(5, 5));
        if (k.clicks == 3)
            Place(view, at(4, 6));
        CChartObjectView* shown = nullptr;
        CKitTool* tool = KindOn(*view, k.kind, &shown);
        ASSERT_NE(tool, nullptr) << "placed with " << k.clicks << " clicks";
        EXPECT_FALSE(tool->IsAnchored());
        view->repaint();
        placed[k.kind] = Record(*view, *tool, *shown);
    }
    EXPECT_EQ(frame.Charts().Registry().GetToolCount(), 6);

    // Leaving the page writes it; opening it again reads every tool back as it was.
    frame.Pages().NewPage();
    frame.Pages().SwitchPage(0);
    std::map<uint32_t, QByteArray> back;
    for (CChartView* v : frame.Charts().Views())
        for (const Kind& k : kinds) {
            CChartObjectView* shown = nullptr;
            if (CKitTool* t = KindOn(*v, k.kind, &shown))
                back[k.kind] = Record(*v, *t, *shown);
        }
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.kind);
        const QByteArray& a = placed[k.kind];
        const QByteArray& b = back[k.kind];
        qsizetype first = 0;
        while (first < std::min(a.size(), b.size()) && a[first] == b[first])
            ++first;
        EXPECT_EQ(a, b) << "first difference at byte " << first << " of " << a.size();
    }
    frame.close();
}
