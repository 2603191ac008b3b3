/*
 * Shows an object's levels as a list and edits one level's value and line in a small dialog. The
 * dialog works on a copy of the fields, and EditLevelSettings writes it to the level only after
 * OK. The page itself keeps no copy: adding, modifying and deleting change the object's linked
 * levels at once and then ask for a repaint. Row numbers tie the list to the object, since the
 * painting delegate and the buttons look up a level by its row.
 */
#include "indicators/sheetkit/levels.h"

#include <cstddef>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "chart/model/chartobject.h"
#include "chart/model/gdi.h"
#include "chart/model/level.h"
#include "core/kit/helpers.h"
#include "indicators/sheetkit/controls.h"
#include "resources/sheetstrings.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr uint32_t kDlg = res::IDD_LEVEL_SETTINGS;

// Each offset points into sLevelFields, which the dialog hands to its table as raw bytes, so a
// row's control kind has to fit the type of its field.
constexpr sControl kLevelControls[] = {
    {.kind = eCtl::Double, .id = 1195, .offset = offsetof(sLevelFields, value), .label = IDC_LABEL + 0, .decimals = 4},
    // A negative width would be a pen of no meaning: widths stay within 0..100.
    {.kind = eCtl::WholeFloat, .id = 1547, .offset = offsetof(sLevelFields, width), .label = IDC_LABEL + 1, .lo = 0, .hi = 100},
    {.kind = eCtl::Style, .id = 1548, .offset = offsetof(sLevelFields, penStyle), .label = IDC_LABEL + 2},
    {.kind = eCtl::Colour, .id = 1549, .offset = offsetof(sLevelFields, lineColor), .label = IDC_LABEL + 3},
    {.kind = eCtl::Label, .id = -1, .label = IDC_LABEL + 4},
    {.kind = eCtl::Check, .id = 1550, .offset = offsetof(sLevelFields, showMarker)},
    {.kind = eCtl::Colour, .id = 1012, .offset = offsetof(sLevelFields, markerTextColor), .label = IDC_LABEL + 5, .enabledBy = 1550},
};

std::shared_ptr<CLevel> LevelAt(const CChartObject& object, int index)
{
    // An index out of range, -1 for no selection included, or a linked object that is not a CLevel
    // gives null.
    if (index < 0 || index >= object.GetLinkedObjectCount())
        return nullptr;
    return std::dynamic_pointer_cast<CLevel>(object.GetLinkedObject(index));
}

// The "Style" column: a sample of the level's pen instead of text.
class CStyleSample final : public QStyledItemDelegate {
public:
    CStyleSample(const CChartObject& object, QObject* parent) : QStyledItemDelegate(parent), m_object(object) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const std::shared_ptr<CLevel> level = LevelAt(m_object, index.row());
        if (index.column() != 1 || !level) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        {
            Gdi dc(*painter);
            const QRect r = option.rect;
            const int style = PenStyleOf(level->penStyle);
            const GdiPen old = dc.SelectPen(GdiPen::Cosmetic(style, CLevel::PenWidth(level->width), level->lineColor));
            // QRect's bottom() and right() are the last pixels inside. For a cell at left 100, top
            // 20, 100 wide and 17 high, the line runs at y = (20 + 36 + 1) / 2 = 28 from x 102 to
            // 198.
            const int y = (r.top() + r.bottom() + 1) / 2;
            dc.Line(r.left() + 2, y, r.right() + 1 - 2, y);
            dc.SelectPen(old);
        }
        painter->restore();
    }

private:
    const CChartObject& m_object;
};

} // namespace

CLevelSettingsDlg::CLevelSettingsDlg(const CLevel& level, QWidget* parent)
    : QDialog(parent)
    , m_fields{level.value, level.showMarker, level.markerTextColor, level.penStyle, level.width, level.lineColor}
{
    Caption(this, kDlg);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    sTableContext ctx;
    ctx.dialog = kDlg;
    // The table works straight on the bytes of m_fields, which live as long as the dialog does.
    ctx.param = {reinterpret_cast<uint8_t*>(&m_fields), sizeof m_fields};
    m_table = new CControlTable(this, grid, ctx, kLevelControls, {});
    OkCancel(this, kDlg, layout);
}

void CLevelSettingsDlg::accept()
{
    if (!m_table->Validate())
        return;
    // Stored before the dialog closes, because CopyTo reads m_fields once exec has returned. A
    // failed check leaves the dialog open with nothing stored.
    m_table->Store();
    QDialog::accept();
}

void CLevelSettingsDlg::CopyTo(CLevel& level) const
{
    level.value = m_fields.value;
    level.showMarker = m_fields.showMarker;
    level.markerTextColor = m_fields.markerTextColor;
    level.penStyle = m_fields.penStyle;
    level.width = m_fields.width;
    level.lineColor = m_fields.lineColor;
}

bool EditLevelSettings(CLevel& level, QWidget* parent)
{
    CLevelSettingsDlg dlg(level, parent ? parent : ActiveWindow());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.CopyTo(level);
    return true;
}

CLevelsIndicator::CLevelsIndicator(CChartObject& object, sSheetServices services)
    : CPropertyPage(int(res::IDD_LEVELS_INDICATOR)), m_object(object), m_services(std::move(services))
{
    constexpr uint32_t d = res::IDD_LEVELS_INDICATOR;
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    Name(m_list, 1019);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({DialogText(d, IDC_LABEL + 0), DialogText(d, IDC_LABEL + 1)});
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAllColumnsShowFocus(true);
    m_list->setColumnWidth(0, 100);
    m_list->setColumnWidth(1, 100);
    // setItemDelegate takes no ownership, so the list is made the delegate's parent and deletes
    // it. Items carry text for column 0 only; the delegate draws column 1.
    m_list->setItemDelegate(new CStyleSample(m_object, m_list));
    for (int i = 0; i < m_object.GetLinkedObjectCount(); ++i)
        if (const std::shared_ptr<CLevel> level = LevelAt(m_object, i))
            m_list->addTopLevelItem(new QTreeWidgetItem({FormatNumber(float(level->value), m_object.GetDigits(), false)}));
    layout->addWidget(m_list);

    auto* buttons = new QHBoxLayout;
    auto button = [&](int id, void (CLevelsIndicator::*handler)()) {
        auto* b = new QPushButton(DialogText(d, uint32_t(id)), this);
        Name(b, id);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
    };
    button(1067, &CLevelsIndicator::OnAdd);
    button(1380, &CLevelsIndicator::OnModify);
    button(1385, &CLevelsIndicator::OnDelete);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnModify(); });
}

std::shared_ptr<CLevel> CLevelsIndicator::Selected(int& row) const
{
    const QList<QTreeWidgetItem*> items = m_list->selectedItems();
    // No selection gives row -1, which passes the test below and which LevelAt turns into null.
    row = items.isEmpty() ? -1 : m_list->indexOfTopLevelItem(items.front());
    return row < m_list->topLevelItemCount() ? LevelAt(m_object, row) : nullptr;
}

void CLevelsIndicator::Refresh(const QString& symbol)
{
    if (m_services.refreshSymbolCharts)
        m_services.refreshSymbolCharts(symbol);
}

void CLevelsIndicator::OnAdd()
{
    auto level = std::make_shared<CLevel>(0.0);
    // A cancelled dialog adds nothing.
    if (!EditLevelSettings(*level, this))
        return;
    m_list->addTopLevelItem(new QTreeWidgetItem({FormatDouble(level->value, m_object.GetDigits())}));
    // The new row is the last one, so the level has to be the last linked object for row and index
    // to agree.
    m_object.AddLinkedObject(level);
    Refresh();
}

void CLevelsIndicator::OnModify()
{
    int row = -1;
    const std::shared_ptr<CLevel> level = Selected(row);
    // The dialog is run on the object's own level, so after OK the object is already up to date
    // and only the row and the charts are left to renew.
    if (!level || !EditLevelSettings(*level, this))
        return;
    m_list->topLevelItem(row)->setText(0, FormatDouble(level->value, m_object.GetDigits()));
    // The pen sample is drawn from the level, not from item data, so a changed pen needs a repaint
    // asked for here.
    m_list->viewport()->update();
    Refresh();
}

void CLevelsIndicator::OnDelete()
{
    int row = -1;
    const std::shared_ptr<CLevel> level = Selected(row);
    if (!level)
        return;
    delete m_list->takeTopLevelItem(row);
    // The local shared pointer keeps the level alive until this call is over, so the raw pointer
    // stays valid while the object drops its own.
    m_object.RemoveLinkedObject(level.get());
    Refresh();
}

// The object already holds the edits, so only a repaint is left to do. This page keeps no earlier
// levels, so cancelling the sheet does not bring them back.
void CLevelsIndicator::Apply() { Refresh(); }

} // namespace kh
