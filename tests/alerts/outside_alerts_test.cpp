// Alerts that come in from files made elsewhere: a chart template or an imported page brings its
// alerts with e-mail and trade switched off and says which, once per load; the user's own page
// reads its alerts back as they were.

#include "alerts/alertswindow.h"
#include "alerts/objectalerts.h"
#include "chart/model/chartservices.h"
#include "chart/view/chartview.h"
#include "platform/msgbox.h"
#include "shell/charts/registries.h"
#include "shell/chartwindows.h"
#include "shell/mainframe.h"
#include "shell/pages/pagecommands.h"
#include "shell/pages/workspace.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

using namespace kh;
using namespace kh::alerts;

namespace {

// Builds a main frame with one chart, an indicator on it and two alerts, then sends the alerts
// through files and compares the actions they come back with. A template applied by default and an
// imported page must lose e-mail and trade and show one message box; the user's own page and a
// chart's own copy must keep their actions and show none. Alerts are matched by comment, as the
// objects that held them are replaced on the way, and the state taken at the end of SetUp is the
// reference.
constexpr uint32_t kRsiKind = 3;
constexpr uint32_t kEverything = kActionSound | kActionDialog | kActionEMail | kActionTrade | kActionAuto;

// Holds copies and no pointers, so a state taken earlier can still be compared after the chart
// objects and their alerts are gone.
struct sSeen {
    uint32_t flags = 0;
    QString mailTo;
    OrderRecord order{};
};

// Goes through the objects of the whole registry, not of one chart, so alerts on a second chart
// are visited too. Alerts of other kinds are passed over.
void ForEachAlert(CMainFrame& frame, const std::function<void(CIndicatorAlert&)>& visit)
{
    CChartRegistries& registry = frame.Registries();
    for (int i = 0; i < registry.GetChartObjectCount(); ++i) {
        CChartObject* o = registry.GetChartObjectAt(i);
        for (int k = 0; k < o->GetAlertCount(); ++k)
            if (auto* a = dynamic_cast<CIndicatorAlert*>(o->GetAlert(k)))
                visit(*a);
    }
}

// The actions of the frame's indicator alerts by comment.
std::map<QString, sSeen> AlertsOf(CMainFrame& frame)
{
    // The comment is the key, so two alerts with the same comment end up as one entry. That is why
    // the copy test counts through ForEachAlert instead.
    std::map<QString, sSeen> seen;
    ForEachAlert(frame, [&](CIndicatorAlert& a) {
        seen[a.GetComment()] = {a.Actions().Flags(), a.Actions().GetMailTo(), a.Actions().Settings().order};
    });
    return seen;
}

class OutsideAlerts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.OnCreate());
        // The alerts below need the services of the real alerts window, so the frame must have
        // been created first.
        auto* window = dynamic_cast<CAlertsWindow*>(frame.AlertsWindow());
        ASSERT_TRUE(window);
        chart = frame.Charts().OpenChart(QStringLiteral("EURUSD"), 1);
        ASSERT_TRUE(chart);
        CChartObject* series = chart->GetOnlyMainSeries();
        ASSERT_TRUE(series);
        std::shared_ptr<CChartObject> made(frame.Factory().CreateChartObject(kRsiKind));
        ASSERT_TRUE(made);
        made->SetSource(series, 3);
        CChartObject* rsi = frame.Registries().RegisterChartObject(std::move(made));
        ASSERT_TRUE(chart->AddObjectView(rsi, nullptr, 0.3));
        // One alert that mails and trades, one that only sounds.
        auto wide = std::make_unique<CIndicatorAlert>(window->Services(), rsi);
        wide->SetComment(QStringLiteral("wide"));
        wide->Actions().Change([](sActionSettings& s) {
            s.flags = kEverything;
            SetFieldText(s.mail.to, QStringLiteral("desk@example.org"));
            SetFieldText(s.order.portfolio, QStringLiteral("P1"));
            s.order.amount = 3;
        });
        // The name is kept now because the move below leaves wide empty. The message box is
        // expected to use it.
        wideName = wide->GetName();
        rsi->AttachAlert(std::move(wide));
        auto quiet = std::make_unique<CIndicatorAlert>(window->Services(), rsi);
        quiet->SetComment(QStringLiteral("quiet"));
        quiet->Actions().SetFlags(kActionSound);
        rsi->AttachAlert(std::move(quiet));
        before = AlertsOf(frame);
        // Two entries confirm that both alerts were attached and found under different comments
        // before a test relies on them.
        ASSERT_EQ(before.size(), 2u);
    }

    // The wide alert lost e-mail and trade and kept the rest; the quiet one is as it was; one
    // box named the wide alert alone.
    void ExpectSwitchedOff(const char* how)
    {
        SCOPED_TRACE(how);
        const auto after = AlertsOf(frame);
        // Must hold before the lookups below, since at() throws on a missing key.
        ASSERT_EQ(after.size(), 2u);
        const sSeen& wide = after.at(QStringLiteral("wide"));
        EXPECT_EQ(wide.flags, kActionSound | kActionDialog | kActionAuto);
        EXPECT_EQ(wide.mailTo, QStringLiteral("desk@example.org")) << "the record keeps its settings";
        // Compares the order record byte for byte, so portfolio and amount must survive although
        // trading is switched off.
        EXPECT_EQ(std::memcmp(&wide.order, &before.at(QStringLiteral("wide")).order, sizeof wide.order), 0);
        EXPECT_EQ(after.at(QStringLiteral("quiet")).flags, uint32_t(kActionSound));
        ASSERT_EQ(boxes.Calls().size(), 1u);
        const QString text = boxes.Calls()[0].text;
        EXPECT_TRUE(text.contains(wideName + QStringLiteral(": EMAIL, TRADE"))) << text.toStdString();
        // Each named alert brings one ": " between its name and its actions. A second one would
        // mean that the quiet alert was listed as well.
        EXPECT_EQ(text.count(QStringLiteral(": ")), 1) << "only the alert that lost actions is named";
        EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Kavel Halvora Warning"));
    }

    // Members are built in this order and destroyed in reverse, so the environment and the box
    // recorder are there before the frame and outlast it.
    kh::test::TempEnv env;
    MessageBoxRecorder boxes;
    CMainFrame frame{QStringLiteral("OutsideAlerts")};
    CChartView* chart = nullptr;
    QString wideName;
    std::map<QString, sSeen> before;
};

} // namespace

TEST_F(OutsideAlerts, ATemplateBringsItsAlertsWithoutMailAndTrade)
{
    const QString path = env.Root() + QStringLiteral("/shared.kct");
    ASSERT_TRUE(chart->Record().SaveTemplate(path, 0));
    // Applied over the chart it came from: the chart's own objects go, the template's come.
    ASSERT_TRUE(chart->Record().ApplyTemplate(path)) << chart->Record().LoadError().toStdString();
    ExpectSwitchedOff("applied template");
}

TEST_F(OutsideAlerts, TheUsersOwnPageKeepsItsAlertsAndAnImportedPageDoesNot)
{
    CWorkspace* page = frame.ActiveWorkspace();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->SaveWithBackup());
    page->CloseAllWindows();
    // With no alert left in the registry, whatever is found after the load must have come from the
    // file.
    ASSERT_TRUE(AlertsOf(frame).empty());
    ASSERT_TRUE(page->LoadWithRestore()) << page->LastError().toStdString();
    const auto own = AlertsOf(frame);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own.at(QStringLiteral("wide")).flags, kEverything);
    EXPECT_EQ(own.at(QStringLiteral("quiet")).flags, uint32_t(kActionSound));
    // Also needed for the second half: ExpectSwitchedOff wants exactly one box in the whole test,
    // which must then come from the import.
    EXPECT_TRUE(boxes.Calls().empty());

    const QString shared = env.Root() + QStringLiteral("/shared.kpg");
    ASSERT_TRUE(page->Save(shared));
    frame.Pages().ImportPage(shared);
    ASSERT_EQ(frame.Pages().Workspaces().Count(), 2);
    // The import opens the page as a new, active workspace and leaves the first in the list, hence
    // the count of 2.
    ASSERT_NE(frame.ActiveWorkspace(), page);
    ExpectSwitchedOff("imported page");
}

TEST_F(OutsideAlerts, TheChartsOwnCopyKeepsItsAlertsWhole)
{
    // A template this program has just written of the user's own chart, as "Replicate" reads it.
    const QString path = env.Root() + QStringLiteral("/own.kct");
    ASSERT_TRUE(chart->Record().SaveTemplate(path, 0));
    CChartView* copy = frame.Charts().OpenChart(QStringLiteral("GBPUSD"), 1);
    ASSERT_TRUE(copy);
    // The false marks the file as the program's own. The template test leaves this argument out
    // and gets the treatment for outside files.
    ASSERT_TRUE(copy->Record().ApplyTemplate(path, false)) << copy->Record().LoadError().toStdString();
    int wide = 0;
    ForEachAlert(frame, [&](CIndicatorAlert& a) {
        if (a.GetComment() == QStringLiteral("wide")) {
            ++wide;
            EXPECT_EQ(a.Actions().Flags(), kEverything);
        }
    });
    EXPECT_EQ(wide, 2) << "the chart's and its copy's";
    EXPECT_TRUE(boxes.Calls().empty());
}
