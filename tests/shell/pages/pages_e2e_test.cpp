// Two pages of charts filled from the local quote server; the program quits and starts again
// over the same data folder: the same pages, tabs and charts come back, with their bars.

#include "tests/shell/served_frame.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

#include "chart/model/basedata.h"
#include "chart/view/chartframe.h"
#include "chart/view/chartview.h"
#include "shell/chartwindows.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"
#include "shell/pages/pagecommands.h"
#include "shell/pages/workspace.h"

#include <gtest/gtest.h>

#include <QTabBar>

using namespace kh;
using namespace kh::test;

namespace {

// Gives 0 when there is no main series or it isn't a CBaseData, so a wait polling this count just
// keeps waiting. The count is read under the series' buffer lock.
int Bars(CChartView& v)
{
    auto* s = dynamic_cast<CBaseData*>(v.GetOnlyMainSeries());
    if (!s)
        return 0;
    std::lock_guard lock(s->BufferLock());
    return s->GetBarCount();
}

// One entry per view, in the order of Views(), such as "EURUSD/1". A chart without a CBaseData
// series adds an empty string, so the list's size is still the number of charts.
QStringList Titles(CMainFrame& f)
{
    QStringList out;
    for (CChartView* v : f.Charts().Views()) {
        auto* s = dynamic_cast<CBaseData*>(v->GetOnlyMainSeries());
        out << (s ? s->GetSymbolName() + u'/' + QString::number(s->GetPeriod()) : QString());
    }
    return out;
}

} // namespace

TEST(PagesEndToEnd, TwoPagesOfChartsComeBackAfterARestart)
{
    // Declared before the server and the frames, so it is destroyed after them.
    TempEnv env;
    ChildProcess server;
    const QString profile = QStringLiteral("PagesE2E");
    QString folder;
    ASSERT_NO_FATAL_FAILURE(ServeProfile(server, profile, folder));
    QStringList firstTitles, secondTitles;
    {
        CMainFrame frame(profile);
        ASSERT_NO_FATAL_FAILURE(ShowConnected(frame, {1200, 800}));
        CChartView* a = frame.OpenChart(QStringLiteral("EURUSD"), 1);
        CChartView* b = frame.OpenChart(QStringLiteral("GBPUSD"), 5);
        ASSERT_TRUE(a && b);
        ASSERT_TRUE(WaitFor([&] { return Bars(*a) > 100 && Bars(*b) > 100; }, 20000)) << "downloaded bars";
        // Taken before NewPage(), because Views() then lists the new page's charts instead.
        firstTitles = Titles(frame);

        frame.Pages().NewPage();
        CChartView* c = frame.OpenChart(QStringLiteral("USDJPY"), 60);
        ASSERT_TRUE(c);
        ASSERT_TRUE(WaitFor([&] { return Bars(*c) > 10; }, 20000));
        secondTitles = Titles(frame);
        CWorkspace* second = frame.ActiveWorkspace();
        second->SetName(QStringLiteral("Yen"));
        frame.Pages().OnPageRenamed(second);
        frame.close();
    }
    // Without this, two empty lists would compare equal below and prove nothing.
    ASSERT_EQ(firstTitles.size(), 2);

    CMainFrame frame(profile);
    ASSERT_TRUE(frame.OnCreate());
    frame.resize(1200, 800);
    frame.show();
    QTabBar* tabs = frame.Ui().PageTabs();
    // Two pages and the "+" tab.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Empty WS"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Yen"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("+"));
    EXPECT_EQ(tabs->currentIndex(), 1) << "the page that was active";
    EXPECT_EQ(Titles(frame), secondTitles);
    // Only the active page's chart is listed, though three were opened in all.
    ASSERT_EQ(frame.Charts().Views().size(), 1u);
    // Checked once, with no WaitFor, so the bars must already be there.
    EXPECT_GT(Bars(*frame.Charts().Views()[0]), 10) << "bars from the stored history";

    frame.Pages().OnPageTabClick(0);
    EXPECT_EQ(Titles(frame), firstTitles);
    // The same threshold the first run waited for on these two charts.
    for (CChartView* v : frame.Charts().Views())
        EXPECT_GT(Bars(*v), 100);
    frame.close();
}
