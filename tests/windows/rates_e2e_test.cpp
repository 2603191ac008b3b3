// The rates window in the main window against the local quote server: five served symbols
// tick in its cells and flash; the page is read back byte for byte, the window comes back after
// a restart, and a double click opens a chart that the window then drives once linked.

#include <gtest/gtest.h>

#include <chrono>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "chart/model/basedata.h"
#include "chart/view/chartview.h"
#include "core/tickers/tickerspool.h"
#include "platform/msgbox.h"
#include "resources/commands.h"
#include "shell/chartwindows.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"
#include "shell/pages/workspace.h"
#include "tests/shell/served_frame.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"
#include "windows/quotes/timesales.h"
#include "windows/rates/rateswindows.h"

using namespace kh;
using namespace kh::test;

namespace {

QStringList Names(const CRatesView& v)
{
    QStringList out;
    for (int i = 0; i < v.RowCount(); ++i)
        out << v.RowName(i);
    return out;
}

QString ChartSymbol(CChartView* v)
{
    auto* s = v ? dynamic_cast<CBaseData*>(v->GetOnlyMainSeries()) : nullptr;
    return s ? s->GetSymbolName() : QString();
}

// The price cell a symbol of that quote kind flashes.
int PriceColumn(const CTickerProxy& p) { return p.GetQuoteKind() <= 1 ? kRcBid : kRcLast; }

} // namespace

TEST(RatesEndToEnd, FiveServedSymbolsTickAndFlashSurviveAReloadAndARestartAndDriveALinkedChart)
{
    TempEnv env;
    MessageBoxRecorder boxes;
    ChildProcess server;
    const QString profile = QStringLiteral("RatesE2E");
    QString folder;
    ASSERT_NO_FATAL_FAILURE(ServeProfile(server, profile, folder, {QStringLiteral("--rate"), QStringLiteral("2"),
                                                                   QStringLiteral("--ticker-records")}));
    const QStringList five{QStringLiteral("EURUSD"), QStringLiteral("USDJPY"), QStringLiteral("GBPUSD"),
                           QStringLiteral("BTCUSD"), QStringLiteral("SBER")};
    {
        CMainFrame frame(profile);
        ASSERT_NO_FATAL_FAILURE(ShowConnected(frame, {1200, 800}));
        // Short flashes, so one ends between two prices of a symbol.
        frame.Core()->Tickers()->SetHighlightDelay(std::chrono::milliseconds(100));
        frame.Ui().Router().Dispatch(res::cmd::Rates);
        ASSERT_NE(frame.RatesWindows(), nullptr);
        ASSERT_EQ(frame.RatesWindows()->Frames().size(), 1u);
        CRatesFrame* window = frame.RatesWindows()->Frames()[0];
        window->resize(900, 300);
        CRatesView& v = window->View();
        EXPECT_EQ(Names(v), five.mid(0, 2)) << "no defaults file: the two default rows";
        for (const QString& name : five.mid(2))
            v.AddRow(name, 0);

        // Every row's cells show its ticker's texts, and they follow the quotes.
        auto cellsFollow = [&] {
            for (int i = 0; i < v.RowCount(); ++i) {
                const CTickerProxy* p = v.Proxy(i);
                if (!p || v.CellText(i, kRcLast).isEmpty() || v.CellText(i, kRcLast) != p->GetLastText() ||
                    v.CellText(i, kRcTime) != p->GetTimeText())
                    return false;
            }
            return true;
        };
        ASSERT_TRUE(WaitFor(cellsFollow, 20000));
        const QString firstTime = v.CellText(3, kRcTime);
        ASSERT_TRUE(WaitFor([&] { return v.CellText(3, kRcTime) != firstTime && cellsFollow(); }, 20000))
            << "a later quote reaches the cells";
        EXPECT_EQ(v.CellText(0, kRcBid), v.Proxy(0)->GetBidText());
        EXPECT_FALSE(v.CellText(4, kRcDescription).isEmpty());

        // A flash starts (the price cell takes a direction colour) and ends (back to its row's colour).
        const sRatesListColours& c = v.List().colours;
        auto flashing = [&](int row) {
            const COLORREF b = v.List().CellLook(row, PriceColumn(*v.Proxy(row))).background;
            return b == c.up || b == c.down || b == c.unchanged;
        };
        int flashed = -1;
        ASSERT_TRUE(WaitFor([&] {
            for (int i = 0; i < v.RowCount() && flashed < 0; ++i)
                if (flashing(i))
                    flashed = i;
            return flashed >= 0;
        }));
        ASSERT_TRUE(WaitFor([&] { return !flashing(flashed); }));

        // The page written, closed and read again: the same window, written to the same bytes.
        CWorkspace* page = frame.ActiveWorkspace();
        QByteArray first, second;
        ASSERT_TRUE(page->Serialize(first));
        page->CloseAllWindows();
        EXPECT_TRUE(frame.RatesWindows()->Frames().empty());
        ASSERT_TRUE(page->Deserialize(first)) << page->LastError().toStdString();
        ASSERT_EQ(frame.RatesWindows()->Frames().size(), 1u);
        CRatesView& again = frame.RatesWindows()->Frames()[0]->View();
        EXPECT_EQ(Names(again), five);
        ASSERT_TRUE(page->Serialize(second));
        EXPECT_EQ(second, first);
        ASSERT_TRUE(WaitFor([&] { return !again.CellText(3, kRcLast).isEmpty(); }, 20000));

        // A double click opens the new-chart dialog on the row's symbol; its OK opens the chart.
        QString dialogSymbol;
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("1022")))
                    dialogSymbol = e->text();
                d->accept();
            }
        });
        answer.start();
        CRatesListView& list = again.List();
        const QPoint onRow = list.visualItemRect(list.ItemOfRow(2)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, onRow);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, onRow);
        answer.stop();
        EXPECT_EQ(dialogSymbol, QStringLiteral("GBPUSD"));
        ASSERT_EQ(frame.Charts().Views().size(), 1u);
        CChartView* chart = frame.Charts().Views()[0];
        EXPECT_EQ(ChartSymbol(chart), QStringLiteral("GBPUSD"));

        // "Open Time&Sales window" in a row's menu opens a time and sales window of the row's
        // symbol, which lists its served trades.
        const QPoint onSber = list.visualItemRect(list.ItemOfRow(4)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, onSber);
        QTimer choose;
        choose.setInterval(20);
        QObject::connect(&choose, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                if (a->data().toUInt() == 33021 && a->isEnabled()) {
                    choose.stop();
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
        });
        choose.start();
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, onSber, list.viewport()->mapToGlobal(onSber));
        QCoreApplication::sendEvent(list.viewport(), &rightClick);
        choose.stop();
        CTSalesFrame* sales = frame.MdiClient()->findChild<CTSalesFrame*>();
        ASSERT_NE(sales, nullptr) << "no time and sales window opened";
        ASSERT_NE(sales->View().Symbol(), nullptr);
        EXPECT_EQ(sales->View().Symbol()->GetName(), QStringLiteral("SBER"));
        EXPECT_TRUE(WaitFor([&] { return sales->View().List()->model()->rowCount() > 0; }, 20000));
        sales->close();

        // Linked by a drop on the window, the chart follows the selected row.
        CRatesFrame* rates = frame.RatesWindows()->Frames()[0];
        const QPoint onRates = rates->View().mapToGlobal(rates->View().rect().center());
        ASSERT_TRUE(frame.Charts().HitTestQuotesWindow(onRates));
        frame.Charts().LinkChartToQuotesWindowAt(chart, onRates);
        ASSERT_TRUE(frame.Charts().IsLinkedToQuotesWindow(chart));
        COLORREF linked = 0;
        EXPECT_TRUE(frame.Charts().LinkedQuotesColour(chart, linked));
        EXPECT_EQ(linked, MakeColorRef(220, 0, 0));
        again.SelectRow(3);
        EXPECT_EQ(ChartSymbol(chart), QStringLiteral("BTCUSD"));
        frame.Charts().UnlinkFromQuotesWindow(chart);
        EXPECT_FALSE(again.IsLinked(chart));
        // A drag from the link icon that ends on no rates window leaves the chart unlinked.
        frame.Charts().LinkChartToQuotesWindowAt(chart, onRates);
        ASSERT_TRUE(frame.Charts().IsLinkedToQuotesWindow(chart));
        frame.Charts().LinkChartToQuotesWindowAt(chart, frame.mapToGlobal(QPoint(1, 1)));
        EXPECT_FALSE(frame.Charts().IsLinkedToQuotesWindow(chart));
        frame.close();
    }
    // A restart brings the window back from the saved page.
    CMainFrame frame(profile);
    ASSERT_TRUE(frame.OnCreate());
    ASSERT_EQ(frame.RatesWindows()->Frames().size(), 1u);
    EXPECT_EQ(Names(frame.RatesWindows()->Frames()[0]->View()), five);
    frame.close();
    EXPECT_TRUE(boxes.Calls().empty()) << boxes.Calls()[0].text.toStdString();
}
