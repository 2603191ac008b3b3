/*
 * Edits the levels of a chart object in a list page, with a small dialog for a single level. The
 * page works on its own copy, m_levels, and adding, modifying or deleting changes that copy and
 * the list rows together, because the row painter finds a level by its row number. The dialog
 * spreads a level into a flat field struct that the control table reads and writes, and CopyTo
 * carries it back after OK. Edits reach the object when Apply replaces its levels.
 */
#include "indicators/sheetkit/fibolevels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "chart/model/gdi.h"
#include "core/kit/helpers.h"
#include "indicators/kit/levellist.h"
#include "indicators/sheetkit/controls.h"
#include "resources/sheetstrings.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr uint32_t kLine = CFiboLineDlg::kDialog;

// The offsets are into the dialog's m_fields. The ratio must stay the first row, because the
// constructor puts its bound on rows[0].
constexpr sControl kFiboLineControls[] = {
    {.kind = eCtl::Float, .id = 1195, .offset = offsetof(sFiboLineFields, value), .label = IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Int, .id = 1547, .offset = offsetof(sFiboLineFields, width), .label = IDC_LABEL + 1, .lo = 0, .hi = 100},
    {.kind = eCtl::Style, .id = 1548, .offset = offsetof(sFiboLineFields, penStyle), .label = IDC_LABEL + 2},
    {.kind = eCtl::Colour, .id = 1549, .offset = offsetof(sFiboLineFields, lineColor), .label = IDC_LABEL + 3},
    {.kind = eCtl::Check, .id = 1550, .offset = offsetof(sFiboLineFields, showMarker)},
    {.kind = eCtl::Colour, .id = 1012, .offset = offsetof(sFiboLineFields, markerTextColor), .label = IDC_LABEL + 4,
     .enabledBy = 1550},
};

// Drops the fraction and limits the result to 0..100: 2.7 gives 2, 250 gives 100, -3 gives 0. NaN
// and infinity are sorted out first and give 1, since converting a NaN to int is undefined.
int WholeWidth(const sLevelLine& l)
{
    const float w = l.line.WidthF();
    return std::isfinite(w) ? int(std::clamp(w, 0.0f, 100.0f)) : 1;
}

QString RatioText(const sLevelLine& l) { return FormatNumber(l.value, 3); }

// The rows of a level list: grey and white by turns (row 0 grey), the "Style" column a sample
// of the level's pen on the row's colour, grid lines between the cells.
class CFiboStyleSample final : public QStyledItemDelegate {
public:
    // Keeps a reference to the vector itself, so added or changed levels show at the next paint.
    CFiboStyleSample(const std::vector<sLevelLine>& levels, QObject* parent) : QStyledItemDelegate(parent), m_levels(levels) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool hasLevel = index.row() >= 0 && size_t(index.row()) < m_levels.size();
        if (!hasLevel) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->fillRect(option.rect, LevelRowColour(index.row()));
        if (index.column() != 1) {
            // The text on the row's colour; a selected row keeps its highlight.
            QStyledItemDelegate::paint(painter, option, index);
            Grid(painter, option);
            return;
        }
        const sLevelLine& l = m_levels[size_t(index.row())];
        painter->save();
        {
            Gdi dc(*painter);
            const QRect r = option.rect;
            // A wide pen is shown as wide as the row allows, and never past the row's cell: the
            // rows around it keep their colours and texts.
            painter->setClipRect(r);
            // A 20-pixel row leaves room for 16, so a width of 100 is drawn as 16 and a width of 0
            // as 1. The floor of 1 keeps the clamp's bounds in order for a very low row.
            const int room = std::max(1, r.height() - 4);
            const int style = PenStyleOf(l.line.penStyle);
            const GdiPen old = dc.SelectPen(GdiPen::Cosmetic(style, std::clamp(WholeWidth(l), 1, room), l.line.lineColor));
            // QRect's bottom is the last pixel inside, hence the + 1: a row from 0 to 19 has its
            // line at 10.
            const int y = (r.top() + r.bottom() + 1) / 2;
            dc.Line(r.left() + 2, y, r.right() + 1 - 2, y);
            dc.SelectPen(old);
        }
        painter->restore();
        Grid(painter, option);
    }

private:
    static void Grid(QPainter* painter, const QStyleOptionViewItem& option)
    {
        const QRect r = option.rect;
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }

    const std::vector<sLevelLine>& m_levels;
};

} // namespace

QColor LevelRowColour(int row) { return row % 2 == 0 ? QColor(0xDC, 0xDC, 0xDC) : QColor(Qt::white); }

// The delegate goes on referring to `levels`, so the vector must live as long as the list. The
// list is made the delegate's parent because setItemDelegate does not take ownership.
void SetUpLevelList(QTreeWidget* list, const std::vector<sLevelLine>& levels)
{
    Name(list, 1019);
    list->setColumnCount(2);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    list->setColumnWidth(0, 150);
    list->setColumnWidth(1, 70);
    list->setItemDelegate(new CFiboStyleSample(levels, list));
}

CFiboLineDlg::CFiboLineDlg(const sLevelLine& level, QWidget* parent, float maxValue)
    : QDialog(parent), m_fields{level.value,          WholeWidth(level),     level.line.penStyle,
                                level.line.lineColor, level.line.showMarker, level.line.markerTextColor}
{
    Caption(this, kLine);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    sTableContext ctx;
    ctx.dialog = kLine;
    ctx.param = {reinterpret_cast<uint8_t*>(&m_fields), sizeof m_fields};
    std::array<sControl, std::size(kFiboLineControls)> rows;
    std::copy(std::begin(kFiboLineControls), std::end(kFiboLineControls), rows.begin());
    // A ratio the level list's loader would bring to its bound is refused as typed.
    if (std::isfinite(maxValue)) {
        // Without a finite maxValue both ends stay 0, which means no range. With a maxValue of 10,
        // a typed 12 is refused.
        rows[0].lo = -maxValue;
        rows[0].hi = maxValue;
        rows[0].refuseOutside = true;
    }
    m_table = new CControlTable(this, grid, ctx, rows, {});
    OkCancel(this, kLine, layout);
}

void CFiboLineDlg::accept()
{
    if (!m_table->Validate())
        return;
    m_table->Store();
    QDialog::accept();
}

// Writes the six edited members and leaves the rest of the level alone. The width comes back
// whole, so a level of width 2.7 accepted without a change ends with 2.
void CFiboLineDlg::CopyTo(sLevelLine& level) const
{
    level.value = m_fields.value;
    level.line.SetWidthF(float(m_fields.width));
    level.line.penStyle = m_fields.penStyle;
    level.line.lineColor = m_fields.lineColor;
    level.line.showMarker = m_fields.showMarker;
    level.line.markerTextColor = m_fields.markerTextColor;
}

bool EditFiboLine(sLevelLine& level, QWidget* parent, float maxValue)
{
    CFiboLineDlg dlg(level, parent ? parent : ActiveWindow(), maxValue);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.CopyTo(level);
    return true;
}

CFiboLevelsPage::CFiboLevelsPage(CChartObject& object, QString key, uint32_t dialog, sSheetServices services)
    : CPropertyPage(int(dialog)), m_object(object), m_key(std::move(key)), m_services(std::move(services)), m_dialog(dialog)
{
    // Null levels are left out, so m_levels may be shorter than GetLevelCount.
    for (int i = 0; i < m_object.GetLevelCount(); ++i)
        if (const sLevelLine* l = m_object.GetLevel(i))
            m_levels.push_back(*l);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    SetUpLevelList(m_list, m_levels);
    for (const sLevelLine& l : m_levels)
        m_list->addTopLevelItem(new QTreeWidgetItem({RatioText(l)}));
    layout->addWidget(m_list);

    auto* buttons = new QHBoxLayout;
    auto button = [&](int id, void (CFiboLevelsPage::*handler)()) {
        auto* b = new QPushButton(DialogText(dialog, uint32_t(id)), this);
        Name(b, id);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
    };
    button(1067, &CFiboLevelsPage::OnAdd);
    button(1380, &CFiboLevelsPage::OnModify);
    button(1385, &CFiboLevelsPage::OnDelete);
    buttons->addStretch();
    button(1083, &CFiboLevelsPage::SaveAsDefault);
    layout->addLayout(buttons);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnModify(); });
}

// Gives -1 for no selection and for a row that has no level, so a result of 0 or more may index
// m_levels.
int CFiboLevelsPage::SelectedRow() const
{
    const QList<QTreeWidgetItem*> items = m_list->selectedItems();
    const int row = items.isEmpty() ? -1 : m_list->indexOfTopLevelItem(items.front());
    return row >= 0 && size_t(row) < m_levels.size() ? row : -1;
}

void CFiboLevelsPage::OnAdd()
{
    sLevelLine level;
    level.Init(0.5f);
    if (!EditFiboLine(level, this))
        return;
    m_levels.push_back(level);
    m_list->addTopLevelItem(new QTreeWidgetItem({RatioText(level)}));
    // Runs after the new level is in the vector, so that a ticked box covers it too.
    FollowSameStyle();
    SetChanged();
}

void CFiboLevelsPage::OnModify()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    sLevelLine copy = m_levels[size_t(row)];
    if (!EditFiboLine(copy, this))
        return;
    m_levels[size_t(row)] = copy;
    m_list->topLevelItem(row)->setText(0, RatioText(copy));
    FollowSameStyle();
    // The pen sample is not item text, so a change of style alone would not repaint its row.
    m_list->viewport()->update();
    SetChanged();
}

void CFiboLevelsPage::OnDelete()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // Level and row go together, or the rows below would paint a neighbour's pen. takeTopLevelItem
    // just detaches the item, hence the delete.
    m_levels.erase(m_levels.begin() + row);
    delete m_list->takeTopLevelItem(row);
    SetChanged();
}

// The box is built on the first call; a later one resets its state and the store function.
// setChecked does not emit clicked, so binding neither restyles the levels nor marks the page
// changed.
void CFiboLevelsPage::BindSameStyle(bool on, std::function<void(bool)> store)
{
    if (!m_sameStyle) {
        m_sameStyle = new QCheckBox(DialogText(m_dialog, 1660), this);
        Name(m_sameStyle, 1660);
        layout()->addWidget(m_sameStyle);
        connect(m_sameStyle, &QCheckBox::clicked, this, [this] {
            FollowSameStyle();
            SetChanged();
        });
    }
    m_sameStyle->setChecked(on);
    m_storeSameStyle = std::move(store);
}

// Overwrites the styles in m_levels, so unticking the box later does not bring the earlier ones
// back.
void CFiboLevelsPage::FollowSameStyle()
{
    if (!m_sameStyle || !m_sameStyle->isChecked())
        return;
    CopyFirstLevelStyle(m_levels);
    m_list->viewport()->update();
}

void CFiboLevelsPage::Apply()
{
    ReplaceLevels(m_object, m_levels);
    // A store function implies the box, because BindSameStyle sets both.
    if (m_storeSameStyle)
        m_storeSameStyle(m_sameStyle->isChecked());
    if (m_services.refreshSymbolCharts)
        m_services.refreshSymbolCharts(QString());
}

void CFiboLevelsPage::SaveAsDefault()
{
    // SaveDefaultLevels is given a key and no levels, so the page's list must reach the object
    // first. The button therefore changes the object as well as the defaults.
    Apply();
    m_object.SaveDefaultLevels(m_key);
}

} // namespace kh
