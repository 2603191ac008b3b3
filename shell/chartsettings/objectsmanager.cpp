/*
 * Shows a modal list of the object views on a chart, with buttons to add, edit, hide and delete
 * them. Fill builds one row per view and stores the view's pointer in it; the button handlers get
 * the pointer back through Selected and ViewOfRow and act on the view or pass it to
 * IObjectsManagerCommands. Commands take effect at once, so closing the dialog has nothing to
 * confirm or undo. The rows do not own the views, so the list has to be filled again after a
 * command that may remove some.
 */
#include "shell/chartsettings/objectsmanager.h"

#include "chart/model/chartobject.h"
#include "chart/model/gdi.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/view/chartlock.h"
#include "chart/view/chartview.h"
#include "resources/chartdialogids.h"
#include "resources/icons/icons.h"
#include "resources/resources.h"
#include "ui/swatch.h"
#include "ui/dialogkit.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kh {

namespace {

constexpr uint32_t kDlg = res::IDD_OBJECTS_MANAGER;

// The two row images: an open eye for shown objects, a struck-out one for hidden ones.
QIcon RowImage(bool visible)
{
    // The image is chosen by name, so both names must exist among the application's icons.
    return icons::Named(visible ? QStringLiteral("row-shown") : QStringLiteral("row-hidden"));
}

} // namespace


CShowHideIndicatorsDlg::CShowHideIndicatorsDlg(CChartView& chart, IObjectsManagerCommands& commands, bool locked,
                                               QWidget* parent)
    : QDialog(parent), m_chart(chart), m_commands(commands), m_locked(locked)
{
    Caption(this, kDlg);
    auto* layout = new QHBoxLayout(this);
    m_list = new QTreeWidget(this);
    Name(m_list, 1019);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Dragging a header changes the visual order alone; the kCol constants are logical indices and
    // go on naming the same columns.
    m_list->header()->setSectionsMovable(true);
    m_list->header()->setMinimumSectionSize(20);
    m_list->setIconSize(QSize(19, 13));
    m_list->setHeaderLabels({res::String(res::IDS_COLUMN_INDICATOR), res::String(res::IDS_COLUMN_PARAMS),
                             QStringLiteral("Color"), res::String(res::IDS_COLUMN_APPLIED_TO)});
    m_list->setColumnWidth(kColName, 170);
    m_list->setColumnWidth(kColParams, 150);
    // 20 pixels show the swatch but not the header's "Color": the column takes what that needs.
    m_list->setColumnWidth(kColColour, std::max(20, m_list->header()->sectionSizeHint(kColColour)));
    m_list->setColumnWidth(kColSource, 170);
    // Wide enough for its columns: a row reads whole and its middle is on the screen.
    m_list->setMinimumWidth(m_list->header()->length() + 2 * m_list->frameWidth() +
                            m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    layout->addWidget(m_list, 1);

    auto* buttons = new QVBoxLayout;
    layout->addLayout(buttons);
    auto button = [&](int id) {
        QPushButton* b = Button(this, kDlg, id);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* close = button(1);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(button(1067), &QPushButton::clicked, this, &CShowHideIndicatorsDlg::OnAdd);
    connect(button(1426), &QPushButton::clicked, this, &CShowHideIndicatorsDlg::OnProperties);
    connect(button(1060), &QPushButton::clicked, this, &CShowHideIndicatorsDlg::OnHideShow);
    connect(button(1385), &QPushButton::clicked, this, &CShowHideIndicatorsDlg::OnDelete);
    connect(button(1427), &QPushButton::clicked, this, &CShowHideIndicatorsDlg::OnDeleteAll);
    button(1365)->setEnabled(false);
    buttons->addStretch();
    // The double click has already selected its row, so OnProperties finds it through Selected and
    // needs no item passed in.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnProperties(); });
    Fill(eFill::Start);
}

CChartObjectView* CShowHideIndicatorsDlg::ViewOfRow(const QTreeWidgetItem* item) const
{
    // Fill stores the pointer as void* from a CChartObjectView*, so it must be cast back to
    // exactly that type. A null item gives null, which lets callers pass the result of Selected
    // unchecked.
    return item ? static_cast<CChartObjectView*>(item->data(kColName, kViewRole).value<void*>()) : nullptr;
}

void CShowHideIndicatorsDlg::SetImage(QTreeWidgetItem* item, bool visible)
{
    item->setIcon(kColName, RowImage(visible));
    // Keeps the state as a number next to the icon, 0 for shown and 1 for hidden, since two icons
    // cannot be compared for it.
    item->setData(kColName, kImageRole, visible ? 0 : 1);
}

QTreeWidgetItem* CShowHideIndicatorsDlg::Selected() const
{
    const QList<QTreeWidgetItem*> s = m_list->selectedItems();
    // The current item stands in when no row is selected. In an empty list both are missing and
    // the result is null.
    return s.isEmpty() ? m_list->currentItem() : s.front();
}

// Rebuilds all rows, so item pointers taken earlier are invalid afterwards. With eFill::Start a
// chart that carries a lock stamp shows "Locked" instead of labels and "Hidden" for the names of
// hidden objects; eFill::AfterAdd shows the names and gives labels to indicators alone.
void CShowHideIndicatorsDlg::Fill(eFill how)
{
    m_list->clear();
    const bool stamped = m_chart.GetLockStamp() != 0;
    for (int i = 0; i < m_chart.GetObjectViewCount(); ++i) {
        CChartObjectView* v = m_chart.GetObjectViewAt(i);
        CChartObject* o = v ? v->GetObject() : nullptr;
        // m_locked comes from the caller and limits the list to tools. It is separate from the
        // chart's lock stamp, which changes the texts but not which rows appear.
        if (!o || (m_locked && !o->IsTool()))
            continue;
        auto* item = new QTreeWidgetItem(m_list);
        item->setData(kColName, kViewRole, QVariant::fromValue<void*>(v));
        item->setText(kColName, how == eFill::Start && stamped && !v->IsVisible() ? QStringLiteral("Hidden") : v->GetName());
        if (o->IsIndicator()) {
            const auto* ind = static_cast<const CIndicator*>(o);
            // An indicator built on another object shows that object and the line it reads: a
            // source named "A" with a line "B" reads "A [B]". Without a source the indicator's own
            // title is shown.
            if (const CChartObject* src = o->GetSource())
                item->setText(kColSource, src->GetName() + QStringLiteral(" [") +
                                              src->GetLineName(ind->GetSourceSeries(0)) + u']');
            else
                item->setText(kColSource, ind->GetTitle());
        }
        if (how == eFill::Start)
            item->setText(kColParams, stamped ? QStringLiteral("Locked") : o->GetLabel());
        else if (o->IsIndicator())
            item->setText(kColParams, o->GetLabel());
        // An object without a colour keeps the normal cell background, so kNoColor is never
        // painted as if it were a colour.
        if (const COLORREF c = o->GetColor(); c != kNoColor)
            item->setBackground(kColColour, ToQColor(c));
        SetImage(item, v->IsVisible());
    }
}

void CShowHideIndicatorsDlg::OnAdd()
{
    m_commands.AddStudy();
    Fill(eFill::AfterAdd);
    m_list->setFocus();
}

void CShowHideIndicatorsDlg::OnProperties()
{
    QTreeWidgetItem* item = Selected();
    CChartObjectView* v = ViewOfRow(item);
    if (!v || !v->GetObject())
        return;
    // The lock is asked for at the moment of the click and stops indicators only; the properties
    // of other objects still open.
    if (v->GetObject()->IsIndicator() && IsChartLocked(m_chart)) {
        ShowDialogMessage(this, QStringLiteral("You cannot change studies on locked chart"));
        return;
    }
    m_commands.ObjectProperties(v);
    // The object is fetched again because the command may have changed it. Only this cell is
    // rewritten, without a refill, so the selection stays; the row and the view must both outlive
    // the command.
    if (v->GetObject())
        item->setText(kColParams, v->GetObject()->GetLabel());
}

void CShowHideIndicatorsDlg::OnHideShow()
{
    QTreeWidgetItem* item = Selected();
    CChartObjectView* v = ViewOfRow(item);
    if (!v)
        return;
    v->SetVisible(!v->IsVisible());
    // The icon is set from the state read back from the view, and the rest of the row is left as
    // it is. The row stays selected, so a second press reverses the first.
    SetImage(item, v->IsVisible());
    m_chart.update();
    m_list->setFocus();
}

void CShowHideIndicatorsDlg::OnDelete()
{
    if (CChartObjectView* v = ViewOfRow(Selected())) {
        m_commands.DeleteObject(v);
        // The refill drops the row that still holds the pointer of the deleted view; `v` must not
        // be used after the command.
        Fill(eFill::Start);
    }
    m_list->setFocus();
}

void CShowHideIndicatorsDlg::OnDeleteAll()
{
    m_commands.RemoveRemovableObjects();
    // The command decides which objects may go, so the list is read again from the chart instead
    // of simply being emptied.
    Fill(eFill::Start);
    m_list->setFocus();
}

void RunObjectsManager(CChartView& chart, IObjectsManagerCommands& commands, bool locked, QWidget* parent)
{
    CShowHideIndicatorsDlg dlg(chart, commands, locked, parent ? parent : ActiveWindow());
    dlg.exec();
}

} // namespace kh
