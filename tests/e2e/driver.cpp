// Drives the real terminal from inside its own process, as a user would: loaded beside the
// program (LD_PRELOAD), it starts with the application object and works only through what a
// user meets — windows and their titles, menus, buttons, typed keys, clicks, what the
// accessibility interface tells of a chart, and where a chart says its last paint put each text
// (its "textLayout" property). Each step waits for its condition up to a bound,
// takes a screenshot of the whole screen, and writes "ok STEP" or "FAIL STEP: why" to the
// report; a failure ends the process with code 3. Where windows stand is read from their
// geometry and from the window manager's stacking (xprop), what they show from their texts.
//
// KH_E2E_PHASE  "first": log in, close the new-version guide that comes up over the main
//                window, open a chart from the menu, see live prices, draw a
//                horizontal line and set an alert on it through its context menu's "Set Alert"
//                and see it fire, add five oscillators through the "Add Indicator" dialog (the
//                price pane keeps half the chart), tile that chart with three more two by two,
//                one with a horizontal line drawn on its price, also in a small main window,
//                where the text each chart drew stays whole in its pane and apart, each pane's
//                own value label sits on its level and no tick meets a number (then the three
//                are closed), open the main series' sheet,
//                print preview (a page, printer or not), add an indicator through the add dialog's filter,
//                save a template from the chart's menu and apply it to a second chart, the
//                Window menu, News, the help, then Portfolios, Alerts and the traffic light
//                open, a position and a 1.5 price alert added there, the second chart
//                replicated into a floating window that stays above the main window after a
//                click on it and is listed in the Window menu, the first chart brought
//                to the front, and quit through the menu; the window title and the chart
//                titles go to KH_E2E_OUT/state.txt, the front chart to front.txt.
//               "second": log in, the name kept and the password typed where the cursor
//                stands; the main window is shown (the start is not turned away)
//                with the same page and charts and the tool windows left open, above it, the
//                front chart in front, the floating chart above it again; F9 gives the screen
//                to the page area and F9 again brings back the window it was; quit.
//               "cancel": the program runs without core dumps (no core size, not
//                dumpable); cancel the login; the window stays with its page and charts, the
//                status bar says it is not logged in, the tool windows are above it and the
//                alert reads 1.50000; on a new page the quote windows open whole in the MDI
//                area, also over a maximised chart, and none is ever minimised; the program
//                runs on until it is quit through the menu.
//               "boxes": a fresh profile whose server follows the login with 20,000 copies
//                of each message that asks for a box or dialog; see BoxFlood.
//               "links": a fresh profile: a chart linked to a rates window by dragging its link
//                icon there, then "Replace Tickers in Quotes Windows" (F6) with a rates, a
//                market watch and a time & sales window open, then Window > Cascade; quit.
//                "links-again": the next start of that profile: the chart is still linked;
//                quit. See QuoteLinks.
//               "messages": a fresh profile whose server follows the login with 100,000
//                system messages; the program then crashes on purpose; see MessageFlood.
//               "trader": a fresh profile, one chart and what a trader tries on it; see Trader.
//               "killed": a fresh profile; a page changed through the windows, then left alone
//                until its file holds the change; the script kills the program there; see
//                KilledAfterAChange.
//               "restarted": the start after that kill shows the change; a page made and deleted
//                leaves none of its files; see RestartedAfterTheKill.
//               "reach": a fresh profile whose server sends update information; the box, the
//                Quotes window's symbols and MDI windows past a smaller area are within
//                reach; see WithinReach. "reach-again": its next start opens the windows where
//                they stood; see WithinReachAfterARestart.
// KH_E2E_OUT    the output folder (report.txt, state.txt, screenshots).
// KH_E2E_SYMBOL the symbol of the chart (EURUSD when unset).

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QStyle>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTextBrowser>
#include <QToolBar>
#include <QScreen>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOption>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>
#include <functional>
#include <memory>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Menu and button texts as the user reads them: no mnemonic, no accelerator.
QString Plain(QString text)
{
    text = text.section(u'\t', 0, 0);
    // "&&" shows as one "&".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text.trimmed();
}

QMainWindow* MainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w); main && main->findChild<QMdiArea*>())
            return main;
    return nullptr;
}

QWidget* VisibleWindow(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title)
            return w;
    return nullptr;
}

template <class T>
T* Child(QWidget* parent, const QString& name)
{
    return parent ? parent->findChild<T*>(name) : nullptr;
}

QAbstractButton* ButtonTexted(QWidget* parent, const QString& text)
{
    if (!parent)
        return nullptr;
    for (QAbstractButton* b : parent->findChildren<QAbstractButton*>())
        if (b->isVisible() && Plain(b->text()) == text)
            return b;
    return nullptr;
}

QAction* MenuItem(QMenu* menu, const QString& text)
{
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && Plain(a->text()) == text)
            return a;
    return nullptr;
}

// The visible charts, by what their accessible interface tells.
std::vector<QWidget*> Charts()
{
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible())
            if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w); a && a->role() == QAccessible::Chart)
                out.push_back(w);
    return out;
}

QString ChartValue(QWidget* chart)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(chart);
    return a ? a->text(QAccessible::Value) : QString();
}

// The main window's title and its chart windows' titles, one per line, sorted.
QStringList WindowState(QMainWindow* main)
{
    QStringList charts;
    if (auto* mdi = main->findChild<QMdiArea*>())
        for (QMdiSubWindow* sub : mdi->subWindowList())
            charts.push_back(QStringLiteral("chart: ") + sub->windowTitle().section(QStringLiteral(" - "), 0, 0));
    charts.sort();
    return QStringList{QStringLiteral("title: ") + main->windowTitle()} + charts;
}

class Driver : public QObject {
public:
    Driver()
    {
        m_phase = qEnvironmentVariable("KH_E2E_PHASE");
        m_out = qEnvironmentVariable("KH_E2E_OUT");
        m_symbol = qEnvironmentVariable("KH_E2E_SYMBOL", QStringLiteral("EURUSD"));
        QDir().mkpath(m_out);
        m_report.setFileName(m_out + QStringLiteral("/report.txt"));
        m_report.open(QIODevice::Append | QIODevice::Text);
        if (m_phase == QLatin1String("first"))
            First();
        else if (m_phase == QLatin1String("second"))
            Second();
        else if (m_phase == QLatin1String("cancel"))
            Cancel();
        else if (m_phase == QLatin1String("boxes"))
            BoxFlood();
        else if (m_phase == QLatin1String("links"))
            QuoteLinks();
        else if (m_phase == QLatin1String("links-again"))
            QuoteLinksAfterARestart();
        else if (m_phase == QLatin1String("messages"))
            MessageFlood();
        else if (m_phase == QLatin1String("trader"))
            Trader();
        else if (m_phase == QLatin1String("killed"))
            KilledAfterAChange();
        else if (m_phase == QLatin1String("restarted"))
            RestartedAfterTheKill();
        else if (m_phase == QLatin1String("reach"))
            WithinReach();
        else if (m_phase == QLatin1String("reach-again"))
            WithinReachAfterARestart();
        else
            Fail(QStringLiteral("start"), QStringLiteral("unknown phase ") + m_phase);
        Log(QStringLiteral("phase ") + m_phase);
        m_step.start();
        connect(&m_tick, &QTimer::timeout, this, [this] { Tick(); });
        m_tick.start(kTickMs);
    }

private:
    static constexpr int kTickMs = 100;
    struct Step {
        QString name;
        int timeoutMs;
        std::function<bool(QString& why)> poll;  // true when done; may act
        bool shot;
    };

    // A step that waits for its condition and then shows the screen.
    void Wait(const QString& name, int timeoutMs, std::function<bool(QString& why)> poll)
    {
        m_steps.push_back({name, timeoutMs, std::move(poll), true});
    }
    // An action, run from the event loop on its own: it may open a modal dialog that runs
    // its own loop, while the steps go on ticking inside it.
    void Act(const QString& name, std::function<void()> action)
    {
        m_steps.push_back({name, 1000, [this, action = std::move(action)](QString&) {
                               QTimer::singleShot(0, this, action);
                               return true;
                           },
                           false});
    }
    // Opens a menu of the main window's menu bar by a click on its title, then clicks the item.
    void Menu(const QString& top, const QString& item)
    {
        const QString name = top + QStringLiteral(" > ") + item;
        Wait(QStringLiteral("open menu ") + top, 10000, [this, top](QString& why) {
            QMainWindow* main = MainWindow();
            QMenuBar* bar = main ? main->findChild<QMenuBar*>() : nullptr;
            if (!bar || !bar->isVisible()) {
                why = QStringLiteral("no menu bar");
                return false;
            }
            QAction* title = nullptr;
            for (QAction* a : bar->actions())
                if (Plain(a->text()) == top)
                    title = a;
            if (!title || !title->menu()) {
                why = QStringLiteral("no menu ") + top;
                return false;
            }
            if (!title->menu()->isVisible())
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
            m_menu = title->menu();
            why = QStringLiteral("the menu did not open");
            return m_menu->isVisible();
        });
        Wait(QStringLiteral("find ") + name, 5000, [this, item](QString& why) {
            QAction* a = MenuItem(m_menu, item);
            if (!a || !a->isEnabled()) {
                why = QStringLiteral("no enabled item ") + item + QStringLiteral(" in ") +
                      (m_menu ? QStringList(ItemTexts(m_menu)).join(QStringLiteral(", ")) : QString());
                return false;
            }
            m_item = a;
            return true;
        });
        Act(QStringLiteral("click ") + name, [this] {
            if (m_menu && m_item)
                QTest::mouseClick(m_menu, Qt::LeftButton, {}, m_menu->actionGeometry(m_item).center());
        });
    }
    static QStringList ItemTexts(QMenu* menu)
    {
        QStringList t;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                t.push_back(Plain(a->text()));
        return t;
    }

    // `save`: "Save password" is ticked first; without a keyring the dialog says at once that
    // the password cannot be kept.
    void LogIn(bool save = false)
    {
        Wait(QStringLiteral("login dialog"), 60000, [](QString& why) {
            why = QStringLiteral("no \"Login\" dialog");
            return VisibleWindow(QStringLiteral("Login")) != nullptr;
        });
        if (save) {
            Act(QStringLiteral("tick Save password"), [] {
                if (auto* box = Child<QAbstractButton>(VisibleWindow(QStringLiteral("Login")), QStringLiteral("1002")))
                    if (!box->isChecked())
                        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            });
            Wait(QStringLiteral("no keyring told in the login dialog"), 10000, [](QString& why) {
                QWidget* dlg = VisibleWindow(QStringLiteral("Login"));
                auto* note = Child<QLabel>(dlg, QStringLiteral("KeyringNote"));
                why = QStringLiteral("the dialog does not say the password cannot be kept");
                return note && note->isVisible() && dlg->rect().contains(note->geometry());
            });
        }
        Act(QStringLiteral("type the login"), [] {
            QWidget* dlg = VisibleWindow(QStringLiteral("Login"));
            auto* name = Child<QLineEdit>(dlg, QStringLiteral("1000"));
            auto* password = Child<QLineEdit>(dlg, QStringLiteral("1001"));
            if (!name || !password)
                return;
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("e2e"));
            password->selectAll();
            QTest::keyClicks(password, QStringLiteral("secret"));
            if (auto* ok = Child<QPushButton>(dlg, QStringLiteral("1")))
                QTest::mouseClick(ok, Qt::LeftButton);
        });
        Wait(QStringLiteral("logged in"), 30000, [](QString& why) {
            why = QStringLiteral("the login dialog stays");
            return !VisibleWindow(QStringLiteral("Login"));
        });
    }

    // The login name kept from the last start is filled in and the cursor stands in the
    // password: the password typed at once, then Enter, logs in.
    void LogInWithTheNameKept()
    {
        Wait(QStringLiteral("login dialog with the name kept"), 60000, [](QString& why) {
            QWidget* dlg = VisibleWindow(QStringLiteral("Login"));
            auto* name = Child<QLineEdit>(dlg, QStringLiteral("1000"));
            auto* password = Child<QLineEdit>(dlg, QStringLiteral("1001"));
            QWidget* focus = QApplication::focusWidget();
            why = dlg ? QStringLiteral("the name reads \"%1\", the cursor is in \"%2\"")
                            .arg(name ? name->text() : QString(), focus ? focus->objectName() : QString())
                      : QStringLiteral("no \"Login\" dialog");
            return name && password && name->text() == QLatin1String("e2e") && focus == password;
        });
        Act(QStringLiteral("type the password where the cursor is, then Enter"), [] {
            if (QWidget* at = QApplication::focusWidget()) {
                QTest::keyClicks(at, QStringLiteral("secret"));
                QTest::keyClick(at, Qt::Key_Return);
            }
        });
        Wait(QStringLiteral("logged in"), 30000, [](QString& why) {
            why = QStringLiteral("the login dialog stays");
            return !VisibleWindow(QStringLiteral("Login"));
        });
    }

    void MainWindowShown()
    {
        Wait(QStringLiteral("main window shown"), 20000, [](QString& why) {
            QMainWindow* main = MainWindow();
            if (!main) {
                why = QStringLiteral("no main window");
                return false;
            }
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            why = QStringLiteral("visible %1, minimised %2, exposed %3, geometry %4,%5 %6x%7")
                      .arg(main->isVisible())
                      .arg(main->isMinimized())
                      .arg(main->windowHandle() && main->windowHandle()->isExposed())
                      .arg(main->x())
                      .arg(main->y())
                      .arg(main->width())
                      .arg(main->height());
            return main->isVisible() && !main->isMinimized() && main->windowHandle() && main->windowHandle()->isExposed() &&
                   screen.intersects(main->frameGeometry()) && main->width() > 200 && main->height() > 200;
        });
    }

    void Quit()
    {
        Menu(QStringLiteral("File"), QStringLiteral("Exit"));
        // The process ends by itself; a program that stays is ended by the script's bound.
        Wait(QStringLiteral("quitting"), 60000, [](QString& why) {
            why = QStringLiteral("the program did not end after Exit");
            return false;
        });
    }

    // The chart of `symbol` among the visible ones; null when none.
    static QWidget* ChartOf(const QString& symbol)
    {
        for (QWidget* c : Charts())
            if (ChartValue(c).startsWith(symbol))
                return c;
        return nullptr;
    }

    // The menu bar's menu of that title, opened by a click on it.
    QMenu* OpenBarMenu(const QString& top)
    {
        QMainWindow* main = MainWindow();
        QMenuBar* bar = main ? main->findChild<QMenuBar*>() : nullptr;
        if (!bar)
            return nullptr;
        for (QAction* a : bar->actions())
            if (Plain(a->text()) == top && a->menu()) {
                if (!a->menu()->isVisible())
                    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
                return a->menu();
            }
        return nullptr;
    }

    // A right click on an empty spot of the chart opens its menu (a click that lands on an
    // object opens the object's: it is closed and the next spot tried); then the item.
    void ChartMenu(const QString& symbol, const QString& item)
    {
        Act(QStringLiteral("right-click the chart of ") + symbol, [this, symbol] { RightClickChart(symbol); });
        Wait(QStringLiteral("chart menu of ") + symbol, 15000, [this, symbol, item](QString& why) {
            why = QStringLiteral("no chart menu with ") + item;
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup)
                return false;
            if (popup->objectName() != QLatin1String("247")) {
                popup->close();
                ++m_spot;
                QTimer::singleShot(0, this, [this, symbol] { RightClickChart(symbol); });
                return false;
            }
            m_menu = popup;
            m_item = MenuItem(popup, item);
            return m_item != nullptr;
        });
        Act(QStringLiteral("click ") + item, [this] {
            if (m_menu && m_item)
                QTest::mouseClick(m_menu, Qt::LeftButton, {}, m_menu->actionGeometry(m_item).center());
        });
    }
    void RightClickChart(const QString& symbol)
    {
        QWidget* chart = ChartOf(symbol);
        if (!chart)
            return;
        const QPoint spots[] = {{chart->width() / 2, 14}, {chart->width() / 3, chart->height() / 2},
                                {40, 30}, {chart->width() / 4, chart->height() - 60}, {chart->width() / 2, chart->height() / 2}};
        const QPoint at = spots[m_spot % int(std::size(spots))];
        QTest::mouseClick(chart, Qt::RightButton, {}, at);
    }

    // The file dialog of a template command: the file is chosen as typed, then the condition.
    void ChooseFile(const QString& name, const QString& file, std::function<bool()> done)
    {
        Wait(QStringLiteral("file dialog for ") + name, 10000, [](QString& why) {
            why = QStringLiteral("no file dialog");
            return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr;
        });
        Act(QStringLiteral("choose ") + QFileInfo(file).fileName(), [file] {
            // The name put into its field, then Enter, as a user does.
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (auto* name = Child<QLineEdit>(dlg, QStringLiteral("fileNameEdit"))) {
                name->setFocus();
                name->setText(file);
                QTest::keyClick(name, Qt::Key_Return);
            }
        });
        Wait(name, 15000, [done](QString& why) {
            // A template is never locked here.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    if (box->text() == QLatin1String("Lock this Template?")) {
                        if (QAbstractButton* no = box->button(QMessageBox::No))
                            no->click();
                        return false;
                    }
                    why = QStringLiteral("a message: ") + box->text();
                    return false;
                }
            why = QStringLiteral("not done");
            return done();
        });
    }

    // The layers window shows the chart of `symbol` with at least `objects` in its first pane.
    bool LayersShow(const QString& symbol, int objects)
    {
        auto* list = Child<QTreeWidget>(VisibleWindow(QStringLiteral("Layers")), QStringLiteral("1019"));
        if (!list || list->topLevelItemCount() == 0 || list->topLevelItem(0)->childCount() < objects)
            return false;
        for (int i = 0; i < list->topLevelItem(0)->childCount(); ++i)
            if (list->topLevelItem(0)->child(i)->text(0).startsWith(symbol))
                return true;
        return false;
    }

    // File > New Chart... of `symbol`.
    void OpenChart(const QString& symbol)
    {
        Menu(QStringLiteral("File"), QStringLiteral("New Chart..."));
        Wait(QStringLiteral("new chart dialog"), 10000, [](QString& why) {
            why = QStringLiteral("no \"Choose Symbol and Timeframe\" dialog");
            return VisibleWindow(QStringLiteral("Choose Symbol and Timeframe")) != nullptr;
        });
        Act(QStringLiteral("choose ") + symbol, [symbol] {
            QWidget* dlg = VisibleWindow(QStringLiteral("Choose Symbol and Timeframe"));
            if (auto* edit = Child<QLineEdit>(dlg, QStringLiteral("1022"))) {
                edit->selectAll();
                QTest::keyClicks(edit, symbol);
            }
            if (auto* ok = Child<QPushButton>(dlg, QStringLiteral("1")))
                QTest::mouseClick(ok, Qt::LeftButton);
        });
        Wait(QStringLiteral("chart window of ") + symbol, 20000, [symbol](QString& why) {
            why = QStringLiteral("no chart of ") + symbol;
            return ChartOf(symbol) && !VisibleWindow(QStringLiteral("Choose Symbol and Timeframe"));
        });
    }

    // "Add Indicator..." from the chart's menu; typing narrows the list; Moving Average is added.
    void AddIndicatorThroughTheDialog()
    {
        ChartMenu(m_symbol, QStringLiteral("Add Indicator\u2026"));
        Wait(QStringLiteral("add indicator dialog"), 10000, [](QString& why) {
            why = QStringLiteral("no \"Add Indicator\" dialog");
            return VisibleWindow(QStringLiteral("Add Indicator")) != nullptr;
        });
        Act(QStringLiteral("type moving"), [] {
            if (auto* filter = Child<QLineEdit>(VisibleWindow(QStringLiteral("Add Indicator")), QStringLiteral("IndicatorFilter")))
                QTest::keyClicks(filter, QStringLiteral("moving"));
        });
        Wait(QStringLiteral("indicators filtered"), 10000, [](QString& why) {
            auto* tree = Child<QTreeWidget>(VisibleWindow(QStringLiteral("Add Indicator")), QStringLiteral("1035"));
            why = QStringLiteral("the list is not narrowed to the names with \"moving\"");
            if (!tree)
                return false;
            QTreeWidgetItem* average = nullptr;
            int shown = 0;
            for (int b = 0; b < tree->topLevelItemCount(); ++b)
                for (int i = 0; i < tree->topLevelItem(b)->childCount(); ++i) {
                    QTreeWidgetItem* entry = tree->topLevelItem(b)->child(i);
                    if (tree->topLevelItem(b)->isHidden() || entry->isHidden())
                        continue;
                    ++shown;
                    if (!entry->text(0).contains(QStringLiteral("moving"), Qt::CaseInsensitive))
                        return false;
                    if (entry->text(0) == QLatin1String("Moving Average"))
                        average = entry;
                }
            if (!average || shown > 12)
                return false;
            tree->setCurrentItem(average);
            return true;
        });
        Act(QStringLiteral("click Add"), [] {
            if (auto* add = Child<QPushButton>(VisibleWindow(QStringLiteral("Add Indicator")), QStringLiteral("1")))
                QTest::mouseClick(add, Qt::LeftButton);
        });
        Wait(QStringLiteral("indicator on the chart"), 15000, [this](QString& why) {
            // A sheet the new indicator opens is left as it is.
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                modal && modal->windowTitle() != QLatin1String("Add Indicator"))
                modal->accept();
            why = QStringLiteral("the layers do not list the indicator");
            return LayersShow(m_symbol, 2);
        });
        CloseDialog(QStringLiteral("Add Indicator"), QStringLiteral("close the dialog"),
                    QStringLiteral("add indicator dialog closed"));
    }

    // Cancel of the dialog of that title, then it must have gone.
    void CloseDialog(const QString& title, const QString& act, const QString& closed)
    {
        Act(act, [title] {
            if (auto* dlg = qobject_cast<QDialog*>(VisibleWindow(title)))
                dlg->reject();
        });
        Wait(closed, 10000, [title](QString& why) {
            why = QStringLiteral("the dialog stays");
            return !VisibleWindow(title);
        });
    }

    void First()
    {
        LogIn(true);
        MainWindowShown();
        // No keyring here: the user is told once that the password is not kept.
        Wait(QStringLiteral("keyring notice"), 15000, [](QString& why) {
            QMainWindow* main = MainWindow();
            const QString shown = main ? main->statusBar()->currentMessage() : QString();
            why = QStringLiteral("the status bar says \"%1\"").arg(shown);
            return shown.contains(QLatin1String("keyring"));
        });
        // A first start shows what is new once the main window is up; the user closes it.
        const QString guide = QStringLiteral("New version description");
        Wait(QStringLiteral("new-version guide shown"), 15000, [guide](QString& why) {
            why = QStringLiteral("no window \"%1\"").arg(guide);
            return VisibleWindow(guide) != nullptr;
        });
        Act(QStringLiteral("close the guide"), [guide] {
            if (QWidget* w = VisibleWindow(guide))
                w->close();
        });
        Wait(QStringLiteral("guide closed"), 5000, [guide](QString& why) {
            why = QStringLiteral("the guide stays");
            return VisibleWindow(guide) == nullptr;
        });
        OpenChart(m_symbol);
        // Live prices: the last price the chart shows is a number, and it moves.
        Wait(QStringLiteral("live prices"), 90000, [this](QString& why) {
            const std::vector<QWidget*> charts = Charts();
            const QString value = charts.empty() ? QString() : ChartValue(charts.front());
            const QString price = value.section(QStringLiteral(": "), 1);
            bool number = false;
            price.toDouble(&number);
            why = QStringLiteral("the chart shows \"%1\", first seen \"%2\"").arg(value, m_firstPrice);
            if (!number)
                return false;
            if (m_firstPrice.isEmpty())
                m_firstPrice = value;
            return value != m_firstPrice;
        });
        AlertOnHorizontalLine();
        FiveOscillators();
        TiledPanesKeepTheirText();
        ObjectsManagerOpensSheets();
        Menu(QStringLiteral("View"), QStringLiteral("Layers"));
        Wait(QStringLiteral("layers window"), 10000, [this](QString& why) {
            why = QStringLiteral("no Layers window listing the chart's series");
            QWidget* layers = VisibleWindow(QStringLiteral("Layers"));
            auto* list = Child<QTreeWidget>(layers, QStringLiteral("1019"));
            // Panes are the top rows, their objects below them.
            if (!list || list->topLevelItemCount() == 0 || list->topLevelItem(0)->childCount() == 0)
                return false;
            m_row = list->topLevelItem(0)->child(0);
            if (!m_row->text(0).startsWith(m_symbol)) {
                why = QStringLiteral("the first object is ") + m_row->text(0);
                return false;
            }
            m_list = list;
            return true;
        });
        // Its menu, as a right click opens it, then "Properties…".
        Act(QStringLiteral("right-click the main series"), [this] {
            if (!m_list || !m_row)
                return;
            const QPoint at = m_list->visualItemRect(m_row).center();
            QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, at);
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, m_list->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(m_list->viewport(), &menu);
        });
        Wait(QStringLiteral("series menu"), 10000, [this](QString& why) {
            why = QStringLiteral("no menu with \"Properties\u2026\"");
            m_menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            m_item = MenuItem(m_menu, QStringLiteral("Properties\u2026"));
            return m_item != nullptr;
        });
        Act(QStringLiteral("click Properties"), [this] {
            if (m_menu && m_item)
                QTest::mouseClick(m_menu, Qt::LeftButton, {}, m_menu->actionGeometry(m_item).center());
        });
        Wait(QStringLiteral("main series sheet"), 10000, [](QString& why) {
            why = QStringLiteral("no \"Data Settings\" sheet");
            return VisibleWindow(QStringLiteral("Data Settings")) != nullptr;
        });
        DataSettingsTakeZero();
        CloseDialog(QStringLiteral("Data Settings"), QStringLiteral("close the sheet"), QStringLiteral("sheet closed"));
        LayersOpenSheets();
        Menu(QStringLiteral("File"), QStringLiteral("Print Preview"));
        // Printer or not, the preview takes the MDI area's place and shows the page.
        Wait(QStringLiteral("print preview shows a page"), 15000, [](QString& why) {
            QMainWindow* main = MainWindow();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    why = QStringLiteral("a message: ") + box->text();
                    return false;
                }
            auto* preview = main ? main->findChild<QPrintPreviewWidget*>() : nullptr;
            why = QStringLiteral("no preview");
            return preview && preview->isVisible() && preview->pageCount() >= 1;
        });
        ToolWindowsStepAsideForThePreview();
        Act(QStringLiteral("close the preview"), [] {
            if (QAbstractButton* close = ButtonTexted(MainWindow(), QStringLiteral("Close")))
                close->click();
        });
        Wait(QStringLiteral("preview closed"), 10000, [](QString& why) {
            QMainWindow* main = MainWindow();
            auto* preview = main ? main->findChild<QPrintPreviewWidget*>() : nullptr;
            why = QStringLiteral("the preview stays");
            return main && !(preview && preview->isVisible()) && main->findChild<QMdiArea*>()->isVisible();
        });
        ToolWindowsBackAfterThePreview(QStringLiteral("Layers"));
        AddIndicatorThroughTheDialog();
        SearchByShortNames();
        // A template saved from the chart's menu gives another chart the same indicator.
        const QString templateFile = m_out + QStringLiteral("/e2e-template.kct");
        ChartMenu(m_symbol, QStringLiteral("Save Chart as Template..."));
        ChooseFile(QStringLiteral("template saved"), templateFile,
                   [templateFile] { return QFile::exists(templateFile) && QFile(templateFile).size() > 0; });
        OpenChart(m_second);
        NewChartsOpenApart(m_symbol, m_second);
        ReplicateOpensOverTheArea(m_second);
        ChartMenu(m_second, QStringLiteral("Apply Template to Chart\u2026"));
        ChooseFile(QStringLiteral("template applied"), templateFile, [this] {
            return LayersShow(m_second, 2);
        });
        // The Window menu lists both charts.
        Wait(QStringLiteral("open menu Window"), 10000, [this](QString& why) {
            why = QStringLiteral("no Window menu listing both charts");
            QMenu* menu = OpenBarMenu(QStringLiteral("Window"));
            if (!menu || !menu->isVisible())
                return false;
            const QStringList items = ItemTexts(menu);
            why = QStringLiteral("the Window menu lists ") + items.join(QStringLiteral(", "));
            if (items.filter(QRegularExpression(QStringLiteral("^1 ") + m_symbol)).isEmpty() ||
                items.filter(QRegularExpression(QStringLiteral("^2 ") + m_second)).isEmpty())
                return false;
            // A popup is not yet on the screen's picture when it opens: the menu's own.
            menu->grab().save(m_out + QStringLiteral("/first-window-menu.png"));
            return true;
        });
        Act(QStringLiteral("close the Window menu"), [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        // News opens inside the window, whole.
        Menu(QStringLiteral("Market"), QStringLiteral("News"));
        Wait(QStringLiteral("news window on screen"), 10000, [](QString& why) {
            QMainWindow* main = MainWindow();
            auto* mdi = main ? main->findChild<QMdiArea*>() : nullptr;
            why = QStringLiteral("no News window");
            if (!mdi)
                return false;
            for (QMdiSubWindow* sub : mdi->subWindowList())
                if (sub->isVisible() && sub->windowTitle().startsWith(QStringLiteral("News"))) {
                    why = QStringLiteral("the News window at %1,%2 %3x%4 leaves the area %5x%6")
                              .arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height())
                              .arg(mdi->viewport()->width()).arg(mdi->viewport()->height());
                    return mdi->viewport()->rect().contains(sub->geometry());
                }
            return false;
        });
        NewsBodyApartFromTheList();
        Act(QStringLiteral("close the News window"), [] {
            if (auto* mdi = MainWindow()->findChild<QMdiArea*>())
                for (QMdiSubWindow* sub : mdi->subWindowList())
                    if (sub->windowTitle().startsWith(QStringLiteral("News")))
                        sub->close();
        });
        // The program's own help, in a window of its own.
        Menu(QStringLiteral("Help"), QStringLiteral("Help Index"));
        Wait(QStringLiteral("help shown"), 10000, [this](QString& why) {
            why = QStringLiteral("no help window with its contents");
            QWidget* help = VisibleWindow(QStringLiteral("Kavel Halvora Help"));
            auto* browser = help ? help->findChild<QTextBrowser*>() : nullptr;
            if (!browser || !browser->toPlainText().contains(QStringLiteral("Contents")))
                return false;
            // Just shown, it may not be painted on the screen's picture yet: the window's own.
            help->grab().save(m_out + QStringLiteral("/first-help-window.png"));
            return true;
        });
        Act(QStringLiteral("close the help"), [] {
            if (QWidget* help = VisibleWindow(QStringLiteral("Kavel Halvora Help")))
                help->close();
        });
        DragSymbolsOutOfTheTree();
        // The tool windows that kept the program running after Exit, all open.
        Menu(QStringLiteral("View"), QStringLiteral("Portfolios"));
        Menu(QStringLiteral("View"), QStringLiteral("Alerts"));
        Menu(QStringLiteral("View"), QStringLiteral("Traffic Light"));
        Wait(QStringLiteral("portfolios, alerts and traffic light open"), 10000, [](QString& why) {
            QWidget* portfolios = VisibleWindow(QStringLiteral("Portolios"));
            QWidget* alerts = VisibleWindow(QStringLiteral("Alerts"));
            QWidget* light = VisibleWindow(QStringLiteral("Traffic Light"));
            why = QStringLiteral("portfolios %1, alerts %2, traffic light %3").arg(!!portfolios).arg(!!alerts).arg(!!light);
            if (!portfolios || !alerts || !light)
                return false;
            if (portfolios->frameGeometry().intersects(alerts->frameGeometry())) {
                why = QStringLiteral("alerts and portfolios overlap");
                return false;
            }
            auto* note = light->findChild<QLabel*>(QStringLiteral("EmptyNote"));
            why = QStringLiteral("the empty traffic light does not say how rows are added");
            return note && note->isVisible();
        });
        PortfolioPositionInTheSession();
        PriceAlertAtOneAndAHalf();
        ChartMenu(m_second, QStringLiteral("Replicate"));
        FloatingChartAboveTheMainWindow(QStringLiteral("after Replicate"));
        BringToFrontBeforeTheEnd(m_symbol);
        Wait(QStringLiteral("remember the window"), 1000, [this](QString&) {
            QFile f(m_out + QStringLiteral("/state.txt"));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
                return false;
            f.write(WindowState(MainWindow()).join(u'\n').toUtf8() + '\n');
            return true;
        });
        Quit();
    }

    // A horizontal line from the tools toolbar, clicked at the top of the chart's price pane
    // (above every bar the chart shows, so at or above the price); "Set Alert" in its context menu;
    // "Below Value" in the tool alert's dialog; the alert fires and its pop-up shows.
    void AlertOnHorizontalLine()
    {
        Wait(QStringLiteral("tools toolbar"), 10000, [this](QString& why) {
            why = QStringLiteral("no visible toolbar button \"Horizontal Line\"");
            QMainWindow* main = MainWindow();
            for (QToolBar* bar : main ? main->findChildren<QToolBar*>() : QList<QToolBar*>())
                for (QAction* a : bar->actions())
                    if (bar->isVisible() && Plain(a->text()) == QLatin1String("Horizontal Line"))
                        if (QWidget* button = bar->widgetForAction(a); button && button->isVisible()) {
                            m_button = button;
                            return true;
                        }
            return false;
        });
        Act(QStringLiteral("click Horizontal Line"), [this] {
            if (m_button)
                QTest::mouseClick(m_button, Qt::LeftButton);
        });
        Act(QStringLiteral("place the line"), [this] {
            const std::vector<QWidget*> charts = Charts();
            if (charts.empty())
                return;
            m_chart = charts.front();
            m_linePoint = QPoint(m_chart->width() * 3 / 10, 3);
            QTest::mouseMove(m_chart, m_linePoint);
            QTest::mouseClick(m_chart, Qt::LeftButton, {}, m_linePoint);
        });
        // The right click opens the line's menu; where a bar is hit too, the chart first asks
        // which object is meant, and the line is picked there.
        Wait(QStringLiteral("line menu"), 15000, [this](QString& why) {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup) {
                if (m_chart && !m_menuAsked) {
                    m_menuAsked = true;
                    QTimer::singleShot(0, this, [this] {
                        if (m_chart)
                            QTest::mouseClick(m_chart, Qt::RightButton, {}, m_linePoint);
                    });
                }
                why = QStringLiteral("no menu after a right click on the line");
                return false;
            }
            if (QAction* set = MenuItem(popup, QStringLiteral("Set Alert"))) {
                why = QStringLiteral("\"Set Alert\" is grey");
                m_menu = popup;
                m_item = set;
                return set->isEnabled();
            }
            for (QAction* a : popup->actions())
                if (Plain(a->text()).startsWith(QLatin1String("Hor"))) {
                    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(a).center());
                    m_menuAsked = false;  // selected: the next right click opens its menu
                    why = QStringLiteral("the line was picked; its menu comes next");
                    return false;
                }
            why = QStringLiteral("a menu without the line: ") + ItemTexts(popup).join(QStringLiteral(", "));
            popup->close();
            return false;
        });
        Act(QStringLiteral("click Set Alert"), [this] {
            if (m_menu && m_item)
                QTest::mouseClick(m_menu, Qt::LeftButton, {}, m_menu->actionGeometry(m_item).center());
        });
        Wait(QStringLiteral("tool alert dialog"), 10000, [this](QString& why) {
            why = QStringLiteral("no \"Tool Alert Settings\" dialog");
            m_dialog = qobject_cast<QDialog*>(VisibleWindow(QStringLiteral("Tool Alert Settings")));
            return m_dialog != nullptr;
        });
        Act(QStringLiteral("set the alert below the line"), [this] {
            if (!m_dialog)
                return;
            if (auto* condition = Child<QComboBox>(m_dialog, QStringLiteral("1469")))
                condition->setCurrentIndex(condition->findText(QStringLiteral("Below Value")));
            if (auto* ok = Child<QPushButton>(m_dialog, QStringLiteral("1")))
                QTest::mouseClick(ok, Qt::LeftButton);
        });
        Wait(QStringLiteral("the alert fires"), 60000, [this](QString& why) {
            why = QStringLiteral("no alert pop-up");
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w);
                    box && box->isVisible() && box->windowTitle() == QLatin1String("Kavel Alert Notification")) {
                    if (!box->text().contains(QLatin1String("Alert executed"))) {
                        why = QStringLiteral("a pop-up saying ") + box->text();
                        return false;
                    }
                    m_box = box;
                    return true;
                }
            return false;
        });
        Act(QStringLiteral("close the pop-up"), [this] {
            if (m_box)
                m_box->accept();
            m_box = nullptr;
        });
        Wait(QStringLiteral("pop-up closed"), 10000, [](QString& why) {
            why = QStringLiteral("the pop-up stays");
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QMessageBox*>(w) && w->isVisible())
                    return false;
            return true;
        });
    }

    // The toolbar's "Add Indicator" button on the chart, five oscillators added one after
    // another in the dialog, then the panes as the screen shows them: the price pane keeps
    // half of the chart.
    void FiveOscillators()
    {
        Act(QStringLiteral("click Add Indicator"), [] {
            QMainWindow* main = MainWindow();
            for (QToolBar* bar : main ? main->findChildren<QToolBar*>() : QList<QToolBar*>())
                for (QAction* a : bar->actions())
                    if (Plain(a->text()).startsWith(QLatin1String("Add Indicator")) && bar->widgetForAction(a)) {
                        QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
                        return;
                    }
        });
        Wait(QStringLiteral("add indicator dialog"), 10000, [](QString& why) {
            why = QStringLiteral("no \"Add Indicator\" dialog");
            return VisibleWindow(QStringLiteral("Add Indicator")) != nullptr;
        });
        const QString names[] = {QStringLiteral("RSI (Relative Strength Index)"), QStringLiteral("MACD"),
                                 QStringLiteral("Stochastic (Fast/Slow)"), QStringLiteral("CCI (Commodity Channel Index)"),
                                 QStringLiteral("Momentum")};
        int added = 0;
        for (const QString& name : names) {
            ++added;
            Wait(QStringLiteral("add ") + name, 10000, [name, added](QString& why) {
                QWidget* dlg = VisibleWindow(QStringLiteral("Add Indicator"));
                QComboBox* areas = nullptr;
                for (QComboBox* c : dlg ? dlg->findChildren<QComboBox*>() : QList<QComboBox*>())
                    if (c->findText(QStringLiteral("New area")) >= 0)
                        areas = c;
                // The price pane, the panes added so far and "New area".
                if (areas && areas->count() == added + 2)
                    return true;
                why = QStringLiteral("no new pane for ") + name;
                if (!areas || areas->count() != added + 1)
                    return false;
                // The entry in its branch of the indicators (the list of what they apply to has no
                // branches, and names the indicators added so far).
                for (QTreeWidget* tree : dlg->findChildren<QTreeWidget*>())
                    for (QTreeWidgetItem* item : tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive)) {
                        if (!item->parent())
                            continue;
                        tree->scrollToItem(item);
                        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
                        if (tree->currentItem() == item)
                            if (QAbstractButton* add = ButtonTexted(dlg, QStringLiteral("Add")); add && add->isEnabled())
                                QTest::mouseClick(add, Qt::LeftButton);
                        return false;
                    }
                return false;
            });
        }
        Act(QStringLiteral("close the dialog"), [] {
            if (QAbstractButton* close = ButtonTexted(VisibleWindow(QStringLiteral("Add Indicator")), QStringLiteral("Close")))
                QTest::mouseClick(close, Qt::LeftButton);
        });
        Wait(QStringLiteral("five oscillators"), 15000, [](QString& why) {
            if (VisibleWindow(QStringLiteral("Add Indicator"))) {
                why = QStringLiteral("the dialog stays");
                return false;
            }
            const std::vector<QWidget*> charts = Charts();
            if (charts.empty()) {
                why = QStringLiteral("no chart");
                return false;
            }
            // Pane tops and the time axis are rows of the frame colour across the plot.
            const QImage img = charts.front()->grab().toImage();
            const QRgb frame = qRgb(0x32, 0x32, 0x32);
            std::vector<int> rows;
            for (int y = 0; y < img.height(); ++y) {
                int on = 0, all = 0;
                for (int x = 10; x < img.width() - 80; ++x, ++all)
                    on += img.pixel(x, y) == frame;
                if (all > 0 && on * 10 >= all * 9 && (rows.empty() || rows.back() + 1 < y))
                    rows.push_back(y);
            }
            why = QStringLiteral("%1 pane edges").arg(rows.size());
            if (rows.size() < 7)
                return false;
            // The last six rows are the five oscillators' tops and the time axis; a horizontal
            // line in the price pane is drawn in the frame colour too and counts above them.
            const int price = rows[rows.size() - 6] - rows[0], chart = rows.back() - rows[0];
            why = QStringLiteral("the price pane is %1 of %2 px").arg(price).arg(chart);
            return 2 * price >= chart - 2;
        });
    }

    // The chart with the five oscillators among four charts tiled two by two (Window > Tile
    // Horizontally), then once more in a main window too small for all its panes. The text each
    // chart drew, as it records it, reads the screen: every text lies whole in a pane or the
    // time axis and no two meet; every pane has its least height, or, in the small window, the
    // price pane stays readable. The three charts opened for it are closed again and the chart's
    // window put back as it was.
    void TiledPanesKeepTheirText()
    {
        const QStringList others = {QStringLiteral("USDJPY"), QStringLiteral("USDCHF"), QStringLiteral("AUDUSD")};
        Act(QStringLiteral("remember the chart's window"), [this] {
            if (QMdiSubWindow* sub = SubWindowOf(m_symbol)) {
                m_chartGeometry = sub->geometry();
                m_chartState = sub->windowState();
            }
        });
        for (const QString& symbol : others)
            OpenChart(symbol);
        Menu(QStringLiteral("Window"), QStringLiteral("Tile Horizontally"));
        Wait(QStringLiteral("four charts two by two"), 15000, [](QString& why) {
            QMainWindow* main = MainWindow();
            auto* mdi = main ? main->findChild<QMdiArea*>() : nullptr;
            if (!mdi)
                return false;
            QList<int> xs, ys;
            for (QMdiSubWindow* sub : mdi->subWindowList())
                if (sub->isVisible()) {
                    xs.push_back(sub->x());
                    ys.push_back(sub->y());
                }
            why = QStringLiteral("%1 windows at x %2 and y %3").arg(xs.size()).arg(ListOf(xs), ListOf(ys));
            std::sort(xs.begin(), xs.end());
            std::sort(ys.begin(), ys.end());
            xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
            ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
            return xs.size() == 2 && ys.size() == 2 && Charts().size() == 4;
        });
        LineOnThePrice(others.back());
        Wait(QStringLiteral("tiled panes keep their text"), 20000,
             [this](QString& why) { return PanesKeepTheirText(why, false); });
        Wait(QStringLiteral("tiled charts show their values on their levels"), 20000,
             [](QString& why) { return ValuesOnTheirLevels(why); });
        Act(QStringLiteral("make the main window small"), [this] {
            QMainWindow* main = MainWindow();
            m_mainGeometry = main->normalGeometry();
            m_mainState = main->windowState();
            main->showNormal();
            main->setGeometry(QRect(main->geometry().topLeft(), QSize(840, 660)));
        });
        Wait(QStringLiteral("main window small"), 10000, [](QString& why) {
            QMainWindow* main = MainWindow();
            why = QStringLiteral("the main window is %1x%2").arg(main->width()).arg(main->height());
            return main->width() <= 860 && main->height() <= 680;
        });
        Menu(QStringLiteral("Window"), QStringLiteral("Tile Horizontally"));
        Wait(QStringLiteral("small tiled panes keep their text"), 20000,
             [this](QString& why) { return PanesKeepTheirText(why, true); });
        Wait(QStringLiteral("small tiled charts show their values on their levels"), 20000,
             [](QString& why) { return ValuesOnTheirLevels(why); });
        Act(QStringLiteral("restore the main window"), [this] {
            QMainWindow* main = MainWindow();
            main->setGeometry(m_mainGeometry);
            main->setWindowState(m_mainState);
        });
        Act(QStringLiteral("close the three charts"), [others] {
            for (const QString& symbol : others)
                if (QMdiSubWindow* sub = SubWindowOf(symbol))
                    sub->close();
        });
        Wait(QStringLiteral("three charts closed"), 10000, [this](QString& why) {
            why = QStringLiteral("%1 charts open").arg(Charts().size());
            return Charts().size() == 1 && ChartOf(m_symbol);
        });
        Act(QStringLiteral("put the chart's window back"), [this] {
            if (QMdiSubWindow* sub = SubWindowOf(m_symbol)) {
                sub->setWindowState(m_chartState);
                if (!(m_chartState & Qt::WindowMaximized))
                    sub->setGeometry(m_chartGeometry);
            }
        });
    }

    static QMdiSubWindow* SubWindowOf(const QString& symbol)
    {
        QMainWindow* main = MainWindow();
        if (auto* mdi = main ? main->findChild<QMdiArea*>() : nullptr)
            for (QMdiSubWindow* sub : mdi->subWindowList())
                if (sub->windowTitle().startsWith(symbol))
                    return sub;
        return nullptr;
    }

    static QString ListOf(const QList<int>& values)
    {
        QStringList t;
        for (int v : values)
            t.push_back(QString::number(v));
        return t.join(u',');
    }
    static QString RectText(const QRect& r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    // What every chart drew at its present size (its "textLayout" property: its panes, time
    // axis and the cell of every text of its last paint) keeps each text whole in one of them,
    // apart from every other; the chart of the oscillators has its six panes of their least
    // height, or, `small`, its price pane readable.
    bool PanesKeepTheirText(QString& why, bool small)
    {
        const std::vector<QWidget*> charts = Charts();
        if (charts.size() != 4) {
            why = QStringLiteral("%1 charts").arg(charts.size());
            return false;
        }
        for (QWidget* chart : charts) {
            const QString name = ChartValue(chart).section(u' ', 0, 0);
            const QVariantMap layout = chart->property("textLayout").toMap();
            if (!layout.value(QStringLiteral("full")).toBool() || layout.value(QStringLiteral("size")).toSize() != chart->size()) {
                why = name + QStringLiteral(" is not painted at its size yet");
                chart->update();
                return false;
            }
            std::vector<QRect> regions;
            for (const QVariant& pane : layout.value(QStringLiteral("panes")).toList())
                regions.push_back(pane.toRect());
            const int panes = int(regions.size());
            regions.push_back(layout.value(QStringLiteral("axis")).toRect());
            std::vector<int> inPane(size_t(panes), 0);
            const QVariantList texts = layout.value(QStringLiteral("texts")).toList();
            for (qsizetype i = 0; i < texts.size(); ++i) {
                const QVariantMap t = texts[i].toMap();
                const QRect r = t.value(QStringLiteral("rect")).toRect();
                const QString text = t.value(QStringLiteral("text")).toString();
                if (t.value(QStringLiteral("cut")).toBool()) {
                    why = QStringLiteral("%1: \"%2\" at %3 is cut").arg(name, text, RectText(r));
                    return false;
                }
                const auto home = std::find_if(regions.begin(), regions.end(), [&](const QRect& g) { return g.contains(r); });
                if (home == regions.end()) {
                    why = QStringLiteral("%1: \"%2\" at %3 leaves its pane").arg(name, text, RectText(r));
                    return false;
                }
                if (home - regions.begin() < panes)
                    ++inPane[size_t(home - regions.begin())];
                for (qsizetype j = 0; j < i; ++j) {
                    const QVariantMap o = texts[j].toMap();
                    if (o.value(QStringLiteral("rect")).toRect().intersects(r)) {
                        why = QStringLiteral("%1: \"%2\" at %3 overprints \"%4\" at %5")
                                  .arg(name, text, RectText(r), o.value(QStringLiteral("text")).toString(),
                                       RectText(o.value(QStringLiteral("rect")).toRect()));
                        return false;
                    }
                }
            }
            if (!name.startsWith(m_symbol))
                continue;
            if (panes != 6) {
                why = QStringLiteral("%1 has %2 panes").arg(name).arg(panes);
                return false;
            }
            const int least = layout.value(QStringLiteral("leastPaneHeight")).toInt();
            const int readable = layout.value(QStringLiteral("readablePriceHeight")).toInt();
            const int price = layout.value(QStringLiteral("pricePane")).toInt();
            for (int i = 0; i < panes; ++i) {
                const int h = regions[size_t(i)].height();
                if (small ? i == price && h < readable : h < (i == price ? readable : least) || inPane[size_t(i)] == 0) {
                    why = QStringLiteral("%1: pane %2 is %3 px high with %4 texts (least %5, price pane %6)")
                              .arg(name).arg(i).arg(h).arg(inPane[size_t(i)]).arg(least).arg(readable);
                    return false;
                }
            }
        }
        return true;
    }

    // A horizontal line drawn from the tools toolbar right on the current price of `symbol`'s
    // chart, as a trader marks a level: its value label meets the current price's, which must
    // stay on its level all the same (ValuesOnTheirLevels).
    void LineOnThePrice(const QString& symbol)
    {
        struct Placing {
            QPointer<QWidget> chart, button;
            QPoint at;
            QImage before;
        };
        auto placing = std::make_shared<Placing>();
        Wait(QStringLiteral("the current price of ") + symbol, 20000, [symbol, placing](QString& why) {
            why = QStringLiteral("no chart of %1 with its current price").arg(symbol);
            QWidget* chart = ChartOf(symbol);
            if (!chart)
                return false;
            const QImage before = chart->grab().toImage();
            const QVariantMap layout = chart->property("textLayout").toMap();
            for (const QVariant& label : layout.value(QStringLiteral("labels")).toList()) {
                const QVariantMap l = label.toMap();
                if (l.value(QStringLiteral("own")).toBool() &&
                    l.value(QStringLiteral("pane")).toInt() == layout.value(QStringLiteral("pricePane")).toInt()) {
                    placing->chart = chart;
                    placing->before = before;
                    placing->at = QPoint(chart->width() * 2 / 5, l.value(QStringLiteral("level")).toInt());
                    return true;
                }
            }
            return false;
        });
        Act(QStringLiteral("click the title of ") + symbol, [symbol] {
            if (QMdiSubWindow* sub = SubWindowOf(symbol))
                QTest::mouseClick(sub, Qt::LeftButton, {}, QPoint(sub->width() / 2, 8));
        });
        Wait(QStringLiteral("Horizontal Line on the toolbar"), 10000, [symbol, placing](QString& why) {
            why = QStringLiteral("no visible toolbar button \"Horizontal Line\" with %1 active").arg(symbol);
            QMainWindow* main = MainWindow();
            auto* mdi = main ? main->findChild<QMdiArea*>() : nullptr;
            if (!mdi || mdi->activeSubWindow() != SubWindowOf(symbol))
                return false;
            for (QToolBar* bar : main->findChildren<QToolBar*>())
                for (QAction* a : bar->actions())
                    if (bar->isVisible() && Plain(a->text()) == QLatin1String("Horizontal Line"))
                        if (QWidget* button = bar->widgetForAction(a); button && button->isVisible()) {
                            placing->button = button;
                            return true;
                        }
            return false;
        });
        Act(QStringLiteral("draw a horizontal line on the price of ") + symbol, [placing] {
            if (!placing->button || !placing->chart)
                return;
            QTest::mouseClick(placing->button, Qt::LeftButton);
            QTest::mouseMove(placing->chart, placing->at);
            QTest::mouseClick(placing->chart, Qt::LeftButton, {}, placing->at);
        });
        // The line runs across the plot where the price was: most of that row has turned one
        // colour it was not.
        Wait(QStringLiteral("a line on the price of ") + symbol, 15000, [symbol, placing](QString& why) {
            why = QStringLiteral("no line across %1 at y %2").arg(symbol).arg(placing->at.y());
            if (!placing->chart)
                return false;
            const QImage now = placing->chart->grab().toImage();
            const int right = now.width() - 90;
            for (int y = placing->at.y() - 1; y <= placing->at.y() + 1; ++y) {
                if (y < 0 || y >= now.height() || y >= placing->before.height())
                    continue;
                QMap<QRgb, int> turned;
                for (int x = 10; x < right; ++x)
                    if (now.pixel(x, y) != placing->before.pixel(x, y))
                        ++turned[now.pixel(x, y)];
                for (int n : turned)
                    if (2 * n >= right - 10)
                        return true;
            }
            return false;
        });
    }

    // What a trader reads off every chart's price scales, from the chart as the screen shows it
    // and from what its last paint says it drew ("labels", "marks", "texts"): each pane's own
    // value label (the current price, an oscillator's value) is there wherever a label is, and
    // centred on its level (pressed into its pane at its edge, still covering the level), the
    // screen shows its box there; the current price is the price the chart tells, within a few
    // points; every other value label stays within its own height of its level and never swaps
    // places with a label of a value on its other side; no tick or edge of a scale meets a
    // number or any text not on a label's box.
    static bool ValuesOnTheirLevels(QString& why)
    {
        const std::vector<QWidget*> charts = Charts();
        for (QWidget* chart : charts) {
            const QImage img = chart->grab().toImage();
            const QString value = ChartValue(chart).section(QStringLiteral(" | "), 0, 0);
            const QString name = value.section(u' ', 0, 0), price = value.section(QStringLiteral(": "), 1);
            const QVariantMap layout = chart->property("textLayout").toMap();
            if (!layout.value(QStringLiteral("full")).toBool() || layout.value(QStringLiteral("size")).toSize() != chart->size()) {
                why = name + QStringLiteral(" is not painted at its size yet");
                chart->update();
                return false;
            }
            std::vector<QRect> panes;
            for (const QVariant& pane : layout.value(QStringLiteral("panes")).toList())
                panes.push_back(pane.toRect());
            const int pricePane = layout.value(QStringLiteral("pricePane")).toInt();
            const QVariantList labels = layout.value(QStringLiteral("labels")).toList();
            std::vector<QRect> boxes;
            bool priceShown = false;
            QStringList priceLabels;
            // Per pane: it shows a value label, it shows its own.
            std::vector<std::pair<bool, bool>> shows(panes.size());
            for (qsizetype i = 0; i < labels.size(); ++i) {
                const QVariantMap l = labels[i].toMap();
                const QRect box = l.value(QStringLiteral("box")).toRect();
                const int level = l.value(QStringLiteral("level")).toInt(), at = l.value(QStringLiteral("at")).toInt();
                const int pane = l.value(QStringLiteral("pane")).toInt();
                const QString text = l.value(QStringLiteral("text")).toString();
                const QString what = QStringLiteral("%1: the label \"%2\" of pane %3 drawn at %4 for its level %5")
                                         .arg(name, text).arg(pane).arg(at).arg(level);
                boxes.push_back(box);
                if (pane < 0 || pane >= int(panes.size())) {
                    why = what + QStringLiteral(" is in no pane");
                    return false;
                }
                const QRect& p = panes[size_t(pane)];
                shows[size_t(pane)].first = true;
                shows[size_t(pane)].second = shows[size_t(pane)].second || l.value(QStringLiteral("own")).toBool();
                const int half = l.value(QStringLiteral("reach")).toInt();
                if (l.value(QStringLiteral("own")).toBool()) {
                    const bool atEdge = box.top() <= p.top() || box.bottom() >= p.bottom();
                    // Beside a line's label the pane's own value gives way, within its reach.
                    const QRect onLevel = box.translated(0, level - at);
                    bool besideLine = false;
                    for (qsizetype j = 0; j < labels.size() && !besideLine; ++j) {
                        const QVariantMap o = labels[j].toMap();
                        besideLine = j != i && o.value(QStringLiteral("pane")).toInt() == pane &&
                                     !o.value(QStringLiteral("own")).toBool() &&
                                     o.value(QStringLiteral("box")).toRect().intersects(onLevel);
                    }
                    if (std::abs(at - level) > (atEdge || besideLine ? half : 1)) {
                        why = what + QStringLiteral(" is off its level");
                        return false;
                    }
                    // The screen shows a frame centred there: the same colour half a frame above
                    // and below, another between.
                    const int x = box.right() - 3;
                    const QRgb top = img.pixel(x, at - half), bottom = img.pixel(x, at + half), fill = img.pixel(x, at);
                    bool filled = top == bottom && fill != top;
                    for (int y = at - half + 1; y < at + half && filled; ++y)
                        filled = img.pixel(x, y) == fill || QColor(img.pixel(x, y)).value() > QColor(fill).value() + 40;
                    if (!filled) {
                        why = what + QStringLiteral(" shows no box centred at %1").arg(at);
                        return false;
                    }
                    if (pane == pricePane) {
                        // The price the chart tells is the bid's close; the label may show the
                        // mid or the ask, a few points away.
                        const qsizetype point = price.indexOf(u'.');
                        const double unit = std::pow(10.0, -(point < 0 ? 0 : price.size() - point - 1));
                        priceShown = priceShown || std::abs(text.toDouble() - price.toDouble()) <= 10 * unit;
                        priceLabels.push_back(text);
                    }
                } else if (std::abs(at - level) > box.height()) {
                    why = what + QStringLiteral(" is further than its height from its level");
                    return false;
                }
                for (qsizetype j = 0; j < i; ++j) {
                    const QVariantMap o = labels[j].toMap();
                    const int olevel = o.value(QStringLiteral("level")).toInt(), oat = o.value(QStringLiteral("at")).toInt();
                    if (o.value(QStringLiteral("pane")).toInt() == pane && olevel != level && (oat < at) != (olevel < level)) {
                        why = what + QStringLiteral(" swaps places with \"%1\" drawn at %2 for its level %3")
                                         .arg(o.value(QStringLiteral("text")).toString())
                                         .arg(oat)
                                         .arg(olevel);
                        return false;
                    }
                }
            }
            for (size_t i = 0; i < shows.size(); ++i)
                if (shows[i].first && !shows[i].second) {
                    why = QStringLiteral("%1: pane %2 shows value labels but not its own value").arg(name).arg(i);
                    return false;
                }
            if (!priceShown) {
                why = QStringLiteral("%1: no label of the current price %2 on the price pane (its own label: %3)")
                          .arg(name, price, priceLabels.join(u','));
                return false;
            }
            const QVariantList marks = layout.value(QStringLiteral("marks")).toList();
            for (const QVariant& t : layout.value(QStringLiteral("texts")).toList()) {
                const QRect r = t.toMap().value(QStringLiteral("rect")).toRect();
                if (std::any_of(boxes.begin(), boxes.end(), [&](const QRect& b) { return b.contains(r); }))
                    continue;
                for (const QVariant& m : marks)
                    if (m.toRect().intersects(r)) {
                        why = QStringLiteral("%1: a tick or edge at %2 crosses \"%3\" at %4")
                                  .arg(name, RectText(m.toRect()), t.toMap().value(QStringLiteral("text")).toString(), RectText(r));
                        return false;
                    }
            }
        }
        if (charts.empty()) {
            why = QStringLiteral("no chart");
            return false;
        }
        return true;
    }

    void Second()
    {
        LogInWithTheNameKept();
        // The first start ended with its tool windows open: this one is not turned away.
        MainWindowShown();
        SamePageAndChart();
        Wait(QStringLiteral("alerts and traffic light back"), 10000, [](QString& why) {
            why = QStringLiteral("the tool windows shown at the end of the first start are not back");
            return VisibleWindow(QStringLiteral("Alerts")) && VisibleWindow(QStringLiteral("Traffic Light"));
        });
        ToolWindowsAboveTheMainWindow();
        FrontChartInFrontAgain();
        // The layers window, left open by the first start, shows a chart the page brought back.
        Wait(QStringLiteral("layers show the chart"), 10000, [this](QString& why) {
            why = QStringLiteral("no Layers window listing a chart's series");
            return LayersShow(m_symbol, 1) || LayersShow(m_second, 1);
        });
        FloatingChartAboveTheMainWindow(QStringLiteral("after a restart"));
        FullScreenAndBack();
        Quit();
    }

    void Cancel()
    {
        CoreDumpsOff();
        Wait(QStringLiteral("login dialog"), 60000, [](QString& why) {
            why = QStringLiteral("no \"Login\" dialog");
            return VisibleWindow(QStringLiteral("Login")) != nullptr;
        });
        Act(QStringLiteral("cancel the login"), [] {
            if (auto* cancel = Child<QPushButton>(VisibleWindow(QStringLiteral("Login")), QStringLiteral("2")))
                QTest::mouseClick(cancel, Qt::LeftButton);
        });
        Wait(QStringLiteral("login cancelled"), 10000, [](QString& why) {
            why = QStringLiteral("the login dialog stays");
            return !VisibleWindow(QStringLiteral("Login"));
        });
        MainWindowShown();
        SamePageAndChart();
        // Reached but not logged in: the status bar says so, not "Connected".
        Wait(QStringLiteral("not logged in"), 30000, [](QString& why) {
            QMainWindow* main = MainWindow();
            auto* pane = main ? main->statusBar()->findChild<QLabel*>(QStringLiteral("131")) : nullptr;
            why = QStringLiteral("the connection pane says \"%1\"").arg(pane ? pane->text() : QString());
            return pane && pane->text().startsWith(QStringLiteral("Not logged in/"));
        });
        ToolWindowsAboveTheMainWindow();
        AlertListedAt(QStringLiteral("Price > 1.50000"), QStringLiteral("the alert's price with five decimals before log-in"));
        QuoteWindowsOfANewPage();
        Quit();
    }

    // ---------------------------------------------------------------- a page that survives a kill

    // Log in, open a chart from the menu, maximise its window by a double click on its title
    // bar, draw a horizontal line from the tools toolbar and add Parabolic SAR through the
    // "Add Indicator" dialog, the layers listing both. Then nothing more: once the page's file
    // holds the indicator (the last change) and 40 s have passed since it was added, the step
    // says so and the script kills the program with SIGKILL, so no save of an exit runs.
    void KilledAfterAChange()
    {
        LogIn();
        MainWindowShown();
        CloseTheGuide();
        OpenChart(m_symbol);
        Wait(QStringLiteral("prices on the chart"), 90000, [this](QString& why) {
            QWidget* chart = ChartOf(m_symbol);
            const QString value = chart ? ChartValue(chart) : QString();
            bool number = false;
            value.section(QStringLiteral(": "), 1).toDouble(&number);
            why = QStringLiteral("the chart shows \"%1\"").arg(value);
            return number;
        });
        Menu(QStringLiteral("View"), QStringLiteral("Layers"));
        Act(QStringLiteral("double-click the chart's title bar"), [this] { DoubleClickTitleBar(m_symbol); });
        // A double click the window took as two single ones (the first may only activate it)
        // is made again, as a user would, once the window stayed as it was for a while.
        Wait(QStringLiteral("chart maximised"), 20000, [this](QString& why) {
            QMdiSubWindow* sub = SubWindowOf(m_symbol);
            why = QStringLiteral("the chart's window is not maximised");
            if (sub && sub->isMaximized())
                return true;
            if (m_step.elapsed() / 3000 > m_retries) {
                m_retries = int(m_step.elapsed() / 3000);
                QTimer::singleShot(0, this, [this] { DoubleClickTitleBar(m_symbol); });
            }
            return false;
        });
        Wait(QStringLiteral("tools toolbar"), 10000, [this](QString& why) {
            why = QStringLiteral("no visible toolbar button \"Horizontal Line\"");
            m_button = ToolbarButton(QStringLiteral("Horizontal Line"));
            return m_button != nullptr;
        });
        Act(QStringLiteral("click Horizontal Line"), [this] {
            if (m_button)
                QTest::mouseClick(m_button, Qt::LeftButton);
        });
        Act(QStringLiteral("place the line"), [this] {
            if (QWidget* chart = ChartOf(m_symbol)) {
                const QPoint at(chart->width() / 2, chart->height() / 3);
                QTest::mouseMove(chart, at);
                QTest::mouseClick(chart, Qt::LeftButton, {}, at);
            }
        });
        Wait(QStringLiteral("the layers list the line"), 15000, [](QString& why) {
            why = QStringLiteral("the layers list ") + LayerNames().join(QStringLiteral(", "));
            return !LayerNames().filter(QRegularExpression(QStringLiteral("^Hor"))).isEmpty();
        });
        Wait(QStringLiteral("add indicator button"), 10000, [this](QString& why) {
            why = QStringLiteral("no visible toolbar button \"Add Indicator\"");
            m_button = ToolbarButton(QStringLiteral("Add Indicator"));
            return m_button != nullptr;
        });
        Act(QStringLiteral("click Add Indicator"), [this] {
            if (m_button)
                QTest::mouseClick(m_button, Qt::LeftButton);
        });
        Wait(QStringLiteral("Parabolic SAR added in the dialog"), 15000, [this](QString& why) {
            // The sheet a new indicator opens is taken as it is.
            if (auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                sheet && sheet->windowTitle() != QLatin1String("Add Indicator")) {
                sheet->accept();
                return false;
            }
            if (!LayerNames().filter(QStringLiteral("Parabolic")).isEmpty())
                return true;
            QWidget* dlg = VisibleWindow(QStringLiteral("Add Indicator"));
            why = QStringLiteral("no \"Parabolic SAR\" in the dialog");
            for (QTreeWidget* tree : dlg ? dlg->findChildren<QTreeWidget*>() : QList<QTreeWidget*>())
                for (QTreeWidgetItem* item : tree->findItems(QStringLiteral("Parabolic SAR"), Qt::MatchExactly | Qt::MatchRecursive)) {
                    if (!item->parent() || m_added)
                        continue;
                    tree->scrollToItem(item);
                    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
                    if (tree->currentItem() == item)
                        if (QAbstractButton* add = ButtonTexted(dlg, QStringLiteral("Add")); add && add->isEnabled()) {
                            m_added = true;
                            QTimer::singleShot(0, add, [add] { QTest::mouseClick(add, Qt::LeftButton); });
                        }
                    why = QStringLiteral("the layers do not list Parabolic SAR");
                }
            return false;
        });
        Act(QStringLiteral("close the dialog"), [this] {
            m_changed.start();
            if (QAbstractButton* close = ButtonTexted(VisibleWindow(QStringLiteral("Add Indicator")), QStringLiteral("Close")))
                QTest::mouseClick(close, Qt::LeftButton);
        });
        Wait(QStringLiteral("the page's file holds the change 40 s after it"), 300000, [this](QString& why) {
            const QString pages = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/KavelHalvora/Pages/");
            const QStringList files = QDir(pages).entryList({QStringLiteral("*.kpg")}, QDir::Files);
            if (files.size() != 1) {
                why = QStringLiteral("pages: ") + files.join(QStringLiteral(", "));
                return false;
            }
            QFile f(pages + files.front());
            const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            const QByteArray name(reinterpret_cast<const char*>(u"Parabolic SAR"), 13 * 2);
            const bool written = bytes.contains(name);
            why = QStringLiteral("%1 s after the change, %2 holds %3").arg(m_changed.elapsed() / 1000).arg(files.front())
                      .arg(written ? QStringLiteral("it") : QStringLiteral("no Parabolic SAR"));
            return written && m_changed.elapsed() >= 40000 && !VisibleWindow(QStringLiteral("Add Indicator"));
        });
        Wait(QStringLiteral("killed"), 600000, [](QString& why) {
            why = QStringLiteral("the script did not kill the program");
            return false;
        });
    }

    // The start after the kill: the login cancelled; the chart is there, maximised, with the line
    // and Parabolic SAR, and no box said the page was damaged. A new page from the Workspace menu
    // gets its file, backup and picture; "Delete" there removes all three; quit.
    void RestartedAfterTheKill()
    {
        Wait(QStringLiteral("login dialog"), 60000, [](QString& why) {
            why = QStringLiteral("no \"Login\" dialog");
            return VisibleWindow(QStringLiteral("Login")) != nullptr;
        });
        Act(QStringLiteral("cancel the login"), [] {
            if (auto* cancel = Child<QPushButton>(VisibleWindow(QStringLiteral("Login")), QStringLiteral("2")))
                QTest::mouseClick(cancel, Qt::LeftButton);
        });
        MainWindowShown();
        // Shown before the kill, the layers window comes back: its shown flag was kept then.
        Wait(QStringLiteral("the layers window shown again"), 15000, [](QString& why) {
            why = QStringLiteral("no window \"Layers\"");
            return VisibleWindow(QStringLiteral("Layers")) != nullptr;
        });
        Wait(QStringLiteral("the chart maximised with the line and Parabolic SAR"), 30000, [this](QString& why) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    why = QStringLiteral("a box: ") + box->text();
                    return false;
                }
            QMdiSubWindow* sub = SubWindowOf(m_symbol);
            const QStringList layers = LayerNames();
            why = QStringLiteral("chart %1, maximised %2, layers %3")
                      .arg(sub != nullptr).arg(sub && sub->isMaximized()).arg(layers.join(QStringLiteral(", ")));
            return sub && sub->isMaximized() && !layers.filter(QRegularExpression(QStringLiteral("^Hor"))).isEmpty() &&
                   !layers.filter(QStringLiteral("Parabolic")).isEmpty();
        });
        GuideStaysClosedAfterTheKill();
        const QString pages = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/KavelHalvora/Pages/");
        Act(QStringLiteral("remember the page files"), [this, pages] {
            m_pageFiles = QDir(pages).entryList({QStringLiteral("*.kpg")}, QDir::Files);
        });
        Menu(QStringLiteral("Workspace"), QStringLiteral("New"));
        Wait(QStringLiteral("the new page's file, backup and picture"), 30000, [this, pages](QString& why) {
            QStringList now = QDir(pages).entryList({QStringLiteral("*.kpg")}, QDir::Files);
            for (const QString& f : std::as_const(m_pageFiles))
                now.removeAll(f);
            why = QStringLiteral("new page files: ") + now.join(QStringLiteral(", "));
            if (now.size() != 1)
                return false;
            m_newPage = {pages + now.front(), pages + QStringLiteral("Backup/") + now.front(),
                         pages + now.front() + QStringLiteral(".JPG")};
            for (const QString& f : std::as_const(m_newPage))
                if (!QFile::exists(f)) {
                    why = QStringLiteral("no ") + f;
                    return false;
                }
            return true;
        });
        Menu(QStringLiteral("Workspace"), QStringLiteral("Delete"));
        Wait(QStringLiteral("none of the deleted page's files"), 30000, [this, pages](QString& why) {
            QStringList left;
            for (const QString& f : std::as_const(m_newPage))
                if (QFile::exists(f))
                    left << f;
            why = QStringLiteral("left: ") + left.join(QStringLiteral(", "));
            return left.isEmpty() && QDir(pages).entryList({QStringLiteral("*.kpg")}, QDir::Files) == m_pageFiles &&
                   SubWindowOf(m_symbol) != nullptr;
        });
        Quit();
    }

    // The guide was seen before the kill, and the settings said so as soon as it showed: the
    // start after the kill, its main window and page long shown, has not shown it again.
    void GuideStaysClosedAfterTheKill()
    {
        Wait(QStringLiteral("no new-version guide after the kill"), 5000, [](QString& why) {
            why = QStringLiteral("the guide shows again");
            return VisibleWindow(QStringLiteral("New version description")) == nullptr;
        });
    }

    // The new-version guide, which comes up over the main window at a build's first start.
    void CloseTheGuide()
    {
        const QString guide = QStringLiteral("New version description");
        Wait(QStringLiteral("new-version guide shown"), 15000, [guide](QString& why) {
            why = QStringLiteral("no window \"%1\"").arg(guide);
            return VisibleWindow(guide) != nullptr;
        });
        Act(QStringLiteral("close the guide"), [guide] {
            if (QWidget* w = VisibleWindow(guide))
                w->close();
        });
        Wait(QStringLiteral("guide closed"), 5000, [guide](QString& why) {
            why = QStringLiteral("the guide stays");
            return VisibleWindow(guide) == nullptr;
        });
    }

    void DoubleClickTitleBar(const QString& symbol)
    {
        QMdiSubWindow* sub = SubWindowOf(symbol);
        if (!sub)
            return;
        const int title = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
        const QPoint at(sub->width() / 2, title / 2);
        // The pointer comes over the title bar first, as a hand moves it there.
        QTest::mouseMove(sub, at);
        QTest::mouseDClick(sub, Qt::LeftButton, {}, at);
    }

    // A visible button of the main window's toolbars whose action's text starts so.
    static QWidget* ToolbarButton(const QString& text)
    {
        QMainWindow* main = MainWindow();
        for (QToolBar* bar : main ? main->findChildren<QToolBar*>() : QList<QToolBar*>())
            for (QAction* a : bar->actions())
                if (bar->isVisible() && Plain(a->text()).startsWith(text))
                    if (QWidget* button = bar->widgetForAction(a); button && button->isVisible())
                        return button;
        return nullptr;
    }

    // What the Layers window lists of the chart's objects.
    static QStringList LayerNames()
    {
        QStringList names;
        auto* list = Child<QTreeWidget>(VisibleWindow(QStringLiteral("Layers")), QStringLiteral("1019"));
        for (int p = 0; list && p < list->topLevelItemCount(); ++p)
            for (int i = 0; i < list->topLevelItem(p)->childCount(); ++i)
                names << list->topLevelItem(p)->child(i)->text(0);
        return names;
    }

    // The program holds passwords: it runs with no core size and not dumpable.
    void CoreDumpsOff()
    {
        Wait(QStringLiteral("core dumps off"), 1000, [](QString& why) {
            rlimit core{};
            const int dumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
            if (::getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0 || dumpable != 0) {
                why = QStringLiteral("core size %1, dumpable %2").arg(qulonglong(core.rlim_cur)).arg(dumpable);
                return false;
            }
            return true;
        });
    }

    // The server follows every login with 20,000 copies each of messages 82 (no tick
    // permission), 33 (a demo account nobody asked for), 6 (update information) and 17 (login
    // refused), in that order. The program lives; one box of each kind shows, counting the
    // rest; no demo-account dialog; the login dialog waits for the refusal's box; a call
    // posted meanwhile runs. The boxes are closed, the login dialog that follows logs in
    // again, and the second flood leaves the widgets and the heap as they were before it.
    void BoxFlood()
    {
        LogIn();
        FloodCounted(QStringLiteral("first"));
        Wait(QStringLiteral("one box or dialog per kind"), 5000, [](QString& why) {
            QMap<QString, int> boxes;
            int updates = 0, demos = 0, logins = 0;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w))
                    ++boxes[box->text()];
                updates += w->windowTitle() == QLatin1String("Update Information") && w->isVisible() ? 1 : 0;
                demos += w->windowTitle() == QLatin1String("Demo Account Registration Completed") ? 1 : 0;
                logins += w->windowTitle() == QLatin1String("Login") && w->isVisible() ? 1 : 0;
            }
            QStringList counts;
            for (auto it = boxes.begin(); it != boxes.end(); ++it)
                counts << QStringLiteral("%1 x \"%2\"").arg(it.value()).arg(it.key().left(40));
            why = QStringLiteral("boxes: %1; update dialogs %2, demo dialogs %3, login dialogs %4")
                      .arg(counts.join(QStringLiteral(", ")))
                      .arg(updates)
                      .arg(demos)
                      .arg(logins);
            return boxes.size() == 2 && boxes.first() == 1 && boxes.last() == 1 && updates == 1 && demos == 0 &&
                   logins == 0;
        });
        Act(QStringLiteral("post a call to the UI thread"), [this] {
            QMetaObject::invokeMethod(qApp, [this] { m_postedCallRan = true; }, Qt::QueuedConnection);
        });
        Wait(QStringLiteral("the posted call returns"), 10000, [this](QString& why) {
            why = QStringLiteral("the posted call did not run");
            return m_postedCallRan;
        });
        CloseFloodBoxes();
        Wait(QStringLiteral("widgets and heap before the second flood"), 5000, [this](QString&) {
            m_widgetsBefore = int(QApplication::allWidgets().size());
            m_heapBefore = HeapBytes();
            return true;
        });
        LogIn();
        FloodCounted(QStringLiteral("second"));
        Wait(QStringLiteral("widgets and heap as before the second flood"), 5000, [this](QString& why) {
            const int widgets = int(QApplication::allWidgets().size());
            const qint64 grown = HeapBytes() - m_heapBefore;
            why = QStringLiteral("widgets %1 -> %2, heap grew by %3 KB").arg(m_widgetsBefore).arg(widgets).arg(grown >> 10);
            // Two boxes now open; a box per copy would be hundreds of thousands of widgets.
            return widgets - m_widgetsBefore < 60 && grown < (32ll << 20);
        });
        CloseFloodBoxes();
        Act(QStringLiteral("cancel the login"), [] {
            if (auto* cancel = Child<QPushButton>(VisibleWindow(QStringLiteral("Login")), QStringLiteral("2")))
                QTest::mouseClick(cancel, Qt::LeftButton);
        });
        Wait(QStringLiteral("login cancelled"), 10000, [](QString& why) {
            why = QStringLiteral("the login dialog stays");
            return !VisibleWindow(QStringLiteral("Login")) && !QApplication::activeModalWidget();
        });
        Quit();
    }

    // The server follows the login with 100,000 system messages of 4 KB and then "The last one".
    // The newest are kept: the status bar says how many and how many older ones went, whole;
    // the heap holds what it held before within 64 MB; a click on the pane opens the Message
    // Center on the last. Then a crash on purpose, after the keyboard LCD was looked for many
    // times: run_e2e.sh wants the program ended by the signal, not with a normal close's code.
    void MessageFlood()
    {
        Wait(QStringLiteral("heap before the flood"), 5000, [this](QString&) {
            m_heapBefore = HeapBytes();
            return true;
        });
        LogIn();
        Wait(QStringLiteral("the status bar counts every message of the flood"), 600000, [](QString& why) {
            if (QWidget* guide = VisibleWindow(QStringLiteral("New version description")))
                guide->close();
            QLabel* pane = MessagePane();
            why = pane ? QStringLiteral("the pane reads \"%1\"").arg(pane->text()) : QStringLiteral("no message pane");
            static const QRegularExpression said(QStringLiteral("(\\d+) message\\(s\\), (\\d+) dropped$"));
            const QRegularExpressionMatch m = pane ? said.match(pane->text()) : QRegularExpressionMatch();
            return m.hasMatch() && m.captured(1).toInt() + m.captured(2).toInt() == 100001 && pane->isVisible() &&
                   pane->contentsRect().width() >= pane->fontMetrics().horizontalAdvance(pane->text());
        });
        Wait(QStringLiteral("heap as before the flood"), 5000, [this](QString& why) {
            const qint64 grown = HeapBytes() - m_heapBefore;
            why = QStringLiteral("the heap grew by %1 MB").arg(grown >> 20);
            return grown < (64ll << 20);
        });
        Act(QStringLiteral("click the message pane"), [] {
            if (QLabel* pane = MessagePane())
                QTest::mouseClick(pane, Qt::LeftButton);
        });
        Wait(QStringLiteral("the Message Center on the last message"), 10000, [](QString& why) {
            QWidget* dlg = VisibleWindow(QStringLiteral("Message Center"));
            auto* counter = Child<QLabel>(dlg, QStringLiteral("1084"));
            auto* text = Child<QTextBrowser>(dlg, QStringLiteral("1481"));
            QLabel* pane = MessagePane();
            const QString kept = pane ? pane->text().section(QStringLiteral(" message(s)"), 0, 0).section(u' ', -1) : QString();
            why = QStringLiteral("counter \"%1\", text \"%2\", %3 kept")
                      .arg(counter ? counter->text() : QString(), text ? text->toPlainText().left(40) : QString(), kept);
            return counter && text && counter->text() == QStringLiteral("Message %1 of %1").arg(kept) &&
                   text->toPlainText() == QLatin1String("The last one");
        });
        Act(QStringLiteral("close the Message Center"), [] {
            if (auto* close = Child<QPushButton>(VisibleWindow(QStringLiteral("Message Center")), QStringLiteral("1")))
                QTest::mouseClick(close, Qt::LeftButton);
        });
        Wait(QStringLiteral("the Message Center closed"), 10000, [](QString& why) {
            why = QStringLiteral("the Message Center stays");
            return !VisibleWindow(QStringLiteral("Message Center")) && !QApplication::activeModalWidget();
        });
        Act(QStringLiteral("crash on purpose"), [] { std::raise(SIGSEGV); });
        Wait(QStringLiteral("the crash ends the program"), 60000, [](QString& why) {
            why = QStringLiteral("the program lives on after SIGSEGV");
            return false;
        });
    }

    static QLabel* MessagePane()
    {
        QMainWindow* main = MainWindow();
        return main ? main->findChild<QLabel*>(QStringLiteral("191")) : nullptr;
    }

    // "trader": a fresh profile (logged in without "Save password": no keyring notice) and one
    // chart, on which a trader tries in one sitting: a line alert, the chart changed to another
    // symbol (the title follows it, the alert keeps its five decimals), the print preview, 0 as
    // the Point & Figure box (panes and axes stay, the pane says why nothing is drawn) and as
    // the Kagi break (the page reads back without a repair box).
    void Trader()
    {
        LogIn();
        MainWindowShown();
        // "Save password" was left off: no keyring notice, as no password was to be kept.
        Wait(QStringLiteral("no keyring notice without Save password"), 5000, [](QString& why) {
            QMainWindow* main = MainWindow();
            const QString shown = main ? main->statusBar()->currentMessage() : QString();
            why = QStringLiteral("the status bar says \"%1\"").arg(shown);
            return main && !shown.contains(QLatin1String("keyring"));
        });
        Wait(QStringLiteral("new-version guide closed"), 15000, [](QString& why) {
            why = QStringLiteral("no guide");
            if (QWidget* guide = VisibleWindow(QStringLiteral("New version description"))) {
                guide->close();
                return true;
            }
            return false;
        });
        OpenChart(m_symbol);
        // Live prices: the last price the chart shows is a number, and it moves.
        Wait(QStringLiteral("live prices on the chart"), 90000, [this](QString& why) {
            const QString value = ChartOf(m_symbol) ? ChartValue(ChartOf(m_symbol)) : QString();
            bool number = false;
            value.section(QStringLiteral(": "), 1).toDouble(&number);
            why = QStringLiteral("the chart shows \"%1\", first seen \"%2\"").arg(value, m_firstPrice);
            if (!number)
                return false;
            if (m_firstPrice.isEmpty())
                m_firstPrice = value;
            return value != m_firstPrice;
        });
        AlertOnHorizontalLine();
        Menu(QStringLiteral("View"), QStringLiteral("Alerts"));
        LineAlertWithFiveDecimals(QStringLiteral("line alert listed with five decimals"));
        ChangeSymbolAndTitle(m_symbol, QStringLiteral("USDCHF"));
        LineAlertWithFiveDecimals(QStringLiteral("line alert keeps five decimals"));
        PrintPreviewOfTheChart();
        PointAndFigureBoxOfZero(QStringLiteral("USDCHF"));
        KagiBreakOfZeroReadsBack(QStringLiteral("USDCHF"));
        Quit();
    }

    void LineAlertWithFiveDecimals(const QString& name)
    {
        Wait(name, 15000, [](QString& why) {
            auto* table = Child<QTableView>(VisibleWindow(QStringLiteral("Alerts")), QStringLiteral("1019"));
            QStringList shown;
            for (int r = 0; table && table->model() && r < table->model()->rowCount(); ++r)
                shown << table->model()->index(r, 2).data().toString();
            why = QStringLiteral("the Alerts window lists ") + shown.join(QStringLiteral(" | "));
            const QRegularExpression line(QStringLiteral("^Price < .*\\[\\d+\\.\\d{5}\\]$"));
            return std::any_of(shown.begin(), shown.end(), [&](const QString& t) { return line.match(t).hasMatch(); });
        });
    }

    // "Change Symbol/Timeframe..." from the chart's menu: the chart's title names the new symbol
    // and its description, not the old one's.
    void ChangeSymbolAndTitle(const QString& from, const QString& to)
    {
        ChartMenu(from, QStringLiteral("Change Symbol/Timeframe..."));
        Wait(QStringLiteral("symbol and timeframe dialog"), 10000, [](QString& why) {
            why = QStringLiteral("no \"Choose Symbol and Timeframe\" dialog");
            return VisibleWindow(QStringLiteral("Choose Symbol and Timeframe")) != nullptr;
        });
        Act(QStringLiteral("choose ") + to, [to] {
            QWidget* dlg = VisibleWindow(QStringLiteral("Choose Symbol and Timeframe"));
            if (auto* edit = Child<QLineEdit>(dlg, QStringLiteral("1022"))) {
                edit->selectAll();
                QTest::keyClicks(edit, to);
            }
            if (auto* ok = Child<QPushButton>(dlg, QStringLiteral("1")))
                QTest::mouseClick(ok, Qt::LeftButton);
        });
        // The local quote server's descriptions of the two symbols.
        const QString old = QStringLiteral("Евро / Доллар США"), wanted = QStringLiteral("Доллар США / Швейцарский франк");
        Wait(QStringLiteral("the title follows ") + to, 30000, [to, old, wanted](QString& why) {
            QMdiSubWindow* sub = SubWindowOf(to);
            why = QStringLiteral("the chart's title is \"%1\"").arg(sub ? sub->windowTitle() : QString());
            return sub && ChartOf(to) && sub->windowTitle().contains(wanted) && !sub->windowTitle().contains(old);
        });
    }

    // The print preview shows the chart's page; its title is looked at on the screenshot.
    void PrintPreviewOfTheChart()
    {
        Menu(QStringLiteral("File"), QStringLiteral("Print Preview"));
        Wait(QStringLiteral("print preview of the chart"), 15000, [this](QString& why) {
            QMainWindow* main = MainWindow();
            auto* preview = main ? main->findChild<QPrintPreviewWidget*>() : nullptr;
            why = QStringLiteral("no preview");
            if (!preview || !preview->isVisible() || preview->pageCount() < 1)
                return false;
            preview->fitInView();
            preview->grab().save(m_out + QStringLiteral("/trader-print-preview.png"));
            return true;
        });
        Act(QStringLiteral("close the preview"), [] {
            if (QAbstractButton* close = ButtonTexted(MainWindow(), QStringLiteral("Close")))
                close->click();
        });
        Wait(QStringLiteral("preview closed"), 10000, [](QString& why) {
            QMainWindow* main = MainWindow();
            auto* preview = main ? main->findChild<QPrintPreviewWidget*>() : nullptr;
            why = QStringLiteral("the preview stays");
            return main && !(preview && preview->isVisible()) && main->findChild<QMdiArea*>()->isVisible();
        });
    }

    // The series' Data Settings through the Objects Manager (Ctrl+O, a double click on it).
    void OpenDataSettings(const QString& symbol)
    {
        Act(QStringLiteral("press Ctrl+O on the chart of ") + symbol, [symbol] {
            if (QWidget* chart = ChartOf(symbol)) {
                chart->setFocus();
                QTest::keyClick(chart, Qt::Key_O, Qt::ControlModifier);
            }
        });
        Wait(QStringLiteral("objects manager lists the series"), 10000, [this, symbol](QString& why) {
            auto* list = Child<QTreeWidget>(VisibleWindow(QStringLiteral("Objects Manager")), QStringLiteral("1019"));
            why = QStringLiteral("no \"Objects Manager\" listing ") + symbol;
            for (int i = 0; list && i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(0).startsWith(symbol)) {
                    m_list = list;
                    m_row = list->topLevelItem(i);
                    return true;
                }
            return false;
        });
        Act(QStringLiteral("double-click the series"), [this] {
            if (!m_list || !m_row)
                return;
            const QPoint at = m_list->visualItemRect(m_row).center();
            QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, at);
        });
        Wait(QStringLiteral("data settings of ") + symbol, 10000, [](QString& why) {
            why = QStringLiteral("no \"Data Settings\" sheet");
            return VisibleWindow(QStringLiteral("Data Settings")) != nullptr;
        });
    }

    void TypeIntoDataSettingsAndClickOk(int edit, const QString& text)
    {
        Act(QStringLiteral("type %1 into %2 and click OK").arg(text).arg(edit), [edit, text] {
            QWidget* sheet = VisibleWindow(QStringLiteral("Data Settings"));
            if (auto* e = Child<QLineEdit>(sheet, QString::number(edit))) {
                e->selectAll();
                QTest::keyClicks(e, text);
            }
            if (QAbstractButton* ok = ButtonTexted(sheet, QStringLiteral("OK")))
                QTest::mouseClick(ok, Qt::LeftButton);
        });
        Wait(QStringLiteral("data settings taken"), 10000, [](QString& why) {
            why = QStringLiteral("the sheet stays");
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                    why = QStringLiteral("a message: ") + box->text();
            return !VisibleWindow(QStringLiteral("Data Settings"));
        });
        CloseDialog(QStringLiteral("Objects Manager"), QStringLiteral("close the objects manager"),
                    QStringLiteral("objects manager closed"));
    }

    // The chart's style from its menu's "Chart Type".
    void ChartType(const QString& symbol, const QString& type)
    {
        Act(QStringLiteral("right-click the chart of ") + symbol, [this, symbol] { RightClickChart(symbol); });
        Wait(QStringLiteral("chart type ") + type, 15000, [this, symbol, type](QString& why) {
            why = QStringLiteral("no chart menu with the type ") + type;
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup)
                return false;
            if (popup->objectName() != QLatin1String("247")) {
                popup->close();
                ++m_spot;
                QTimer::singleShot(0, this, [this, symbol] { RightClickChart(symbol); });
                return false;
            }
            QMenu* types = nullptr;
            for (QAction* a : popup->actions())
                if (Plain(a->text()) == QLatin1String("Chart Type"))
                    types = a->menu();
            for (QAction* a : types ? types->actions() : QList<QAction*>())
                if (a->text().remove(u'&') == QString(type).remove(u'&')) {
                    popup->close();
                    a->trigger();
                    return true;
                }
            return false;
        });
    }

    // A Point & Figure box of 0: the chart keeps its panes and axes, and its pane says why no
    // box is drawn.
    void PointAndFigureBoxOfZero(const QString& symbol)
    {
        OpenDataSettings(symbol);
        TypeIntoDataSettingsAndClickOk(1592, QStringLiteral("0"));
        ChartType(symbol, QStringLiteral("Point & Figure"));
        Wait(QStringLiteral("Point & Figure of box 0 says why it is empty"), 15000, [symbol](QString& why) {
            QWidget* chart = ChartOf(symbol);
            const QVariantMap layout = chart ? chart->property("textLayout").toMap() : QVariantMap();
            QStringList texts;
            for (const QVariant& t : layout.value(QStringLiteral("texts")).toList())
                texts << t.toMap().value(QStringLiteral("text")).toString();
            why = QStringLiteral("the chart drew ") + texts.join(QStringLiteral(" | "));
            return texts.contains(QStringLiteral("Nothing to draw"));
        });
    }

    // A Kagi break of 0, which Data Settings takes, is read back by the page: the page is left
    // for a new one and opened again from its tab, and no repair box comes.
    void KagiBreakOfZeroReadsBack(const QString& symbol)
    {
        OpenDataSettings(symbol);
        TypeIntoDataSettingsAndClickOk(1586, QStringLiteral("0"));
        ChartType(symbol, QStringLiteral("Kagi"));
        Wait(QStringLiteral("Kagi chart drawn"), 15000, [symbol](QString& why) {
            QWidget* chart = ChartOf(symbol);
            const QVariantMap layout = chart ? chart->property("textLayout").toMap() : QVariantMap();
            why = QStringLiteral("the chart is not painted in full");
            return layout.value(QStringLiteral("full")).toBool();
        });
        Menu(QStringLiteral("Workspace"), QStringLiteral("New"));
        Wait(QStringLiteral("a new page"), 15000, [symbol](QString& why) {
            why = QStringLiteral("the chart of %1 is still shown").arg(symbol);
            return !ChartOf(symbol);
        });
        Act(QStringLiteral("click the first page's tab"), [] {
            QMainWindow* main = MainWindow();
            for (QTabBar* tabs : main ? main->findChildren<QTabBar*>() : QList<QTabBar*>())
                if (tabs->isVisible() && tabs->count() >= 2) {
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
                    return;
                }
        });
        // Titled as before: the series' description is there at once.
        Wait(QStringLiteral("the page is back with its chart"), 20000, [symbol](QString& why) {
            QMdiSubWindow* sub = SubWindowOf(symbol);
            why = QStringLiteral("the chart's title is \"%1\"").arg(sub ? sub->windowTitle() : QString());
            return sub && ChartOf(symbol) && sub->windowTitle().contains(QStringLiteral("Доллар США / Швейцарский франк"));
        });
        // A repair box is posted by the page's reading: a call posted after it finds it open.
        Act(QStringLiteral("post a look for a box"), [this] {
            QMetaObject::invokeMethod(qApp, [this] {
                m_looked = true;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                        m_boxText = box->text();
            }, Qt::QueuedConnection);
        });
        Wait(QStringLiteral("the page read back without a repair box"), 10000, [this](QString& why) {
            why = m_looked ? QStringLiteral("a box says: ") + m_boxText : QStringLiteral("the posted look did not run");
            return m_looked && m_boxText.isEmpty();
        });
    }

    // The flood after a login was dispatched: both boxes count every copy.
    void FloodCounted(const QString& which)
    {
        Wait(QStringLiteral("every copy of the %1 flood counted in its box").arg(which), 120000, [](QString& why) {
            // The first start's guide may come up meanwhile.
            if (QWidget* guide = VisibleWindow(QStringLiteral("New version description")))
                guide->close();
            QMessageBox* noTicks = BoxTexted(kNoTicksText);
            QMessageBox* refused = BoxTexted(kRefusedText);
            why = QStringLiteral("no-tick box: \"%1\"; refusal box: \"%2\"")
                      .arg(noTicks ? noTicks->informativeText() : QStringLiteral("none"),
                           refused ? refused->informativeText() : QStringLiteral("none"));
            const QString all = QStringLiteral("The same message came 19999 more times.");
            return noTicks && refused && noTicks->informativeText() == all && refused->informativeText() == all;
        });
    }

    // The user closes the boxes and the update dialog, the refusal's box last; then the login
    // dialog asks, alone.
    void CloseFloodBoxes()
    {
        Act(QStringLiteral("close the boxes"), [] {
            if (QMessageBox* box = BoxTexted(kNoTicksText); box && !box->buttons().isEmpty())
                box->buttons().first()->click();
            if (auto* update = qobject_cast<QDialog*>(VisibleWindow(QStringLiteral("Update Information"))))
                update->reject();
            if (QMessageBox* box = BoxTexted(kRefusedText); box && !box->buttons().isEmpty())
                box->buttons().first()->click();
        });
        Wait(QStringLiteral("the login dialog asks after the boxes"), 10000, [](QString& why) {
            QWidget* modal = QApplication::activeModalWidget();
            why = QStringLiteral("the modal window in front is \"%1\"").arg(modal ? modal->windowTitle() : QString());
            return modal && modal->windowTitle() == QLatin1String("Login") && !BoxTexted(kNoTicksText) &&
                   !BoxTexted(kRefusedText) && !VisibleWindow(QStringLiteral("Update Information"));
        });
    }

    static inline const QString kNoTicksText = QStringLiteral("You have no permission to get TickData");
    static inline const QString kRefusedText = QStringLiteral("Invalid Login or Password.");

    // Bytes the allocator holds for live objects: the sanitizer's count in a sanitizer build
    // (its freed memory waits in a quarantine that resident memory includes), else malloc's.
    static qint64 HeapBytes()
    {
        using Get = size_t (*)();
        static const auto sanitizer =
            reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "__sanitizer_get_current_allocated_bytes"));
        if (sanitizer)
            return qint64(sanitizer());
        const struct mallinfo2 m = mallinfo2();
        return qint64(m.uordblks + m.hblkhd);
    }

    // Time & Sales asks for its ticker: the user types the chart's symbol and presses OK.
    void ChooseTicker()
    {
        Wait(QStringLiteral("Choose Ticker dialog"), 10000, [](QString& why) {
            why = QStringLiteral("no \"Choose Ticker\" dialog");
            return VisibleWindow(QStringLiteral("Choose Ticker")) != nullptr;
        });
        Act(QStringLiteral("choose the ticker ") + m_symbol, [this] {
            QWidget* dlg = VisibleWindow(QStringLiteral("Choose Ticker"));
            if (auto* edit = Child<QLineEdit>(dlg, QStringLiteral("1022"))) {
                edit->selectAll();
                QTest::keyClicks(edit, m_symbol);
            }
            if (auto* ok = Child<QPushButton>(dlg, QStringLiteral("1")))
                QTest::mouseClick(ok, Qt::LeftButton);
        });
    }

    // A visible message box whose text starts with `text`.
    static QMessageBox* BoxTexted(const QString& text)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->text().startsWith(text))
                return box;
        return nullptr;
    }

    void SamePageAndChart()
    {
        Wait(QStringLiteral("same page and chart"), 30000, [this](QString& why) {
            QFile f(m_out + QStringLiteral("/state.txt"));
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
                why = QStringLiteral("no state.txt of the first start");
                return false;
            }
            const QString expected = QString::fromUtf8(f.readAll()).trimmed();
            const QString now = WindowState(MainWindow()).join(u'\n');
            why = QStringLiteral("expected [%1], found [%2]").arg(expected, now);
            return now == expected && !Charts().empty();
        });
    }

    // ---------------------------------------------------------------- windows in their places,
    // prices with their symbols' decimals, indicator work and Data Settings, as the screen shows
    // them: geometry, the window manager's stacking and the texts of the lists.

    // The window manager's stacking of the windows it manages, bottom first.
    static std::vector<WId> Stacking()
    {
        QProcess xprop;
        // A plain tool: neither the sanitizer's runtime nor this driver is loaded into it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("LD_PRELOAD"));
        xprop.setProcessEnvironment(env);
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        std::vector<WId> ids;
        if (!xprop.waitForFinished(5000))
            return ids;
        static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
        const QString listed = QString::fromLatin1(xprop.readAllStandardOutput()).section(u'#', 1);
        for (auto it = hex.globalMatch(listed); it.hasNext();)
            ids.push_back(WId(it.next().captured().toULongLong(nullptr, 16)));
        return ids;
    }
    static int StackingIndex(const std::vector<WId>& stacking, const QWidget* w)
    {
        if (!w || !w->windowHandle())
            return -1;
        const auto at = std::find(stacking.begin(), stacking.end(), w->windowHandle()->winId());
        return at == stacking.end() ? -1 : int(at - stacking.begin());
    }
    static std::vector<QWidget*> ShownToolWindows()
    {
        std::vector<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() == Qt::Tool)
                out.push_back(w);
        return out;
    }

    // How much of the window's own picture the screen shows where it stands, in percent: a
    // window covered by another, or not painted yet, shows less.
    static int ShownShare(QWidget* w)
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen || !w->windowHandle() || !w->windowHandle()->isExposed())
            return 0;
        const QImage own = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
        const QImage seen = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage().convertToFormat(QImage::Format_RGB32);
        if (own.size() != seen.size() || own.isNull())
            return 0;
        int same = 0, all = 0;
        for (int y = 0; y < own.height(); y += 4)
            for (int x = 0; x < own.width(); x += 4, ++all)
                same += own.pixel(x, y) == seen.pixel(x, y);
        return all ? same * 100 / all : 0;
    }

    // Every tool window shown lies above the main window in the window manager's stacking,
    // also once the main window is raised, as a click on it raises it.
    void ToolWindowsAboveTheMainWindow()
    {
        Act(QStringLiteral("raise the main window"), [] {
            if (QMainWindow* main = MainWindow()) {
                main->raise();
                main->activateWindow();
            }
        });
        Wait(QStringLiteral("tool windows above the main window"), 15000, [](QString& why) {
            const std::vector<WId> stacking = Stacking();
            const int main = StackingIndex(stacking, MainWindow());
            const std::vector<QWidget*> tools = ShownToolWindows();
            why = QStringLiteral("no tool window shown, or the main window is not stacked (%1)").arg(main);
            if (tools.empty() || main < 0)
                return false;
            QStringList below;
            for (QWidget* w : tools)
                if (StackingIndex(stacking, w) <= main)
                    below << w->windowTitle();
            why = QStringLiteral("below the main window: ") + below.join(QStringLiteral(", "));
            return below.isEmpty();
        });
    }

    // A chart opened beside another takes the next step of the cascade: both whole in the area,
    // neither on top of the other's title bar, each a good part of the area.
    void NewChartsOpenApart(const QString& first, const QString& second)
    {
        Wait(QStringLiteral("new charts open apart"), 10000, [first, second](QString& why) {
            QMdiSubWindow* a = SubWindowOf(first);
            QMdiSubWindow* b = SubWindowOf(second);
            auto* mdi = MainWindow() ? MainWindow()->findChild<QMdiArea*>() : nullptr;
            if (!a || !b || !mdi) {
                why = QStringLiteral("no windows of both charts");
                return false;
            }
            const QRect area = mdi->viewport()->rect();
            const QRect ra = a->geometry(), rb = b->geometry();
            why = QStringLiteral("%1 at %2,%3 %4x%5, %6 at %7,%8 %9x%10 in %11x%12")
                      .arg(first).arg(ra.x()).arg(ra.y()).arg(ra.width()).arg(ra.height())
                      .arg(second).arg(rb.x()).arg(rb.y()).arg(rb.width()).arg(rb.height())
                      .arg(area.width()).arg(area.height());
            const int titleBar = 15;
            return area.contains(ra) && area.contains(rb) && std::abs(rb.top() - ra.top()) >= titleBar &&
                   rb.left() != ra.left() && 2 * rb.width() >= area.width() && 2 * rb.height() >= area.height();
        });
    }

    // "Replicate" from the chart's menu: the floating copy opens over the MDI area, its title
    // bar below the area's top, whole on the screen; then it is closed.
    void ReplicateOpensOverTheArea(const QString& symbol)
    {
        ChartMenu(symbol, QStringLiteral("Replicate"));
        Wait(QStringLiteral("replicated chart over the area"), 15000, [this](QString& why) {
            QMainWindow* main = MainWindow();
            auto* mdi = main ? main->findChild<QMdiArea*>() : nullptr;
            why = QStringLiteral("no floating chart");
            for (QWidget* chart : Charts()) {
                QWidget* w = chart->window();
                if (w == main || !mdi)
                    continue;
                const QRect area(mdi->viewport()->mapToGlobal(QPoint(0, 0)), mdi->viewport()->size());
                const QRect frame = w->frameGeometry();
                why = QStringLiteral("the floating chart's frame at %1,%2 %3x%4, the area at %5,%6 %7x%8")
                          .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                          .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
                if (frame.top() < area.top() || !QGuiApplication::primaryScreen()->geometry().contains(frame))
                    return false;
                m_floating = w;
                return true;
            }
            return false;
        });
        Act(QStringLiteral("close the replicated chart"), [this] {
            if (m_floating)
                m_floating->close();
        });
        Wait(QStringLiteral("replicated chart closed"), 10000, [this](QString& why) {
            why = QStringLiteral("the floating chart stays");
            return !m_floating || !m_floating->isVisible();
        });
    }

    // While the print preview shows, no tool window covers it; they come back after it.
    void ToolWindowsStepAsideForThePreview()
    {
        Wait(QStringLiteral("no tool window over the preview"), 10000, [](QString& why) {
            QStringList over;
            for (QWidget* w : ShownToolWindows())
                over << w->windowTitle();
            why = QStringLiteral("shown over the preview: ") + over.join(QStringLiteral(", "));
            return over.isEmpty();
        });
    }
    void ToolWindowsBackAfterThePreview(const QString& title)
    {
        Wait(QStringLiteral("tool windows back after the preview"), 10000, [title](QString& why) {
            why = QStringLiteral("no window \"%1\"").arg(title);
            return VisibleWindow(title) != nullptr;
        });
    }

    // The news list and a news body are told apart in the Window menu: the body by its headline.
    void NewsBodyApartFromTheList()
    {
        Wait(QStringLiteral("headline listed"), 30000, [this](QString& why) {
            why = QStringLiteral("no headline in the News window");
            QMdiSubWindow* list = SubWindowOf(QStringLiteral("News"));
            auto* tree = list ? list->findChild<QTreeWidget*>() : nullptr;
            if (!tree || tree->topLevelItemCount() == 0)
                return false;
            m_list = tree;
            m_row = tree->topLevelItem(0);
            return true;
        });
        Act(QStringLiteral("open the headline"), [this] {
            if (!m_list || !m_row)
                return;
            const QPoint at = m_list->visualItemRect(m_row).center();
            QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, at);
        });
        Wait(QStringLiteral("news list and body apart in the Window menu"), 15000, [](QString& why) {
            why = QStringLiteral("no Window menu");
            QMainWindow* main = MainWindow();
            QMenuBar* bar = main ? main->findChild<QMenuBar*>() : nullptr;
            QMenu* menu = nullptr;
            for (QAction* a : bar ? bar->actions() : QList<QAction*>())
                if (Plain(a->text()) == QLatin1String("Window"))
                    menu = a->menu();
            if (!menu)
                return false;
            // The list is filled as the menu is about to show.
            Q_EMIT menu->aboutToShow();
            QStringList news;
            for (const QString& item : ItemTexts(menu))
                if (item.section(u' ', 1).startsWith(QLatin1String("News")))
                    news << item.section(u' ', 1, -1);
            why = QStringLiteral("the Window menu lists ") + news.join(QStringLiteral(" | "));
            return news.size() == 2 && news[0] != news[1];
        });
    }

    // The Objects Manager lists RSI's length as its sheet shows it ("Len: 9.000"), and a double
    // click on a row opens the object's sheet in front of it.
    void ObjectsManagerOpensSheets()
    {
        // Its key on the chart: opened from the chart's menu, the manager would run inside the
        // synthetic right press, and Qt would take the right button as held in it.
        Act(QStringLiteral("press Ctrl+O on the chart"), [this] {
            if (QWidget* chart = ChartOf(m_symbol)) {
                chart->setFocus();
                QTest::keyClick(chart, Qt::Key_O, Qt::ControlModifier);
            }
        });
        Wait(QStringLiteral("objects manager lists the length with three decimals"), 10000, [this](QString& why) {
            QWidget* dlg = VisibleWindow(QStringLiteral("Objects Manager"));
            auto* list = Child<QTreeWidget>(dlg, QStringLiteral("1019"));
            why = QStringLiteral("no \"Objects Manager\" listing RSI");
            if (!list)
                return false;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(0).startsWith(QLatin1String("RSI"))) {
                    m_list = list;
                    m_row = list->topLevelItem(i);
                    why = QStringLiteral("RSI's parameters read \"%1\"").arg(m_row->text(1));
                    return QRegularExpression(QStringLiteral("^Len: \\d+\\.000$")).match(m_row->text(1)).hasMatch();
                }
            return false;
        });
        DoubleClickOpensTheSheet(QStringLiteral("Objects Manager"));
        CloseDialog(QStringLiteral("Objects Manager"), QStringLiteral("close the objects manager"),
                    QStringLiteral("objects manager closed"));
    }
    // The same double click in the Layers window.
    void LayersOpenSheets()
    {
        Wait(QStringLiteral("layers list RSI"), 10000, [this](QString& why) {
            auto* list = Child<QTreeWidget>(VisibleWindow(QStringLiteral("Layers")), QStringLiteral("1019"));
            why = QStringLiteral("no Layers window listing RSI");
            for (int p = 0; list && p < list->topLevelItemCount(); ++p)
                for (int i = 0; i < list->topLevelItem(p)->childCount(); ++i)
                    if (list->topLevelItem(p)->child(i)->text(0).startsWith(QLatin1String("RSI"))) {
                        m_list = list;
                        m_row = list->topLevelItem(p)->child(i);
                        return true;
                    }
            return false;
        });
        DoubleClickOpensTheSheet(QStringLiteral("Layers"));
    }
    void DoubleClickOpensTheSheet(const QString& from)
    {
        const QString sheet = QStringLiteral("RSI (Relative Strength Index) Settings");
        Act(QStringLiteral("double-click RSI in ") + from, [this] {
            if (!m_list || !m_row)
                return;
            m_list->scrollToItem(m_row);
            // In the middle of the row, as a user points at it.
            const QPoint at = m_list->visualItemRect(m_row).center();
            QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, at);
        });
        Wait(QStringLiteral("RSI sheet in front of ") + from, 15000, [sheet, from](QString& why) {
            QWidget* s = VisibleWindow(sheet);
            QWidget* behind = VisibleWindow(from);
            const std::vector<WId> stacking = Stacking();
            why = QStringLiteral("sheet %1 at %2, %3 at %4 of %5").arg(!!s).arg(StackingIndex(stacking, s)).arg(from)
                      .arg(StackingIndex(stacking, behind)).arg(stacking.size());
            if (!s || !behind || StackingIndex(stacking, s) <= StackingIndex(stacking, behind))
                return false;
            const int shown = ShownShare(s);
            why += QStringLiteral(", %1% of the sheet on the screen").arg(shown);
            return shown >= 90;
        });
        CloseDialog(sheet, QStringLiteral("cancel the RSI sheet"), QStringLiteral("RSI sheet closed"));
    }

    // The add dialog's search finds indicators by the short names traders type; "EMA" (and
    // "exponential") finds the exponential moving average, which adds a moving average of
    // that type ("E: 21.000").
    void SearchByShortNames()
    {
        ChartMenu(m_symbol, QStringLiteral("Add Indicator\u2026"));
        Wait(QStringLiteral("add indicator dialog for short names"), 10000, [](QString& why) {
            why = QStringLiteral("no \"Add Indicator\" dialog");
            return VisibleWindow(QStringLiteral("Add Indicator")) != nullptr;
        });
        const QString ema = QStringLiteral("EMA (Exponential Moving Average)");
        const std::pair<QString, QString> cases[] = {{QStringLiteral("exponential"), ema},
                                                     {QStringLiteral("BB"), QStringLiteral("Bollinger Bands")},
                                                     {QStringLiteral("EMA"), ema}};
        for (const auto& c : cases) {
            const QString typed = c.first, found = c.second;
            Act(QStringLiteral("type ") + typed, [typed] {
                if (auto* filter = Child<QLineEdit>(VisibleWindow(QStringLiteral("Add Indicator")),
                                                    QStringLiteral("IndicatorFilter"))) {
                    filter->clear();
                    QTest::keyClicks(filter, typed);
                }
            });
            Wait(typed + QStringLiteral(" finds ") + found, 10000, [this, found](QString& why) {
                auto* tree = Child<QTreeWidget>(VisibleWindow(QStringLiteral("Add Indicator")), QStringLiteral("1035"));
                why = QStringLiteral("\"%1\" is not shown").arg(found);
                for (QTreeWidgetItem* item : tree ? tree->findItems(found, Qt::MatchExactly | Qt::MatchRecursive)
                                                  : QList<QTreeWidgetItem*>())
                    if (item->parent() && !item->isHidden() && !item->parent()->isHidden()) {
                        m_list = tree;
                        m_row = item;
                        return true;
                    }
                return false;
            });
        }
        Act(QStringLiteral("choose the exponential average and click Add"), [this] {
            QWidget* dlg = VisibleWindow(QStringLiteral("Add Indicator"));
            if (!m_list || !m_row || !dlg)
                return;
            m_list->scrollToItem(m_row);
            QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, m_list->visualItemRect(m_row).center());
            if (QAbstractButton* add = ButtonTexted(dlg, QStringLiteral("Add")); add && add->isEnabled())
                QTest::mouseClick(add, Qt::LeftButton);
        });
        Wait(QStringLiteral("EMA adds an exponential average"), 15000, [](QString& why) {
            // A sheet the new indicator opens is left as it is.
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                modal && modal->windowTitle() != QLatin1String("Add Indicator"))
                modal->accept();
            auto* applyTo = Child<QTreeWidget>(VisibleWindow(QStringLiteral("Add Indicator")), QStringLiteral("1037"));
            QStringList rows;
            for (int i = 0; applyTo && i < applyTo->topLevelItemCount(); ++i)
                rows << applyTo->topLevelItem(i)->text(0) + u' ' + applyTo->topLevelItem(i)->text(1);
            why = QStringLiteral("the dialog lists ") + rows.join(QStringLiteral(" | "));
            return rows.contains(QStringLiteral("Moving Average E: 21.000"));
        });
        CloseDialog(QStringLiteral("Add Indicator"), QStringLiteral("close the dialog after the search"),
                    QStringLiteral("add indicator dialog closed after the search"));
    }

    // Data Settings takes 0 where the chart styles say what it does (the Renko brick here).
    void DataSettingsTakeZero()
    {
        Act(QStringLiteral("type 0 as the Renko size and apply"), [] {
            QWidget* sheet = VisibleWindow(QStringLiteral("Data Settings"));
            if (auto* renko = Child<QLineEdit>(sheet, QStringLiteral("1189"))) {
                renko->selectAll();
                QTest::keyClicks(renko, QStringLiteral("0"));
            }
            if (QAbstractButton* apply = ButtonTexted(sheet, QStringLiteral("Apply")))
                QTest::mouseClick(apply, Qt::LeftButton);
        });
        Wait(QStringLiteral("Renko size 0 taken"), 10000, [](QString& why) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    why = QStringLiteral("a message: ") + box->text();
                    box->accept();
                    return false;
                }
            auto* renko = Child<QLineEdit>(VisibleWindow(QStringLiteral("Data Settings")), QStringLiteral("1189"));
            QAbstractButton* apply = ButtonTexted(VisibleWindow(QStringLiteral("Data Settings")), QStringLiteral("Apply"));
            why = QStringLiteral("the sheet is not applied");
            return renko && renko->text() == QLatin1String("0") && apply && !apply->isEnabled();
        });
    }

    // A position added to the shown portfolio while its symbol has prices: its prices show the
    // symbol's five decimals and its Last Price follows the session.
    void PortfolioPositionInTheSession()
    {
        Act(QStringLiteral("open the portfolio's menu"), [] {
            auto* list = Child<QTreeWidget>(VisibleWindow(QStringLiteral("Portolios")), QStringLiteral("1419"));
            if (!list)
                return;
            const QPoint at(20, 20);
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(list->viewport(), &menu);
        });
        Wait(QStringLiteral("portfolio menu"), 10000, [this](QString& why) {
            why = QStringLiteral("no menu with \"Add Position\"");
            m_menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            m_item = m_menu ? m_menu->findChild<QAction*>(QStringLiteral("32902")) : nullptr;
            return m_item != nullptr;
        });
        Act(QStringLiteral("click Add Position"), [this] {
            if (m_menu && m_item)
                QTest::mouseClick(m_menu, Qt::LeftButton, {}, m_menu->actionGeometry(m_item).center());
        });
        Wait(QStringLiteral("position dialog"), 10000, [this](QString& why) {
            why = QStringLiteral("no position dialog");
            m_dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            return m_dialog && m_dialog->objectName() == QLatin1String("373");
        });
        Act(QStringLiteral("buy 1000 ") + m_symbol, [this] {
            if (!m_dialog)
                return;
            auto type = [this](const char* id, const QString& text) {
                if (auto* edit = Child<QLineEdit>(m_dialog, QLatin1String(id))) {
                    edit->selectAll();
                    QTest::keyClicks(edit, text);
                }
            };
            type("1022", m_symbol);
            type("1273", QStringLiteral("1.08"));
            type("1276", QStringLiteral("1000"));
            if (auto* action = Child<QComboBox>(m_dialog, QStringLiteral("1422")))
                action->setCurrentIndex(0);
            if (auto* ok = Child<QPushButton>(m_dialog, QStringLiteral("1")))
                QTest::mouseClick(ok, Qt::LeftButton);
        });
        Wait(QStringLiteral("the position's last price in the session"), 30000, [this](QString& why) {
            auto* list = Child<QTreeWidget>(VisibleWindow(QStringLiteral("Portolios")), QStringLiteral("1419"));
            QTreeWidgetItem* row = list && list->topLevelItemCount() > 1 ? list->topLevelItem(0) : nullptr;
            why = QStringLiteral("no position row");
            if (!row || row->text(0) != m_symbol)
                return false;
            static const QRegularExpression fiveDecimals(QStringLiteral("^\\d+\\.\\d{5}$"));
            why = QStringLiteral("entry price \"%1\", last price \"%2\", equity \"%3\"")
                      .arg(row->text(3), row->text(4), row->text(6));
            if (!fiveDecimals.match(row->text(3)).hasMatch() || !fiveDecimals.match(row->text(4)).hasMatch())
                return false;
            // It follows the live prices.
            if (m_lastPrice.isEmpty())
                m_lastPrice = row->text(4);
            return row->text(4) != m_lastPrice;
        });
    }

    // A price alert on the chart's symbol at 1.5, through the Alerts window's menu; listed with
    // the symbol's decimals.
    void PriceAlertAtOneAndAHalf()
    {
        Act(QStringLiteral("open the alerts' menu"), [] {
            QWidget* view = Child<QWidget>(VisibleWindow(QStringLiteral("Alerts")), QStringLiteral("AlertsView"));
            if (!view)
                return;
            const QPoint at(20, 20);
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
            QCoreApplication::sendEvent(view, &menu);
        });
        Wait(QStringLiteral("alerts menu"), 10000, [this](QString& why) {
            why = QStringLiteral("no menu with \"Add New Price Alert\"");
            m_menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            m_item = MenuItem(m_menu, QStringLiteral("Add New Price Alert"));
            return m_item != nullptr;
        });
        Act(QStringLiteral("click Add New Price Alert"), [this] {
            if (m_menu && m_item)
                QTest::mouseClick(m_menu, Qt::LeftButton, {}, m_menu->actionGeometry(m_item).center());
        });
        Wait(QStringLiteral("price alert dialog"), 10000, [this](QString& why) {
            why = QStringLiteral("no \"Price Alert Settings\" dialog");
            m_dialog = qobject_cast<QDialog*>(VisibleWindow(QStringLiteral("Price Alert Settings")));
            return m_dialog != nullptr;
        });
        Act(QStringLiteral("alert above 1.5"), [this] {
            if (!m_dialog)
                return;
            if (auto* symbol = Child<QLineEdit>(m_dialog, QStringLiteral("1022"))) {
                symbol->selectAll();
                QTest::keyClicks(symbol, m_symbol);
            }
            if (auto* condition = Child<QComboBox>(m_dialog, QStringLiteral("1469")))
                condition->setCurrentIndex(0);
            if (auto* price = Child<QLineEdit>(m_dialog, QStringLiteral("1273"))) {
                price->selectAll();
                QTest::keyClicks(price, QStringLiteral("1.5"));
            }
            if (auto* ok = Child<QPushButton>(m_dialog, QStringLiteral("1")))
                QTest::mouseClick(ok, Qt::LeftButton);
        });
        AlertListedAt(QStringLiteral("Price > 1.50000"), QStringLiteral("the alert listed with five decimals"));
    }
    void AlertListedAt(const QString& condition, const QString& name)
    {
        Wait(name, 15000, [condition](QString& why) {
            auto* table = Child<QTableView>(VisibleWindow(QStringLiteral("Alerts")), QStringLiteral("1019"));
            QStringList shown;
            for (int r = 0; table && table->model() && r < table->model()->rowCount(); ++r)
                shown << table->model()->index(r, 2).data().toString();
            why = QStringLiteral("the Alerts window lists ") + shown.join(QStringLiteral(" | "));
            return shown.contains(condition);
        });
    }

    // The chart of `symbol` brought to the front through the Window menu before the end; the
    // next start must show it in front.
    void BringToFrontBeforeTheEnd(const QString& symbol)
    {
        Wait(QStringLiteral("open menu Window for ") + symbol, 10000, [this, symbol](QString& why) {
            why = QStringLiteral("no Window menu listing ") + symbol;
            QMenu* menu = OpenBarMenu(QStringLiteral("Window"));
            if (!menu || !menu->isVisible())
                return false;
            for (QAction* a : menu->actions())
                if (QRegularExpression(QStringLiteral("^\\d+ ") + symbol).match(Plain(a->text())).hasMatch()) {
                    m_menu = menu;
                    m_item = a;
                    return true;
                }
            return false;
        });
        Act(QStringLiteral("click ") + symbol + QStringLiteral(" in the Window menu"), [this] {
            if (m_menu && m_item)
                QTest::mouseClick(m_menu, Qt::LeftButton, {}, m_menu->actionGeometry(m_item).center());
        });
        Wait(QStringLiteral("chart of ") + symbol + QStringLiteral(" in front"), 10000, [this, symbol](QString& why) {
            auto* mdi = MainWindow() ? MainWindow()->findChild<QMdiArea*>() : nullptr;
            QMdiSubWindow* active = mdi ? mdi->activeSubWindow() : nullptr;
            const QList<QMdiSubWindow*> stacking = mdi ? mdi->subWindowList(QMdiArea::StackingOrder) : QList<QMdiSubWindow*>();
            why = QStringLiteral("the active window is ") + (active ? active->windowTitle() : QString());
            if (!active || !active->windowTitle().startsWith(symbol) || stacking.isEmpty() || stacking.last() != active)
                return false;
            QFile f(m_out + QStringLiteral("/front.txt"));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
                return false;
            f.write(active->windowTitle().section(QStringLiteral(" - "), 0, 0).toUtf8() + '\n');
            return true;
        });
    }
    // The chart in front at the end of the first start is in front and active again.
    void FrontChartInFrontAgain()
    {
        Wait(QStringLiteral("front chart in front again"), 15000, [this](QString& why) {
            QFile f(m_out + QStringLiteral("/front.txt"));
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
                why = QStringLiteral("no front.txt of the first start");
                return false;
            }
            const QString front = QString::fromUtf8(f.readAll()).trimmed();
            auto* mdi = MainWindow() ? MainWindow()->findChild<QMdiArea*>() : nullptr;
            QMdiSubWindow* active = mdi ? mdi->activeSubWindow() : nullptr;
            const QList<QMdiSubWindow*> stacking = mdi ? mdi->subWindowList(QMdiArea::StackingOrder) : QList<QMdiSubWindow*>();
            why = QStringLiteral("expected %1 in front, the active window is %2, the top one %3")
                      .arg(front, active ? active->windowTitle() : QString(),
                           stacking.isEmpty() ? QString() : stacking.last()->windowTitle());
            return active && active->windowTitle().section(QStringLiteral(" - "), 0, 0) == front && stacking.last() == active;
        });
    }

    // ---------------------------------------------------------------- quote windows: a chart's
    // link to a rates window, made by a drag of its link icon and kept across a restart, and
    // "Replace Tickers in Quotes Windows" (F6) reaching every kind of quote window.

    static constexpr QRgb kLinkedRed = 0xFFDC0000;  // a new rates window's "Linked Windows" colour

    void QuoteLinks()
    {
        LogIn();
        MainWindowShown();
        const QString guide = QStringLiteral("New version description");
        Wait(QStringLiteral("new-version guide shown"), 15000, [guide](QString& why) {
            why = QStringLiteral("no window \"%1\"").arg(guide);
            return VisibleWindow(guide) != nullptr;
        });
        Act(QStringLiteral("close the guide"), [guide] {
            if (QWidget* w = VisibleWindow(guide))
                w->close();
        });
        OpenChart(m_symbol);
        Menu(QStringLiteral("Market"), QStringLiteral("Rates"));
        Wait(QStringLiteral("rates window"), 10000, [](QString& why) {
            why = QStringLiteral("the rates window lists [%1]").arg(RatesRows().join(u','));
            return RatesRows() == QStringList{QStringLiteral("EURUSD"), QStringLiteral("USDJPY")};
        });
        TileApart(2);
        Act(QStringLiteral("drag the link icon onto the rates window"), [this] {
            QWidget* chart = ChartOf(m_symbol);
            QTreeWidget* list = RatesList();
            if (!chart || !list)
                return;
            const QPoint from = LinkIconOf(chart).center();
            const QPoint to = chart->mapFromGlobal(list->viewport()->mapToGlobal(list->viewport()->rect().center()));
            QTest::mouseMove(chart, from);
            QTest::mousePress(chart, Qt::LeftButton, {}, from);
            QTest::mouseMove(chart, (from + to) / 2);
            QTest::mouseMove(chart, to);
            QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
        });
        Wait(QStringLiteral("the link icon on the rates window's colour"), 10000,
             [this](QString& why) { return LinkIconShows(ChartOf(m_symbol), kLinkedRed, why); });
        ChartFollowsTheRates(QStringLiteral("USDJPY"));
        ChartFollowsTheRates(m_symbol);
        ToolCursorWhilePending();

        Menu(QStringLiteral("Market"), QStringLiteral("Market Watch"));
        Wait(QStringLiteral("market watch window"), 10000, [](QString& why) {
            why = QStringLiteral("no Market Watch window");
            return SubWindowTitled(QStringLiteral("Market Watch")) != nullptr;
        });
        Menu(QStringLiteral("Market"), QStringLiteral("Time & Sales"));
        ChooseTicker();
        Wait(QStringLiteral("time & sales window"), 10000, [](QString& why) {
            why = QStringLiteral("no Time & Sales window");
            return SubWindowTitled(QStringLiteral("Time & Sales")) && !VisibleWindow(QStringLiteral("Choose Ticker"));
        });
        TileApart(4);
        TickerShownIs(QStringLiteral("time & sales"), m_symbol, &Driver::AskTimeAndSalesTicker);
        TickerShownIs(QStringLiteral("market watch"), m_symbol, &Driver::AskMarketWatchTicker);

        Act(QStringLiteral("press F6"), [this] {
            if (QWidget* chart = ChartOf(m_symbol)) {
                chart->setFocus();
                QTest::keyClick(chart, Qt::Key_F6);
            }
        });
        Wait(QStringLiteral("replace dialog"), 10000, [](QString& why) {
            why = QStringLiteral("no \"Replace Tickers\" dialog");
            return VisibleWindow(QStringLiteral("Replace Tickers")) != nullptr;
        });
        Act(QStringLiteral("replace EURUSD by GBPUSD"), [] {
            QWidget* dlg = VisibleWindow(QStringLiteral("Replace Tickers"));
            auto* find = Child<QLineEdit>(dlg, QStringLiteral("1423"));
            auto* to = Child<QLineEdit>(dlg, QStringLiteral("1517"));
            if (!find || !to)
                return;
            QTest::keyClicks(find, QStringLiteral("EURUSD"));
            QTest::keyClicks(to, QStringLiteral("GBPUSD"));
            if (auto* replace = Child<QPushButton>(dlg, QStringLiteral("1")))
                QTest::mouseClick(replace, Qt::LeftButton);
        });
        Wait(QStringLiteral("the rates window shows GBPUSD"), 10000, [](QString& why) {
            why = QStringLiteral("the rates window lists [%1]").arg(RatesRows().join(u','));
            return !VisibleWindow(QStringLiteral("Replace Tickers")) &&
                   RatesRows() == QStringList{QStringLiteral("GBPUSD"), QStringLiteral("USDJPY")};
        });
        TickerShownIs(QStringLiteral("time & sales"), QStringLiteral("GBPUSD"), &Driver::AskTimeAndSalesTicker);
        TickerShownIs(QStringLiteral("market watch"), QStringLiteral("GBPUSD"), &Driver::AskMarketWatchTicker);
        Wait(QStringLiteral("the chart keeps its symbol"), 5000, [this](QString& why) {
            why = QStringLiteral("no chart of ") + m_symbol;
            return ChartOf(m_symbol) != nullptr;
        });
        CascadeKeepsWindowsWhole();
        Quit();
    }

    // Window > Cascade: the chart and the quote windows alike get one large size, one title bar
    // apart, inside the area; none shrinks to its title bar.
    void CascadeKeepsWindowsWhole()
    {
        Menu(QStringLiteral("Window"), QStringLiteral("Cascade"));
        Wait(QStringLiteral("cascaded windows whole"), 10000, [](QString& why) {
            auto* mdi = MainWindow() ? MainWindow()->findChild<QMdiArea*>() : nullptr;
            if (!mdi)
                return false;
            const QRect area = mdi->viewport()->rect();
            QList<QMdiSubWindow*> shown;
            for (QMdiSubWindow* sub : mdi->subWindowList(QMdiArea::StackingOrder))
                if (sub->isVisible())
                    shown << sub;
            why = QStringLiteral("%1 windows").arg(shown.size());
            if (shown.size() < 4)
                return false;
            for (int i = 0; i < shown.size(); ++i) {
                const QRect r = shown[i]->geometry();
                why = QStringLiteral("\"%1\" at %2,%3 %4x%5 in %6x%7").arg(shown[i]->windowTitle()).arg(r.x()).arg(r.y())
                          .arg(r.width()).arg(r.height()).arg(area.width()).arg(area.height());
                if (!area.contains(r) || r.size() != shown[0]->size() || r.width() < area.width() * 2 / 3 ||
                    r.height() < area.height() / 2)
                    return false;
                if (i > 0 && r.topLeft() == shown[i - 1]->geometry().topLeft())
                    return false;
            }
            return true;
        });
    }

    void QuoteLinksAfterARestart()
    {
        LogIn();
        MainWindowShown();
        Wait(QStringLiteral("the link icon on the rates window's colour again"), 30000, [this](QString& why) {
            return RatesList() && LinkIconShows(ChartOf(m_symbol), kLinkedRed, why);
        });
        ChartFollowsTheRates(QStringLiteral("USDJPY"));
        Quit();
    }

    // A drawing tool chosen on the tools toolbar waits with its own cursor over the chart (the
    // Fibonacci tools' pen, pointing with its tip); "Deselect tool" gives the arrow back. The
    // screen's picture has no cursor: the chart's picture with the cursor drawn on it is kept.
    void ToolCursorWhilePending()
    {
        // The rates window was clicked last: the chart is made the active window by its title.
        Act(QStringLiteral("click the chart's title"), [this] {
            if (QMdiSubWindow* sub = SubWindowOf(m_symbol))
                QTest::mouseClick(sub, Qt::LeftButton, {}, QPoint(sub->width() / 2, 8));
        });
        Wait(QStringLiteral("the chart active"), 10000, [this](QString& why) {
            QMainWindow* main = MainWindow();
            auto* mdi = main ? main->findChild<QMdiArea*>() : nullptr;
            why = QStringLiteral("another window is active");
            return mdi && mdi->activeSubWindow() && mdi->activeSubWindow() == SubWindowOf(m_symbol);
        });
        ClickToolButton(QStringLiteral("Fibonacci Retracement"));
        Act(QStringLiteral("move over the chart"), [this] {
            if (QWidget* chart = ChartOf(m_symbol))
                QTest::mouseMove(chart, QPoint(chart->width() / 3, chart->height() / 3));
        });
        Wait(QStringLiteral("the Fibonacci cursor"), 10000, [this](QString& why) {
            QWidget* chart = ChartOf(m_symbol);
            if (!chart)
                return false;
            const QCursor cursor = chart->cursor();
            why = QStringLiteral("cursor shape %1, hot spot %2,%3")
                      .arg(int(cursor.shape()))
                      .arg(cursor.hotSpot().x())
                      .arg(cursor.hotSpot().y());
            if (cursor.shape() != Qt::BitmapCursor || cursor.pixmap().isNull() || cursor.hotSpot() != QPoint(2, 29))
                return false;
            QImage seen = chart->grab().toImage();
            QPainter(&seen).drawPixmap(QPoint(chart->width() / 3, chart->height() / 3) - cursor.hotSpot(), cursor.pixmap());
            seen.save(m_out + QStringLiteral("/links-fibonacci-cursor.png"));
            return true;
        });
        ClickToolButton(QStringLiteral("Deselect tool"));
        Wait(QStringLiteral("the arrow again"), 10000, [this](QString& why) {
            QWidget* chart = ChartOf(m_symbol);
            why = QStringLiteral("cursor shape %1").arg(chart ? int(chart->cursor().shape()) : -1);
            return chart && chart->cursor().shape() == Qt::ArrowCursor;
        });
    }
    // A click on a toolbar button, once the bars have enabled it (they follow the active window
    // when the program is idle).
    void ClickToolButton(const QString& text)
    {
        Wait(QStringLiteral("click ") + text, 10000, [text](QString& why) {
            why = QStringLiteral("no enabled toolbar button \"%1\"").arg(text);
            QMainWindow* main = MainWindow();
            for (QToolBar* bar : main ? main->findChildren<QToolBar*>() : QList<QToolBar*>())
                for (QAction* a : bar->actions())
                    if (bar->isVisible() && Plain(a->text()) == text && a->isEnabled())
                        if (QWidget* button = bar->widgetForAction(a); button && button->isVisible() && button->isEnabled()) {
                            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
                            return true;
                        }
            return false;
        });
    }

    static QMdiSubWindow* SubWindowTitled(const QString& title)
    {
        QMainWindow* main = MainWindow();
        if (auto* mdi = main ? main->findChild<QMdiArea*>() : nullptr)
            for (QMdiSubWindow* sub : mdi->subWindowList())
                if (sub->isVisible() && sub->windowTitle() == title)
                    return sub;
        return nullptr;
    }
    static QTreeWidget* RatesList()
    {
        QMainWindow* main = MainWindow();
        if (auto* mdi = main ? main->findChild<QMdiArea*>() : nullptr)
            for (QMdiSubWindow* sub : mdi->subWindowList())
                if (auto* list = sub->findChild<QTreeWidget*>(QStringLiteral("1005")); list && list->isVisible())
                    return list;
        return nullptr;
    }
    // The symbols of the rates window's rows, as it lists them under their groups.
    static QStringList RatesRows()
    {
        QStringList rows;
        if (QTreeWidget* list = RatesList())
            for (int g = 0; g < list->topLevelItemCount(); ++g)
                for (int i = 0; i < list->topLevelItem(g)->childCount(); ++i)
                    rows << list->topLevelItem(g)->child(i)->text(0);
        return rows;
    }
    static QRect LinkIconOf(QWidget* chart)
    {
        return chart ? chart->property("textLayout").toMap().value(QStringLiteral("linkIcon")).toRect() : QRect();
    }
    // The chart draws its link icon on that colour: the corner of the icon's square, which the
    // chain leaves free.
    static bool LinkIconShows(QWidget* chart, QRgb colour, QString& why)
    {
        const QRect icon = LinkIconOf(chart);
        if (icon.isEmpty()) {
            why = QStringLiteral("no chart with a link icon");
            return false;
        }
        const QRgb at = chart->grab().toImage().pixel(icon.topLeft() + QPoint(1, 1));
        why = QStringLiteral("the link icon lies on #%1").arg(at & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        return at == colour;
    }
    // The page's windows tiled (Window > Tile Horizontally): `count` of them, none over another.
    void TileApart(int count)
    {
        Menu(QStringLiteral("Window"), QStringLiteral("Tile Horizontally"));
        Wait(QStringLiteral("%1 windows apart").arg(count), 10000, [count](QString& why) {
            QMainWindow* main = MainWindow();
            auto* mdi = main ? main->findChild<QMdiArea*>() : nullptr;
            QList<QRect> places;
            for (QMdiSubWindow* sub : mdi ? mdi->subWindowList() : QList<QMdiSubWindow*>())
                if (sub->isVisible())
                    places << sub->geometry();
            why = QStringLiteral("%1 windows").arg(places.size());
            if (places.size() != count)
                return false;
            for (int i = 0; i < count; ++i)
                for (int j = i + 1; j < count; ++j)
                    if (places[i].intersects(places[j])) {
                        why = QStringLiteral("windows %1 and %2 overlap").arg(i).arg(j);
                        return false;
                    }
            return true;
        });
    }
    // A click on the symbol's row in the rates window: the linked chart shows that symbol.
    void ChartFollowsTheRates(const QString& symbol)
    {
        Act(QStringLiteral("click %1 in the rates window").arg(symbol), [symbol] {
            QTreeWidget* list = RatesList();
            const QList<QTreeWidgetItem*> items =
                list ? list->findItems(symbol, Qt::MatchExactly | Qt::MatchRecursive) : QList<QTreeWidgetItem*>();
            if (items.isEmpty())
                return;
            list->scrollToItem(items.front());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.front()).center());
        });
        Wait(QStringLiteral("the linked chart shows ") + symbol, 20000, [symbol](QString& why) {
            why = QStringLiteral("no chart of ") + symbol;
            return ChartOf(symbol) != nullptr;
        });
    }
    // The ticker a quote window shows, as its own "Choose Ticker" dialog offers it; the dialog
    // is cancelled.
    void TickerShownIs(const QString& what, const QString& ticker, void (Driver::*ask)())
    {
        Act(QStringLiteral("ask the %1 for its ticker").arg(what), [this, ask] { (this->*ask)(); });
        Wait(QStringLiteral("the %1 shows %2").arg(what, ticker), 10000, [ticker](QString& why) {
            // The market watch asks through its context menu.
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                why = QStringLiteral("a menu without \"Change Symbol\"");
                if (QAction* change = MenuItem(popup, QStringLiteral("Change Symbol")); change && change->isEnabled())
                    QTimer::singleShot(0, popup, [popup, change] {
                        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(change).center());
                    });
                return false;
            }
            auto* edit = Child<QLineEdit>(VisibleWindow(QStringLiteral("Choose Ticker")), QStringLiteral("1022"));
            if (!edit) {
                why = QStringLiteral("no \"Choose Ticker\" dialog");
                return false;
            }
            why = QStringLiteral("it shows ") + edit->text();
            return edit->text() == ticker;
        });
        CloseDialog(QStringLiteral("Choose Ticker"), QStringLiteral("cancel the ticker dialog"),
                    QStringLiteral("ticker dialog closed"));
    }
    // The button at the right of the time and sales window's header.
    void AskTimeAndSalesTicker()
    {
        QMdiSubWindow* sub = SubWindowTitled(QStringLiteral("Time & Sales"));
        if (QWidget* view = sub ? sub->findChild<QWidget*>(QStringLiteral("TSalesView")) : nullptr)
            QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() - 12, 10));
    }
    // The context menu of the market watch's first tile, at the top left.
    void AskMarketWatchTicker()
    {
        QMdiSubWindow* sub = SubWindowTitled(QStringLiteral("Market Watch"));
        if (QWidget* view = sub ? sub->widget() : nullptr)
            QTest::mouseClick(view, Qt::RightButton, {}, QPoint(20, 20));
    }

    // "Exchanges and Symbols": a symbol dragged out of the tree with the mouse onto a chart (the
    // dialog asks how; "Overlay" adds a series beside the chart's own) and onto a rates window
    // (a row added below its rows). The events come as the window system brings them: through
    // the tree's window from the press to the release. The mouse is free after each drag: a
    // click on "File" through the main window opens its menu. What it opened is closed again.
    struct sSymbolDrag {
        QPointer<QTreeWidget> tree;
        QPointer<QWidget> chart;
        QPointer<QMdiSubWindow> rates;
        QPointer<QMenu> file;
        QPoint from, to;
    };
    void DragSymbolsOutOfTheTree()
    {
        const QString onto = QStringLiteral("USDCHF");
        auto d = std::make_shared<sSymbolDrag>();
        OpenChart(onto);
        Menu(QStringLiteral("Market"), QStringLiteral("Rates"));
        Wait(QStringLiteral("rates window open"), 10000, [d](QString& why) {
            auto* mdi = MainWindow() ? MainWindow()->findChild<QMdiArea*>() : nullptr;
            why = QStringLiteral("no Quotes window");
            for (QMdiSubWindow* sub : mdi ? mdi->subWindowList() : QList<QMdiSubWindow*>())
                if (sub->isVisible() && sub->windowTitle() == QLatin1String("Quotes"))
                    d->rates = sub;
            return d->rates != nullptr;
        });
        Act(QStringLiteral("place the chart and the rates window"), [d, onto] {
            // At the right of the area, one above the other, away from the tool windows.
            QWidget* chart = ChartOf(onto);
            auto* mdi = MainWindow()->findChild<QMdiArea*>();
            if (!chart || !d->rates || !mdi)
                return;
            d->chart = chart;
            const QSize area = mdi->viewport()->size();
            chart->parentWidget()->setGeometry(area.width() / 2, 0, area.width() / 2, area.height() / 2);
            d->rates->setGeometry(area.width() / 2, area.height() / 2, area.width() / 2, area.height() / 2);
        });
        Menu(QStringLiteral("View"), QStringLiteral("Symbols & Exchanges"));
        Wait(QStringLiteral("symbols in the exchanges tree"), 30000, [d](QString& why) {
            why = QStringLiteral("no exchanges window listing USDJPY and AUDUSD");
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == QLatin1String("Exchanges and Symbols"))
                    d->tree = Child<QTreeWidget>(w, QStringLiteral("1389"));
            return d->tree && SymbolNode(d->tree, QStringLiteral("USDJPY")) && SymbolNode(d->tree, QStringLiteral("AUDUSD"));
        });

        Wait(QStringLiteral("a spot of the chart clear of other windows"), 10000, [d](QString& why) {
            why = QStringLiteral("the chart is covered");
            return d->chart && ClearSpot(d->chart, d->chart->rect(), d->to);
        });
        DragSymbolTo(d, QStringLiteral("USDJPY"), QStringLiteral("the chart"));
        Wait(QStringLiteral("drag-to-chart dialog"), 10000, [](QString& why) {
            why = QStringLiteral("no \"Drag Symbol to Chart\" dialog");
            return VisibleWindow(QStringLiteral("Drag Symbol to Chart")) != nullptr;
        });
        Act(QStringLiteral("choose Overlay"), [] {
            QWidget* dlg = VisibleWindow(QStringLiteral("Drag Symbol to Chart"));
            if (auto* overlay = Child<QAbstractButton>(dlg, QStringLiteral("1392")))
                QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(8, overlay->height() / 2));
            if (auto* ok = Child<QPushButton>(dlg, QStringLiteral("1")))
                QTest::mouseClick(ok, Qt::LeftButton);
        });
        Wait(QStringLiteral("the chart shows both symbols"), 15000, [d, onto](QString& why) {
            const QString names = d->chart ? d->chart->parentWidget()->windowTitle().section(QStringLiteral(" - "), 0, 0) : QString();
            why = QStringLiteral("the chart's title names ") + names;
            return names.startsWith(onto) && names.contains(QStringLiteral(" | USDJPY"));
        });
        FileMenuOpensAfterTheDrag(d);

        Wait(QStringLiteral("a spot below the rates rows"), 10000, [d](QString& why) {
            auto* list = d->rates ? Child<QTreeWidget>(d->rates, QStringLiteral("1005")) : nullptr;
            why = QStringLiteral("no room below the rows");
            if (!list || list->topLevelItemCount() == 0)
                return false;
            QTreeWidgetItem* last = list->topLevelItem(list->topLevelItemCount() - 1);
            while (last->childCount() > 0 && last->isExpanded())
                last = last->child(last->childCount() - 1);
            const QRect view = list->viewport()->rect();
            const int below = list->visualItemRect(last).bottom() + 2;
            return ClearSpot(list->viewport(), QRect(view.left(), below, view.width(), view.bottom() - below), d->to);
        });
        DragSymbolTo(d, QStringLiteral("AUDUSD"), QStringLiteral("the rates window"));
        Wait(QStringLiteral("a rates row for AUDUSD"), 10000, [d](QString& why) {
            auto* list = d->rates ? Child<QTreeWidget>(d->rates, QStringLiteral("1005")) : nullptr;
            why = QStringLiteral("no row AUDUSD");
            return list && !list->findItems(QStringLiteral("AUDUSD"), Qt::MatchExactly | Qt::MatchRecursive, 0).isEmpty();
        });
        FileMenuOpensAfterTheDrag(d);

        Act(QStringLiteral("close the dragged-onto windows"), [d] {
            if (d->rates)
                d->rates->close();
            if (d->chart)
                d->chart->parentWidget()->close();
        });
        Wait(QStringLiteral("dragged-onto windows closed"), 10000, [d](QString& why) {
            why = QStringLiteral("a window stays");
            return !(d->rates && d->rates->isVisible()) && !(d->chart && d->chart->isVisible());
        });
        Menu(QStringLiteral("View"), QStringLiteral("Symbols & Exchanges"));
    }
    static QTreeWidgetItem* SymbolNode(QTreeWidget* tree, const QString& symbol)
    {
        const auto items = tree->findItems(u' ' + symbol + QStringLiteral(" - "), Qt::MatchStartsWith | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }
    // A point of `area` (in `w`'s coordinates) where the window system shows `w` itself.
    static bool ClearSpot(QWidget* w, const QRect& area, QPoint& global)
    {
        for (int y = area.top() + area.height() / 4; y < area.bottom(); y += std::max(4, area.height() / 8))
            for (int x = area.left() + area.width() / 4; x < area.right(); x += std::max(4, area.width() / 8)) {
                const QPoint p = w->mapToGlobal(QPoint(x, y));
                QWidget* under = QApplication::widgetAt(p);
                if (under && (under == w || w->isAncestorOf(under))) {
                    global = p;
                    return true;
                }
            }
        return false;
    }
    void DragSymbolTo(const std::shared_ptr<sSymbolDrag>& d, const QString& symbol, const QString& where)
    {
        auto window = [d] { return d->tree ? d->tree->window()->windowHandle() : nullptr; };
        Act(QStringLiteral("press on ") + symbol, [d, symbol, window] {
            QTreeWidgetItem* node = d->tree ? SymbolNode(d->tree, symbol) : nullptr;
            if (!node || !window())
                return;
            d->tree->scrollToItem(node);
            d->from = d->tree->viewport()->mapToGlobal(d->tree->visualItemRect(node).center());
            QTest::mousePress(window(), Qt::LeftButton, {}, window()->mapFromGlobal(d->from));
            QTest::mouseMove(window(), window()->mapFromGlobal(d->from + QPoint(QApplication::startDragDistance() + 2, 0)));
        });
        Act(QStringLiteral("drag ") + symbol + QStringLiteral(" over ") + where, [d, window] {
            if (!window())
                return;
            for (int step = 1; step <= 8; ++step)
                QTest::mouseMove(window(), window()->mapFromGlobal(d->from + (d->to - d->from) * step / 8));
            QTest::mouseMove(window(), window()->mapFromGlobal(d->to));
        });
        Wait(QStringLiteral("the cursor says ") + where + QStringLiteral(" takes ") + symbol, 5000, [](QString& why) {
            const QCursor* c = QGuiApplication::overrideCursor();
            why = c ? QStringLiteral("cursor shape %1").arg(int(c->shape())) : QStringLiteral("no drag cursor");
            return c && c->shape() == Qt::DragCopyCursor;
        });
        Act(QStringLiteral("release ") + symbol + QStringLiteral(" over ") + where, [d, window] {
            if (window())
                QTest::mouseRelease(window(), Qt::LeftButton, {}, window()->mapFromGlobal(d->to));
        });
    }
    // Nothing holds the mouse after a drag: the program's cursor is its own, and a click on
    // "File" in the menu bar, through the main window, opens the menu.
    void FileMenuOpensAfterTheDrag(const std::shared_ptr<sSymbolDrag>& d)
    {
        Wait(QStringLiteral("the mouse is free after the drag"), 5000, [](QString& why) {
            why = QStringLiteral("override cursor %1, grabber %2")
                      .arg(QGuiApplication::overrideCursor() != nullptr)
                      .arg(QWidget::mouseGrabber() ? QWidget::mouseGrabber()->objectName() : QString());
            return !QGuiApplication::overrideCursor() && !QWidget::mouseGrabber();
        });
        Act(QStringLiteral("click File after the drag"), [d] {
            QMainWindow* main = MainWindow();
            QMenuBar* bar = main ? main->findChild<QMenuBar*>() : nullptr;
            if (!bar)
                return;
            for (QAction* a : bar->actions())
                if (Plain(a->text()) == QLatin1String("File") && a->menu()) {
                    d->file = a->menu();
                    const QPoint at = bar->mapToGlobal(bar->actionGeometry(a).center());
                    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, main->windowHandle()->mapFromGlobal(at));
                }
        });
        Wait(QStringLiteral("File menu open after the drag"), 5000, [d](QString& why) {
            why = QStringLiteral("the File menu did not open");
            return d->file && d->file->isVisible();
        });
        Act(QStringLiteral("close the File menu"), [d] {
            if (d->file)
                d->file->close();
        });
    }

    // ---------------------------------------------------------------- windows in their places:
    // a floating chart above the main window, full screen and back, the quote windows of a new
    // page. Clicks and keys that the window manager must see go through the X server.

    // Real input through the X server's XTest extension (x11-utils' library, beside xprop): the
    // window manager sees these clicks and keys as it sees a user's. Each click is a press and a
    // release: nothing is left grabbed.
    struct XInput {
        void* display = nullptr;
        int (*flush)(void*) = nullptr;
        unsigned char (*keycode)(void*, unsigned long) = nullptr;
        unsigned long (*keysym)(const char*) = nullptr;
        int (*motion)(void*, int, int, int, unsigned long) = nullptr;
        int (*button)(void*, unsigned, int, unsigned long) = nullptr;
        int (*key)(void*, unsigned, int, unsigned long) = nullptr;

        bool Ready()
        {
            if (display)
                return true;
            void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
            void* xtest = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
            if (!x11 || !xtest)
                return false;
            auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
            flush = reinterpret_cast<decltype(flush)>(dlsym(x11, "XFlush"));
            keycode = reinterpret_cast<decltype(keycode)>(dlsym(x11, "XKeysymToKeycode"));
            keysym = reinterpret_cast<decltype(keysym)>(dlsym(x11, "XStringToKeysym"));
            motion = reinterpret_cast<decltype(motion)>(dlsym(xtest, "XTestFakeMotionEvent"));
            button = reinterpret_cast<decltype(button)>(dlsym(xtest, "XTestFakeButtonEvent"));
            key = reinterpret_cast<decltype(key)>(dlsym(xtest, "XTestFakeKeyEvent"));
            if (open && flush && keycode && keysym && motion && button && key)
                display = open(nullptr);
            return display != nullptr;
        }
        bool Click(const QPoint& global)
        {
            if (!Ready())
                return false;
            motion(display, -1, global.x(), global.y(), 0);
            button(display, 1, 1, 0);
            button(display, 1, 0, 0);
            flush(display);
            return true;
        }
        bool Press(const char* name)
        {
            if (!Ready())
                return false;
            const unsigned code = keycode(display, keysym(name));
            key(display, code, 1, 0);
            key(display, code, 0, 0);
            flush(display);
            return true;
        }
    };
    XInput m_x;

    // The row of page tabs below the MDI area (control 1004).
    static QTabBar* PageTabs()
    {
        return MainWindow() ? MainWindow()->findChild<QTabBar*>(QStringLiteral("1004")) : nullptr;
    }
    // A spot of the main window no other window covers: the empty end of the page tabs. None
    // (a null point, never clicked) when every spot there is covered.
    static QPoint BareSpotOfTheMainWindow()
    {
        QMainWindow* main = MainWindow();
        QTabBar* tabs = PageTabs();
        if (!tabs)
            return {};
        for (int x = tabs->width() - 10; x > tabs->width() / 2; x -= 40) {
            const QPoint at = tabs->mapToGlobal(QPoint(x, tabs->height() / 2));
            const QList<QWidget*> tops = QApplication::topLevelWidgets();
            if (std::none_of(tops.begin(), tops.end(),
                             [&](QWidget* w) { return w != main && w->isVisible() && w->frameGeometry().contains(at); }))
                return at;
        }
        return {};
    }
    static QString WhereTheMainWindowIsClicked()
    {
        const QPoint at = BareSpotOfTheMainWindow();
        if (!at.isNull())
            return QStringLiteral("at %1,%2").arg(at.x()).arg(at.y());
        QStringList over;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != MainWindow() && w->isVisible())
                over << QStringLiteral("\"%1\" (%2) at %3").arg(w->windowTitle(), QString::fromLatin1(w->metaObject()->className()),
                                                         RectText(w->frameGeometry()));
        return QStringLiteral("no bare spot on its page tabs; shown: ") + over.join(QStringLiteral(", "));
    }
    void ClickTheMainWindow()
    {
        if (const QPoint at = BareSpotOfTheMainWindow(); !at.isNull())
            m_x.Click(at);
    }
    // The floating chart shown, whose window is not the main window's.
    static QWidget* FloatingChartWindow()
    {
        for (QWidget* chart : Charts())
            if (chart->window() != MainWindow())
                return chart->window();
        return nullptr;
    }
    static bool Above(QWidget* upper, QWidget* lower, QString& why)
    {
        const std::vector<WId> stacking = Stacking();
        const int up = StackingIndex(stacking, upper), low = StackingIndex(stacking, lower);
        why = QStringLiteral("\"%1\" at %2 of the stacking, \"%3\" at %4")
                  .arg(upper ? upper->windowTitle() : QString()).arg(up).arg(lower ? lower->windowTitle() : QString()).arg(low);
        return up >= 0 && low >= 0 && up > low;
    }

    // The floating chart stays above the main window, as an owned window does: after a click on
    // the main window, which the window manager raises, it is still above it; the Window menu
    // lists it after the MDI windows and brings it to the front.
    void FloatingChartAboveTheMainWindow(const QString& when)
    {
        Wait(QStringLiteral("floating chart shown ") + when, 15000, [this](QString& why) {
            why = QStringLiteral("no floating chart");
            m_owned = FloatingChartWindow();
            return m_owned && m_owned->windowHandle() && m_owned->windowHandle()->isExposed();
        });
        Act(QStringLiteral("click the floating chart's title bar ") + when, [this] {
            if (m_owned)
                m_x.Click(m_owned->frameGeometry().topLeft() +
                          QPoint(m_owned->frameGeometry().width() / 3, (m_owned->y() - m_owned->frameGeometry().y()) / 2));
        });
        Wait(QStringLiteral("floating chart active ") + when, 10000, [this](QString& why) {
            why = m_x.Ready() ? QStringLiteral("the click did not activate it") : QStringLiteral("no XTest");
            return m_owned && QApplication::activeWindow() == m_owned;
        });
        Act(QStringLiteral("click the main window ") + when, [this] { ClickTheMainWindow(); });
        Wait(QStringLiteral("main window active ") + when, 10000, [](QString& why) {
            why = QStringLiteral("the click on the main window (%1) did not activate it").arg(WhereTheMainWindowIsClicked());
            return QApplication::activeWindow() == MainWindow();
        });
        Wait(QStringLiteral("floating chart above the main window ") + when, 10000,
             [this](QString& why) { return Above(m_owned, MainWindow(), why); });
        Wait(QStringLiteral("Window menu lists the floating chart ") + when, 10000, [this](QString& why) {
            QMenu* menu = OpenBarMenu(QStringLiteral("Window"));
            auto* mdi = MainWindow()->findChild<QMdiArea*>();
            if (!menu || !menu->isVisible() || !m_owned || !mdi) {
                why = QStringLiteral("no Window menu");
                return false;
            }
            // Listed after the MDI windows.
            const QString expected = Plain(QStringLiteral("%1 %2").arg(mdi->subWindowList().size() + 1).arg(m_owned->windowTitle()));
            why = QStringLiteral("no \"%1\" in %2").arg(expected, ItemTexts(menu).join(QStringLiteral(", ")));
            m_menu = menu;
            m_item = MenuItem(menu, expected);
            return m_item != nullptr;
        });
        Act(QStringLiteral("click the floating chart in the Window menu ") + when, [this] {
            if (m_menu && m_item)
                QTest::mouseClick(m_menu, Qt::LeftButton, {}, m_menu->actionGeometry(m_item).center());
        });
        Wait(QStringLiteral("floating chart in front from the Window menu ") + when, 10000, [this](QString& why) {
            if (QApplication::activeWindow() != m_owned) {
                why = QStringLiteral("the floating chart is not active");
                return false;
            }
            return Above(m_owned, MainWindow(), why);
        });
    }

    // F9 (pressed on the keyboard) gives the screen to the page area and its tabs, no menu,
    // toolbar or status bar; the floating chart stays above; F9 again brings back the window as
    // it was.
    void FullScreenAndBack()
    {
        Act(QStringLiteral("click the main window for the keys"), [this] {
            QMainWindow* main = MainWindow();
            m_windowBefore = main->geometry();
            m_stateBefore = main->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized);
            ClickTheMainWindow();
        });
        Wait(QStringLiteral("main window takes the keys"), 10000, [](QString& why) {
            why = QStringLiteral("the click on the main window (%1) did not activate it").arg(WhereTheMainWindowIsClicked());
            return QApplication::activeWindow() == MainWindow();
        });
        Act(QStringLiteral("press F9"), [this] { m_x.Press("F9"); });
        Wait(QStringLiteral("full screen: the page area and its tabs cover the screen"), 15000, [](QString& why) {
            QMainWindow* main = MainWindow();
            auto* mdi = main->findChild<QMdiArea*>();
            QTabBar* tabs = PageTabs();
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            const QRect area(mdi->mapToGlobal(QPoint(0, 0)), mdi->size());
            const QRect pages(tabs->mapToGlobal(QPoint(0, 0)), tabs->size());
            why = QStringLiteral("full screen %1, menu %2, status bar %3; the area at %4, the tabs at %5 on a screen of %6x%7")
                      .arg(main->isFullScreen()).arg(main->menuWidget()->isVisible()).arg(main->statusBar()->isVisible())
                      .arg(RectText(area), RectText(pages)).arg(screen.width()).arg(screen.height());
            return main->isFullScreen() && !main->menuWidget()->isVisible() && !main->statusBar()->isVisible() &&
                   area.topLeft() == screen.topLeft() && area.width() == screen.width() &&
                   pages.top() == area.bottom() + 1 && pages.bottom() == screen.bottom() && pages.width() == screen.width() &&
                   QRect(main->mapToGlobal(QPoint(0, 0)), main->size()) == screen;
        });
        Wait(QStringLiteral("floating chart above the full-screen window"), 10000,
             [this](QString& why) { return Above(m_owned, MainWindow(), why); });
        Act(QStringLiteral("press F9 again"), [this] { m_x.Press("F9"); });
        Wait(QStringLiteral("F9 again brings back the window it was"), 15000, [this](QString& why) {
            QMainWindow* main = MainWindow();
            const Qt::WindowStates state = main->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized);
            why = QStringLiteral("full screen %1, state %2 (was %3), at %4 (was %5), menu %6, status bar %7")
                      .arg(main->isFullScreen()).arg(int(state)).arg(int(m_stateBefore))
                      .arg(RectText(main->geometry()), RectText(m_windowBefore))
                      .arg(main->menuWidget()->isVisible()).arg(main->statusBar()->isVisible());
            return !main->isFullScreen() && state == m_stateBefore && main->geometry() == m_windowBefore &&
                   main->menuWidget()->isVisible() && main->statusBar()->isVisible();
        });
    }

    // Every MDI window lies whole in the area; one marked maximised fills it; none is minimised.
    static bool MdiWindowsInPlace(QString& why)
    {
        auto* mdi = MainWindow()->findChild<QMdiArea*>();
        const QRect area = mdi->viewport()->rect();
        for (QMdiSubWindow* sub : mdi->subWindowList()) {
            why = QStringLiteral("\"%1\" at %2, maximised %3, minimised %4, in an area of %5x%6")
                      .arg(sub->windowTitle(), RectText(sub->geometry())).arg(sub->isMaximized()).arg(sub->isMinimized())
                      .arg(area.width()).arg(area.height());
            if (sub->isMinimized() || (sub->isMaximized() ? sub->geometry() != area : !area.contains(sub->geometry())))
                return false;
        }
        return true;
    }

    // On a new page (the "+" tab), Market > Rates, News, Market Watch and Time & Sales: each
    // whole in the MDI area. Over a chart maximised by a double click on its title bar, a new
    // market watch fills the area; the chart chosen again in the Window menu, the market watch
    // goes back to its own size in the area, and nothing is ever minimised.
    void QuoteWindowsOfANewPage()
    {
        Act(QStringLiteral("click the + tab"), [this] {
            QTabBar* tabs = PageTabs();
            m_pagesBefore = tabs->count();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tabs->count() - 1).center());
        });
        Wait(QStringLiteral("a new page"), 15000, [this](QString& why) {
            QTabBar* tabs = PageTabs();
            why = QStringLiteral("%1 tabs, %2 windows").arg(tabs->count()).arg(MainWindow()->findChild<QMdiArea*>()->subWindowList().size());
            return tabs->count() == m_pagesBefore + 1 && MainWindow()->findChild<QMdiArea*>()->subWindowList().isEmpty();
        });
        Menu(QStringLiteral("Market"), QStringLiteral("Rates"));
        Menu(QStringLiteral("Market"), QStringLiteral("News"));
        Menu(QStringLiteral("Market"), QStringLiteral("Market Watch"));
        // "Time && Sales": the menu's text doubles its ampersand.
        Menu(QStringLiteral("Market"), QStringLiteral("Time & Sales"));
        ChooseTicker();
        Wait(QStringLiteral("quote windows whole in the area"), 15000, [](QString& why) {
            auto* mdi = MainWindow()->findChild<QMdiArea*>();
            QStringList titles;
            for (QMdiSubWindow* sub : mdi->subWindowList())
                titles << sub->windowTitle();
            why = QStringLiteral("windows: ") + titles.join(QStringLiteral(", "));
            return titles.size() == 4 && !VisibleWindow(QStringLiteral("Choose Ticker")) && MdiWindowsInPlace(why);
        });
        OpenChart(m_symbol);
        Act(QStringLiteral("double-click the chart's title bar"), [this] {
            // Where no tool window covers it.
            QMdiSubWindow* sub = SubWindowOf(m_symbol);
            if (!sub)
                return;
            const int y = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) / 2;
            const QList<QWidget*> tops = QApplication::topLevelWidgets();
            for (int x = sub->width() - 100; x > 40; x -= 40) {
                const QPoint at = sub->mapToGlobal(QPoint(x, y));
                if (std::none_of(tops.begin(), tops.end(), [&](QWidget* w) {
                        return w != MainWindow() && w->isVisible() && w->frameGeometry().contains(at);
                    })) {
                    m_x.Click(at);
                    m_x.Click(at);
                    return;
                }
            }
        });
        Wait(QStringLiteral("chart maximised"), 10000, [this](QString& why) {
            QMdiSubWindow* sub = SubWindowOf(m_symbol);
            why = QStringLiteral("the chart is not maximised");
            return sub && sub->isMaximized() && MdiWindowsInPlace(why);
        });
        Menu(QStringLiteral("Market"), QStringLiteral("Market Watch"));
        Wait(QStringLiteral("market watch over the maximised chart fills the area"), 10000, [](QString& why) {
            auto* mdi = MainWindow()->findChild<QMdiArea*>();
            QMdiSubWindow* active = mdi->activeSubWindow();
            why = QStringLiteral("the active window is %1").arg(active ? active->windowTitle() : QString());
            return active && active->windowTitle() == QLatin1String("Market Watch") && active->isMaximized() &&
                   mdi->subWindowList().size() == 6 && MdiWindowsInPlace(why);
        });
        Wait(QStringLiteral("open menu Window for the chart"), 10000, [this](QString& why) {
            why = QStringLiteral("no Window menu listing ") + m_symbol;
            QMenu* menu = OpenBarMenu(QStringLiteral("Window"));
            if (!menu || !menu->isVisible())
                return false;
            for (QAction* a : menu->actions())
                if (QRegularExpression(QStringLiteral("^\\d+ ") + m_symbol).match(Plain(a->text())).hasMatch()) {
                    m_menu = menu;
                    m_item = a;
                    return true;
                }
            return false;
        });
        Act(QStringLiteral("choose the chart in the Window menu"), [this] {
            if (m_menu && m_item)
                QTest::mouseClick(m_menu, Qt::LeftButton, {}, m_menu->actionGeometry(m_item).center());
        });
        Wait(QStringLiteral("chart maximised again, the quote windows at their own sizes"), 10000, [this](QString& why) {
            auto* mdi = MainWindow()->findChild<QMdiArea*>();
            QMdiSubWindow* chart = SubWindowOf(m_symbol);
            why = QStringLiteral("the chart is not the maximised active window");
            if (!chart || chart != mdi->activeSubWindow() || !chart->isMaximized() || !MdiWindowsInPlace(why))
                return false;
            for (QMdiSubWindow* sub : mdi->subWindowList())
                if (sub != chart && sub->isMaximized()) {
                    why = sub->windowTitle() + QStringLiteral(" is still maximised");
                    return false;
                }
            return true;
        });
    }

    // ---------------------------------------------------------------- what the main screen shows
    // whole: the update information, the Quotes window's symbols, and MDI windows past the area.

    // A fresh profile whose server sends update information after the login: the box shows its
    // title and text whole. The Quotes window at its default font shows each symbol whole. Three
    // charts cascaded in the maximised main window, then the window restored smaller: the area
    // shows scroll bars, and clicks on them bring every chart's price axis into view.
    void WithinReach()
    {
        LogIn();
        UpdateInformationWhole();
        MainWindowShown();
        CloseTheGuide();
        for (const QString& symbol : {QStringLiteral("EURUSD"), QStringLiteral("USDJPY"), QStringLiteral("GBPUSD")})
            OpenChart(symbol);
        Wait(QStringLiteral("main window maximised"), 10000, [](QString& why) {
            why = QStringLiteral("the main window of a fresh profile is not maximised");
            return MainWindow()->isMaximized();
        });
        Menu(QStringLiteral("Window"), QStringLiteral("Cascade"));
        Menu(QStringLiteral("Market"), QStringLiteral("Rates"));
        SymbolsWholeInTheQuotesWindow();
        MdiWindowsWithinReach();
        // Where each window stands as the program ends, for the next start.
        Act(QStringLiteral("note where the windows stand"), [this] {
            QFile f(m_out + QStringLiteral("/reach-windows.txt"));
            if (f.open(QIODevice::WriteOnly | QIODevice::Text))
                f.write(MdiWindowPlaces().join(u'\n').toUtf8());
        });
        Quit();
    }
    // The next start of that profile: every window opens where it stood at the end, and the
    // area's scroll bars reach whatever lies past it.
    void WithinReachAfterARestart()
    {
        LogIn();
        UpdateInformationWhole();
        MainWindowShown();
        Wait(QStringLiteral("the windows where they stood at the end"), 30000, [this](QString& why) {
            QFile f(m_out + QStringLiteral("/reach-windows.txt"));
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
                why = QStringLiteral("no reach-windows.txt of the last start");
                return false;
            }
            const QString expected = QString::fromUtf8(f.readAll());
            const QString now = MdiWindowPlaces().join(u'\n');
            why = QStringLiteral("expected [%1], found [%2]").arg(expected, now);
            return now == expected;
        });
        Wait(QStringLiteral("the scroll bars reach every window"), 10000, [](QString& why) {
            auto* mdi = MainWindow()->findChild<QMdiArea*>();
            QRect all;
            for (QMdiSubWindow* sub : mdi->subWindowList())
                all |= sub->geometry();
            const QRect view = mdi->viewport()->rect();
            const bool across = all.left() < view.left() || all.right() > view.right();
            const bool down = all.top() < view.top() || all.bottom() > view.bottom();
            why = QStringLiteral("the windows span %1 in a view of %2; scroll bars shown %3, %4")
                      .arg(RectText(all), RectText(view))
                      .arg(mdi->horizontalScrollBar()->isVisible())
                      .arg(mdi->verticalScrollBar()->isVisible());
            return mdi->horizontalScrollBar()->isVisible() == across && mdi->verticalScrollBar()->isVisible() == down;
        });
        Quit();
    }
    // The MDI windows' titles and places, sorted.
    static QStringList MdiWindowPlaces()
    {
        QStringList places;
        for (QMdiSubWindow* sub : MainWindow()->findChild<QMdiArea*>()->subWindowList())
            places << sub->windowTitle().section(QStringLiteral(" - "), 0, 0) + QStringLiteral(" at ") + RectText(sub->geometry());
        places.sort();
        return places;
    }
    void UpdateInformationWhole()
    {
        Wait(QStringLiteral("update information shown whole"), 30000, [this](QString& why) {
            auto* dlg = qobject_cast<QDialog*>(VisibleWindow(QStringLiteral("Update Information")));
            auto* text = Child<QLabel>(dlg, QStringLiteral("1084"));
            why = QStringLiteral("no \"Update Information\" box");
            if (!text || !dlg->windowHandle() || !dlg->windowHandle()->isExposed())
                return false;
            m_dialog = dlg;
            return TextShownWhole(text, why) && TitleRoomFor(dlg, why);
        });
        Act(QStringLiteral("click Cancel of the update information"), [this] {
            if (auto* cancel = Child<QPushButton>(m_dialog, QStringLiteral("2")))
                QTest::mouseClick(cancel, Qt::LeftButton);
        });
        Wait(QStringLiteral("update information closed"), 10000, [](QString& why) {
            why = QStringLiteral("the box stays");
            return !VisibleWindow(QStringLiteral("Update Information"));
        });
    }
    void SymbolsWholeInTheQuotesWindow()
    {
        Wait(QStringLiteral("symbols whole in the Quotes window"), 15000, [](QString& why) {
            QTreeWidget* list = RatesList();
            const QStringList rows = RatesRows();
            why = QStringLiteral("rows: ") + rows.join(QStringLiteral(", "));
            if (!list || rows.isEmpty())
                return false;
            // The cell's text starts past the 12-pixel direction glyph and its margins (16 px)
            // and ends 2 px before the cell's edge.
            const int column = list->header()->sectionSize(0);
            for (const QString& symbol : rows) {
                const int needs = 16 + list->fontMetrics().horizontalAdvance(symbol) + 2;
                why = QStringLiteral("\"%1\" needs %2 px of a %3 px column").arg(symbol).arg(needs).arg(column);
                if (needs > column)
                    return false;
            }
            return true;
        });
    }
    // The maximised main window restored smaller: its charts reach past the area, whose scroll
    // bar, clicked, brings each one's price axis into view.
    void MdiWindowsWithinReach()
    {
        Act(QStringLiteral("double-click the main window's title bar"), [this] {
            QMainWindow* main = MainWindow();
            const QRect frame = main->frameGeometry();
            const QPoint at(frame.left() + frame.width() / 2, frame.top() + (main->y() - frame.top()) / 2);
            m_windowBefore = main->geometry();
            m_x.Click(at);
            m_x.Click(at);
        });
        Wait(QStringLiteral("main window restored smaller"), 15000, [this](QString& why) {
            QMainWindow* main = MainWindow();
            why = QStringLiteral("maximised %1 at %2 (was %3)").arg(main->isMaximized()).arg(RectText(main->geometry()), RectText(m_windowBefore));
            return !main->isMaximized() && main->width() < m_windowBefore.width();
        });
        Wait(QStringLiteral("scroll bars reach the charts past the area"), 10000, [](QString& why) {
            auto* mdi = MainWindow()->findChild<QMdiArea*>();
            const int past = FarthestRight(mdi) - mdi->viewport()->width();
            why = QStringLiteral("the charts reach %1 px past the area; the scroll bar is shown %2")
                      .arg(past).arg(mdi->horizontalScrollBar()->isVisible());
            return past > 0 && mdi->horizontalScrollBar()->isVisible();
        });
        // Clicks in the bar's groove past its handle, each step until the end is reached.
        Wait(QStringLiteral("every price axis in view after clicks on the scroll bar"), 20000, [this](QString& why) {
            auto* mdi = MainWindow()->findChild<QMdiArea*>();
            QScrollBar* bar = mdi->horizontalScrollBar();
            const int past = FarthestRight(mdi) - mdi->viewport()->width();
            why = QStringLiteral("the charts reach %1 px past the area; the bar at %2 of %3")
                      .arg(past).arg(bar->value()).arg(bar->maximum());
            if (past <= 0)
                return true;
            if (bar->isVisible() && bar->value() < bar->maximum()) {
                QStyleOptionSlider o;
                o.initFrom(bar);
                o.orientation = bar->orientation();
                o.minimum = bar->minimum();
                o.maximum = bar->maximum();
                o.sliderPosition = o.sliderValue = bar->value();
                o.pageStep = bar->pageStep();
                const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarAddPage, bar);
                m_x.Click(bar->mapToGlobal(groove.center()));
            }
            return false;
        });
    }
    // The right edge of the farthest MDI window, in the area's viewport.
    static int FarthestRight(QMdiArea* mdi)
    {
        int right = 0;
        for (QMdiSubWindow* sub : mdi->subWindowList())
            if (sub->isVisible())
                right = std::max(right, sub->geometry().right() + 1);
        return right;
    }
    // Every line of the label's text shows, none cut off at the bottom.
    static bool TextShownWhole(QLabel* label, QString& why)
    {
        why = QStringLiteral("the text is %1 px high, its lines need %2").arg(label->height()).arg(label->heightForWidth(label->width()));
        return label->height() >= label->heightForWidth(label->width()) && label->isVisible();
    }
    // The window is as wide as its caption in a bold title font, beside the title bar's icon and
    // three buttons.
    static bool TitleRoomFor(QWidget* w, QString& why)
    {
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int bar = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
        const int needs = QFontMetrics(bold).horizontalAdvance(w->windowTitle()) + 4 * bar;
        why = QStringLiteral("\"%1\" is %2 px wide, its title needs %3").arg(w->windowTitle()).arg(w->width()).arg(needs);
        return w->width() >= needs;
    }

    void Tick()
    {
        if (m_index >= m_steps.size())
            return;
        Step& s = m_steps[m_index];
        QString why;
        if (s.poll(why)) {
            if (s.shot)
                Shot(s.name);
            Log(QStringLiteral("ok ") + s.name);
            ++m_index;
            m_step.restart();
            m_stepTicks = 0;
            return;
        }
        // A step's bound counts the program's own time as well as the clock's: on a starved
        // machine the ticks come late, and the step waits as many of them as it would idle.
        ++m_stepTicks;
        if (m_step.elapsed() > s.timeoutMs && m_stepTicks * int64_t(kTickMs) > s.timeoutMs)
            Fail(s.name, why);
    }

    void Shot(const QString& name)
    {
        QString file = QStringLiteral("%1-%2-%3.png").arg(m_phase).arg(++m_shots, 2, 10, QLatin1Char('0')).arg(name);
        file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]+")), QStringLiteral("_"));
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(m_out + u'/' + file);
    }

    void Log(const QString& line)
    {
        m_report.write(line.toUtf8() + '\n');
        m_report.flush();
    }

    [[noreturn]] void Fail(const QString& step, const QString& why)
    {
        Shot(QStringLiteral("FAILED-") + step);
        Log(QStringLiteral("FAIL ") + step + QStringLiteral(": ") + why);
        m_report.close();
        std::fflush(nullptr);
        _exit(3);
    }

    QString m_phase, m_out, m_symbol;
    QFile m_report;
    std::vector<Step> m_steps;
    size_t m_index = 0;
    QElapsedTimer m_step;
    int64_t m_stepTicks = 0;
    QTimer m_tick;
    int m_shots = 0;
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_item;
    QPointer<QTreeWidget> m_list;
    QTreeWidgetItem* m_row = nullptr;
    QPointer<QMessageBox> m_box;
    QPointer<QWidget> m_button;
    QPointer<QWidget> m_chart;
    QPointer<QDialog> m_dialog;
    QPoint m_linePoint;
    QRect m_mainGeometry, m_chartGeometry;
    Qt::WindowStates m_mainState, m_chartState;
    bool m_menuAsked = false;
    QString m_firstPrice;
    QString m_lastPrice;
    QPointer<QWidget> m_floating;
    QPointer<QWidget> m_owned;
    QRect m_windowBefore;
    Qt::WindowStates m_stateBefore;
    int m_pagesBefore = 0;
    QString m_second = QStringLiteral("GBPUSD");
    int m_spot = 0;
    qint64 m_heapBefore = 0;
    int m_widgetsBefore = 0;
    bool m_postedCallRan = false;
    bool m_looked = false;
    QString m_boxText;
    bool m_added = false;
    int m_retries = 0;
    QElapsedTimer m_changed;
    QStringList m_pageFiles, m_newPage;
};

void StartDriver()
{
    // Only the program under test: a tool the program starts gets no driver.
    if (qEnvironmentVariableIsEmpty("KH_E2E_PHASE") || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Once the program's own start-up has run.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { new Driver; });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)
