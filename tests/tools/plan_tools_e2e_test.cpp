// The regression lines, HSI and the trade plan placed with the mouse on a live chart of the
// local quote server: the regression with two clicks, HSI and the plan with one, after which
// their sheets open at once; after the page is left and opened again they are back the same.

#include "servedchart.h"

#include "shell/chartwindows.h"
#include "shell/pages/pagecommands.h"
#include "tests/shell/login_support.h"

#include "tools/hsi.h"
#include "tools/pat.h"
#include "tools/regression.h"

#include <cmath>
#include <cstring>

using namespace kh;
using namespace kh::test;

namespace {

constexpr uint32_t kDrawHSI = 33048, kDrawPlan = 33049, kDrawRegression = 33054;

template <class Tool>
QByteArray Block(const Tool& t)
{
    return QByteArray(reinterpret_cast<const char*>(t.ParamBytes().data()), qsizetype(t.ParamBytes().size()));
}

} // namespace

using ToolsEndToEnd = ServedChartTest;

TEST_F(ToolsEndToEnd, RegressionHSIAndPlanPlacedWithTheMouseAndBackWithThePage)
{
    ASSERT_NO_FATAL_FAILURE(OpenServedChart());
    CMainFrame& frame = *owned;
    const int plot = view->GetPlotRight();
    const auto at = [&](int fifthX, int sixthY) {
        return QPoint(pane.left() + (plot - pane.left()) * fifthX / 5, pane.top() + pane.height() * sixthY / 6);
    };

    // The regression: its command, then the later time first.
    ASSERT_TRUE(view->OnCommand(kDrawRegression));
    Place(view, at(3, 2));
    Place(view, at(2, 4));
    CToolRegression* regression = ToolOn<CToolRegression>(*view);
    ASSERT_NE(regression, nullptr) << "placed with two clicks";
    EXPECT_LT(regression->Time(1), regression->Time(2));
    ASSERT_TRUE(PaintFully(view));
    ASSERT_TRUE(regression->LastFit()) << "fitted to the closes between the anchors";
    EXPECT_TRUE(std::isfinite(regression->Price(1)) && std::isfinite(regression->Price(2)));
    EXPECT_NE(regression->GetPriceAtCurrentTime(0), 0.0f);

    // HSI and the plan: one click each, and the sheet opens at once; the tool stays when the
    // sheet is cancelled.
    const auto placeWithSheet = [&](uint32_t command, QPoint at, const QString& title) {
        ModalDriver dialogs;
        QString seen;
        dialogs.Then(0, [&](QDialog* d) {
            seen = d->windowTitle();
            Click(d, 2);
        });
        ASSERT_TRUE(view->OnCommand(command));
        Place(view, at);
        EXPECT_EQ(seen, title) << "the sheet opened right after the click";
    };
    placeWithSheet(kDrawHSI, at(1, 3), QStringLiteral("HSI Settings"));
    CToolHSI* hsi = ToolOn<CToolHSI>(*view);
    ASSERT_NE(hsi, nullptr);
    EXPECT_NE(hsi->Param().basePrice, 0.0f);
    EXPECT_EQ(hsi->GetLevelCount(), 10);
    placeWithSheet(kDrawPlan, at(1, 5), QStringLiteral("PAT Settings"));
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
