/*
 * Offers the objects of one chart, as found in the registry, together with a choice of one of
 * their data lines. The constructor fills the rows and restores the caller's object and line, and
 * each later change of row rebuilds the line box. The public fields objectIndex and line carry the
 * request in and, with chosen, the answer out. Closing by button or by reject() goes through
 * OnCloseCmd, which writes these fields before the dialog ends.
 */
#include "shell/chartsettings/selectindicator.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "chart/model/chartobject.h"
#include "chart/model/chartservices.h"
#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

// Holds the row's CChartObject pointer as void*, so every read must cast back to exactly that
// type.
constexpr int kObjectRole = Qt::UserRole + 1;

// The chart text of the picker: the chart's label, else its window's caption.
QString ChartText(const CChartView* chart)
{
    if (!chart)
        return {};
    if (!chart->Look().label.isEmpty())
        return chart->Look().label;
    return chart->parentWidget() ? chart->parentWidget()->windowTitle() : chart->windowTitle();
}

} // namespace

CSelectIndicatorDlg::CSelectIndicatorDlg(IChartRegistry& registry, const CChartView* chart, int objectIndex, int line,
                                         int count, QWidget* parent)
    : QDialog(parent ? parent : ActiveWindow()), objectIndex(objectIndex), line(line), m_registry(registry)
{
    setObjectName(QString::number(kDialog));
    setWindowTitle(QStringLiteral("Select Indicator"));
    setModal(true);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("1019"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({QStringLiteral("Indicator"), QStringLiteral("Params"), QStringLiteral("Chart")});
    m_list->setColumnWidth(0, 150);
    m_list->setColumnWidth(1, 150);
    m_list->setColumnWidth(2, 100);
    m_lines = new QComboBox(this);
    m_lines->setObjectName(QStringLiteral("1263"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    connect(ok, &QPushButton::clicked, this, [this] { OnCloseCmd(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCloseCmd(2); });
    auto* top = new QVBoxLayout(this);
    top->addWidget(m_list, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Data Series:"), this));
    row->addWidget(m_lines, 1);
    row->addWidget(ok);
    row->addWidget(cancel);
    top->addLayout(row);

    QTreeWidgetItem* current = nullptr;
    // Both limits apply: with count 5 and 3 registered objects, the loop ends after position 2.
    for (int i = 0; i < count && i < registry.GetChartObjectCount(); ++i) {
        CChartObject* o = registry.GetChartObjectAt(i);
        const CChartObjectView* v = o ? o->GetCurrentView() : nullptr;
        // The view knows its chart by the interface, so the chart is cast to the same base before
        // the addresses are compared.
        if (!v || !chart || v->GetChart() != static_cast<const IChartWindow*>(chart))
            continue;
        auto* item = new QTreeWidgetItem(m_list, {o->GetName(), o->GetLabel(), ChartText(chart)});
        item->setData(0, kObjectRole, QVariant::fromValue<void*>(o));
        // objectIndex is a registry position, not a row number: skipped objects make the two
        // differ.
        if (i == objectIndex)
            current = item;
    }
    if (current) {
        m_list->setCurrentItem(current);
        current->setSelected(true);
    }
    // Called directly because the selection signal is not connected yet; the line box must be
    // filled before a line can be restored in it.
    OnItemChanged();
    if (current)
        m_lines->setCurrentIndex(line >= 0 && line < m_lines->count() ? line : m_lines->currentIndex());
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CSelectIndicatorDlg::OnItemChanged);
}

void CSelectIndicatorDlg::OnItemChanged()
{
    m_lines->clear();
    const QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    auto* o = rows.isEmpty() ? nullptr : static_cast<CChartObject*>(rows.front()->data(0, kObjectRole).value<void*>());
    if (!o)
        return;
    for (int i = 0; i < o->GetLineCount(); ++i)
        m_lines->addItem(o->GetLineName(i));
    // The default is capped at the last line: default 4 with 3 lines selects index 2. Without
    // lines nothing is selected.
    m_lines->setCurrentIndex(o->GetLineCount() > 0 ? std::min(o->GetDefaultLine(), o->GetLineCount() - 1) : -1);
}

// Fills the output fields for either id, so a caller has to test the dialog result before using
// them. With no row selected, chosen is null and objectIndex is -1, while line keeps its earlier
// value.
void CSelectIndicatorDlg::OnCloseCmd(int id)
{
    chosen = nullptr;
    objectIndex = -1;
    const QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    if (!rows.isEmpty()) {
        chosen = static_cast<CChartObject*>(rows.front()->data(0, kObjectRole).value<void*>());
        line = m_lines->currentIndex();
        objectIndex = m_registry.IndexOfChartObject(chosen);
    }
    // The button id becomes the dialog result: 1 equals QDialog::Accepted, 2 does not.
    done(id);
}

} // namespace kh
