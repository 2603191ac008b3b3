// Alerts of chart objects in the running program against the local quote server: an RSI alert
// fires once from a recalculation on the served quotes, a horizontal line's and a trend line's
// alerts fire when the price is past the line, and a page with a KPaint fiber and its alerts reads back the same;
// a trend line's alert fires on a chart restored minimised, never painted.

#include "alerts/alertswindow.h"
#include "alerts/objectalerts.h"
#include "alerts/sound.h"
#include "chart/model/chartservices.h"
#include "chart/model/drawingtool.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "indicators/kpaint/fiber.h"
#include "platform/msgbox.h"
#include "shell/charts/registries.h"
#include "shell/chartwindows.h"
#include "shell/pages/workspace.h"
#include "tests/alerts/alerts_shell.h"
#include "tests/shell/mainframe_live.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QMdiSubWindow>

using namespace kh;
using namespace kh::alerts;

namespace {

constexpr uint32_t kRsi = 3;
constexpr uint32_t kHorizontalLine = 4;
constexpr uint32_t kTrendLine = 1;
constexpr FILETIME kHour = 36'000'000'000;
constexpr uint32_t kDeleteCommand = 32814;  // the chart's "Delete"

float LastValue(CChartObject& o)
{
    std::lock_guard lock(o.BufferLock());
    const int n = o.GetBarCount();
    return n > 0 && o.GetSeries(0) ? o.GetSeries(0)[n - 1] : 0.0f;
}

bool PopupSays(const QString& text)
{
    for (QMessageBox* box : alerts::test::Popups())
        if (box->text().contains(text))
            return true;
    return false;
}

} // namespace

TEST(ObjectAlertsLive, IndicatorAndToolAlertsFireFromServedQuotesAndAFiberPageReadsBack)
{
    kh::test::TempEnv env;
    MessageBoxRecorder boxes;
    ScopedSoundRecorder sounds;
    kh::test::LoggingQuoteServer server({QStringLiteral("--rate"), QStringLiteral("20")});
    ASSERT_NE(server.Port(), 0) << "kh-quoteserver did not start";
    kh::test::LiveFrame run(QStringLiteral("ObjectAlerts"), server.Port());
    ASSERT_TRUE(run.Start());
    auto* window = dynamic_cast<CAlertsWindow*>(run->AlertsWindow());
    ASSERT_TRUE(window);
    CSymbol* eur = run->FindOrCreateSymbol(QStringLiteral("EURUSD"));
    ASSERT_TRUE(eur);
    CChartView* chart = run->OpenChart(QStringLiteral("EURUSD"), 1);
    ASSERT_TRUE(chart);
    CChartObject* series = chart->GetOnlyMainSeries();
    ASSERT_TRUE(series);
    ASSERT_TRUE(kh::test::WaitFor([&] { return series->GetBarCount() > 30 && eur->GetDayState().hasQuotes; }, 30000))
        << "no bars came";

    // An RSI on the chart with an alert above 0: the next recalculation on a served quote fires
    // it, once, on a worker; the pop-up comes through the UI thread.
    CChartRegistries& registry = run->Registries();
    std::shared_ptr<CChartObject> made(run->Factory().CreateChartObject(kRsi));
    ASSERT_TRUE(made);
    made->SetSource(series, 3);
    CChartObject* rsi = registry.RegisterChartObject(std::move(made));
    ASSERT_TRUE(chart->AddObjectView(rsi, nullptr, 0.3));
    rsi->SyncWithSource();
    registry.RecalcSymbol(QStringLiteral("EURUSD"), -10);
    ASSERT_TRUE(kh::test::WaitFor([&] { return LastValue(*rsi) != 0; }, 20000)) << "the RSI is not calculated";
    {
        auto alert = std::make_unique<CIndicatorAlert>(window->Services(), rsi);
        alert->line = 0;
        alert->condition = CIndicatorAlert::kAbove;
        alert->value = 0;
        alert->SetComment(QStringLiteral("rsi up"));
        rsi->AttachAlert(std::move(alert));
    }
    ASSERT_EQ(window->View()->Model().rowCount(), 1) << "listed in the alerts window";
    ASSERT_TRUE(kh::test::WaitFor([] { return PopupSays(QStringLiteral("rsi up")); }, 30000)) << "the RSI alert did not fire";
    const QString popup = alerts::test::Popups().front()->text();
    EXPECT_TRUE(popup.contains(QStringLiteral("EURUSD, 1 min\r\n\r\n"))) << popup.toStdString();
    EXPECT_TRUE(popup.contains(QStringLiteral("] value is "))) << popup.toStdString();
    auto* rsiAlert = dynamic_cast<CIndicatorAlert*>(rsi->GetAlert(0));
    ASSERT_TRUE(rsiAlert);
    EXPECT_FALSE(rsiAlert->IsEnabled()) << "a firing switches it off";
    const uint32_t count = eur->GetDayState().count;
    ASSERT_TRUE(kh::test::WaitFor([&] { return eur->GetDayState().count >= count + 3; }, 30000));
    registry.RecalcSymbol(QStringLiteral("EURUSD"), -10);
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts::test::Popups().size(), 1u) << "it fired once";

    // A horizontal line under the price, on the series' scale: its alert binds EURUSD and fires
    // after the next recalculation.
    std::shared_ptr<CChartObject> tool(run->Factory().CreateTool(kHorizontalLine));
    ASSERT_TRUE(tool);
    auto* drawing = dynamic_cast<IDrawingTool*>(tool.get());
    ASSERT_TRUE(drawing);
    drawing->BindScaleAtom(series->GetScaleAtom());
    drawing->AddPoint(series->GetLastTime(), eur->GetDayState().last1 * 0.98f, -1);
    CChartObject* line = registry.RegisterTool(std::move(tool));
    ASSERT_TRUE(chart->AddObjectView(line, chart->Panes().GetAt(0)));
    {
        auto made = MakeObjectAlert(line, window->Services());
        auto* toolAlert = dynamic_cast<CToolAlert*>(made.get());
        ASSERT_TRUE(toolAlert);
        EXPECT_EQ(toolAlert->GetSymbolName(), QStringLiteral("EURUSD"));
        toolAlert->SetComment(QStringLiteral("line passed"));
        line->AttachAlert(std::move(made));
    }
    ASSERT_TRUE(kh::test::WaitFor([] { return PopupSays(QStringLiteral("line passed")); }, 30000)) << "the line's alert did not fire";
    EXPECT_TRUE(PopupSays(QStringLiteral("] is Above than ")));

    // A trend line rising under the price, extended right: its alert takes the line's price at
    // the last bar from its anchors and fires once the price is past it.
    std::shared_ptr<CChartObject> trendObject(run->Factory().CreateTool(kTrendLine));
    ASSERT_TRUE(trendObject);
    auto* trend = dynamic_cast<IDrawingTool*>(trendObject.get());
    ASSERT_TRUE(trend);
    trend->BindScaleAtom(series->GetScaleAtom());
    const float under = eur->GetDayState().last1 * 0.97f;
    trend->AddPoint(series->GetLastTime() - 10 * kHour, under, -1);
    ASSERT_TRUE(trend->AddPoint(series->GetLastTime(), under * 1.001f, -1)) << "two anchors make the line";
    CChartObject* trendLine = registry.RegisterTool(std::move(trendObject));
    ASSERT_TRUE(chart->AddObjectView(trendLine, chart->Panes().GetAt(0)));
    {
        auto made = MakeObjectAlert(trendLine, window->Services());
        auto* toolAlert = dynamic_cast<CToolAlert*>(made.get());
        ASSERT_TRUE(toolAlert);
        toolAlert->SetComment(QStringLiteral("trend passed"));
        trendLine->AttachAlert(std::move(made));
    }
    EXPECT_GT(trend->GetPriceAtCurrentTime(0), under);
    ASSERT_TRUE(kh::test::WaitFor([] { return PopupSays(QStringLiteral("trend passed")); }, 30000))
        << "the trend line's alert did not fire";

    // A fiber "RSI above 50" painting the series, with a KAlert; the page reads back the same.
    std::shared_ptr<CChartObject> fiberObject(run->Factory().CreateChartObject(CFiber::kTypeId));
    auto* fiber = dynamic_cast<CFiber*>(fiberObject.get());
    ASSERT_TRUE(fiber);
    auto block = std::make_unique<sKPaintConditions>();
    block->SetName(QStringLiteral("RSI above 50"));
    block->operators[0] = 1;
    block->constants[0] = 50;
    block->First(0) = {registry.IndexOfChartObject(rsi), 0};
    block->target = {registry.IndexOfChartObject(series), 3};
    block->flags = kKPaintPaint;
    ASSERT_TRUE(fiber->SetConditionBlock(*block, registry));
    ASSERT_TRUE(chart->Commands().AddFiber(std::move(fiberObject)));
    {
        auto k = std::make_unique<CKAlert>(window->Services(), fiber);
        k->condition = CKAlert::kFalse;
        k->SetName(QStringLiteral("not above"));
        k->SetEnabled(false);
        fiber->AttachAlert(std::move(k));
    }
    const int objects = registry.GetChartObjectCount();
    CWorkspace* page = run->ActiveWorkspace();
    ASSERT_TRUE(page);
    QByteArray bytes;
    ASSERT_TRUE(page->Serialize(bytes));
    page->CloseAllWindows();
    ASSERT_EQ(registry.GetChartObjectCount(), 0);
    ASSERT_TRUE(page->Deserialize(bytes)) << page->LastError().toStdString();
    ASSERT_EQ(registry.GetChartObjectCount(), objects);
    CFiber* again = nullptr;
    for (int i = 0; i < registry.GetChartObjectCount(); ++i)
        if (auto* f = dynamic_cast<CFiber*>(registry.GetChartObjectAt(i)))
            again = f;
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->IsBound());
    EXPECT_EQ(std::memcmp(&again->Live(), block.get(), sizeof *block), 0);
    ASSERT_EQ(again->GetAlertCount(), 1);
    auto* k = dynamic_cast<CKAlert*>(again->GetAlert(0));
    ASSERT_TRUE(k);
    EXPECT_EQ(k->GetName(), QStringLiteral("not above"));
    EXPECT_FALSE(k->IsEnabled());
    CChartObject* rsiAgain = registry.GetChartObjectAt(again->Live().First(0).object);
    ASSERT_TRUE(rsiAgain);
    EXPECT_EQ(rsiAgain->GetTypeId(), kRsi);
    ASSERT_EQ(rsiAgain->GetAlertCount(), 1) << "the RSI's alert came back with it";
    ASSERT_EQ(registry.GetToolCount(), 2);
    for (int t = 0; t < 2; ++t)
        EXPECT_EQ(registry.GetToolAt(t)->GetAlertCount(), 1) << "line " << t << "'s alert came back with it";
    // A new series' first save differs from its later ones (its stored blocks settle on the
    // first read): from the first reload on the page is written the same.
    QByteArray settled, again2;
    ASSERT_TRUE(page->Serialize(settled));
    EXPECT_EQ(settled.size(), bytes.size());
    page->CloseAllWindows();
    ASSERT_TRUE(page->Deserialize(settled)) << page->LastError().toStdString();
    ASSERT_TRUE(page->Serialize(again2));
    EXPECT_EQ(again2, settled) << "written the same";
    again = nullptr;
    for (int i = 0; i < registry.GetChartObjectCount(); ++i)
        if (auto* f = dynamic_cast<CFiber*>(registry.GetChartObjectAt(i)))
            again = f;
    ASSERT_TRUE(again);
    rsiAgain = registry.GetChartObjectAt(again->Live().First(0).object);
    ASSERT_TRUE(rsiAgain);

    // Deleting the RSI from its chart takes the fiber that reads it too: nothing is left pointing
    // at either.
    CChartObject* target = registry.GetChartObjectAt(again->Live().target.object);
    ASSERT_TRUE(target);
    CChartView* shown = nullptr;
    for (CChartView* v : run->Charts().Views())
        for (int i = 0; i < v->GetObjectViewCount(); ++i)
            if (v->GetObjectViewAt(i)->GetObject() == rsiAgain) {
                shown = v;
                v->MouseController().Select(v->GetObjectViewAt(i));
            }
    ASSERT_TRUE(shown) << "the RSI is on a chart";
    ASSERT_TRUE(shown->OnCommand(kDeleteCommand));
    for (int i = 0; i < registry.GetChartObjectCount(); ++i)
        EXPECT_FALSE(registry.GetChartObjectAt(i)->IsFiber());
    EXPECT_EQ(target->GetMarkerCount(), 0);
    run->RecalcSymbol(QStringLiteral("EURUSD"), -10);
    chart = run->Charts().Views().empty() ? nullptr : run->Charts().Views().front();
    if (chart)
        chart->repaint();

    run.Close();
    alerts::test::CloseAllPopups();
}

// A chart restored minimised at the next start is never painted. A trend line on it still has
// its line from its anchors' times and prices, and its alert fires from the served quotes.
TEST(ObjectAlertsLive, ToolAlertOfAChartRestoredMinimisedFiresWithoutAPaint)
{
    kh::test::TempEnv env;
    MessageBoxRecorder boxes;
    ScopedSoundRecorder sounds;
    kh::test::LoggingQuoteServer server({QStringLiteral("--rate"), QStringLiteral("20")});
    ASSERT_NE(server.Port(), 0) << "kh-quoteserver did not start";
    const QString profile = QStringLiteral("MinimisedChart");
    {
        kh::test::LiveFrame run(profile, server.Port());
        ASSERT_TRUE(run.Start());
        auto* window = dynamic_cast<CAlertsWindow*>(run->AlertsWindow());
        ASSERT_TRUE(window);
        CSymbol* eur = run->FindOrCreateSymbol(QStringLiteral("EURUSD"));
        ASSERT_TRUE(eur);
        CChartView* chart = run->OpenChart(QStringLiteral("EURUSD"), 1);
        ASSERT_TRUE(chart);
        CChartObject* series = chart->GetOnlyMainSeries();
        ASSERT_TRUE(series);
        ASSERT_TRUE(kh::test::WaitFor([&] { return series->GetBarCount() > 30 && eur->GetDayState().hasQuotes; }, 30000))
            << "no bars came";
        // A trend line rising under the price, extended right, with an alert that is off for now.
        std::shared_ptr<CChartObject> made(run->Factory().CreateTool(kTrendLine));
        ASSERT_TRUE(made);
        auto* trend = dynamic_cast<IDrawingTool*>(made.get());
        ASSERT_TRUE(trend);
        trend->BindScaleAtom(series->GetScaleAtom());
        const float under = eur->GetDayState().last1 * 0.97f;
        trend->AddPoint(series->GetLastTime() - 10 * kHour, under, -1);
        ASSERT_TRUE(trend->AddPoint(series->GetLastTime(), under * 1.001f, -1));
        CChartObject* line = run->Registries().RegisterTool(std::move(made));
        ASSERT_TRUE(chart->AddObjectView(line, chart->Panes().GetAt(0)));
        auto alert = MakeObjectAlert(line, window->Services());
        auto* toolAlert = dynamic_cast<CToolAlert*>(alert.get());
        ASSERT_TRUE(toolAlert);
        toolAlert->SetComment(QStringLiteral("minimised trend passed"));
        toolAlert->SetEnabled(false);
        line->AttachAlert(std::move(alert));
        QWidget* w = chart;
        while (w && !qobject_cast<QMdiSubWindow*>(w))
            w = w->parentWidget();
        ASSERT_TRUE(w) << "the chart is a page window";
        w->showMinimized();
        run.Close();
    }
    EXPECT_FALSE(PopupSays(QStringLiteral("minimised trend passed")));

    kh::test::LiveFrame again(profile, server.Port());
    ASSERT_TRUE(again.Start());
    CChartRegistries& registry = again->Registries();
    ASSERT_EQ(registry.GetToolCount(), 1) << "the page came back with its trend line";
    CChartObject* line = registry.GetToolAt(0);
    ASSERT_EQ(line->GetAlertCount(), 1);
    auto* alert = dynamic_cast<CToolAlert*>(line->GetAlert(0));
    ASSERT_TRUE(alert);
    CSymbol* eur = again->FindOrCreateSymbol(QStringLiteral("EURUSD"));
    ASSERT_TRUE(eur);
    const auto* trend = dynamic_cast<const IDrawingTool*>(line);
    ASSERT_TRUE(kh::test::WaitFor([&] { return eur->GetDayState().hasQuotes && trend->GetPriceAtCurrentTime(0) != 0; },
                                  30000))
        << "the line has no price without a paint";
    // On from now: the next recalculation on a served quote checks it against the line.
    alert->SetEnabled(true);
    ASSERT_TRUE(kh::test::WaitFor([] { return PopupSays(QStringLiteral("minimised trend passed")); }, 30000))
        << "the alert of the minimised chart's line did not fire";
    EXPECT_EQ(line->GetPaintedView(), nullptr) << "the minimised chart was painted after all";
    again.Close();
    alerts::test::CloseAllPopups();
}
