// Chart templates from the main frame against the local quote server: a chart's look saved by
// the save command, given to a new chart of another symbol as the default template, and the
// chart copied into a floating chart by the replicate command, its indicator with it while the
// source keeps its own (the two charts share their series); the charts fill from served bars.

#include "tests/shell/served_frame.h"
#include "tests/support/feed_fixtures.h"

#include "chart/model/basedata.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/view/chartframe.h"
#include "chart/view/chartview.h"
#include "indicators/macd/rsi.h"
#include "platform/msgbox.h"
#include "resources/commands.h"
#include "shell/chartwindows.h"
#include "shell/frame/commandrouter.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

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
    EXPECT_TRUE(v.Record().WriteTemplate(b, v.GetLockStamp()));
    return b.data();
}

CRSI* RsiOf(CChartView& v)
{
    for (int i = 0; i < v.GetObjectViewCount(); ++i)
        if (auto* rsi = dynamic_cast<CRSI*>(v.GetObjectViewAt(i)->GetObject()))
            return rsi;
    return nullptr;
}

float LastValue(CChartObject& o)
{
    std::lock_guard lock(o.BufferLock());
    const int n = o.GetBarCount();
    return n > 0 && o.GetSeries(0) ? o.GetSeries(0)[n - 1] : 0.0f;
}

// Adds a kind through the chart, its settings sheet closed with OK.
void AddIndicator(CChartView& v, uint32_t kind)
{
    QTimer ok;
    QObject::connect(&ok, &QTimer::timeout, [] {
        if (QWidget* top = QApplication::activeModalWidget())
            if (auto* button = top->findChild<QAbstractButton*>(QStringLiteral("1")))
                button->click();
    });
    ok.start(20);
    v.Commands().AddIndicatorById(kind);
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
    first->Look().background = 0x203040;
    first->Look().secondary = 0x506070;
    first->Look().gradient = true;
    first->Axis().SetBarWidths(11.0);
    first->Panes().GetAt(0)->SetName(QStringLiteral("Prices"));
    Activate(frame, *first);

    const QString path = QDir(folder).filePath(QStringLiteral("look.kct"));
    const TemplateFileChooser kept =
        SetTemplateFileChooser([&](QWidget*, bool save, const QString&) { return save ? path : QString(); });
    frame.Ui().Router().Dispatch(chartcmd::kSaveTemplate);
    SetTemplateFileChooser(kept);
    ASSERT_TRUE(QFile::exists(path));

    // A new chart with the default template: the look of the first, its own symbol and bars.
    CChartView* second = frame.OpenChart(QStringLiteral("GBPUSD"), 1, 0, path);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(second->Look().background, COLORREF(0x203040));
    EXPECT_EQ(second->Axis().BarWidth(), 11.0);
    EXPECT_EQ(second->Panes().GetAt(0)->GetName(), QStringLiteral("Prices"));
    ASSERT_NE(second->GetOnlyMainSeries(), nullptr);
    EXPECT_EQ(second->GetOnlyMainSeries()->GetSymbolName(), QStringLiteral("GBPUSD"));
    EXPECT_TRUE(WaitFor([&] { return BarsOf(*second) > 100; }, 20000)) << "served bars of the chart's own symbol";

    // An RSI of its own period on the chart to be copied.
    AddIndicator(*second, CRSI::kTypeId);
    CRSI* rsi = RsiOf(*second);
    ASSERT_NE(rsi, nullptr);
    sRSIParam param = rsi->Param();
    param.period = 14.0f;
    ASSERT_TRUE(rsi->ApplyParams({reinterpret_cast<const uint8_t*>(&param), sizeof(param)}));

    // The replicate command copies the active chart into a floating chart of the same look.
    Activate(frame, *second);
    const size_t before = frame.Charts().Views().size();
    frame.Ui().Router().Dispatch(chartcmd::kReplicate);
    const std::vector<CChartView*> views = frame.Charts().Views();
    ASSERT_EQ(views.size(), before + 1);
    CChartView* copy = views.back();
    // Clearing the copy for the template must not take the source's RSI with the shared series.
    ASSERT_EQ(RsiOf(*second), rsi) << "the source chart lost its RSI";
    EXPECT_TRUE(qobject_cast<CChartFrameFloat*>(copy->window()) != nullptr);
    EXPECT_EQ(TemplateOf(*copy), TemplateOf(*second));
    EXPECT_EQ(copy->size(), second->size());
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("Replicate.view"))));
    EXPECT_TRUE(WaitFor([&] { return BarsOf(*copy) > 100; }, 20000));

    // The copy's RSI: the same kind and parameters, an object of its own in the registry,
    // calculated from the copy's bars.
    CRSI* copied = RsiOf(*copy);
    ASSERT_NE(copied, nullptr) << "the RSI did not come with the copy";
    EXPECT_NE(copied, rsi);
    EXPECT_EQ(copied->Param().period, 14.0f);
    EXPECT_EQ(copied->GetLabel(), rsi->GetLabel());
    IChartRegistry& registry = frame.Charts().Registry();
    EXPECT_GE(registry.IndexOfChartObject(copied), 0);
    EXPECT_GE(registry.IndexOfChartObject(rsi), 0);
    EXPECT_TRUE(WaitFor([&] { return LastValue(*copied) != 0; }, 20000)) << "calculated by the pool";
    EXPECT_TRUE(boxes.Calls().empty());

    frame.close();
}
