#pragma once
// What the end-to-end tests of the tools share: the main frame connected to the local quote
// server with a maximised EURUSD chart of one-minute bars, painted whole; the tool a chart shows;
// a click as the user makes it.

#include "tests/shell/served_frame.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

#include "chart/model/basedata.h"
#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "shell/chartwindows.h"
#include "shell/mainframe.h"
#include "shell/pages/pagecommands.h"

#include <gtest/gtest.h>

#include <QTest>

namespace kh::test {

template <class Tool>
Tool* ToolOn(CChartView& view, CChartObjectView** shownBy = nullptr)
{
    for (int i = 0; i < view.GetObjectViewCount(); ++i)
        if (CChartObjectView* ov = view.GetObjectViewAt(i))
            if (auto* t = dynamic_cast<Tool*>(ov->GetObject())) {
                if (shownBy)
                    *shownBy = ov;
                return t;
            }
    return nullptr;
}

inline void Place(QWidget* w, QPoint at)
{
    QTest::mouseMove(w, at);
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

} // namespace kh::test

struct ToolsEndToEnd : ::testing::Test {
    kh::test::TempEnv env;
    kh::test::ChildProcess server;
    std::unique_ptr<kh::CMainFrame> owned;
    QString folder;
    kh::CChartView* view = nullptr;
    QRect pane;  // the main series' pane
    int plot = 0;

    // The main window on the local quote server with an EURUSD chart that shows its bars.
    void OpenLiveChart()
    {
        using namespace kh;
        using namespace kh::test;
        ASSERT_NO_FATAL_FAILURE(ServeProfile(server, QStringLiteral("Charts"), folder));
        owned = std::make_unique<CMainFrame>(QStringLiteral("Charts"));
        ASSERT_NO_FATAL_FAILURE(ShowConnected(*owned));
        view = owned->OpenChart(QStringLiteral("EURUSD"), 1);
        ASSERT_NE(view, nullptr);
        view->parentWidget()->showMaximized();
        auto* series = dynamic_cast<CBaseData*>(view->GetOnlyMainSeries());
        ASSERT_NE(series, nullptr);
        ASSERT_TRUE(WaitFor([&] {
            view->repaint();
            return series->GetBarCount() > 100 && view->LastPaintWasFull() && view->GetVisibleBarCount() > 50;
        }, 20000));
        ASSERT_TRUE(view->GetObjectViewAt(0)->GetPaneRect(pane));
        plot = view->GetPlotRight();
    }
};
