// Alerts set where a user sets them, in the running program against the local quote server:
// "Set Alert" in a drawn tool's context menu (offered by the trend line and the horizontal line,
// refused with a reason by Ctrl-A on a tool without a line price), the alerts window's row of a
// line dragged to a new price, the main series' "Data Settings" with its Levels and Alerts pages,
// and the KPaint sheet of a fiber about to be placed with its Levels and Alerts pages.

#include "alerts/alertdlgs.h"
#include "alerts/alertswindow.h"
#include "alerts/objectalerts.h"
#include "alerts/sound.h"
#include "chart/model/basedata.h"
#include "chart/model/objectview.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartview.h"
#include "core/kit/helpers.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "shell/charts/registries.h"
#include "shell/chartwindows.h"
#include "shell/frame/commandrouter.h"
#include "shell/frame/frameui.h"
#include "shell/pages/pagecommands.h"
#include "tests/alerts/alerts_shell.h"
#include "tests/shell/login_support.h"
#include "tests/shell/mainframe_live.h"
#include "tests/shell/served_frame.h"
#include "tests/support/temp_env.h"
#include "tools/fibor.h"
#include "tools/hline.h"
#include "tools/kit/kittool.h"
#include "tools/trend.h"
#include "windows/rates/addsymboldlg.h"
#include "core/symbols/symbol.h"

#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace kh;
using namespace kh::alerts;

namespace {

constexpr uint32_t kDrawTrendline = 32838;
constexpr uint32_t kDrawHorizontalLine = 32876;
constexpr uint32_t kDrawRetracement = 32870;

// The menu a right click opens, as the user meets it: each item's command and state is noted,
// and the item with `choose` (0: none, the menu is closed) is clicked.
class MenuAnswer {
public:
    explicit MenuAnswer(uint32_t choose) : m_choose(choose)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    bool Seen() const { return m_seen; }
    // Whether the item of that command was there and enabled.
    bool Enabled(uint32_t command) const
    {
        const auto it = m_enabled.find(command);
        return it != m_enabled.end() && it->second;
    }

private:
    void Poll()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        m_timer.stop();
        m_seen = true;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            m_enabled[a->data().toUInt()] = a->isEnabled();
            if (m_choose && a->data().toUInt() == m_choose)
                chosen = a;
        }
        if (chosen)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        else
            menu->close();
    }

    uint32_t m_choose;
    QTimer m_timer;
    bool m_seen = false;
    std::map<uint32_t, bool> m_enabled;
};

QStringList TabTitles(const QTabWidget& tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs.count(); ++i)
        titles << tabs.tabText(i);
    return titles;
}

struct ChartAlerts : ::testing::Test {
    kh::test::TempEnv env;
    MessageBoxRecorder boxes;
    ScopedSoundRecorder sounds;
    kh::test::LoggingQuoteServer server{{QStringLiteral("--rate"), QStringLiteral("10")}};
    std::unique_ptr<kh::test::LiveFrame> run;
    CAlertsWindow* window = nullptr;
    CChartView* chart = nullptr;
    CChartObjectView* seriesView = nullptr;
    QRect pane;

    void SetUp() override
    {
        ASSERT_NE(server.Port(), 0) << "kh-quoteserver did not start";
        run = std::make_unique<kh::test::LiveFrame>(QStringLiteral("ChartAlerts"), server.Port());
        ASSERT_TRUE(run->Start());
        (*run)->resize(1280, 800);
        (*run)->show();
        window = dynamic_cast<CAlertsWindow*>((*run)->AlertsWindow());
        ASSERT_TRUE(window);
        chart = (*run)->OpenChart(QStringLiteral("EURUSD"), 1);
        ASSERT_TRUE(chart);
        chart->parentWidget()->showMaximized();
        auto* series = dynamic_cast<CBaseData*>(chart->GetOnlyMainSeries());
        ASSERT_TRUE(series);
        ASSERT_TRUE(kh::test::ShowsWholeHistory(*chart)) << "no bars came";
        seriesView = chart->GetObjectViewAt(0);
        ASSERT_TRUE(seriesView->GetPaneRect(pane));
    }
    void TearDown() override
    {
        if (run)
            run->Close();
        alerts::test::CloseAllPopups();
    }

    // A click as the user makes it: the pointer moves there, then presses and releases.
    void Click(QPoint at)
    {
        QTest::mouseMove(chart, at);
        QTest::mouseClick(chart, Qt::LeftButton, {}, at);
    }
    // The view of the newest tool of that kind on the chart.
    template <class Tool>
    CChartObjectView* ViewOf()
    {
        CChartObjectView* found = nullptr;
        for (int i = 0; i < chart->GetObjectViewCount(); ++i)
            if (dynamic_cast<Tool*>(chart->GetObjectViewAt(i)->GetObject()))
                found = chart->GetObjectViewAt(i);
        return found;
    }
    // A point of the tool, within 40 pixels of `y` in its pane, where nothing else on the chart
    // is hit, the nearest to the middle of the plot: a line running into the corner buttons is
    // not clicked there.
    QPoint OnlyOn(CChartObjectView* tool, int y)
    {
        // Hits are tested where the last full paint drew.
        if (!kh::test::PaintFully(chart))
            return {-1, -1};
        for (int dy = 0; dy <= 40; ++dy)
            for (int at : {y - dy, y + dy}) {
                if (at <= pane.top() || at >= pane.bottom())
                    continue;
                const int left = pane.left() + 5, right = chart->GetPlotRight() - 5, mid = (left + right) / 2;
                for (int step = 0; mid - step >= left || mid + step < right; step += 2)
                    for (int x : {mid - step, mid + step}) {
                        if (x < left || x >= right || !tool->HitTest(x, at))
                            continue;
                        bool others = false;
                        for (int i = 0; i < chart->GetObjectViewCount() && !others; ++i) {
                            CChartObjectView* v = chart->GetObjectViewAt(i);
                            others = v != tool && v->HitTest(x, at);
                        }
                        if (!others)
                            return {x, at};
                    }
            }
        return {-1, -1};
    }
    // The context menu of the object at `at`, answered by `menu`.
    // Live prices handled while the pointer moves there can rescale the chart, so `at` finds
    // the point again once the pointer is on the chart; the click itself handles nothing else.
    template <class At>
    void RightClick(At at, MenuAnswer& menu)
    {
        QTest::mouseMove(chart, at());
        const QPoint p = at();
        ASSERT_GE(p.x(), 0) << "no point hits the object alone";
        QTest::mouseClick(chart, Qt::RightButton, {}, p);
        ASSERT_TRUE(menu.Seen()) << "no menu at " << p.x() << "," << p.y() << " of " << chart->width() << "x"
                                 << chart->height() << "; selected "
                                 << (chart->MouseController().Selected() ? chart->MouseController().Selected()->GetName().toStdString() : "none")
                                 << ", pending " << (chart->MouseController().Mouse().pendingTool.get() != nullptr) << ", popup "
                                 << (QApplication::activePopupWidget() != nullptr) << ", alert pop-ups " << kh::alerts::test::Popups().size() << ", modal "
                                 << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->windowTitle().toStdString() : "none");
    }
    int RowOf(kh::CBaseAlert* alert) { return window->View()->Model().Find(alert); }
};

} // namespace

TEST_F(ChartAlerts, SetAlertInTheMenusOfTheLineToolsAndTheRowFollowsADraggedLine)
{
    const int plot = chart->GetPlotRight();
    const int lowY = pane.bottom() - 4;  // under every bar: the price is above the line

    // A horizontal line, one click low in the pane.
    ASSERT_TRUE(chart->OnCommand(kDrawHorizontalLine));
    Click({pane.left() + (plot - pane.left()) / 5, lowY});
    CChartObjectView* hlView = ViewOf<CToolHL>();
    ASSERT_TRUE(hlView);
    auto* hl = static_cast<CToolHL*>(hlView->GetObject());
    const auto onLine = [&] { return OnlyOn(hlView, hlView->PriceToY(hl->Param().price)); };

    // Its menu offers "Set Alert"; the tool alert's dialog comes up and OK sets it.
    kh::test::ModalDriver driver;
    driver.Then(kDlgToolAlert, [](QDialog* d) { kh::test::Click(d, 1); });
    const int rowsBefore = window->View()->Model().rowCount();
    {
        MenuAnswer menu(chartcmd::kSetAlert);
        ASSERT_NO_FATAL_FAILURE(RightClick(onLine, menu));
        EXPECT_TRUE(menu.Enabled(chartcmd::kSetAlert));
    }
    ASSERT_TRUE(kh::test::WaitFor([&] { return driver.Done(); }));
    ASSERT_EQ(hl->GetAlertCount(), 1);
    auto* alert = dynamic_cast<CToolAlert*>(hl->GetAlert(0));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->GetSymbolName(), QStringLiteral("EURUSD"));
    EXPECT_EQ(window->View()->Model().rowCount(), rowsBefore + 1) << "listed in the alerts window";

    // Dragged up: the alert's row shows the line's new price at once (the drop itself tells the
    // window, whether or not a quote comes after it).
    const float before = hl->Param().price;
    chart->MouseController().Select(hlView);
    QTest::mouseMove(chart, onLine());
    const QPoint from = onLine();
    ASSERT_GE(from.x(), 0) << "no point hits the line alone";
    QTest::mousePress(chart, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(chart, from - QPoint(0, 10 * i));
    QSignalSpy shown(&window->View()->Model(), &QAbstractItemModel::dataChanged);
    QTest::mouseRelease(chart, Qt::LeftButton, {}, from - QPoint(0, 40));
    const float after = hl->Param().price;
    ASSERT_GT(after, before) << "the line moved up";
    const int row = RowOf(alert);
    ASSERT_GE(row, 0);
    bool rowTold = false;
    for (const QList<QVariant>& signal : shown)
        rowTold = rowTold || (signal.at(0).value<QModelIndex>().row() <= row && row <= signal.at(1).value<QModelIndex>().row());
    EXPECT_TRUE(rowTold) << "the row was not shown again after the drop";
    QString texts;
    for (int c = 0; c < window->View()->Model().columnCount(); ++c)
        texts += window->View()->Model().index(row, c).data().toString() + u'|';
    EXPECT_TRUE(texts.contains(FormatNumber(after, hl->GetDigits()))) << texts.toStdString();
    // Moved up, the line may now be crossed and its alert fire: a pop-up coming up takes the
    // focus and closes any open menu, so the alert is switched off before the menus below.
    alert->SetEnabled(false);
    QCoreApplication::processEvents();
    kh::alerts::test::CloseAllPopups();

    // The trend line offers it too; a retracement, which has no line price, does not.
    ASSERT_TRUE(chart->OnCommand(kDrawTrendline));
    Click({pane.left() + (plot - pane.left()) * 2 / 5, pane.top() + 12});
    Click({pane.left() + (plot - pane.left()) * 3 / 5, pane.top() + 8});
    CChartObjectView* trendView = ViewOf<CToolTrend>();
    ASSERT_TRUE(trendView);
    const auto onTrend = [&] {
        return OnlyOn(trendView, trendView->PriceToY(static_cast<CToolTrend*>(trendView->GetObject())->Price(1)));
    };
    {
        MenuAnswer menu(0);
        ASSERT_NO_FATAL_FAILURE(RightClick(onTrend, menu));
        EXPECT_TRUE(menu.Enabled(chartcmd::kSetAlert));
    }
    ASSERT_TRUE(chart->OnCommand(kDrawRetracement));
    Click({pane.left() + (plot - pane.left()) / 10, pane.top() + pane.height() / 2});
    Click({pane.left() + (plot - pane.left()) * 3 / 10, pane.top() + pane.height() / 3});
    CChartObjectView* fiboView = ViewOf<CToolFiboR>();
    ASSERT_TRUE(fiboView);
    auto* fibo = static_cast<CToolFiboR*>(fiboView->GetObject());
    const auto onFibo = [&] { return OnlyOn(fiboView, fiboView->PriceToY(fibo->Price(1))); };
    {
        MenuAnswer menu(0);
        ASSERT_NO_FATAL_FAILURE(RightClick(onFibo, menu));
        EXPECT_FALSE(menu.Enabled(chartcmd::kSetAlert));
    }
    // Ctrl-A on it says why and sets nothing.
    chart->MouseController().Select(fiboView);
    boxes.Clear();
    (*run)->Ui().Router().Dispatch(chartcmd::kSetAlert);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("no such line"))) << boxes.Calls()[0].text.toStdString();
    EXPECT_EQ(fibo->GetAlertCount(), 0);
    EXPECT_EQ(window->View()->Model().rowCount(), rowsBefore + 1);
}

// "Change Symbol/Timeframe..." and a symbol dropped with "Change current symbol on chart" move
// the chart with a line and its alert to another symbol of five decimals: the title names the
// new symbol's description once its record has come, and the line (on the new series' scale)
// and its alert's text keep five decimals, where a line left on a scale no series has falls to
// four.
TEST_F(ChartAlerts, ChangingTheSymbolKeepsTheLineAlertsDecimalsAndRetitlesTheChart)
{
    const QRegularExpression fiveDecimals(QStringLiteral("\\[\\d+\\.\\d{5}\\]$"));
    const struct {
        const char* road;
        QString symbol;
        std::function<void(CChartView&, kh::test::ModalDriver&)> change;
    } roads[] = {
        {"Change Symbol/Timeframe", QStringLiteral("USDCHF"),
         [](CChartView& c, kh::test::ModalDriver& driver) {
             driver.Then(int(CAddSymbolDlg::kDlg), [](QDialog* d) {
                 kh::test::Type(d, 1022, QStringLiteral("USDCHF"));
                 kh::test::Click(d, 1);
             });
             c.Commands().ChangeSymbolPeriod();
         }},
        {"a dropped symbol", QStringLiteral("GBPUSD"),
         [](CChartView& c, kh::test::ModalDriver& driver) {
             driver.Then(int(res::IDD_DRAG_TO_CHART), [](QDialog* d) { kh::test::Click(d, 1); });
             c.Commands().DropSymbol(QStringLiteral("GBPUSD"));
         }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        ASSERT_TRUE(chart->OnCommand(kDrawHorizontalLine));
        Click({pane.left() + (chart->GetPlotRight() - pane.left()) / 5, pane.bottom() - 4});
        CChartObjectView* hlView = ViewOf<CToolHL>();
        ASSERT_TRUE(hlView);
        CChartObject* line = hlView->GetObject();
        auto made = MakeObjectAlert(line, window->Services());
        auto* alert = dynamic_cast<CToolAlert*>(made.get());
        ASSERT_TRUE(alert);
        alert->SetEnabled(false);
        line->AttachAlert(std::move(made));
        ASSERT_TRUE(fiveDecimals.match(alert->GetConditionText()).hasMatch()) << alert->GetConditionText().toStdString();

        kh::test::ModalDriver driver;
        r.change(*chart, driver);
        ASSERT_TRUE(driver.Done());
        const CSymbol* symbol = (*run)->FindOrCreateSymbol(r.symbol);
        ASSERT_TRUE(symbol);
        EXPECT_TRUE(kh::test::WaitFor([&] {
            return symbol->IsInfoReceived() && chart->Title() == r.symbol + QStringLiteral(", 1 min - ") + symbol->GetDescription();
        }, 20000)) << chart->Title().toStdString();
        EXPECT_EQ(line->GetScaleAtom(), chart->GetOnlyMainSeries()->GetScaleAtom());
        EXPECT_EQ(line->GetDigits(), 5);
        EXPECT_TRUE(fiveDecimals.match(alert->GetConditionText()).hasMatch()) << alert->GetConditionText().toStdString();
    }

    // The page left and opened again: the chart read back has its title whole at once.
    const QString title = chart->Title();
    (*run)->Pages().NewPage();
    (*run)->Pages().SwitchPage(0);
    const std::vector<CChartView*> back = (*run)->Charts().Views();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->Title().toStdString(), title.toStdString());
    chart = nullptr;
}

TEST_F(ChartAlerts, TheMainSeriesSheetHasLevelsAndAlertsPages)
{
    CChartObject* series = seriesView->GetObject();
    const int rowsBefore = window->View()->Model().rowCount();
    kh::test::ModalDriver driver;
    QStringList tabs;
    driver.Then(0, [&](QDialog* d) {
        auto* sheet = d->findChild<QTabWidget*>();
        ASSERT_TRUE(sheet);
        tabs = TabTitles(*sheet);
        // A level on the Levels page, an alert on the Alerts page: the series' at once.
        sheet->setCurrentIndex(2);
        driver.Then(483, [](QDialog* l) { kh::test::Click(l, 1); });
        QTest::mouseClick(sheet->currentWidget()->findChild<QPushButton*>(QStringLiteral("1067")), Qt::LeftButton);
        sheet->setCurrentIndex(3);
        driver.Then(kDlgIndicatorAlert, [](QDialog* a) { kh::test::Click(a, 1); });
        QTest::mouseClick(sheet->currentWidget()->findChild<QPushButton*>(QStringLiteral("1067")), Qt::LeftButton);
        kh::test::Click(d, 1);
    });
    chart->MouseController().Select(seriesView);
    chart->OnCommand(chartcmd::kProperties);
    ASSERT_TRUE(kh::test::WaitFor([&] { return driver.Done(); }));
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("  Parameters  "), QStringLiteral("  Appearance  "),
                                 QStringLiteral("  Levels  "), QStringLiteral("  Alerts  "),
                                 QStringLiteral("  TickData  ")}));
    EXPECT_EQ(series->GetLinkedObjectCount(), 1);
    ASSERT_EQ(series->GetAlertCount(), 1);
    EXPECT_TRUE(dynamic_cast<CIndicatorAlert*>(series->GetAlert(0)));
    EXPECT_EQ(window->View()->Model().rowCount(), rowsBefore + 1);
}

TEST_F(ChartAlerts, AFiberAboutToBePlacedTakesAlertsOnItsSheet)
{
    CChartRegistries& registry = (*run)->Registries();
    const int rowsBefore = window->View()->Model().rowCount();
    chart->MouseController().Select(seriesView);
    // Cancelled: the fiber and the alert set on its sheet go.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        kh::test::ModalDriver driver;
        QStringList tabs;
        driver.Then(0, [&](QDialog* d) {
            auto* sheet = d->findChild<QTabWidget*>();
            ASSERT_TRUE(sheet);
            tabs = TabTitles(*sheet);
            kh::test::Type(d, 1016, QStringLiteral("Mine"));
            sheet->setCurrentIndex(3);
            driver.Then(kDlgKAlert, [](QDialog* a) { kh::test::Click(a, 1); });
            QTest::mouseClick(sheet->currentWidget()->findChild<QPushButton*>(QStringLiteral("1067")), Qt::LeftButton);
            EXPECT_EQ(window->View()->Model().rowCount(), rowsBefore + 1) << "listed while the sheet is open";
            kh::test::Click(d, ok ? 1 : 2);
        });
        chart->OnCommand(chartcmd::kApplyKPaint);
        ASSERT_TRUE(kh::test::WaitFor([&] { return driver.Done(); }));
        EXPECT_EQ(tabs, (QStringList{QStringLiteral("  Conditions  "), QStringLiteral("  Appearance  "),
                                     QStringLiteral("  Levels  "), QStringLiteral("  Alerts  ")}));
        CChartObject* fiber = nullptr;
        for (int i = 0; i < registry.GetChartObjectCount(); ++i)
            if (registry.GetChartObjectAt(i)->IsFiber())
                fiber = registry.GetChartObjectAt(i);
        if (!ok) {
            EXPECT_EQ(fiber, nullptr);
            EXPECT_EQ(window->View()->Model().rowCount(), rowsBefore) << "the cancelled fiber's alert left the list";
            continue;
        }
        ASSERT_TRUE(fiber);
        ASSERT_EQ(fiber->GetAlertCount(), 1);
        EXPECT_TRUE(dynamic_cast<CKAlert*>(fiber->GetAlert(0)));
        EXPECT_EQ(window->View()->Model().rowCount(), rowsBefore + 1);
    }
}
