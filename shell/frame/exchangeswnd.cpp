/*
 * Shows exchanges and symbols as a tree with a search box below it; a symbol can be opened as a
 * chart or dragged to another window. FillTree builds the items from the two banks and ties each
 * to its object by a bare pointer, which the icon timer, tips, search and drag rely on later. A
 * drag starts in the tree's mouse events, runs through an event filter on the application and
 * finishes in EndDrag, however it ends. The shell's callbacks open charts and take drops, and a
 * small dialog offers replacing or overlaying a symbol.
 */
#include "shell/frame/exchangeswnd.h"

#include "core/catalogue/exchangebank.h"
#include "core/catalogue/symbolinfo.h"
#include "resources/commands.h"
#include "resources/icons/icons.h"
#include "resources/resource.h"
#include "shell/charts/mainservices.h"
#include "shell/settings/settings.h"
#include "ui/dialogkit.h"
#include "windows/windowkinds.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace kh {

// The tree control: tooltips on demand, the context menu and the symbol drag.
class CExchangesTree : public QTreeWidget {
public:
    explicit CExchangesTree(CExchangesView* view) : QTreeWidget(view), m_view(view) {}

protected:
    bool viewportEvent(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            if (QTreeWidgetItem* item = itemAt(help->pos()))
                QToolTip::showText(help->globalPos(), m_view->InfoTip(item), this);
            else
                QToolTip::hideText();
            // Handled here, so the base class does not go on to show a tip of its own for the
            // item.
            return true;
        }
        return QTreeWidget::viewportEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        m_pressPos = e->pos();
        m_pressed = e->button() == Qt::LeftButton;
        QTreeWidget::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // The drag takes the item under the press as it is now: the tree may have been filled
        // again since.
        if ((e->buttons() & Qt::LeftButton) && m_pressed &&
            (e->pos() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared before the attempt, so one press tries a drag once. If BeginDrag refuses,
            // the move goes on to the tree's usual handling.
            m_pressed = false;
            if (m_view->BeginDrag(itemAt(m_pressPos)))
                return;
        }
        QTreeWidget::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        m_pressed = false;
        QTreeWidget::mouseReleaseEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // The base class is not called, so a double click does not expand or collapse a node.
        // OpenChart ignores items that are not symbols.
        QTreeWidgetItem* item = itemAt(e->pos());
        if (item) {
            setCurrentItem(item);
            m_view->OpenChart(item);
        }
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        QTreeWidgetItem* item = itemAt(e->pos());
        const CFinancialObject* o = CExchangesView::ObjectOf(item);
        if (!o)
            return;
        // An exchange or group becomes the current item on a right click too, but gets no menu.
        setCurrentItem(item);
        if (o->GetKind() != CFinancialObject::kSymbolInfo)
            return;
        QMenu menu(this);
        QAction* open = menu.addAction(res::CommandLabel(res::cmd::OpenChartFromTree));
        open->setObjectName(QString::number(res::cmd::OpenChartFromTree));
        // exec() runs its own event loop, in which the tree can be filled again and `item`
        // deleted. The current item is therefore read afresh; if there is none, OpenChart does
        // nothing.
        if (menu.exec(e->globalPos()) == open) {
            m_view->OpenChart(currentItem());
            setFocus();
        }
    }

private:
    CExchangesView* m_view;
    QPoint m_pressPos;
    bool m_pressed = false;
};

namespace {

QString SymbolText(const CSymbolInfo& s)
{
    // The leading space, which group items have too, sorts symbols and groups ahead of child
    // exchanges under the same parent. The search compares its entries with this same text, so
    // both have to be made here.
    return u' ' + s.GetSymbolName() + QStringLiteral(" - ") + s.GetDescription();
}

int SymbolImage(const CSymbolInfo& s, FILETIME utc)
{
    // Two independent states give four images: subscribed or not, and in or out of the trading
    // session at `utc`.
    const bool subscribed = s.GetSubscribed() != 0;
    const bool open = s.IsInSession(utc);
    if (subscribed)
        return open ? CExchangesView::ImgOpen : CExchangesView::ImgClosed;
    return open ? CExchangesView::ImgUnsubOpen : CExchangesView::ImgUnsubClosed;
}

// Items sort by their text as the tree control does: case-insensitively.
class SortedItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        return text(0).compare(other.text(0), Qt::CaseInsensitive) < 0;
    }
};

QTreeWidgetItem* NewItem(const QString& text, CFinancialObject* o, int image)
{
    auto* item = new SortedItem;
    item->setText(0, text);
    // Stored as a void pointer made from CFinancialObject*, and ObjectOf casts back to just that
    // type; a pointer of a derived type stored directly could come back wrong. The item does not
    // own the object and must not outlive its use.
    item->setData(0, CExchangesView::kObjectRole, QVariant::fromValue(static_cast<void*>(o)));
    // The image number is kept beside the icon because RefreshIcons compares numbers to see
    // whether the icon has to change.
    item->setData(0, CExchangesView::kImageRole, image);
    item->setIcon(0, CExchangesView::TreeImage(image));
    return item;
}

} // namespace

QIcon CExchangesView::TreeImage(int index)
{
    // By image index; index 1 is not an image of the tree.
    static const char* const kNames[7] = {"tree-exchange",         nullptr, "tree-open", "tree-closed", "tree-unsubscribed-open",
                                          "tree-unsubscribed-closed", "tree-group"};
    // An index out of range, or the unused one, gives an empty icon.
    return index >= 0 && index < 7 && kNames[index] ? icons::Named(QString::fromLatin1(kNames[index])) : QIcon();
}

CExchangesView::CExchangesView(CExchangeBank& exchanges, CSymbolInfoBank& symbols, sExchangesShell shell,
                               QWidget* parent)
    : QWidget(parent), m_exchanges(exchanges), m_symbols(symbols), m_shell(std::move(shell))
{
    m_tree = new CExchangesTree(this);
    m_tree->setObjectName(QString::number(kTreeId));
    m_tree->setAccessibleName(QStringLiteral("ExchangesTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setIconSize(QSize(14, 14));
    m_tree->setUniformRowHeights(true);
    // FillTree sorts once at its end; with sorting switched on, the tree would sort at each
    // insertion.
    m_tree->setSortingEnabled(false);
    // A symbol dragged out of the tree never scrolls it (the pointer is then mostly outside).
    m_tree->setAutoScroll(false);

    m_search = new QComboBox(this);
    m_search->setObjectName(QString::number(kSearchId));
    m_search->setAccessibleName(QStringLiteral("Find"));
    m_search->setEditable(true);
    // Text typed and confirmed with Enter is not added to the list, which holds search results.
    m_search->setInsertPolicy(QComboBox::NoInsert);
    m_search->setFont(m_tree->font());
    m_search->lineEdit()->setPlaceholderText(QStringLiteral("Search (Symbol, Name, ISIN, WKN)"));
    // textEdited comes from the user's typing and not from setting the text in code, so refilling
    // the box does not start another search.
    connect(m_search->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { OnSearchEditChange(t); });
    connect(m_search, &QComboBox::activated, this, [this](int index) { OnSearchSelChange(m_search->itemText(index)); });

    m_timer = new QTimer(this);
    // Once a second, so that a session's opening or closing shows soon after it happens.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { RefreshIcons(FileTimeNow()); });
    m_timer->start();
}

QTreeWidget* CExchangesView::Tree() const
{
    return m_tree;
}

CFinancialObject* CExchangesView::ObjectOf(const QTreeWidgetItem* item)
{
    return item ? static_cast<CFinancialObject*>(item->data(0, kObjectRole).value<void*>()) : nullptr;
}

void CExchangesView::resizeEvent(QResizeEvent*)
{
    const int w = width();
    const int h = height();
    // At a height of 300 the tree takes rows 0 to 278, row 279 stays free and the box takes 280 to
    // 299. The max() keeps the tree's height from going negative in a very low window.
    m_tree->setGeometry(0, 0, w, std::max(0, h - 21));
    m_search->setGeometry(0, h - 20, w, 20);
}

void CExchangesView::FillTree()
{
    // The items go first: they point to the groups that RemoveAllGroups drops below, and the slots
    // point to items, so both have to be emptied before the tree is built again.
    m_tree->clear();
    m_slots = {};
    setWindowTitle(QStringLiteral("Exchanges and Symbols (%1)").arg(m_symbols.GetCount()));

    // A slot has the same index as its exchange in the bank, which is what lets a symbol's slot be
    // used for GetAt() further down. Exchanges past the limit get no item.
    const int n = std::min(m_exchanges.GetCount(), kMaxExchanges);
    for (int i = 0; i < n; ++i) {
        CExchange* x = m_exchanges.GetAt(i);
        x->RemoveAllGroups();
        QTreeWidgetItem* item = nullptr;
        if (x->GetParentId() == 0) {
            item = NewItem(x->GetShortName(), x, ImgExchange);
            m_tree->addTopLevelItem(item);
        } else {
            // Only two levels: a parent must be a root node.
            for (int r = 0; r < m_tree->topLevelItemCount(); ++r) {
                QTreeWidgetItem* root = m_tree->topLevelItem(r);
                const CFinancialObject* o = ObjectOf(root);
                // The parent is matched by name among the roots added so far, so it has to come
                // before its children in the bank. An exchange that finds no parent gets no item
                // and leaves its slot empty.
                if (o && o->GetKind() == CFinancialObject::kExchange && o->GetShortName() == x->GetParentName()) {
                    item = NewItem(x->GetShortName(), x, ImgExchange);
                    root->addChild(item);
                    break;
                }
            }
        }
        if (item)
            m_slots[size_t(i)] = {item, x->GetShortName()};
    }

    m_symbolCount = 0;
    for (int i = 0; i < m_symbols.GetCount(); ++i) {
        CSymbolInfo* s = m_symbols.GetAt(i);
        // Counted before the exchange is looked up, so the number in the caption includes symbols
        // that find no slot and get no item.
        ++m_symbolCount;
        const QString exchangeName = s->GetExchangeName();
        int slot = -1;
        for (int k = 0; k < n; ++k)
            if (m_slots[size_t(k)].item && m_slots[size_t(k)].text == exchangeName) {
                slot = k;
                break;
            }
        if (slot < 0)
            continue;
        // The symbol remembers the bank index of its exchange, valid for this filling of the tree.
        s->SetExchangeIndex(slot);
        CExchange* x = m_exchanges.GetAt(slot);
        QTreeWidgetItem* parent = m_slots[size_t(slot)].item;
        // Symbols with the same key under one exchange share a group node; with an empty key the
        // symbol hangs directly under its exchange.
        const QString key = StripFuturesCode(s->GetSymbolName());
        if (!key.isEmpty()) {
            bool created = false;
            CExcGroup* g = x->FindOrAddGroup(key, &created);
            if (created) {
                // The first symbol of a group gives it its caption; later ones with the same key
                // leave it as it is.
                g->SetCaption(StripMonthSuffix(s->GetDescription()));
                QTreeWidgetItem* gi = NewItem(u' ' + key + QStringLiteral(" - ") + g->GetCaption(), g, ImgGroup);
                parent->addChild(gi);
                g->SetTreeItem(gi);
            }
            if (g->GetTreeItem())
                parent = static_cast<QTreeWidgetItem*>(g->GetTreeItem());
        }
        // The session is not looked at here: the item starts with an open image, and RefreshIcons
        // puts it right at the next tick once the row is in view.
        parent->addChild(NewItem(SymbolText(*s), s, s->GetSubscribed() ? ImgOpen : ImgUnsubOpen));
    }
    // Sorts each level, through SortedItem's comparison.
    m_tree->sortItems(0, Qt::AscendingOrder);
    Q_EMIT CaptionChanged(QStringLiteral("Exchanges and Symbols: %1").arg(m_symbolCount));
}

void CExchangesView::RefreshIcons(FILETIME utc)
{
    // Walks from the topmost row in view to the bottom of the viewport, so the cost per tick
    // depends on the window's height and not on the number of symbols. Rows scrolled or expanded
    // into view later get their icon at the next tick.
    QTreeWidgetItem* item = m_tree->itemAt(0, 0);
    const int bottom = m_tree->viewport()->height();
    while (item) {
        if (m_tree->visualItemRect(item).top() >= bottom)
            break;
        const CFinancialObject* o = ObjectOf(item);
        if (o && o->GetKind() == CFinancialObject::kSymbolInfo) {
            const int image = SymbolImage(*static_cast<const CSymbolInfo*>(o), utc);
            // Unchanged items are left alone; setting the icon each second would repaint them for
            // nothing.
            if (item->data(0, kImageRole).toInt() != image) {
                item->setData(0, kImageRole, image);
                item->setIcon(0, TreeImage(image));
            }
        }
        item = m_tree->itemBelow(item);
    }
}

QString CExchangesView::InfoTip(const QTreeWidgetItem* item) const
{
    const CFinancialObject* o = ObjectOf(item);
    QString tip;
    if (o && o->GetKind() == CFinancialObject::kExchange) {
        tip = QStringLiteral("Exchange: ") + o->GetShortName() + u'\n' + o->GetName();
    } else if (o && o->GetKind() == CFinancialObject::kSymbolInfo) {
        const auto* s = static_cast<const CSymbolInfo*>(o);
        tip = QStringLiteral("Symbol: ") + s->GetSymbolName() + u'\n' + s->GetDescription() +
              QStringLiteral("\n\nTrading hours: ") + s->GetTradingHoursText() + u'\n';
        if (!s->GetIsin().isEmpty())
            tip += QStringLiteral("\nISIN: ") + s->GetIsin();
        if (!s->GetWkn().isEmpty())
            tip += QStringLiteral("\nWKN: ") + s->GetWkn();
        if (!s->GetSubscribed())
            tip += QStringLiteral("\nYou not subscribed for this symbol");
    } else if (item) {
        // Groups come here and show their own text, which helps when the row is cut off.
        tip = item->text(0);
    }
    return tip.left(1023);
}

QStringList CExchangesView::OnSearchEditChange(const QString& typed)
{
    const QString text = typed.left(1024).toUpper();
    m_search->hidePopup();
    QStringList entries;
    // A text of one character or none would match far too much: no search is made, and the box
    // keeps the list it had.
    if (text.size() <= 1)
        return entries;
    for (int i = 0; i < m_symbols.GetCount(); ++i) {
        const CSymbolInfo* s = m_symbols.GetAt(i);
        const QString code = s->GetSymbolName(), desc = s->GetDescription(), isin = s->GetIsin(), wkn = s->GetWkn();
        // A match anywhere in any of the four fields counts; both sides are in upper case, so case
        // does not matter.
        if (!code.toUpper().contains(text) && !desc.toUpper().contains(text) && !isin.toUpper().contains(text) &&
            !wkn.toUpper().contains(text))
            continue;
        // The entry has to begin with the item's exact text, since OnSearchSelChange finds the
        // item by it; ISIN and WKN are therefore added behind.
        QString entry = SymbolText(*s);
        if (!isin.isEmpty())
            entry += QStringLiteral(" / ") + isin;
        if (!wkn.isEmpty())
            entry += QStringLiteral(" / ") + wkn;
        entries.push_back(entry);
    }
    // A sorted drop-down.
    QStringList sorted = entries;
    // The box gets the sorted copy, while the caller gets the matches in the bank's order.
    sorted.sort(Qt::CaseInsensitive);
    RefillSearchBox(m_search, sorted, isVisible());
    return entries;
}

void CExchangesView::OnSearchSelChange(const QString& entry)
{
    // Depth-first search for the first item whose whole text begins the entry. The roots
    // themselves are not compared. Starting at depth 1 and going down while depth is below 3, it
    // reaches the fourth level, which is the deepest there is: exchange, child exchange, group,
    // symbol.
    std::function<QTreeWidgetItem*(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* node, int depth) -> QTreeWidgetItem* {
        for (int i = 0; i < node->childCount(); ++i) {
            QTreeWidgetItem* child = node->child(i);
            // Each string starts with an empty one, so an item without text would match any entry.
            if (!child->text(0).isEmpty() && entry.startsWith(child->text(0)))
                return child;
            if (depth < 3)
                if (QTreeWidgetItem* found = walk(child, depth + 1))
                    return found;
        }
        return nullptr;
    };
    for (int r = 0; r < m_tree->topLevelItemCount(); ++r) {
        if (QTreeWidgetItem* match = walk(m_tree->topLevelItem(r), 1)) {
            // The parents are opened first, as an item inside a closed branch has no row to scroll
            // to.
            for (QTreeWidgetItem* p = match->parent(); p; p = p->parent())
                p->setExpanded(true);
            m_tree->setCurrentItem(match);
            m_tree->scrollToItem(match);
            m_tree->setFocus();
            return;
        }
    }
}

void CExchangesView::OpenChart(QTreeWidgetItem* item)
{
    const CFinancialObject* o = ObjectOf(item);
    if (!o || o->GetKind() != CFinancialObject::kSymbolInfo)
        return;
    // Double click and context menu both end here. The shell gets the symbol's name and not the
    // object, and without a callback nothing happens.
    const QString code = o->GetSymbolName();
    if (!code.isEmpty() && m_shell.openChartDialog)
        m_shell.openChartDialog(code);
}

// A view destroyed during a drag would otherwise leave the override cursor on the whole program.
CExchangesView::~CExchangesView() { EndDrag(); }

bool CExchangesView::BeginDrag(QTreeWidgetItem* item)
{
    const CFinancialObject* o = ObjectOf(item);
    // A root is always an exchange: it becomes current but is not dragged. False tells the caller
    // to let the tree handle the move.
    if (!item || !item->parent()) {
        if (item)
            m_tree->setCurrentItem(item);
        return false;
    }
    // Override cursors stack, so a second drag must not start while one runs: EndDrag takes off
    // just one.
    if (!o || o->GetKind() != CFinancialObject::kSymbolInfo || m_dragging)
        return false;
    // Kept as text, so the drag no longer depends on the item or its object if the tree is filled
    // again meanwhile.
    m_dragSymbol = o->GetSymbolName();
    m_dragging = true;
    // Has to agree with the forbidden cursor set next, because DragMove changes the cursor just
    // when this flag changes.
    m_overTarget = false;
    // No grab of our own: the press's implicit grab brings the moves and the release here and
    // ends with the button, so the mouse can never stay held. The cursor is the program's while
    // the drag runs, over every window.
    QGuiApplication::setOverrideCursor(QCursor(Qt::ForbiddenCursor));
    // Installed on the application, the filter sees the mouse over other windows of the program
    // and the keys wherever the focus is.
    qApp->installEventFilter(this);
    m_tree->setCurrentItem(item);
    return true;
}

void CExchangesView::DragMove(const QPoint& screen)
{
    const bool target = m_shell.isDropTarget && m_shell.isDropTarget(screen);
    // Moves come in quick succession; the cursor is touched just when the pointer enters or leaves
    // a target.
    if (target == m_overTarget)
        return;
    m_overTarget = target;
    QGuiApplication::changeOverrideCursor(QCursor(target ? Qt::DragCopyCursor : Qt::ForbiddenCursor));
}

void CExchangesView::DragRelease(const QPoint& screen)
{
    // The queued call takes its own copy, so a new drag begun before it runs cannot change the
    // symbol dropped.
    const QString symbol = m_dragSymbol;
    EndDrag();
    m_tree->setFocus();
    // The drop runs once the release has been handled: a chart asks with a dialog, which must
    // not run inside the mouse event.
    QMetaObject::invokeMethod(
        this,
        [this, screen, symbol] {
            // The call is queued on this view, so it is dropped if the view is destroyed before
            // its turn.
            if (m_shell.dropSymbolAt)
                m_shell.dropSymbolAt(screen, symbol);
        },
        Qt::QueuedConnection);
}

void CExchangesView::EndDrag()
{
    // May be called at any time and more than once. The check pairs one restoreOverrideCursor()
    // with one setOverrideCursor(); a call too many would take off a cursor set by other code.
    if (!m_dragging)
        return;
    m_dragging = false;
    m_overTarget = false;
    qApp->removeEventFilter(this);
    QGuiApplication::restoreOverrideCursor();
}

void CExchangesView::hideEvent(QHideEvent* e)
{
    // A view hidden in the middle of a drag, for instance with its tool window, gives the cursor
    // back at once.
    EndDrag();
    QWidget::hideEvent(e);
}

bool CExchangesView::eventFilter(QObject* watched, QEvent* e)
{
    if (!m_dragging)
        return QWidget::eventFilter(watched, e);
    // Input is taken where it reaches a widget: the window it comes through first keeps its
    // bookkeeping (which widget the pressed button belongs to).
    const bool toWidget = watched->isWidgetType();
    switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        // An event for a window object passes on untouched and comes here again when it is
        // delivered to a widget, where the switch below acts on it. Acting on both would handle
        // one release twice.
        if (!toWidget)
            return false;
        break;
    default:
        break;
    }
    switch (e->type()) {
    case QEvent::MouseMove:
        // A move without the button: its release went elsewhere; nothing is dropped.
        if (!(static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton)) {
            EndDrag();
            return false;
        }
        DragMove(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
        // Swallowed, so the widget under the pointer does not react to the move, and the tree does
        // not select rows along the way.
        return true;
    case QEvent::MouseButtonRelease:
        // The release of another button is swallowed as well, but the drag goes on.
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            DragRelease(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Another button, or a press after a release that never came here: nothing is dropped.
        EndDrag();
        return true;
    case QEvent::KeyPress:
        // Other keys reach their widget as usual. Escape is swallowed after ending the drag, so it
        // does not also close or cancel something where the focus is.
        if (static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape)
            return false;
        EndDrag();
        return true;
    case QEvent::ApplicationDeactivate:
        // When the program loses the foreground, the release may go to another program; the drag
        // ends without a drop. The event itself passes on, as others may need it.
        EndDrag();
        return false;
    case QEvent::ApplicationStateChange:
        if (static_cast<QApplicationStateChangeEvent*>(e)->applicationState() != Qt::ApplicationActive)
            EndDrag();
        return false;
    default:
        return false;
    }
}

CExchangesFrame::CExchangesFrame(CExchangeBank& exchanges, CSymbolInfoBank& symbols, sExchangesShell shell,
                                 QWidget* toolWindow)
    : QWidget(toolWindow)
{
    // Given a tool window, the frame fills it through a layout; without one the frame has no
    // parent and stands as a window of its own.
    if (toolWindow) {
        auto* outer = new QVBoxLayout(toolWindow);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(this);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new CExchangesView(exchanges, symbols, std::move(shell), this);
    layout->addWidget(m_view);
    // The view's caption is the title of this frame and of the tool window it fills.
    setWindowTitle(QStringLiteral("Exchanges and Symbols"));
    // The view's constructor does not fill the tree, so no caption is missed by connecting after
    // it. The tool window is the frame's parent and the frame is the connection's context, so the
    // connection ends before the captured pointer goes stale.
    connect(m_view, &CExchangesView::CaptionChanged, this, [this, toolWindow](const QString& caption) {
        setWindowTitle(caption);
        if (toolWindow)
            toolWindow->setWindowTitle(caption);
    });
}

CDragToChartDlg::CDragToChartDlg(QWidget* centreOn) : QDialog(centreOn)
{
    Caption(this, res::IDD_DRAG_TO_CHART);
    auto* layout = new QVBoxLayout(this);
    m_change = new QRadioButton(DialogText(res::IDD_DRAG_TO_CHART, 1036), this);
    Name(m_change, 1036);
    m_overlayButton = new QRadioButton(DialogText(res::IDD_DRAG_TO_CHART, 1392), this);
    Name(m_overlayButton, 1392);
    // Replacing the chart's symbol is the preset choice, so pressing Enter at once takes it.
    m_change->setChecked(true);
    layout->addWidget(m_change);
    layout->addWidget(m_overlayButton);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = Button(this, res::IDD_DRAG_TO_CHART, 1);
    QPushButton* cancel = Button(this, res::IDD_DRAG_TO_CHART, 2);
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Not resizable, and wide enough for its caption beside the title bar's buttons.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QFont caption = font();
    caption.setBold(true);
    const QFontMetrics captionMetrics(caption);
    // In a vertical layout the strut sets a least width: the caption in bold plus ten text heights
    // for the title bar's buttons. A caption of 150 pixels in a font 15 high gives at least 300.
    layout->addStrut(captionMetrics.horizontalAdvance(windowTitle()) + 10 * captionMetrics.height());
    // The size has to be final before the move below, which centres the dialog by its own rect().
    adjustSize();
    if (centreOn)
        move(centreOn->mapToGlobal(centreOn->rect().center()) - rect().center());
}

void CDragToChartDlg::accept()
{
    // Set before the base class closes the dialog, so it is ready when the caller's exec()
    // returns: 0 replaces the symbol, 1 overlays it. Cancel does not come through here and leaves
    // the value as it was.
    m_overlay = m_change->isChecked() ? 0 : 1;
    QDialog::accept();
}

namespace {

// The "Symbols & Exchanges" tool window: its place is kept in the settings; it always starts hidden.
sWindowKind ExchangesKind()
{
    sWindowKind k;
    k.name = QStringLiteral("exchanges");
    k.command = res::cmd::SymbolsExchanges;
    // In a menu text a doubled ampersand shows as one; a single one would mark the next character
    // as the mnemonic.
    k.ui = {.menu = {res::eGroup::ViewWindows, 30}, .menuText = u"Symbols && Exchanges",
            .toolbar = {res::eGroup::MainWindows, 10}, .icon = "symbols", .target = res::eTarget::Kind};
    k.tool.title = QStringLiteral("Exchanges and Symbols");
    k.tool.rect = QRect(5, 100, 320, 550);
    // A pointer to the settings member, not its value, so the placement can be both read and
    // written through it.
    k.tool.placementSetting = &sMainSettings::ExchangesPlacement;
    return k;
}

} // namespace

} // namespace kh

KH_WINDOW_KIND(kh::ExchangesKind());
