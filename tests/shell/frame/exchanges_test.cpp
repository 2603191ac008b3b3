// The exchanges and symbols window and the symbol dialogs on banks filled as the server fills
// them, the Message Center and the link check.

#include "core/catalogue/exchangebank.h"
#include "core/catalogue/symbolinfo.h"
#include "platform/msgbox.h"
#include "shell/frame/symboldlgs.h"
#include "shell/frame/exchangeswnd.h"
#include "shell/frame/messagedlgs.h"
#include "shell/settings/settings.h"
#include "tests/core/catalogue_fixtures.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QButtonGroup>
#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QWindow>

#include <cstring>
#include <string>

using namespace kh;

namespace {

// The banks are held by value and the windows under test take them as arguments, so each test
// declares its Catalogue before the window and lets it outlive it.
struct Catalogue {
    CExchangeBank exchanges;
    CSymbolInfoBank symbols;

    void AddExchange(uint32_t id, const char* shortName, const char* name, uint32_t parentId = 0,
                     const char* parentName = "")
    {
        // Both records start zeroed, so the fields the test does not set hold no chance bytes. The
        // texts go into fields of fixed size, hence the size beside each.
        sExchangeServerRecord x{};
        x.id = id;
        test::PutBytes(x.shortName, sizeof x.shortName, shortName);
        test::PutBytes(x.name, sizeof x.name, name);
        sExchangeParentRecord p{};
        // A parent id of 0 makes a root. FORTS names 12, the id of RTS, and so becomes its child;
        // RTS is added first.
        p.parentId = parentId;
        test::PutBytes(p.parentName, sizeof p.parentName, parentName);
        exchanges.UpdateExchange(x, p);
    }
    void AddSymbol(uint32_t id, std::string_view code, std::string_view exchange, std::string_view description,
                   uint32_t subscribed = 1, const char* isin = "", const char* wkn = "")
    {
        test::SymbolDef d;
        d.id = id;
        d.code = code;
        d.exchange = exchange;
        d.description = description;
        // Twelve zeroed bytes each, and longer text is cut. The ISIN DE0007164600 has twelve
        // characters and fills its field with no terminator, while the WKN 716460 leaves six zero
        // bytes behind it.
        char i[12] = {}, w[12] = {};
        std::memcpy(i, isin, std::min<size_t>(std::strlen(isin), sizeof i));
        std::memcpy(w, wkn, std::min<size_t>(std::strlen(wkn), sizeof w));
        symbols.UpdateSymbol(test::MakeRecord(d), subscribed, i, w);
    }
    // A small served catalogue: two exchanges, a child exchange, futures of one root.
    Catalogue()
    {
        // The tests count on these numbers: four exchanges, of which one is a child, and six
        // symbols. GBPUSD is the one without a subscription, SAP the one with ISIN and WKN, and
        // ORPHAN names an exchange that does not exist.
        AddExchange(10, "FX", "Foreign Exchange");
        AddExchange(11, "XETRA", "Deutsche Boerse Xetra");
        AddExchange(12, "RTS", "Moscow Futures", 0);
        AddExchange(13, "FORTS", "Futures and Options", 12, "RTS");
        AddSymbol(1, "EURUSD", "FX", "Euro / US Dollar");
        AddSymbol(2, "GBPUSD", "FX", "British Pound / US Dollar", 0);
        AddSymbol(3, "SAP", "XETRA", "SAP SE", 1, "DE0007164600", "716460");
        AddSymbol(4, "F.RTSH15", "FORTS", "RTS Index Mar 2015");
        AddSymbol(5, "F.RTSM15", "FORTS", "RTS Index Jun 2015");
        AddSymbol(6, "ORPHAN", "NOWHERE", "Exchange not in the tree");
    }
};

// Looks through all levels for the whole text and gives the first match or null. Symbol and group
// nodes start with a space, so " RTS - RTS Index" and the exchange "RTS" do not mix.
QTreeWidgetItem* FindText(QTreeWidget* tree, const QString& text)
{
    auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

} // namespace

TEST(ExchangesTree, ShowsTheCatalogueWithItsTextsGroupsAndCounts)
{
    Catalogue c;
    std::vector<QString> opened;
    // Only the first callback, which opens a chart, is set. The other two, which serve dragging,
    // stay empty because nothing is dragged here.
    CExchangesFrame frame(c.exchanges, c.symbols, {[&](const QString& s) { opened.push_back(s); }, {}, {}}, {});
    CExchangesView* view = frame.View();
    view->FillTree();
    QTreeWidget* tree = view->Tree();
    EXPECT_EQ(tree->objectName(), QStringLiteral("1389"));
    // Six includes ORPHAN, though the tree has no node for it. The frame and the view word the
    // same count differently.
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Exchanges and Symbols: 6"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Exchanges and Symbols (6)"));

    QTreeWidgetItem* fx = FindText(tree, QStringLiteral("FX"));
    ASSERT_TRUE(fx);
    EXPECT_FALSE(fx->parent());
    QTreeWidgetItem* eur = FindText(tree, QStringLiteral(" EURUSD - Euro / US Dollar"));
    ASSERT_TRUE(eur);
    EXPECT_EQ(eur->parent(), fx);
    // EURUSD was added with a subscription and GBPUSD without one, and that alone sets their
    // pictures apart here.
    EXPECT_EQ(eur->data(0, CExchangesView::kImageRole).toInt(), int(CExchangesView::ImgOpen));
    EXPECT_EQ(FindText(tree, QStringLiteral(" GBPUSD - British Pound / US Dollar"))->data(0, CExchangesView::kImageRole).toInt(),
              int(CExchangesView::ImgUnsubOpen));
    // A child exchange hangs under its parent; two months of one future share a group.
    QTreeWidgetItem* forts = FindText(tree, QStringLiteral("FORTS"));
    ASSERT_TRUE(forts);
    EXPECT_EQ(forts->parent(), FindText(tree, QStringLiteral("RTS")));
    // The group's text comes from its members: F.RTSH15 and F.RTSM15 share the root RTS, and their
    // descriptions agree once month and year are taken off.
    QTreeWidgetItem* group = FindText(tree, QStringLiteral(" RTS - RTS Index"));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->parent(), forts);
    EXPECT_EQ(group->childCount(), 2);
    // Counted but not shown.
    EXPECT_FALSE(FindText(tree, QStringLiteral(" ORPHAN - Exchange not in the tree")));

    // Tooltips.
    EXPECT_EQ(view->InfoTip(fx), QStringLiteral("Exchange: FX\nForeign Exchange"));
    // The trading hours in the middle are left open; only the start and the end of the tip are
    // pinned.
    const QString sap = view->InfoTip(FindText(tree, QStringLiteral(" SAP - SAP SE")));
    EXPECT_TRUE(sap.startsWith(QStringLiteral("Symbol: SAP\nSAP SE\n\nTrading hours: "))) << sap.toStdString();
    EXPECT_TRUE(sap.endsWith(QStringLiteral("\nISIN: DE0007164600\nWKN: 716460")));
    EXPECT_TRUE(view->InfoTip(FindText(tree, QStringLiteral(" GBPUSD - British Pound / US Dollar")))
                    .endsWith(QStringLiteral("\nYou not subscribed for this symbol")));
    // A group is neither an exchange nor a symbol, so its tip is just its own text.
    EXPECT_EQ(view->InfoTip(group), QStringLiteral(" RTS - RTS Index"));

    // Opening a chart: symbols only.
    view->OpenChart(eur);
    view->OpenChart(fx);
    // One entry after two calls: the exchange node was passed over without reaching the callback.
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("EURUSD")});
}

TEST(ExchangesTree, IconsFollowSubscriptionAndSession)
{
    Catalogue c;
    CExchangesView view(c.exchanges, c.symbols, {});
    view.resize(320, 700);
    view.show();
    view.FillTree();
    view.Tree()->expandAll();
    // The node is looked up by its text on each call, and a text that is not in the tree would be
    // a null pointer here, so the callers use only nodes the catalogue is sure to give.
    auto image = [&](const char* text) {
        return FindText(view.Tree(), QString::fromUtf8(text))->data(0, CExchangesView::kImageRole).toInt();
    };
    // The two times and the two symbols make all four pictures: in or out of session, with or
    // without a subscription.
    struct Case {
        FILETIME when;
        int eur, gbp;
    } cases[] = {
        // Trading Monday to Friday: a Wednesday is in session, a Saturday is not.
        {test::Utc(2015, 3, 4, 12), CExchangesView::ImgOpen, CExchangesView::ImgUnsubOpen},
        {test::Utc(2015, 3, 7, 12), CExchangesView::ImgClosed, CExchangesView::ImgUnsubClosed},
    };
    for (const Case& k : cases) {
        // The time is passed in, so the result does not depend on the day the test is run.
        view.RefreshIcons(k.when);
        EXPECT_EQ(image(" EURUSD - Euro / US Dollar"), k.eur);
        EXPECT_EQ(image(" GBPUSD - British Pound / US Dollar"), k.gbp);
    }
}

TEST(ExchangesTree, PlacesAtMostTwoHundredExchanges)
{
    Catalogue c;
    for (uint32_t i = 0; i < 250; ++i)
        c.AddExchange(100 + i, QStringLiteral("X%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1().constData(), "x");
    // The bank holds the built-in one and the four above first.
    const int first = c.exchanges.GetCount() - 250;
    // The two symbols show that an exchange left out takes its symbols with it: X000 has a place,
    // and X249, the last one, has none.
    c.AddSymbol(100, "IN", "X000", "kept");
    c.AddSymbol(101, "OUT", "X249", "dropped");
    CExchangesView view(c.exchanges, c.symbols, {});
    view.FillTree();
    int roots = view.Tree()->topLevelItemCount();
    // FORTS takes a place too but is no root, hence the one added. With a limit of 200 there are
    // 199 roots.
    EXPECT_EQ(roots + 1 /*FORTS under RTS*/, CExchangesView::kMaxExchanges);
    EXPECT_TRUE(FindText(view.Tree(), QStringLiteral(" IN - kept")));
    EXPECT_FALSE(FindText(view.Tree(), QStringLiteral(" OUT - dropped")));
    // The first exchange left out: with a limit of 200 and 5 exchanges ahead, X000 to X194 are
    // placed and X195 is not. A limit that is off by one shows here.
    EXPECT_FALSE(FindText(view.Tree(), QStringLiteral("X%1").arg(CExchangesView::kMaxExchanges - first, 3, 10, QLatin1Char('0'))));
}

TEST(ExchangesTree, SearchFindsByCodeDescriptionIsinAndWkn)
{
    Catalogue c;
    CExchangesView view(c.exchanges, c.symbols, {});
    view.FillTree();
    // The rows go through each field that is searched. Case does not matter, a part of a word is
    // enough, and 71646 is found inside the ISIN as well as in the WKN.
    struct Case {
        const char* typed;
        QStringList expected;
    } cases[] = {
        {"e", {}},  // one character lists nothing
        {"eurusd", {QStringLiteral(" EURUSD - Euro / US Dollar")}},
        {"pound", {QStringLiteral(" GBPUSD - British Pound / US Dollar")}},
        {"DE00071", {QStringLiteral(" SAP - SAP SE / DE0007164600 / 716460")}},
        {"71646", {QStringLiteral(" SAP - SAP SE / DE0007164600 / 716460")}},
        {"rts", {QStringLiteral(" F.RTSH15 - RTS Index Mar 2015"), QStringLiteral(" F.RTSM15 - RTS Index Jun 2015")}},
        {"zz", {}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(view.OnSearchEditChange(QString::fromLatin1(k.typed)), k.expected) << k.typed;

    // Choosing an entry selects the symbol's node and opens its branch.
    view.OnSearchSelChange(QStringLiteral(" F.RTSM15 - RTS Index Jun 2015"));
    // The chosen entry is a contract two levels down, inside the group under FORTS, so a search
    // among the roots alone would not find it.
    QTreeWidgetItem* current = view.Tree()->currentItem();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->text(0), QStringLiteral(" F.RTSM15 - RTS Index Jun 2015"));
    EXPECT_TRUE(current->parent()->isExpanded());
    view.OnSearchSelChange(QStringLiteral(" SAP - SAP SE / DE0007164600 / 716460"));
    // The entry in the list carries ISIN and WKN, but the node does not, so the choice cannot be
    // matched by comparing the two texts whole.
    EXPECT_EQ(view.Tree()->currentItem()->text(0), QStringLiteral(" SAP - SAP SE"));
}

// A symbol dragged out of the tree with the mouse, as the window system delivers it: the press
// on the node, the moves and the release all come through the tree's window (the press's grab).
struct TreeDrag {
    // The view uses the banks, and its callbacks use target and drops, so all three are declared
    // before it and outlive it.
    Catalogue c;
    // In screen coordinates. The view covers about 20 to 320 across, so the centre of this area,
    // at 699 and 199, lies well outside it, and the point 450, 550 used below lies outside both.
    QRect target{600, 100, 200, 200};  // where the shell says a window takes the symbol
    std::vector<std::pair<QPoint, QString>> drops;
    CExchangesView view{c.exchanges, c.symbols,
                        {{}, [this](const QPoint& p) { return target.contains(p); },
                         [this](const QPoint& p, const QString& s) { drops.emplace_back(p, s); }}};

    TreeDrag()
    {
        // The nodes must exist and be unfolded before Begin asks for their place, since a node in
        // a closed branch has no rectangle on the screen.
        view.FillTree();
        view.Tree()->expandAll();
        view.setGeometry(20, 20, 300, 400);
        view.show();
        // The helpers below need the native window, which is there once the view has been shown.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    QWindow* Window() const { return view.window()->windowHandle(); }
    // The result may lie outside the window or be negative. That is intended: while a button is
    // held, the window that got the press also gets the moves made elsewhere.
    QPoint InWindow(const QPoint& global) const { return Window()->mapFromGlobal(global); }
    // Presses on the node and moves past the drag distance.
    void Begin(const QString& node)
    {
        // An ASSERT leaves only this method, not the test. A caller that depends on the drag
        // therefore asks IsDragging afterwards.
        QTreeWidgetItem* item = FindText(view.Tree(), node);
        ASSERT_TRUE(item) << node.toStdString();
        const QPoint at = view.Tree()->viewport()->mapToGlobal(view.Tree()->visualItemRect(item).center());
        QTest::mousePress(Window(), Qt::LeftButton, {}, InWindow(at));
        // Two pixels more than Qt's drag distance, because a shorter move still counts as a click.
        QTest::mouseMove(Window(), InWindow(at + QPoint(QApplication::startDragDistance() + 2, 0)));
    }
    void MoveTo(const QPoint& global) { QTest::mouseMove(Window(), InWindow(global)); }
    void ReleaseAt(const QPoint& global) { QTest::mouseRelease(Window(), Qt::LeftButton, {}, InWindow(global)); }
    static Qt::CursorShape Cursor()
    {
        // Null means that no cursor is laid over the program's own. BitmapCursor then stands for
        // "none", a shape that no check here expects.
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? c->shape() : Qt::BitmapCursor;
    }
};

TEST(ExchangesTree, RootsAndGroupsDoNotDrag)
{
    // A new fixture for each node, so that nothing the first attempt left behind can hide a fault
    // in the second.
    for (const char* node : {"FX", " RTS - RTS Index"}) {
        TreeDrag d;
        d.Begin(QString::fromLatin1(node));
        EXPECT_FALSE(d.view.IsDragging()) << node;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << node;
        d.ReleaseAt(d.target.center());
        // A drop may be delivered through the event queue, so the queue is emptied before the list
        // is taken as final.
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.drops.empty()) << node;
    }
}

// The cursor says whether the window under the pointer takes the symbol; however the drag ends,
// the cursor is the program's own again, nothing holds the mouse and a click elsewhere is taken.
TEST(ExchangesTree, EveryEndOfADragGivesTheMouseBack)
{
    // The field dropped tells whether the shell is handed the symbol, not whether a window took
    // it. That is why the release over empty ground has it set.
    struct Case {
        const char* name;
        std::function<void(TreeDrag&)> end;
        bool dropped;
    };
    const Case cases[] = {
        {"released over a window that takes it", [](TreeDrag& d) { d.ReleaseAt(d.target.center()); }, true},
        // The shell is handed the point and finds nothing there.
        {"released elsewhere", [](TreeDrag& d) { d.ReleaseAt(QPoint(450, 550)); }, true},
        {"Escape",
         [](TreeDrag& d) {
             // The cancelling cases also let go of the left button, and do so over the target,
             // where a drag still alive would drop. An empty list then proves that the drag had
             // ended before.
             QTest::keyClick(d.view.Tree(), Qt::Key_Escape);
             d.ReleaseAt(d.target.center());
         },
         false},
        {"another button pressed",
         [](TreeDrag& d) {
             // The left button stays down while the right one is pressed and released, so the drag
             // is ended by the second button and not by the release.
             QTest::mousePress(d.Window(), Qt::RightButton, {}, d.InWindow(d.target.center()));
             QTest::mouseRelease(d.Window(), Qt::RightButton, {}, d.InWindow(d.target.center()));
             d.ReleaseAt(d.target.center());
         },
         false},
        // The release went to another program: the next move comes without the button.
        {"a move without the button",
         [](TreeDrag& d) {
             QWidget* viewport = d.view.Tree()->viewport();
             const QPoint at = d.target.center();
             // Made by hand and sent straight to the viewport, because QTest keeps track of the
             // pressed left button and would report it as held. The event needs both the local and
             // the screen position.
             QMouseEvent move(QEvent::MouseMove, viewport->mapFromGlobal(at), at, Qt::NoButton, Qt::NoButton, {});
             QCoreApplication::sendEvent(viewport, &move);
             d.ReleaseAt(at);
         },
         false},
        {"the window closed",
         [](TreeDrag& d) {
             d.view.hide();
             d.ReleaseAt(d.target.center());
         },
         false},
        {"the program lost the focus",
         [](TreeDrag& d) {
             // Tells the application that it has become inactive without really moving the focus,
             // which a test could not do reliably.
             QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
             QCoreApplication::sendEvent(qApp, &inactive);
             d.ReleaseAt(d.target.center());
         },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TreeDrag d;
        d.Begin(QStringLiteral(" SAP - SAP SE"));
        ASSERT_TRUE(d.view.IsDragging());
        EXPECT_EQ(d.view.DragSymbol(), QStringLiteral("SAP"));
        // The pointer has moved only a few pixels and is still over the tree, where the shell
        // takes no symbol.
        EXPECT_EQ(d.Cursor(), Qt::ForbiddenCursor);
        d.MoveTo(d.target.center());
        EXPECT_EQ(d.Cursor(), Qt::DragCopyCursor);
        d.MoveTo(QPoint(450, 550));
        EXPECT_EQ(d.Cursor(), Qt::ForbiddenCursor);
        // The cursor is tried in both directions and the pointer then goes back to the target, so
        // each ending begins where a drop would be accepted.
        d.MoveTo(d.target.center());

        k.end(d);
        // Checked before any queued event runs: the drag must be over by the time the ending has
        // been delivered. Only the drop itself may come later, so it is looked at after the queue
        // is emptied.
        EXPECT_FALSE(d.view.IsDragging());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        QCoreApplication::processEvents();
        if (k.dropped) {
            ASSERT_EQ(d.drops.size(), 1u);
            EXPECT_EQ(d.drops[0].second, QStringLiteral("SAP"));
        } else {
            EXPECT_TRUE(d.drops.empty());
        }

        // A click on another window reaches its button.
        QPushButton other(QStringLiteral("Other"));
        other.setGeometry(400, 500, 120, 40);
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        int clicks = 0;
        QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });
        // The point is the middle of the button, which is 120 by 40. Were the tree still holding
        // the mouse, the click would go there and the counter would stay at 0.
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, QPoint(60, 20));
        EXPECT_EQ(clicks, 1);
    }
}

TEST(DragToChartDlg, OverlayFollowsTheRadioButtons)
{
    // The dialog opens with button 1036 chosen, which gives 0. Choosing 1392 first gives 1; the
    // choice is read after accept.
    for (bool overlay : {false, true}) {
        CDragToChartDlg dlg(nullptr);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Drag Symbol to Chart"));
        auto* change = dlg.findChild<QRadioButton*>(QStringLiteral("1036"));
        ASSERT_TRUE(change);
        EXPECT_TRUE(change->isChecked());
        if (overlay)
            dlg.findChild<QRadioButton*>(QStringLiteral("1392"))->setChecked(true);
        dlg.accept();
        EXPECT_EQ(dlg.Overlay(), overlay ? 1u : 0u);
    }
}

TEST(OpenChartDlg, PeriodRuleOnInit)
{
    test::TempEnv env;
    CSettingsStore settings(QStringLiteral("Software\\Kavel Group\\Corvane4"));
    // checked is the object name of the radio button expected for the period. Minutes reads 60
    // wherever its field is disabled.
    struct Case {
        int32_t period;
        int checked;
        QString minutes;
        bool minutesEnabled, continuationEnabled;
    } cases[] = {
        {10080, 1026, QStringLiteral("60"), false, false},
        {1440, 1025, QStringLiteral("60"), false, true},
        {40320, 1027, QStringLiteral("60"), false, false},
        {483840, 1029, QStringLiteral("60"), false, false},
        {500000, 1029, QStringLiteral("60"), false, false},
        {15, 1024, QStringLiteral("15"), true, false},
    };
    // Below a day the period goes into the minutes field, as 15 does. 10080 is 7 times 1440, 40320
    // is 28 times, and 483840 is 12 times 40320. 500000 matches none of these and falls to the
    // same button as 483840. Only 1440 enables the continuation choice.
    for (const Case& c : cases) {
        sOpenChart fields;
        fields.period = c.period;
        COpenChartDlg dlg(fields, settings, {});
        EXPECT_TRUE(dlg.findChild<QRadioButton*>(QString::number(c.checked))->isChecked()) << c.period;
        auto* minutes = dlg.findChild<QLineEdit*>(QStringLiteral("1031"));
        EXPECT_EQ(minutes->text(), c.minutes);
        EXPECT_EQ(minutes->isEnabled(), c.minutesEnabled) << c.period;
        EXPECT_EQ(dlg.findChild<QGroupBox*>(QStringLiteral("1623"))->isEnabled(), c.continuationEnabled) << c.period;
        EXPECT_EQ(dlg.findChild<QRadioButton*>(QStringLiteral("1619"))->isEnabled(), c.continuationEnabled);
    }
    sOpenChart modify;
    modify.modify = true;
    EXPECT_EQ(COpenChartDlg(modify, settings, {}).windowTitle(), QStringLiteral("Modify Chart"));
}

TEST(OpenChartDlg, MinutesThatAreNoWholeNumberOfADayKeepTheDialogOpen)
{
    test::TempEnv env;
    CSettingsStore settings(QStringLiteral("Software\\Kavel Group\\Corvane4"));
    // 0 can stand for "refused" because it is no valid period itself. The rows try both ends of
    // the range, blanks around the number, a decimal comma, an empty field and a unit after the
    // digits.
    const struct {
        const char* typed;
        int32_t period;  // 0: refused
    } cases[] = {{"30", 30}, {" 1439 ", 1439}, {"1,5", 0}, {"1440", 0}, {"0", 0}, {"", 0}, {"15m", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Made anew for each row, so that the count of message boxes starts from zero.
        MessageBoxRecorder boxes;
        sOpenChart fields;
        fields.symbol = QStringLiteral("EURUSD");
        fields.period = 15;
        COpenChartDlg dlg(fields, settings, {});
        // open returns at once, whereas exec would wait for a user. accept is then called
        // directly, in place of a click on the button.
        dlg.open();
        dlg.findChild<QLineEdit*>(QStringLiteral("1031"))->setText(QString::fromLatin1(c.typed));
        dlg.accept();
        EXPECT_EQ(dlg.isVisible(), c.period == 0);
        EXPECT_EQ(boxes.Calls().size(), c.period == 0 ? 1u : 0u);
        if (c.period == 0) {
            EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Minutes: enter a whole number from 1 to 1439."));
            // A refused dialog is still open, so it is closed here before the next row opens its
            // own.
            dlg.reject();
        } else {
            // The dialog writes into the caller's structure. It started at 15, so 30 or 1439 can
            // only have come from the typed text.
            EXPECT_EQ(fields.period, c.period);
        }
    }
}

// A window the user cannot resize: the window manager draws no resize strip under its buttons,
// whichever parts of it are shown.
TEST(OpenChartDlg, HasAFixedSize)
{
    test::TempEnv env;
    CSettingsStore settings(QStringLiteral("Software\\Kavel Group\\Corvane4"));
    // The two periods differ in which controls are enabled, as the period rule above shows, so the
    // size is checked in both states.
    for (int32_t period : {1440, 15}) {
        sOpenChart fields;
        fields.period = period;
        COpenChartDlg dlg(fields, settings, {});
        dlg.show();
        // Equal minimum and maximum sizes are what tell the window system that the window cannot
        // be resized. They are read after show, when the layout has been worked out.
        EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize()) << period;
        EXPECT_EQ(dlg.size(), dlg.minimumSize()) << period;
    }
}

TEST(OpenChartDlg, EmptySymbolKeepsTheDialogOpenAndCancelStoresTheOpeningPeriod)
{
    test::TempEnv env;
    MessageBoxRecorder boxes;
    CSettingsStore settings(QStringLiteral("Software\\Kavel Group\\Corvane4"));
    sOpenChart fields;
    fields.period = 10080;
    COpenChartDlg dlg(fields, settings, {});
    dlg.open();
    dlg.accept();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Enter the Symbol's name"));
    EXPECT_TRUE(dlg.isVisible());
    // The dialog was opened with 10080, so reading 60 shows that the refused accept did not store
    // it.
    EXPECT_EQ(settings.ReadRegistryDword(QStringLiteral("DefPeriod")), 60u);  // nothing written yet
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
    // Cancel stores the period as well, the one the dialog was opened with.
    EXPECT_EQ(settings.ReadRegistryDword(QStringLiteral("DefPeriod")), 10080u);
}

TEST(SelectSymbolDlg, TreeSearchAndResult)
{
    Catalogue c;
    // The third argument is the symbol to start on, and the check of the current item below rests
    // on it.
    CSelectSymbolDlg dlg(c.exchanges, c.symbols, QStringLiteral("SAP"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Select Symbol"));
    // The child exchange sits under its group's root node.
    QTreeWidgetItem* forts = FindText(dlg.Tree(), QStringLiteral("FORTS"));
    ASSERT_TRUE(forts);
    ASSERT_TRUE(forts->parent());
    EXPECT_EQ(forts->parent()->text(0), QStringLiteral("RTS"));
    ASSERT_TRUE(dlg.Tree()->currentItem());
    EXPECT_EQ(dlg.Tree()->currentItem()->text(0), QStringLiteral(" SAP - SAP SE"));
    // Five symbols here and six in the exchanges window: ORPHAN has no place in the tree, and this
    // dialog does not count it. The exchanges are counted as the bank holds them, the built-in one
    // included.
    EXPECT_EQ(dlg.TotalText(), QStringLiteral("%1 exchanges and 5 symbols").arg(c.exchanges.GetCount()));

    // Two letters list every symbol whose name or description has them; one lists nothing.
    EXPECT_EQ(dlg.OnSearchEditChange(QStringLiteral("us")),
              (QStringList{QStringLiteral(" EURUSD - Euro / US Dollar"), QStringLiteral(" GBPUSD - British Pound / US Dollar")}));
    EXPECT_TRUE(dlg.OnSearchEditChange(QStringLiteral("u")).isEmpty());
    dlg.OnSearchChoice(QStringLiteral(" GBPUSD - British Pound / US Dollar"));
    dlg.accept();
    // The result is the bare code, not the whole text of the chosen entry.
    EXPECT_EQ(dlg.Result(), QStringLiteral("GBPUSD"));
}

// Keys go where the window system sends them: to the open drop-down. Every typed character
// still lands in the edit, and the list follows; Backspace edits too.
TEST(SearchBoxes, TypingGoesOnWhileTheDropDownIsOpen)
{
    Catalogue c;
    CExchangesView exchanges(c.exchanges, c.symbols, {});
    exchanges.FillTree();
    CSelectSymbolDlg select(c.exchanges, c.symbols, QString());
    // The two arrays run in parallel, so that both windows go through the same steps, each with
    // its own search box.
    QWidget* windows[] = {&exchanges, &select};
    QComboBox* boxes[] = {exchanges.Search(), select.Search()};
    for (int i = 0; i < 2; ++i) {
        QComboBox* box = boxes[i];
        windows[i]->show();
        windows[i]->activateWindow();
        box->lineEdit()->setFocus();
        // Until the window is active there is no focus widget, and the helper below would have
        // nowhere to send the first key.
        ASSERT_TRUE(QTest::qWaitForWindowActive(windows[i]));
        auto type = [](const char* keys) {
            for (const char* k = keys; *k; ++k) {
                // Asked anew for each character, because the list opens while the word is being
                // typed: one letter lists nothing, so the first key goes to the edit and later
                // ones to the drop-down.
                QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                                    : QApplication::focusWidget();
                // The key goes to the native window and not to a widget, so that Qt's own routing
                // is part of what is tested.
                QTest::keyClick(target->window()->windowHandle(), *k);
            }
        };
        type("usd");
        EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("usd"));
        EXPECT_TRUE(QApplication::activePopupWidget()) << "the list is open";
        type("j");
        EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("usdj"));
        // No symbol matches "usdj", so the list may have closed by now. The key goes to whichever
        // window would have the keyboard.
        QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget()->windowHandle()
                                                          : box->window()->windowHandle(),
                        Qt::Key_Backspace);
        EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("usd"));
        // Back at "usd" the list must hold EURUSD and GBPUSD again.
        EXPECT_EQ(box->count(), 2) << "the list follows the text";
        // An open popup would take the keys meant for the second window.
        box->hidePopup();
        windows[i]->hide();
    }
}

// The drop-down opens at least as wide as the box and the window system keeps the width it is
// given, so the list asks for the width its widest entry needs, scroll bar and frame included:
// on X a long entry was cut in the middle ("EURUSD - Euro…ettlement)"). Offscreen, Qt widens
// the list by itself; the width the list asks for is checked against what its entries need.
TEST(SearchBoxes, TheListIsWideEnoughForItsLongestEntry)
{
    Catalogue c;
    c.AddSymbol(20, "USDTRY", "FX", "US Dollar / Turkish Lira, offshore, settled the next working day");
    // The first row lists one long entry and the second three. The last finds fifteen, the three
    // symbols with a dollar in their description and the twelve added below, which is enough to
    // need a scroll bar.
    const struct {
        const char* typed;
        bool scrolls;
    } cases[] = {{"turkish", false}, {"us", false}, {"dollar", true}};
    for (uint32_t id = 21; id < 33; ++id)
        c.AddSymbol(id, "DLR" + std::to_string(id), "FX",
                    "Dollar against a basket of twelve currencies, number " + std::to_string(id));
    CExchangesView exchanges(c.exchanges, c.symbols, {});
    exchanges.FillTree();
    CSelectSymbolDlg select(c.exchanges, c.symbols, QString());
    QWidget* windows[] = {&exchanges, &select};
    QComboBox* boxes[] = {exchanges.Search(), select.Search()};
    for (int i = 0; i < 2; ++i) {
        QComboBox* box = boxes[i];
        // Made narrow on purpose: a box wide enough for the long entry would pass without the list
        // asking for anything.
        windows[i]->resize(240, 400);
        windows[i]->show();
        for (const auto& t : cases) {
            SCOPED_TRACE(std::to_string(i) + " " + t.typed);
            box->lineEdit()->clear();
            QTest::keyClicks(box->lineEdit(), QString::fromLatin1(t.typed));
            ASSERT_GT(box->count(), 0);
            // Makes sure that the row tests what it says. Should the list hold fewer entries or
            // show more at once, the scroll bar case would otherwise turn into a plain one.
            ASSERT_EQ(box->count() > box->maxVisibleItems(), t.scrolls);
            QAbstractItemView* list = box->view();
            // The width the list is given: the box's, or more where the list asks for it.
            const int given = std::max(box->width(), list->minimumWidth());
            const int scrollBar = t.scrolls ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) : 0;
            // What is left for the text: a list 500 wide with a frame of 1 and a scroll bar of 14
            // has 500 - 2 - 14 = 484.
            const int room = given - 2 * list->frameWidth() - scrollBar;
            for (int row = 0; row < box->count(); ++row) {
                const QModelIndex index = box->model()->index(row, box->modelColumn());
                // Measured in two ways: the size the list itself reckons for the row, and the bare
                // width of the text in the list's font, which does not depend on the list's own
                // answer.
                EXPECT_GE(room, list->sizeHintForIndex(index).width()) << box->itemText(row).toStdString();
                EXPECT_GE(room, QFontMetrics(list->font()).horizontalAdvance(box->itemText(row)))
                    << box->itemText(row).toStdString();
            }
            box->hidePopup();
        }
        windows[i]->hide();
    }
}

TEST(TickerDialogs, ReplaceAndAddSymbolReadTheirFieldsWithinLimits)
{
    QString find = QStringLiteral("EURUSD"), replace;
    // The callback stands in for the dialog that picks a symbol. The button 1079 calls it and its
    // answer goes into the replacement alone; the strings are the caller's own and are compared
    // after accept.
    CReplaceDlg r(find, replace, [](QString& s, QWidget*) {
        s = QStringLiteral("GBPUSD");
        return true;
    });
    EXPECT_EQ(r.windowTitle(), QStringLiteral("Replace Tickers"));
    r.findChild<QPushButton*>(QStringLiteral("1079"))->click();
    r.accept();
    EXPECT_EQ(find, QStringLiteral("EURUSD"));
    EXPECT_EQ(replace, QStringLiteral("GBPUSD"));

    QString ticker(40, u'T'), group = QStringLiteral("Majors");
    CRateAddSymbolDlg a(ticker, group, true, {});
    EXPECT_EQ(a.windowTitle(), QStringLiteral("Choose Ticker"));
    EXPECT_TRUE(a.findChild<QLineEdit*>(QStringLiteral("1630"))->isReadOnly());
    a.accept();
    // Forty characters go in and 31 come back. The group is passed through unchanged.
    EXPECT_EQ(ticker.size(), 31);
    EXPECT_EQ(group, QStringLiteral("Majors"));
}

TEST(MessageCenter, OpensOnTheNewestAndWalksBack)
{
    MessageBoxRecorder boxes;
    sSystemMessages none;
    // With no messages a plain box is shown instead of the dialog, so the call returns and the
    // recorder holds its text.
    OpenMessageCenter(none, {}, nullptr);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("You have no messages"));
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Message Center"));

    sSystemMessages m;
    // The numbers are out of order on purpose: the newest message is the last in the list, 8, and
    // not the one with the highest number, 9.
    m.list = {{7, QStringLiteral("first")}, {9, QStringLiteral("second")}, {8, QStringLiteral("third")}};
    m.unread = 2;
    CMessageDlg dlg(m, {});
    auto* counter = dlg.findChild<QLabel*>(QStringLiteral("1084"));
    auto* prev = dlg.findChild<QPushButton*>(QStringLiteral("1050"));
    auto* next = dlg.findChild<QPushButton*>(QStringLiteral("1059"));
    EXPECT_EQ(counter->text(), QStringLiteral("Message 3 of 3"));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(prev->isEnabled());
    // Opening the dialog is enough to mark everything as read; the two unread messages need not be
    // paged through.
    EXPECT_EQ(m.unread, 0);
    EXPECT_EQ(m.lastMessage, 8u);
    prev->click();
    EXPECT_EQ(counter->text(), QStringLiteral("Message 2 of 3"));
    // lastMessage follows the message on show, so it goes from 8 to 9 when the user steps back.
    EXPECT_EQ(m.lastMessage, 9u);
    prev->click();
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_TRUE(next->isEnabled());
}

// Only the newest are kept: at most so many messages (here the short ones) and so many bytes of
// text (the full-size ones); an older one goes first and is counted, never more unread than kept.
TEST(MessageCenter, KeepsTheNewestWithinItsBoundsAndCountsTheRest)
{
    struct Case {
        size_t length, count;  // of each text, of the messages sent
        size_t kept;
    };
    // QChar takes two bytes, so a text of 4096 characters counts as 8192. fitting is how many of
    // those the byte limit holds.
    const size_t fullSize = 4096, fitting = sSystemMessages::kMostTextBytes / (fullSize * sizeof(QChar));
    // One row for each limit and one that stays within both. In the second, three texts more than
    // fit are sent, so three are dropped and the oldest one kept has the number 3.
    for (const Case& c : {Case{10, sSystemMessages::kMostMessages + 500, sSystemMessages::kMostMessages},
                          Case{fullSize, fitting + 3, fitting}, Case{fullSize, 3, 3}}) {
        SCOPED_TRACE(c.length);
        sSystemMessages m;
        // The number of each message is its place in the sending order, so the number at the front
        // of the list equals the count of those dropped.
        for (size_t i = 0; i < c.count; ++i)
            m.Add(uint32_t(i), QString(qsizetype(c.length), QChar(char16_t(u'a' + i % 26))), true);
        EXPECT_EQ(m.list.size(), c.kept);
        EXPECT_EQ(m.dropped, c.count - c.kept);
        EXPECT_EQ(m.list.front().number, uint32_t(c.count - c.kept));
        EXPECT_EQ(m.list.back().number, uint32_t(c.count - 1));
        EXPECT_EQ(m.textBytes, c.kept * c.length * sizeof(QChar));
        // All were sent as unread, yet only the kept ones count, or the user would be told of
        // messages that are gone.
        EXPECT_EQ(m.unread, int(c.kept));
        m.Clear();
        EXPECT_TRUE(m.list.empty());
        // The three are added as unsigned values, so the sum is 0 only if Clear has reset each of
        // them.
        EXPECT_EQ(m.dropped + m.textBytes + size_t(m.unread), 0u);
    }
}

TEST(MessageCenter, OnlyWebAndMailLinksOpen)
{
    struct Case {
        const char* url;
        bool openable;
    } cases[] = {
        {"https://www.kavel.example/news", true},  {"http://kavel.example", true},
        {"mailto:support@kavel.example", true},    {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},            {"smb://host/share", false},
        {"https://", false},                       {"not a link", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOpenableLink(QString::fromLatin1(c.url)), c.openable) << c.url;
}

