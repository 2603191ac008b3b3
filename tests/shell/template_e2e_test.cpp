// Chart templates from the main frame against the local quote server: a chart's look saved by
// the save command, given to a new chart of another symbol as the default template, and the
// chart copied into a floating chart by the replicate command; the charts fill from served bars.

#include "tests/shell/served_frame.h"
#include "tests/support/feed_fixtures.h"

#include "chart/model/basedata.h"
#include "chart/view/chartframe.h"
#include "chart/view/chartview.h"
#include "platform/msgbox.h"
#include "resources/commands.h"
#include "shell/chartwindows.h"
#include "shell/frame/commandrouter.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace kh;
using namespace kh::test;

namespace {

int BarsOf(CChartView& v)
{
    CChartObject* s = v.GetOnlyMainSeries();
    if (!s)
        return 0;
    std::lock_guard lock(s->BufferLock());
    return s->GetBarCount();
}

QByteArray TemplateOf(CChartView& v)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(v.WriteTemplate(b, v.GetLockStamp()));
    return b.data();
}

void Activate(CMainFrame& frame, CChartView& v)
{
    for (QMdiSubWindow* sub : frame.MdiClient()->subWindowList())
        if (sub->widget() == &v)
            frame.MdiClient()->setActiveSubWindow(sub);
}

} // namespace

TEST(TemplateEndToEnd, SavedLookGoesToNewChartsAndCopies)
{
    TempEnv env;
    ChildProcess server;
    QString folder;
    ASSERT_NO_FATAL_FAILURE(ServeProfile(server, QStringLiteral("Templates"), folder));
    CMainFrame frame(QStringLiteral("Templates"));
    ASSERT_NO_FATAL_FAILURE(ShowConnected(frame));
    MessageBoxRecorder boxes;

    CChartView* first = frame.OpenChart(QStringLiteral("EURUSD"), 1);
    ASSERT_NE(first, nullptr);
    first->SetBackground(0x203040, 0x506070, true);
    first->Axis().SetBarWidths(11.0);
    first->Panes().GetAt(0)->SetName(QStringLiteral("Prices"));
    Activate(frame, *first);

    const QString path = QDir(folder).filePath(QStringLiteral("look.kct"));
    const TemplateFileChooser kept = SetTemplateFileChooser([&](QWidget*, bool save) { return save ? path : QString(); });
    frame.Ui().Router().Dispatch(res::cmd::ChartSaveTemplate);
    SetTemplateFileChooser(kept);
    ASSERT_TRUE(QFile::exists(path));

    // A new chart with the default template: the look of the first, its own symbol and bars.
    CChartView* second = frame.OpenChart(QStringLiteral("GBPUSD"), 1, 0, path);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(second->GetBackgroundColor(), COLORREF(0x203040));
    EXPECT_EQ(second->Axis().BarWidth(), 11.0);
    EXPECT_EQ(second->Panes().GetAt(0)->GetName(), QStringLiteral("Prices"));
    ASSERT_NE(second->GetOnlyMainSeries(), nullptr);
    EXPECT_EQ(second->GetOnlyMainSeries()->GetSymbolName(), QStringLiteral("GBPUSD"));
    EXPECT_TRUE(WaitFor([&] { return BarsOf(*second) > 100; }, 20000)) << "served bars of the chart's own symbol";

    // The replicate command copies the active chart into a floating chart of the same look.
    Activate(frame, *second);
    const size_t before = frame.Charts().Views().size();
    frame.Ui().Router().Dispatch(res::cmd::ChartReplicate);
    const std::vector<CChartView*> views = frame.Charts().Views();
    ASSERT_EQ(views.size(), before + 1);
    CChartView* copy = views.back();
    EXPECT_TRUE(qobject_cast<CChartFrameFloat*>(copy->window()) != nullptr);
    EXPECT_EQ(TemplateOf(*copy), TemplateOf(*second));
    EXPECT_EQ(copy->size(), second->size());
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("Replicate.view"))));
    EXPECT_TRUE(WaitFor([&] { return BarsOf(*copy) > 100; }, 20000));
    EXPECT_TRUE(boxes.Calls().empty());

    frame.close();
}
