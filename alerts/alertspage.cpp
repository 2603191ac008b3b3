/*
 * Shows a chart object's alerts in a two-column table and lets the page's buttons act on them. The
 * model keeps no rows of its own but asks the object by row number at every read, so the view has
 * to be told after a change: Reload when the number of rows may differ, RefreshRow when one alert
 * was edited. Selected links the view to the object for Modify, Delete and On / Off. At static
 * initialisation the code at the end registers the makers through which sheets get this page.
 */
#include "alerts/alertspage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include "alerts/alertswindow.h"
#include "alerts/basealert.h"
#include "chart/model/chartobject.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "shell/kpaint/kpaintsheet.h"

namespace kh::alerts {

namespace {

// Two classes are called CBaseAlert; this casts from the kh one to the fuller one in alerts. Null
// stays null, and an alert of another type gives null too, so callers test the result.
alerts::CBaseAlert* Whole(kh::CBaseAlert* a) { return dynamic_cast<alerts::CBaseAlert*>(a); }

} // namespace

// --- The rows ---

int CObjectAlertsModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_object.GetAlertCount();
}

QVariant CObjectAlertsModel::data(const QModelIndex& index, int role) const
{
    const alerts::CBaseAlert* a = index.isValid() ? Whole(m_object.GetAlert(index.row())) : nullptr;
    if (!a)
        return {};
    switch (role) {
    case Qt::DisplayRole: return index.column() == 0 ? a->GetName() : a->GetConditionText();
    case Qt::BackgroundRole: return RowColour(a->IsEnabled());
    // The background is set by state, so the text colour is fixed too instead of following the
    // palette.
    case Qt::ForegroundRole: return QColor(Qt::black);
    default: return {};
    }
}

QVariant CObjectAlertsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Name") : QStringLiteral("Condition");
}

// With no rows stored, the reset alone makes views ask for the count and cells again. It also
// drops the selection.
void CObjectAlertsModel::Reload()
{
    beginResetModel();
    endResetModel();
}

void CObjectAlertsModel::RefreshRow(int row)
{
    Q_EMIT dataChanged(index(row, 0), index(row, 1));
}

// --- The page ---

CAlertsIndicator::CAlertsIndicator(CChartObject& object, sSheetServices services, int dialog, QWidget* parent)
    : CPropertyPage(dialog, parent), m_object(object), m_services(std::move(services)), m_model(object)
{
    setWindowTitle(QStringLiteral("  Alerts  "));
    m_list = new CAlertsListView(this);
    m_list->setModel(&m_model);
    m_list->horizontalHeader()->resizeSection(0, 150);
    m_list->horizontalHeader()->resizeSection(1, 300);
    auto button = [this](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        // Otherwise Enter in the dialog could press one of these buttons.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* add = button(1067, QStringLiteral("Add\u2026"));
    QPushButton* modify = button(1380, QStringLiteral("Modify\u2026"));
    QPushButton* remove = button(1385, QStringLiteral("Delete"));
    QPushButton* toggle = button(1472, QStringLiteral("On / Off"));
    connect(add, &QPushButton::clicked, this, &CAlertsIndicator::OnAdd);
    connect(modify, &QPushButton::clicked, this, &CAlertsIndicator::OnModify);
    connect(remove, &QPushButton::clicked, this, &CAlertsIndicator::OnDelete);
    connect(toggle, &QPushButton::clicked, this, &CAlertsIndicator::OnToggle);
    // The clicked index is dropped, since OnModify works from the selection.
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnModify(); });
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {add, modify, remove, toggle})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addWidget(m_list, 1);
    top->addLayout(buttons);
}

// The row is written only when it lies inside the object's list, so callers may use it once the
// result is not null.
kh::CBaseAlert* CAlertsIndicator::Selected(int* row) const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.front().row() >= m_object.GetAlertCount())
        return nullptr;
    if (row)
        *row = rows.front().row();
    return m_object.GetAlert(rows.front().row());
}

void CAlertsIndicator::OnAdd()
{
    m_object.CreateAlert();
    m_model.Reload();
}

void CAlertsIndicator::OnModify()
{
    int row = -1;
    kh::CBaseAlert* a = Selected(&row);
    if (!a)
        return;
    a->EditSettings();
    m_model.RefreshRow(row);
    m_list->setFocus();
}

void CAlertsIndicator::OnDelete()
{
    kh::CBaseAlert* a = Selected();
    if (!a)
        return;
    // The pointer is not used after this call; only the model is told.
    m_object.RemoveAlert(a);
    m_model.Reload();
    SetChanged();
}

void CAlertsIndicator::OnToggle()
{
    int row = -1;
    alerts::CBaseAlert* a = Whole(Selected(&row));
    if (!a)
        return;
    a->ToggleEnabled();
    m_model.RefreshRow(row);
    m_list->viewport()->update();
    a->Services().RedrawAlertsWindow();
}

// The buttons have already changed the alerts, so only the charts are left to refresh.
void CAlertsIndicator::Apply()
{
    if (m_services.refreshSymbolCharts)
        m_services.refreshSymbolCharts(QString());
}

void CAlertsIndicator::Help()
{
    if (m_services.showHelp)
        m_services.showHelp(kHelpContext);
}

CPropertyPage* MakeObjectAlertsPage(CChartObject& object, const sSheetServices& services)
{
    return new CAlertsIndicator(object, services, object.IsTool() ? CAlertsIndicator::kToolDialog : CAlertsIndicator::kDialog);
}

namespace {

// The sheets of every object kind take this page from here on.
[[maybe_unused]] const bool kPageInstalled = [] {
    SetAlertsPageMaker(&MakeObjectAlertsPage);
    // This maker is handed only the object, so the page gets default services; Apply and Help test
    // each callback before calling it.
    SetKPaintAlertsPageMaker([](CChartObject& fiber) { return MakeObjectAlertsPage(fiber, {}); });
    return true;
}();

} // namespace

} // namespace kh::alerts
