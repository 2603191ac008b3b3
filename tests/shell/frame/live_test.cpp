// The exchanges window of a running program against the local quote server.

#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "core/catalogue/symbolinfo.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "resources/commands.h"
#include "shell/frame/exchangeswnd.h"
#include "shell/frame/frameui.h"
#include "tests/shell/login_support.h"
#include "tests/shell/mainframe_live.h"
#include "tests/support/temp_env.h"
#include "windows/rates/rateswindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <algorithm>

#include <dlfcn.h>
#include <malloc.h>

using namespace kh;
using namespace kh::test;

TEST(ExchangesWindowLive, ShowsTheServedCatalogueAndFindsItsSymbols)
{
    TempEnv env;
    LoggingQuoteServer server({QStringLiteral("--symbols"), QStringLiteral("60")});
    ASSERT_NE(server.Port(), 0) << "kh-quoteserver did not start";
    LiveFrame run(QStringLiteral("Tree"), server.Port());
    ASSERT_TRUE(run.Start());
    CExchangesFrame* window = run->Ui().Exchanges();
    ASSERT_TRUE(window);
    CExchangesView* view = window->View();
    ASSERT_TRUE(WaitFor([&] { return run->Core()->SymbolInfo().SymbolsLoaded() && view->SymbolCount() > 0; }, 30000))
        << "the catalogue did not reach the tree";
    const CSymbolInfoBank& symbols = run->Core()->SymbolInfo();
    EXPECT_EQ(view->SymbolCount(), symbols.GetCount());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Exchanges and Symbols: %1").arg(symbols.GetCount()));
    EXPECT_GT(view->Tree()->topLevelItemCount(), 0);

    // Every served symbol whose exchange is in the tree has its node; search finds it by code
    // and by description.
    const CSymbolInfo* first = symbols.GetAt(0);
    const QString node = u' ' + first->GetSymbolName() + QStringLiteral(" - ") + first->GetDescription();
    EXPECT_FALSE(view->Tree()->findItems(node, Qt::MatchExactly | Qt::MatchRecursive).isEmpty()) << node.toStdString();
    EXPECT_TRUE(view->OnSearchEditChange(first->GetSymbolName().toLower()).join(u'|').contains(node));
    if (first->GetDescription().size() > 3) {
        EXPECT_TRUE(view->OnSearchEditChange(first->GetDescription().mid(1, 3)).join(u'|').contains(node));
    }

    // The window's command shows it.
    run->Ui().Router().Dispatch(res::cmd::SymbolsExchanges);
    EXPECT_TRUE(window->isVisible());
    run.Close();
}

namespace {

// The tree node of a served symbol.
QTreeWidgetItem* SymbolNode(QTreeWidget* tree, const QString& symbol)
{
    const auto items = tree->findItems(u' ' + symbol + QStringLiteral(" - "), Qt::MatchStartsWith | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

QString ChartSymbols(CChartView* chart)
{
    QStringList names;
    for (CChartObjectView* v : chart->Commands().MainSeriesViews())
        names << v->GetObject()->GetSymbolName() + u',' +
                     QString::number(static_cast<const CIndicator*>(v->GetObject())->GetPeriod());
    return names.join(u' ');
}

// Drags the symbol's node to a screen point with the mouse, as the window system brings the
// events: the press on the node, then every move and the release through the tree's window.
void DragSymbol(CExchangesView* view, const QString& symbol, const QPoint& to)
{
    QTreeWidget* tree = view->Tree();
    QTreeWidgetItem* node = SymbolNode(tree, symbol);
    ASSERT_TRUE(node) << symbol.toStdString();
    tree->scrollToItem(node);
    QWindow* window = view->window()->windowHandle();
    const QPoint from = tree->viewport()->mapToGlobal(tree->visualItemRect(node).center());
    QTest::mousePress(window, Qt::LeftButton, {}, window->mapFromGlobal(from));
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(window, window->mapFromGlobal(from + (to - from) * step / 4));
    ASSERT_TRUE(view->IsDragging());
    ASSERT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::DragCopyCursor) << "the window under the pointer takes it";
    QTest::mouseRelease(window, Qt::LeftButton, {}, window->mapFromGlobal(to));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace

// A symbol dragged out of the tree onto a chart asks how, then replaces the chart's symbol or
// adds a series; onto a rates window it adds a row or replaces the row under the point. The
// mouse is free afterwards: a click opens the File menu.
TEST(ExchangesWindowLive, ADraggedSymbolReachesAChartAndARatesWindow)
{
    TempEnv env;
    MessageBoxRecorder boxes;
    LoggingQuoteServer server({});
    ASSERT_NE(server.Port(), 0) << "kh-quoteserver did not start";
    LiveFrame run(QStringLiteral("Drop"), server.Port());
    ASSERT_TRUE(run.Start());
    run->setGeometry(100, 50, 1200, 800);
    run->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(run.frame.get()));
    // The guide a new version shows at start is closed: it would cover the charts.
    const auto guide = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String("Video Guide"))
                return w;
        return static_cast<QWidget*>(nullptr);
    };
    ASSERT_TRUE(WaitFor([&] { return guide() != nullptr; }, 10000));
    guide()->close();
    run->Ui().Router().Dispatch(res::cmd::SymbolsExchanges);
    CExchangesView* view = run->Ui().Exchanges()->View();
    ASSERT_TRUE(WaitFor([&] { return SymbolNode(view->Tree(), QStringLiteral("GBPUSD")) && SymbolNode(view->Tree(), QStringLiteral("USDJPY")); }, 30000))
        << "the catalogue did not reach the tree";

    CChartView* chart = run->OpenChart(QStringLiteral("EURUSD"), 15);
    ASSERT_TRUE(chart);
    chart->parentWidget()->setGeometry(0, 0, 500, 400);
    run->Ui().Router().Dispatch(res::cmd::Rates);
    ASSERT_EQ(run->RatesWindows()->Frames().size(), 1u);
    CRatesFrame* rates = run->RatesWindows()->Frames()[0];
    rates->setGeometry(510, 0, 600, 400);
    CRatesView& board = rates->View();
    const int rows = board.RowCount();
    QCoreApplication::processEvents();
    const QPoint onChart = chart->mapToGlobal(chart->rect().center());
    // The dialog's default: the chart's symbol replaced.
    ModalDriver answers;
    answers.Then(res::IDD_DRAG_TO_CHART, [](QDialog* d) { Click(d, 1); });
    ASSERT_NO_FATAL_FAILURE(DragSymbol(view, QStringLiteral("GBPUSD"), onChart));
    ASSERT_TRUE(WaitFor([&] { return ChartSymbols(chart) == QStringLiteral("GBPUSD,15"); }, 10000)) << ChartSymbols(chart).toStdString();
    // Its title takes the new symbol's description once its history comes, not the old one's.
    QString description;
    for (int i = 0; i < run->Core()->SymbolInfo().GetCount(); ++i)
        if (const CSymbolInfo* s = run->Core()->SymbolInfo().GetAt(i); s->GetSymbolName() == QLatin1String("GBPUSD"))
            description = s->GetDescription();
    ASSERT_FALSE(description.isEmpty());
    EXPECT_TRUE(WaitFor([&] { return chart->parentWidget()->windowTitle().section(QStringLiteral(" - "), 1).startsWith(description); }, 20000))
        << chart->parentWidget()->windowTitle().toStdString();
    // "Overlay": a second series in the chart's period.
    answers.Then(res::IDD_DRAG_TO_CHART, [](QDialog* d) {
        QTest::mouseClick(Control<QRadioButton>(d, 1392), Qt::LeftButton, {}, QPoint(5, 5));
        Click(d, 1);
    });
    ASSERT_NO_FATAL_FAILURE(DragSymbol(view, QStringLiteral("USDJPY"), onChart));
    ASSERT_TRUE(WaitFor([&] { return ChartSymbols(chart) == QStringLiteral("GBPUSD,15 USDJPY,15"); }, 10000))
        << ChartSymbols(chart).toStdString();
    EXPECT_TRUE(answers.Done());

    // Below the rows a row is added; on a row that row shows the symbol.
    CRatesListView& list = board.List();
    const QPoint belowRows = list.viewport()->mapToGlobal(QPoint(10, list.viewport()->height() - 5));
    ASSERT_NO_FATAL_FAILURE(DragSymbol(view, QStringLiteral("GBPUSD"), belowRows));
    ASSERT_TRUE(WaitFor([&] { return board.RowCount() == rows + 1; }, 10000));
    EXPECT_EQ(board.RowName(rows), QStringLiteral("GBPUSD"));
    const QPoint onFirstRow = list.viewport()->mapToGlobal(QPoint(20, list.visualItemRect(list.ItemOfRow(0)).center().y()));
    ASSERT_NO_FATAL_FAILURE(DragSymbol(view, QStringLiteral("USDJPY"), onFirstRow));
    ASSERT_TRUE(WaitFor([&] { return board.RowName(0) == QStringLiteral("USDJPY"); }, 10000));
    EXPECT_EQ(board.RowCount(), rows + 1);
    EXPECT_EQ(ChartSymbols(chart), QStringLiteral("GBPUSD,15 USDJPY,15")) << "the chart took nothing of it";

    // Nothing holds the mouse: a click on "File" in the menu bar opens its menu.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    QMenuBar* bar = run->Ui().CommandBar();
    QAction* file = nullptr;
    for (QAction* a : bar->actions())
        if (a->text().remove(u'&') == QLatin1String("File"))
            file = a;
    ASSERT_TRUE(file && file->menu());
    QTest::mouseClick(run->windowHandle(), Qt::LeftButton, {}, run->windowHandle()->mapFromGlobal(bar->mapToGlobal(bar->actionGeometry(file).center())));
    EXPECT_TRUE(WaitFor([&] { return file->menu()->isVisible(); }, 5000));
    file->menu()->close();
    EXPECT_TRUE(boxes.Calls().empty()) << boxes.Calls()[0].text.toStdString();
    run.Close();
}

// The service's system messages reach the Message Center; those numbered at or below the last
// one read count as read, and a new login replaces the list instead of adding to it.
TEST(MessageCenterLive, KeepsTheServedMessagesAndCountsTheUnread)
{
    TempEnv env;
    LoggingQuoteServer server({QStringLiteral("--system-message"), QStringLiteral("1:Seen before"),
                               QStringLiteral("--system-message"), QStringLiteral("2:Ma\u00f1ana maintenance")});
    ASSERT_NE(server.Port(), 0) << "kh-quoteserver did not start";
    LiveFrame run(QStringLiteral("Messages"), server.Port());
    ASSERT_TRUE(run.Start());
    run->Settings().LastMessage = 1;
    const sSystemMessages& messages = run->SystemMessages();
    ASSERT_TRUE(WaitFor([&] { return messages.list.size() == 2; }, 30000)) << "the messages did not arrive";
    EXPECT_EQ(messages.list[0].number, 1u);
    EXPECT_EQ(messages.list[0].text, QStringLiteral("Seen before"));
    EXPECT_EQ(messages.list[1].text, QStringLiteral("Ma\u00f1ana maintenance"));
    EXPECT_EQ(messages.unread, 1);

    run->Core()->DataFeed()->Disconnect();
    ASSERT_TRUE(WaitFor([&] { return run.frame->logins() >= 2 && messages.list.size() == 2; }, 30000));
    EXPECT_EQ(messages.list.size(), 2u);
    run.Close();
}

namespace {

// Bytes the allocator holds for live blocks: the sanitizer's count in a sanitizer build (its
// own heap, whose freed blocks wait in a quarantine), else glibc's.
qint64 LiveHeapBytes()
{
    using Get = size_t (*)();
    static const auto sanitizer = reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "__sanitizer_get_current_allocated_bytes"));
    if (sanitizer)
        return qint64(sanitizer());
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

} // namespace

// A server follows the login with 100,000 system messages of 4 KB (410 MB on the wire), then
// one more. The newest are kept, as many as the bounds allow, the status pane says how many older
// ones went, the Message Center opens on the last, and the memory held stays within 64 MB of
// where it was (keeping every message took 800 MB).
TEST(MessageCenterLive, AFloodKeepsTheNewestAndTheStatusSaysHowManyWent)
{
    TempEnv env;
    MessageBoxRecorder boxes;
    const QString flood = QStringLiteral("62:100000:") + QStringLiteral("05000000") + QStringLiteral("00000000") +
                          QStringLiteral("4d").repeated(4096);
    LoggingQuoteServer server({QStringLiteral("--after-login"), flood, QStringLiteral("--system-message"),
                               QStringLiteral("6:The last one")});
    ASSERT_NE(server.Port(), 0) << "kh-quoteserver did not start";
    LiveFrame run(QStringLiteral("Flood"), server.Port());
    ASSERT_TRUE(run.Start());
    run->resize(1280, 800);
    run->show();
    const qint64 before = LiveHeapBytes();
    const sSystemMessages& messages = run->SystemMessages();
    ASSERT_TRUE(WaitFor([&] { return messages.list.size() + messages.dropped == 100001; }, 600000))
        << messages.list.size() << " kept, " << messages.dropped << " dropped";
    const qint64 grown = LiveHeapBytes() - before;
    EXPECT_LT(grown, qint64(64) << 20) << (grown >> 20) << " MB more held after the flood";

    EXPECT_LE(messages.list.size(), sSystemMessages::kMostMessages);
    EXPECT_LE(messages.textBytes, sSystemMessages::kMostTextBytes);
    EXPECT_GT(messages.textBytes, sSystemMessages::kMostTextBytes - 8192) << "the bound is filled";
    EXPECT_EQ(messages.list.front().number, 5u);
    EXPECT_EQ(messages.list.front().text, QString(4096, u'M'));
    EXPECT_EQ(messages.list.back().text, QStringLiteral("The last one"));

    run->Ui().OnIdle();
    QLabel* pane = run->StatusPane(res::IDS_PANE_MESSAGES);
    const QString said = QStringLiteral("%1 message(s), %2 dropped").arg(messages.list.size()).arg(messages.dropped);
    EXPECT_TRUE(pane->text().endsWith(said)) << pane->text().toStdString();
    EXPECT_TRUE(pane->toolTip().endsWith(
        QStringLiteral("The newest %1 are kept; %2 older ones were dropped.").arg(messages.list.size()).arg(messages.dropped)))
        << pane->toolTip().toStdString();
    QApplication::processEvents();
    EXPECT_GE(pane->contentsRect().width(), pane->fontMetrics().horizontalAdvance(pane->text()))
        << "the pane shows its whole text";

    // A click on the pane opens the Message Center on the newest message.
    QString counter, text;
    QTimer::singleShot(0, [&] {
        if (QWidget* dlg = QApplication::activeModalWidget()) {
            if (auto* label = dlg->findChild<QLabel*>(QStringLiteral("1084")))
                counter = label->text();
            if (auto* browser = dlg->findChild<QTextBrowser*>(QStringLiteral("1481")))
                text = browser->toPlainText();
            dlg->close();
        }
    });
    QTest::mouseClick(pane, Qt::LeftButton);
    EXPECT_EQ(counter, QStringLiteral("Message %1 of %1").arg(messages.list.size()));
    EXPECT_EQ(text, QStringLiteral("The last one"));
    run.Close();
}

// Cancel in the login dialog: the server is reached but nobody is logged in. The status bar
// says so instead of "Connected", and a chart shows what it holds without a "Loading" box that
// would wait for data nobody asked for.
TEST(LoginCancelLive, TheStatusBarSaysNotLoggedInAndNoChartWaitsForData)
{
    TempEnv env;
    MessageBoxRecorder boxes;
    LoggingQuoteServer server({});
    ASSERT_NE(server.Port(), 0) << "kh-quoteserver did not start";
    LiveFrame run(QStringLiteral("Cancel"), server.Port());
    // Every dialog it meets is cancelled: the login dialog among them.
    ModalDriver cancel;
    ASSERT_TRUE(run->OnCreate());
    run->resize(1000, 800);
    run->show();
    CChartView* chart = run->OpenChart(QStringLiteral("EURUSD"), 60);
    ASSERT_TRUE(chart);
    const auto loginCancelled = [&] {
        const std::vector<int>& seen = cancel.Seen();
        return std::find(seen.begin(), seen.end(), int(res::IDD_LOGIN)) != seen.end();
    };
    ASSERT_TRUE(WaitFor(loginCancelled, 30000)) << "no login dialog";
    // The 500 ms tick sets the panes; whatever the connection does meanwhile, it never says
    // "Connected" without a login.
    QLabel* state = run->StatusPane(res::IDS_PANE_CONNECTION);
    bool saidConnected = false;
    ASSERT_TRUE(WaitFor(
        [&] {
            run->OnTimer();
            saidConnected = saidConnected || state->text().startsWith(QStringLiteral("Connected/"));
            return state->text().startsWith(QStringLiteral("Not logged in/"));
        },
        30000))
        << state->text().toStdString();
    EXPECT_FALSE(saidConnected);
    EXPECT_NE(run->StatusPane(res::IDS_PANE_CONNECTION_ICON)->toolTip(), QStringLiteral("Connected"));
    EXPECT_FALSE(run->Core()->LoggedIn());

    // The "Loading" box is the only thing of its grey on a chart.
    const QImage image = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int boxPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            boxPixels += image.pixel(x, y) == qRgb(0xAC, 0xAC, 0xAC) ? 1 : 0;
    EXPECT_EQ(boxPixels, 0);
    run.Close();
}
