#pragma once
// A connected main frame of the local quote server showing a one-minute EURUSD chart with its
// bars, for tools drawn with the mouse.

#include <memory>

#include <gtest/gtest.h>

#include <QRect>
#include <QTest>

#include "chart/model/basedata.h"
#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "shell/mainframe.h"
#include "tests/shell/served_frame.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

namespace kh::test {

// The first tool of that class on the chart, and the view that shows it.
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

// A click as the user makes it: the pointer moves there, then presses and releases.
inline void Place(QWidget* w, QPoint at)
{
    QTest::mouseMove(w, at);
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

struct ServedChartTest : ::testing::Test {
    TempEnv env;
    ChildProcess server;
    std::unique_ptr<CMainFrame> owned;
    QString folder;
    CChartView* view = nullptr;
    QRect pane;  // the price pane

    // The frame, the chart maximised and painted with its bars, its pane; fatal on failure.
    void OpenServedChart()
    {
        ASSERT_NO_FATAL_FAILURE(ServeProfile(server, QStringLiteral("Charts"), folder));
        owned = std::make_unique<CMainFrame>(QStringLiteral("Charts"));
        ASSERT_NO_FATAL_FAILURE(ShowConnected(*owned));
        view = owned->OpenChart(QStringLiteral("EURUSD"), 1);
        ASSERT_NE(view, nullptr);
        view->parentWidget()->showMaximized();
        auto* series = dynamic_cast<CBaseData*>(view->GetOnlyMainSeries());
        ASSERT_NE(series, nullptr);
        ASSERT_TRUE(ShowsWholeHistory(*view));
        ASSERT_TRUE(view->GetObjectViewAt(0)->GetPaneRect(pane));
    }
};

} // namespace kh::test
