// The regression lines, HSI and the trade plan placed with the mouse on a live chart of the
// local quote server: the regression with two clicks, HSI and the plan with one, after which
// their sheets open at once; after the page is left and opened again they are back the same.

#include "tests/shell/login_support.h"
#include "tests/shell/served_frame.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

#include "chart/model/basedata.h"
#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "shell/chartwindows.h"
#include "shell/mainframe.h"
#include "shell/pages/pagecommands.h"
#include "tools/hsi.h"
#include "tools/pat.h"
#include "tools/regression.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <cstring>

using namespace kh;
using namespace kh::test;

namespace {

constexpr uint32_t kDrawHSI = 33048, kDrawPlan = 33049, kDrawRegression = 33054;

template <class Tool>
Tool* ToolOn(CChartView& view)
{
    for (int i = 0; i < view.GetObjectViewCount(); ++i)
        if (CChartObjectView* ov = view.GetObjectViewAt(i))
            if (auto* t = dynamic_cast<Tool*>(ov->GetObject()))
                return t;
    return nullptr;
}

void Place(QWidget* w, QPoint at)
{
    QTest::mouseMove(w, at);
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

template <class Tool>
QByteArray Block(const Tool& t)
{
    return QByteArray(reinterpret_cast<const char*>(t.ParamBytes().data()), qsizetype(t.ParamBytes().size()));
}

} // namespace

struct PlanToolsEndToEnd : ::testing::Test {
    TempEnv env;
    ChildProcess server;
    std::unique_ptr<CMainFrame> owned;
    QString folder;
};

TEST_F(PlanToolsEndToEnd, RegressionHSIAndPlanPlacedWithTheMouseAndBackWithThePage)
{
    ASSERT_NO_FATAL_FAILURE(ServeProfile(server, QStringLiteral("Charts"), folder));
    owned = std::make_unique<CMainFrame>(QStringLiteral("Charts"));
    ASSERT_NO_FATAL_FAILURE(ShowConnected(*owned));
    CMainFrame& frame = *owned;
    CChartView* view = frame.OpenChart(QStringLiteral("EURUSD"), 1);
    ASSERT_NE(view, nullptr);
    view->parentWidget()->showMaximized();
    auto* series = dynamic_cast<CBaseData*>(view->GetOnlyMainSeries());
    ASSERT_NE(series, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        view->repaint();
        return series->GetBarCount() > 100 && view->LastPaintWasFull() && view->GetVisibleBarCount() > 50;
    }, 20000));
    QRect pane;
    ASSERT_TRUE(view->GetObjectViewAt(0)->GetPaneRect(pane));
    const int plot = view->GetPlotRight();
    const auto at = [&](int fifthX, int thirdY) {
        return QPoint(pane.left() + (plot - pane.left()) * fifthX / 5, pane.top() + pane.height() * thirdY / 6);
    };

    // The regression: its command, then the later time first.
    ASSERT_TRUE(view->OnCommand(kDrawRegression));
    Place(view, at(3, 2));
    Place(view, at(2, 4));
    CToolRegression* regression = ToolOn<CToolRegression>(*view);
    ASSERT_NE(regression, nullptr) << "placed with two clicks";
    EXPECT_LT(regression->Time(1), regression->Time(2));
    view->repaint();
    ASSERT_TRUE(regression->LastFit()) << "fitted to the closes between the anchors";
    EXPECT_TRUE(std::isfinite(regression->Price(1)) && std::isfinite(regression->Price(2)));
    EXPECT_NE(regression->GetPriceAtCurrentTime(0), 0.0f);

    // HSI: one click, and its sheet opens at once; the tool stays when the sheet is cancelled.
    {
        ModalDriver dialogs;
        bool sheet = false;
        dialogs.Then(0, [&](QDialog* d) {
            sheet = d->windowTitle() == QStringLiteral("HSI Settings");
            Click(d, 2);
        });
        ASSERT_TRUE(view->OnCommand(kDrawHSI));
        Place(view, at(1, 3));
        EXPECT_TRUE(sheet) << "the sheet opened right after the click";
    }
    CToolHSI* hsi = ToolOn<CToolHSI>(*view);
    ASSERT_NE(hsi, nullptr);
    EXPECT_NE(hsi->Param().basePrice, 0.0f);
    EXPECT_EQ(hsi->GetLevelCount(), 10);

    // The plan: likewise.
    {
        ModalDriver dialogs;
        bool sheet = false;
        dialogs.Then(0, [&](QDialog* d) {
            sheet = d->windowTitle() == QStringLiteral("PAT Settings");
            Click(d, 2);
        });
        ASSERT_TRUE(view->OnCommand(kDrawPlan));
        Place(view, at(1, 5));
        EXPECT_TRUE(sheet);
    }
    CToolPAT* plan = ToolOn<CToolPAT>(*view);
    ASSERT_NE(plan, nullptr);
    EXPECT_LT(plan->Param().basePrice, hsi->Param().basePrice) << "placed lower on the chart";
    EXPECT_EQ(frame.Charts().Registry().GetToolCount(), 3);
    view->repaint();

    const QByteArray regressionBlock = Block(*regression), hsiBlock = Block(*hsi), planBlock = Block(*plan);
    // Leaving the page writes it; opening it again reads the three tools back.
    frame.Pages().NewPage();
    frame.Pages().SwitchPage(0);
    int found = 0;
    for (CChartView* v : frame.Charts().Views()) {
        if (auto* r = ToolOn<CToolRegression>(*v)) {
            ++found;
            EXPECT_EQ(Block(*r), regressionBlock);
        }
        if (auto* h = ToolOn<CToolHSI>(*v)) {
            ++found;
            EXPECT_EQ(Block(*h), hsiBlock);
            EXPECT_EQ(h->GetLevelCount(), 10);
        }
        if (auto* p = ToolOn<CToolPAT>(*v)) {
            ++found;
            EXPECT_EQ(Block(*p), planBlock);
        }
    }
    EXPECT_EQ(found, 3);
    frame.close();
}
