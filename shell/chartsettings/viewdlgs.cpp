/*
 * Builds four modal dialogs around a chart: choosing a main series, entering a date, maintaining
 * the list of fibers and choosing a view whose scale can be linked to. The three list dialogs
 * share the helpers at the top, which keep a raw pointer in each row and fetch it back from the
 * selected one. The choosing dialogs set their result in accept(), and their Run functions turn
 * anything but acceptance into null. The fiber dialog instead acts on the chart at once through
 * IFiberCommands, and the date dialog writes into the caller's variable.
 */
#include "shell/chartsettings/viewdlgs.h"

#include "chart/model/basedata.h"
#include "chart/model/charthost.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "chart/view/chartlock.h"
#include "chart/view/chartview.h"
#include "resources/chartdialogids.h"
#include "resources/resource.h"
#include "chart/model/chartservices.h"
#include "shell/chartsettings/objectsmanager.h"
#include "ui/swatch.h"
#include "ui/dialogkit.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kh {

namespace {

// The pointer kept here is a CChartObjectView in the series and scale lists but a CChartObject in
// the fiber list.
constexpr int kRowRole = Qt::UserRole + 1;

QTreeWidget* ListOf(QDialog* dlg, const QString& column, int width)
{
    auto* list = new QTreeWidget(dlg);
    Name(list, 1019);
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHeaderLabels({column});
    list->setColumnWidth(0, width);
    return list;
}

// Nothing checks T against what was stored, because the pointer travels as void*; T must be the
// type the same dialog put in the row. A null item gives null, so the result of SelectedRow can be
// passed straight in.
template <class T>
T* RowData(const QTreeWidgetItem* item)
{
    return item ? static_cast<T*>(item->data(0, kRowRole).value<void*>()) : nullptr;
}

QTreeWidgetItem* SelectedRow(const QTreeWidget* list)
{
    const QList<QTreeWidgetItem*> s = list->selectedItems();
    return s.isEmpty() ? nullptr : s.front();
}

} // namespace

// ---------------------------------------------------------------- choose data

CChooseDataDlg::CChooseDataDlg(std::span<CChartObjectView* const> views, QWidget* parent) : QDialog(parent)
{
    Caption(this, res::IDD_CHOOSE_DATA);
    auto* layout = new QVBoxLayout(this);
    m_list = ListOf(this, QStringLiteral("Data"), 200);
    layout->addWidget(m_list);
    OkCancel(this, res::IDD_CHOOSE_DATA, layout);
    for (CChartObjectView* v : views) {
        // Null views and objects that are not main series get no row; the IsBaseData test is also
        // what permits the cast to CBaseData below.
        CChartObject* o = v ? v->GetObject() : nullptr;
        if (!o || !o->IsBaseData())
            continue;
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, static_cast<const CBaseData*>(o)->GetTitle());
        item->setData(0, kRowRole, QVariant::fromValue<void*>(v));
    }
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
}

// Accepting with no row selected still closes the dialog as accepted, with a null result. Callers
// of RunChooseDataDialog therefore see the same null as after Cancel.
void CChooseDataDlg::accept()
{
    CChartObjectView* v = RowData<CChartObjectView>(SelectedRow(m_list));
    m_result = v ? v->GetObject() : nullptr;
    QDialog::accept();
}

CChartObject* RunChooseDataDialog(std::span<CChartObjectView* const> views, QWidget* parent)
{
    CChooseDataDlg dlg(views, parent ? parent : ActiveWindow());
    return dlg.exec() == QDialog::Accepted ? dlg.Result() : nullptr;
}

// ---------------------------------------------------------------- scroll to a date

FILETIME LocalToUtc(FILETIME local, const std::function<FILETIME(FILETIME)>& toLocal)
{
    // Without a conversion the time is returned unchanged, as if local time were UTC.
    if (!toLocal)
        return local;
    // The offset at the local time, then again at the UTC time it gives (a change of offset
    // between the two moves the answer once more).
    const int64_t first = int64_t(toLocal(local)) - int64_t(local);
    // Say the offset goes from +1 h to +2 h at 01:00 UTC and local is 01:30. Read as UTC, 01:30
    // lies after the change, so first is 2 h and guess is 23:30 the day before. There the offset
    // is 1 h, so second is 1 h and the answer is 00:30 UTC.
    const FILETIME guess = FILETIME(int64_t(local) - first);
    const int64_t second = int64_t(toLocal(guess)) - int64_t(guess);
    return FILETIME(int64_t(local) - second);
}

// time is kept by reference, so the caller's variable must outlive the dialog. It is written in
// accept() alone; Cancel leaves it as it was.
CGoToDlg::CGoToDlg(FILETIME& time, std::function<FILETIME(FILETIME)> toLocal, QWidget* parent)
    : QDialog(parent), m_time(time), m_toLocal(std::move(toLocal))
{
    Caption(this, res::IDD_GO_TO_DATE);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(Label(this, res::IDD_GO_TO_DATE, res::IDC_LABEL));
    m_picker = new QDateTimeEdit(this);
    Name(m_picker, 1450);
    // With the picker in UTC, Qt applies no offset of the computer's own time zone to the fields
    // shown.
    m_picker->setTimeSpec(Qt::UTC);
    m_picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    // The time is shown as it stands: the wall-clock fields of the given FILETIME.
    const QDateTime shown = FileTimeToDateTime(time);
    // A time that gives no valid date leaves the picker at its own initial value.
    if (shown.isValid())
        m_picker->setDateTime(shown);
    row->addWidget(m_picker);
    layout->addLayout(row);
    OkCancel(this, res::IDD_GO_TO_DATE, layout);
}

void CGoToDlg::accept()
{
    QDateTime picked = m_picker->dateTime();
    // Marks the fields as UTC without shifting them, so the FILETIME carries the wall-clock time
    // as picked; the real conversion is left to LocalToUtc.
    picked.setTimeSpec(Qt::UTC);
    m_time = LocalToUtc(FileTimeFromDateTime(picked), m_toLocal);
    QDialog::accept();
}

// ---------------------------------------------------------------- KPaint fibers

CFibersDlg::CFibersDlg(CChartView& chart, IFiberCommands& commands, QWidget* parent)
    : QDialog(parent), m_chart(chart), m_commands(commands)
{
    Caption(this, res::IDD_KPAINT_FIBERS);
    auto* layout = new QHBoxLayout(this);
    m_list = ListOf(this, QStringLiteral("Name"), 400);
    layout->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    layout->addLayout(buttons);
    auto button = [&](int id) {
        QPushButton* b = Button(this, res::IDD_KPAINT_FIBERS, id);
        buttons->addWidget(b);
        return b;
    };
    // Closing has nothing to apply or undo: add, modify and remove have already taken effect on
    // the chart.
    connect(button(1), &QPushButton::clicked, this, &QDialog::accept);
    connect(button(1067), &QPushButton::clicked, this, &CFibersDlg::OnAdd);
    connect(button(1380), &QPushButton::clicked, this, &CFibersDlg::OnModify);
    connect(button(1384), &QPushButton::clicked, this, &CFibersDlg::OnRemove);
    buttons->addStretch();
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnModify(); });

    for (int i = 0; i < chart.GetObjectViewCount(); ++i) {
        CChartObjectView* v = chart.GetObjectViewAt(i);
        CChartObject* o = v ? v->GetObject() : nullptr;
        if (!o || !o->IsFiber())
            continue;
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, commands.ConditionName(o));
        item->setData(0, kRowRole, QVariant::fromValue<void*>(o));
    }
    // Selecting the first row gives Modify and Remove something to act on from the start.
    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
        m_list->topLevelItem(0)->setSelected(true);
    }
}

void CFibersDlg::OnAdd()
{
    // Null means the user cancelled the sheet, and the list stays as it is. The new row is
    // appended without being selected.
    if (CChartObject* fiber = m_commands.AddFiber()) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, m_commands.ConditionName(fiber));
        item->setData(0, kRowRole, QVariant::fromValue<void*>(fiber));
        m_chart.update();
    }
    activateWindow();
}

void CFibersDlg::OnModify()
{
    QTreeWidgetItem* item = SelectedRow(m_list);
    auto* fiber = RowData<CChartObject>(item);
    if (!fiber)
        return;
    // Tested after the selection, so pressing Modify with no row stays silent even on a locked
    // chart.
    if (IsChartLocked(m_chart)) {
        ShowDialogMessage(this, QStringLiteral("You cannot change studies on locked chart"));
        return;
    }
    if (!m_commands.EditFiber(fiber))
        return;
    // Reached after OK only. The edit may have changed the condition, so the row takes its name
    // again before the recalculation and the layers refresh.
    item->setText(0, m_commands.ConditionName(fiber));
    m_chart.Host().Registry().RecalcSymbol(QString(), -10);
    m_commands.RefreshLayers();
}

// The row knows the fiber, but the delete command takes a view, so the view is looked up first.
// Whether the row goes is decided by searching the chart again afterwards, since DeleteObject
// reports no result.
void CFibersDlg::OnRemove()
{
    QTreeWidgetItem* item = SelectedRow(m_list);
    auto* fiber = RowData<CChartObject>(item);
    if (!fiber)
        return;
    CChartObjectView* view = nullptr;
    for (int i = 0; i < m_chart.GetObjectViewCount() && !view; ++i)
        if (m_chart.GetObjectViewAt(i)->GetObject() == fiber)
            view = m_chart.GetObjectViewAt(i);
    if (view)
        m_commands.DeleteObject(view);
    m_chart.update();
    // The row goes with the fiber's view; a delete the chart refused leaves both.
    bool still = false;
    // The fiber may no longer exist at this point, so its pointer is compared by address and not
    // followed.
    for (int i = 0; i < m_chart.GetObjectViewCount() && !still; ++i)
        still = m_chart.GetObjectViewAt(i)->GetObject() == fiber;
    // Deleting a QTreeWidgetItem also takes it out of its tree.
    if (!still)
        delete item;
    activateWindow();
}

void RunFibersDialog(CChartView& chart, IFiberCommands& commands, QWidget* parent)
{
    CFibersDlg dlg(chart, commands, parent ? parent : ActiveWindow());
    dlg.exec();
}

// ---------------------------------------------------------------- link price scale

CLinkPriceScaleDlg::CLinkPriceScaleDlg(CChartView& chart, CChartObjectView* view, const CPriceScale* leaveOut,
                                       QWidget* parent)
    : QDialog(parent)
{
    Caption(this, res::IDD_LINK_PRICE_SCALE);
    auto* layout = new QVBoxLayout(this);
    m_list = ListOf(this, QStringLiteral("Indicator"), 150);
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    m_ok = Button(this, res::IDD_LINK_PRICE_SCALE, 1);
    m_ok->setDefault(true);
    QPushButton* cancel = Button(this, res::IDD_LINK_PRICE_SCALE, 2);
    QPushButton* help = Button(this, res::IDD_LINK_PRICE_SCALE, 1084);  // does nothing
    row->addStretch();
    for (QPushButton* b : {m_ok, cancel, help})
        row->addWidget(b);
    layout->addLayout(row);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // A null view ends the loop at once, which leads to the same message as a pane without
    // candidates.
    for (int i = 0; view && i < chart.GetObjectViewCount(); ++i) {
        CChartObjectView* v = chart.GetObjectViewAt(i);
        // Skips the view itself, views in other panes and those whose scale is already linked.
        if (!v || v == view || v->GetPane() != view->GetPane() || v->HasLinkedScale())
            continue;
        const CPriceScale* scale = v->GetScale();
        // The root of the candidate's scale is compared, not the scale itself, so one that reaches
        // leaveOut through others is refused too. With leaveOut null this test excludes nothing.
        if (scale && leaveOut && scale->GetRoot() == leaveOut)
            continue;
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, v->GetName());
        item->setData(0, kRowRole, QVariant::fromValue<void*>(v));
    }
    // Connected before the first row is selected below, so the OK button follows the selection
    // from the beginning.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_ok->setEnabled(SelectedRow(m_list) != nullptr); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (SelectedRow(m_list))
            accept();
    });
    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
        m_list->topLevelItem(0)->setSelected(true);
    } else {
        // An empty list sends no selection signal, so OK is disabled by hand. The message comes
        // from the constructor, before exec() shows the dialog, which can then only be cancelled.
        m_ok->setEnabled(false);
        ShowDialogMessage(this, QStringLiteral("There are no scales to link"));
    }
}

void CLinkPriceScaleDlg::accept()
{
    // The button's state stands for "a row is selected", so accept() called by any other route
    // cannot close the dialog without a choice.
    if (!m_ok->isEnabled())
        return;
    m_result = RowData<CChartObjectView>(SelectedRow(m_list));
    QDialog::accept();
}

CChartObjectView* RunLinkPriceScaleDialog(CChartView& chart, CChartObjectView* view, const CPriceScale* leaveOut,
                                          QWidget* parent)
{
    CLinkPriceScaleDlg dlg(chart, view, leaveOut, parent ? parent : ActiveWindow());
    return dlg.exec() == QDialog::Accepted ? dlg.Result() : nullptr;
}

} // namespace kh
