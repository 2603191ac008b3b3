/*
 * Lists one chart's panes as groups with a row for each object view in them, and passes menu
 * choices and double clicks to the main window as command numbers. Each row stores the plain
 * address of its view, which may outlive the view itself. Commands therefore go through
 * SelectedView, which looks the address up among the chart's current views before anyone uses it.
 * The chart is held by a pointer that turns null when the chart is destroyed. Filling can be put
 * off while the window is hidden and is then done by the show event.
 */
#include "shell/indicators/layersframe.h"

#include <QAction>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "resources/icons/icons.h"

namespace kh {

namespace {

// The row images, in the order of the image indices.
QIcon RowImage(int index)
{
    // The order must match kShown to kIndependent in the header: index 4, kDependent, gives
    // "row-dependent". An index outside 0 to 5 gives an empty icon.
    static const char* const kNames[] = {"row-shown",  "row-hidden",    "row-linked",
                                         "row-not-linked", "row-dependent", "row-independent"};
    return index >= 0 && index < 6 ? icons::Named(QString::fromLatin1(kNames[index])) : QIcon();
}

void SetImage(QTreeWidgetItem* item, int column, int image)
{
    item->setIcon(column, RowImage(image));
    // An icon cannot tell which image it is, so the index is kept beside it in the cell.
    item->setData(column, CLayersFrame::kImageRole, image);
}

} // namespace

CLayersFrame::CLayersFrame(sLayersShell shell, QWidget* parent) : QWidget(parent), m_shell(std::move(shell))
{
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("1019"));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("Indicators' list"), QStringLiteral("Scale"), QStringLiteral("Linked")});
    m_list->header()->resizeSection(0, 150);
    m_list->header()->resizeSection(1, 70);
    m_list->header()->resizeSection(2, 50);
    m_list->header()->setSectionsClickable(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setIconSize(QSize(19, 13));
    m_list->setDragEnabled(false);  // rows cannot be dragged
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CLayersFrame::ShowMenu);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Only object rows carry a view under this role, so a double click on a pane's group does
        // nothing here.
        if (item && item->data(0, kViewRole).isValid())
            RunCommand(kProperties);
    });
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, [this] {
        if (m_shell.help)
            m_shell.help();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

CChartView* CLayersFrame::Chart() const
{
    return m_chart;
}

void CLayersFrame::ClearList()
{
    // Cancels a postponed fill too; otherwise the next show event would still act on it.
    m_fillWhenShown = false;
    m_list->clear();
    m_chart = nullptr;
}

void CLayersFrame::FillWhenShown(CChartView* chart)
{
    // Null is handled at once even when hidden, as it costs no filling and drops an earlier
    // postponed chart.
    if (!chart || isVisible()) {
        FillFromChart(chart);
        return;
    }
    // Only the latest chart is remembered: if A, B and C become active while the window is hidden,
    // just C is filled on showing.
    m_chart = chart;
    m_fillWhenShown = true;
}

void CLayersFrame::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_fillWhenShown)
        return;
    m_fillWhenShown = false;
    // The chart may have closed meanwhile: its rows would name views that are gone.
    if (m_chart)
        FillFromChart(m_chart);
    else
        ClearList();
}

void CLayersFrame::FillFromChart(CChartView* chart)
{
    // A direct fill replaces a postponed one, so the show event does not fill again.
    m_fillWhenShown = false;
    m_chart = chart;
    if (!chart)
        return;
    // Deletes the old items. With a null chart this is not reached: the rows stay, but
    // SelectedView returns null for them because no chart is set.
    m_list->clear();
    // Holds the groups by pane index, so a view's pane leads straight to its parent item below.
    std::vector<QTreeWidgetItem*> groups;
    // Counts only panes without a name: for "", "RSI", "" the groups read "Not named area 0",
    // "RSI" and "Not named area 1".
    int unnamed = 0;
    for (int i = 0; i < chart->Panes().Count(); ++i) {
        QString name = chart->Panes().GetAt(i)->GetName();
        if (name.isEmpty())
            name = QStringLiteral("Not named area %1").arg(unnamed++);
        auto* group = new QTreeWidgetItem(m_list, {name});
        // Spanning works only once the item is in a tree, which the constructor above has seen to.
        group->setFirstColumnSpanned(true);
        // Leaving out the selectable flag keeps groups from ever counting as the selected row.
        group->setFlags(Qt::ItemIsEnabled);
        group->setExpanded(true);
        groups.push_back(group);
    }
    for (int i = 0; i < chart->GetObjectViewCount(); ++i) {
        CChartObjectView* v = chart->GetObjectViewAt(i);
        // A view without a pane, or with one this chart does not list, gets no row.
        const int pane = v->GetPane() ? chart->Panes().IndexOf(v->GetPane()) : -1;
        if (pane < 0 || pane >= int(groups.size()))
            continue;
        auto* row = new QTreeWidgetItem(groups[size_t(pane)]);
        row->setText(0, v->IsVisible() ? v->GetName() : QStringLiteral("Hidden"));
        // Stored without ownership; it serves as a key to look up, not as proof that the view
        // still exists.
        row->setData(0, kViewRole, QVariant::fromValue(static_cast<void*>(v)));
        SetImage(row, 0, v->IsVisible() ? kShown : kHidden);
        row->setText(1, v->GetScaleTypeText());
        SetImage(row, 1, v->HasMasterScale() ? kDependent : kIndependent);
        SetImage(row, 2, v->HasLinkedScale() ? kLinked : kNotLinked);
        row->setToolTip(0, InfoTip(*v));
    }
    m_list->expandAll();
}

QString CLayersFrame::InfoTip(const CChartObjectView& view)
{
    // The parts add up: a visible view "MA" with a master and a linked scale gives "MA PriceScale
    // is Dependent PriceScale is Linked".
    QString tip = view.IsVisible() ? view.GetName() : QStringLiteral("Hidden");
    if (view.HasMasterScale())
        tip += QStringLiteral(" PriceScale is Dependent");
    if (view.HasLinkedScale())
        tip += QStringLiteral(" PriceScale is Linked");
    return tip;
}

CChartObjectView* CLayersFrame::SelectedView() const
{
    // Being current is not enough, since an item can be current without being selected.
    QTreeWidgetItem* item = m_list->currentItem();
    if (!m_chart || !item || !item->isSelected())
        return nullptr;
    // Rows outlive what they show until the next fill: only a view the chart still has counts.
    auto* view = static_cast<CChartObjectView*>(item->data(0, kViewRole).value<void*>());
    // Compares addresses only, so a view that is gone is never read. This also covers rows left
    // from another chart while a fill is postponed.
    for (int i = 0; i < m_chart->GetObjectViewCount(); ++i)
        if (m_chart->GetObjectViewAt(i) == view)
            return view;
    return nullptr;
}

QMenu* CLayersFrame::BuildMenu(QWidget* parent)
{
    // The view serves only to choose which entries are enabled. The actions keep just the command
    // number, and RunCommand looks the selection up again when one is triggered.
    CChartObjectView* view = SelectedView();
    if (!view)
        return nullptr;
    auto* menu = new QMenu(parent);
    auto add = [this, menu](uint32_t id, const char* text) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setData(id);
        a->setObjectName(QString::number(id));
        connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
        return a;
    };
    QAction* props = add(kProperties, "Properties…");
    // Shown as the default because a double click on the row runs the same command.
    menu->setDefaultAction(props);
    add(kColours, "Object's Colors…")->setEnabled(false);  // nothing answers it here
    // Cloning is offered only for objects that are not indicators.
    add(kClone, "Make the Clone")->setEnabled(!view->IsIndicator());
    menu->addSeparator();
    add(kToTop, "Bring to Top");
    add(kToBack, "Bring to Back");
    add(kHide, "Hide/Show Object");
    menu->addSeparator();
    // Exactly one of the two link entries is enabled, depending on the scale's state when the menu
    // is built.
    const bool linked = view->HasLinkedScale();
    add(kLink, "Link Price Scale to…")->setEnabled(!linked);
    add(kUnlink, "Unlink Price Scale...")->setEnabled(linked);
    menu->addSeparator();
    add(kDelete, "Delete");
    add(kDeleteAll, "Delete all objects...")->setEnabled(false);
    return menu;
}

void CLayersFrame::ShowMenu(const QPoint& at)
{
    QMenu* menu = BuildMenu(this);
    if (!menu)
        return;
    // popup() returns at once, so the menu has to delete itself on closing; otherwise each one
    // would stay as a child of this window until the window goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The position comes in the viewport's coordinates, not those of this window.
    menu->popup(m_list->viewport()->mapToGlobal(at));
}

void CLayersFrame::RunCommand(uint32_t command)
{
    // Checked anew for each command, since the chart or the view may have gone after the menu
    // opened; the command is then dropped silently.
    CChartObjectView* view = SelectedView();
    if (!m_chart || !view || !m_shell.command)
        return;
    m_shell.command(*m_chart, *view, command);
}

} // namespace kh
