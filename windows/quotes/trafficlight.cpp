/*
 * Keeps a list of chart objects, one row each, with an alias, a current value, a title and a light
 * coloured by the alerts the user has marked. Quotes and trades arrive from the core and run
 * through UpdateSymbolRows, which rewrites the cells of that symbol's rows and checks their marked
 * alerts. The row vector holds the state and the tree widget, made late, mirrors it index for
 * index, so code that adds or removes a row has to change both. A mark names its alert by position
 * in the object's alert list, so marks are renumbered when an alert goes. Rows are edited through
 * CTLObjectDlg, which opens CTLColorDlg for a single mark.
 */
#include "windows/quotes/trafficlight.h"

#include <algorithm>
#include <utility>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "chart/model/chartobject.h"
#include "chart/model/indicator.h"
#include "chart/model/objectparts.h"
#include "core/app/appcore.h"
#include "core/feed/feedrecords.h"
#include "core/symbols/symbol.h"
#include "platform/msgbox.h"
#include "resources/quotewindows.h"
#include "resources/resource.h"
#include "resources/resources.h"
#include "windows/kit/pagewindows.h"
#include "windows/quotes/quotekit.h"

namespace kh {

namespace {

// One more than the longest alias the window takes from a name or from the dialog: both cut at
// kAliasChars - 1, that is 255 UTF-16 units. AddRow does not cut, it takes the alias as its caller
// gives it.
constexpr int kAliasChars = 256;
// Item data role under which SetLight leaves the mark on column 0, so the light can be read from
// the item as a number and not just seen as an icon.
constexpr int kLightRole = Qt::UserRole;
// Captions come from the dialog resources. Control 0 is used for the dialog's own title, and
// IDC_LABEL + n for the n-th label.
QString Text(uint32_t dialog, uint32_t control)
{
    return res::String(res::DialogText(dialog, control));
}

// The four lights, 13 x 13: none (white), red, yellow, green.
QColor LightColour(uint32_t mark)
{
    switch (mark) {
    case kMarkRed: return QColor(220, 0, 0);
    case kMarkYellow: return QColor(255, 255, 128);
    case kMarkGreen: return QColor(0, 220, 0);
    default: return Qt::white;
    }
}

// The circle is inset by half a pixel: from 0.5 to 12.5, with a pen one pixel wide, the outline
// covers 0 to 13 and so fits the pixmap without being clipped. The pixmap is filled first because
// a new one holds undefined pixels.
QIcon LightIcon(uint32_t mark)
{
    QPixmap p(13, 13);
    p.fill(Qt::transparent);
    QPainter dc(&p);
    dc.setRenderHint(QPainter::Antialiasing);
    dc.setPen(QColor(96, 96, 96));
    dc.setBrush(LightColour(mark));
    dc.drawEllipse(QRectF(0.5, 0.5, 12, 12));
    return QIcon(p);
}

// The connections name QDialog's slots, but accept is virtual, so OK still runs the override in
// CTLObjectDlg or CTLColorDlg that writes the result back.
void OkCancel(QDialog* dlg, QBoxLayout* into)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    into->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
}

} // namespace

// Replaces the code the alert already has, in its place, or appends a new one. When the row
// already holds kMostAlertMarks codes and none is for this alert, the row stays as it was and the
// result is false; re-marking an alert therefore works on a full row too. kMarkNone is stored like
// the other marks and takes a place.
bool SetAlertMark(sTLightRow& row, uint32_t alert, uint32_t mark)
{
    const auto it = std::find_if(row.marks.begin(), row.marks.end(), [alert](uint32_t c) { return AlertOf(c) == alert; });
    if (it != row.marks.end())
        *it = MarkCode(mark, alert);
    else if (row.marks.size() < kMostAlertMarks)
        row.marks.push_back(MarkCode(mark, alert));
    else
        return false;
    return true;
}

// An alert without a code reads as kMarkNone. Should two codes name the same alert, the first
// counts, which is also the one SetAlertMark replaces.
uint32_t AlertMark(const sTLightRow& row, uint32_t alert)
{
    const auto it = std::find_if(row.marks.begin(), row.marks.end(), [alert](uint32_t c) { return AlertOf(c) == alert; });
    return it == row.marks.end() ? kMarkNone : MarkOf(*it);
}

// ---------------------------------------------------------------- the window

CTLightFrame::CTLightFrame(IWindowHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("TLightFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Listening starts here and not when the window is shown, so the lights of a hidden window are
    // kept current in m_rows. A host without a core is allowed; the window then hears no prices.
    if (CAppCore* core = m_host.Core())
        core->AddMarketListener(this);
}

// The list is made when the window is first shown or asked for: the light starts hidden in most
// sessions, and a tree view is among the dearer widgets to make on the way to the first window.
// Until then the rows, their lights and the column widths are kept here alone.
void CTLightFrame::BuildList()
{
    // List, EmptyNote and showEvent all come through here, so a second call must do nothing.
    if (m_list)
        return;
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("1019"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setIconSize(QSize(13, 13));
    m_list->setHeaderLabels({Text(res::IDR_TRAFFIC_LIGHT, res::IDC_LABEL + res::kTlAlias),
                             Text(res::IDR_TRAFFIC_LIGHT, res::IDC_LABEL + res::kTlValue),
                             Text(res::IDR_TRAFFIC_LIGHT, res::IDC_LABEL + res::kTlChart)});
    m_list->header()->setSectionsMovable(true);
    // These are the widths SetColumnWidths left while there was no list; from here on the header
    // itself holds the current ones.
    for (int i = 0; i < 3; ++i)
        m_list->setColumnWidth(i, int(m_widths[size_t(i)]));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    layout()->addWidget(m_list);
    // An empty light says how rows come, in the list's place until the first one.
    m_emptyNote = new QLabel(QStringLiteral("No rows yet. To add one, right-click an indicator on a chart and choose "
                                            "\"Place Object to TrafficLight\"."),
                             this);
    m_emptyNote->setObjectName(QStringLiteral("EmptyNote"));
    m_emptyNote->setWordWrap(true);
    m_emptyNote->setAlignment(Qt::AlignCenter);
    m_emptyNote->setMargin(12);
    m_emptyNote->setAutoFillBackground(true);
    m_emptyNote->setBackgroundRole(QPalette::Base);
    m_emptyNote->setForegroundRole(QPalette::PlaceholderText);
    layout()->addWidget(m_emptyNote);
    // Items are made in the order of m_rows, so that item i is row i, and each takes the light its
    // row gathered before the list existed. The model's signals are connected after this loop, so
    // the note is updated once below and not once per row.
    for (int i = 0; i < int(m_rows.size()); ++i) {
        new QTreeWidgetItem(m_list);
        SetCells(i);
        SetLight(i, m_rows[size_t(i)].light);
    }
    QAbstractItemModel* model = m_list->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &CTLightFrame::UpdateEmptyNote);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &CTLightFrame::UpdateEmptyNote);
    connect(model, &QAbstractItemModel::modelReset, this, &CTLightFrame::UpdateEmptyNote);
    UpdateEmptyNote();
    connect(m_list, &QWidget::customContextMenuRequested, this, &CTLightFrame::ContextMenu);
    // A double click goes the same way as the menu's settings command and so acts on the selected
    // row.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnCommand(kSettings); });
}

QTreeWidget* CTLightFrame::List()
{
    BuildList();
    return m_list;
}

QLabel* CTLightFrame::EmptyNote()
{
    BuildList();
    return m_emptyNote;
}

void CTLightFrame::showEvent(QShowEvent* e)
{
    if (!m_list) {
        BuildList();
        // Placed now, not at the next pass of the loop: the window shows with them in place.
        layout()->activate();
    }
    QWidget::showEvent(e);
}

void CTLightFrame::UpdateEmptyNote()
{
    if (!m_list)
        return;
    const bool empty = m_list->topLevelItemCount() == 0;
    m_emptyNote->setVisible(empty);
    m_list->setVisible(!empty);
}

// Undoes the constructor's registration: without it the core would go on calling a window that no
// longer exists.
CTLightFrame::~CTLightFrame()
{
    if (CAppCore* core = m_host.Core())
        core->RemoveMarketListener(this);
    // The list empties as it goes, after this part of the window.
    if (m_list)
        m_list->model()->disconnect(this);
}

void CTLightFrame::AddIndicatorRow(CChartObject* object)
{
    if (!object)
        return;
    sTLightRow row;
    row.object = object;
    // An object may report a negative default line; the row's line is unsigned, so -1 has to
    // become 0 here and not wrap to a huge number.
    row.line = uint32_t(std::max(0, object->GetDefaultLine()));
    row.alias = object->GetName().left(kAliasChars - 1);
    // Cancel adds the row all the same, with what the marks became meanwhile; an object that
    // went while the dialog was open adds none.
    m_pending = object;
    // A dialog function, when one is set, stands in for the modal dialog and edits the same row by
    // reference.
    if (m_dialog) {
        m_dialog(row, this);
    } else {
        CTLObjectDlg dlg(row, m_properties, this);
        dlg.exec();
    }
    // RemoveRowsOf sets m_pending to null when it is told that this object goes, so the comparison
    // tells whether the pointer may still be used. The exchange also clears it for the next call.
    if (std::exchange(m_pending, nullptr) == object)
        Append(std::move(row));
}

void CTLightFrame::AddRow(sTLightRow row)
{
    if (row.object)
        Append(std::move(row));
}

// The object must not be null, as Remember reads its alerts; both callers check that. The row goes
// into m_rows before SetCells and SetLight, which look it up by index, and it starts without a
// light until the next update of its symbol.
void CTLightFrame::Append(sTLightRow row)
{
    sRow r{std::move(row), {}};
    Remember(r);
    m_rows.push_back(std::move(r));
    if (m_list)
        new QTreeWidgetItem(m_list);
    SetCells(int(m_rows.size()) - 1);
    SetLight(int(m_rows.size()) - 1, kMarkNone);
}

// Notes the object's alerts in their present order. OnAlertRemoved needs this to learn the
// position of an alert that its object no longer lists, so it has to be refreshed whenever the
// alerts may have changed.
void CTLightFrame::Remember(sRow& r)
{
    r.known.clear();
    for (int i = 0; i < r.row.object->GetAlertCount(); ++i)
        r.known.push_back(r.row.object->GetAlert(i));
}

// The index must be a valid row even while there is no list, since the row is read before the item
// is checked.
void CTLightFrame::SetCells(int index)
{
    QTreeWidgetItem* item = m_list ? m_list->topLevelItem(index) : nullptr;
    sTLightRow& row = m_rows[size_t(index)].row;
    if (!item || !row.object)
        return;
    item->setText(0, row.alias);
    // A line a page names that the object does not have shows no value.
    const int lines = row.object->GetLineCount();
    item->setText(1, lines > 0 && row.line >= uint32_t(lines) ? QString()
                                                              : row.object->GetLastValueText(int(row.line), 0));
    const auto* indicator = dynamic_cast<const CIndicator*>(row.object);
    item->setText(2, indicator ? indicator->GetTitle() : QString());
}

// The mark is kept in the row first and drawn only if the item exists, which lets lights change
// before the list is made. An index outside the rows is ignored.
void CTLightFrame::SetLight(int index, uint32_t mark)
{
    // A mark the list has no light for (above Green) shows none.
    if (mark > kMarkGreen)
        mark = kMarkNone;
    if (index >= 0 && index < int(m_rows.size()))
        m_rows[size_t(index)].light = mark;
    if (QTreeWidgetItem* item = m_list ? m_list->topLevelItem(index) : nullptr) {
        item->setData(0, kLightRole, mark);
        item->setIcon(0, LightIcon(mark));
    }
}

uint32_t CTLightFrame::Light(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].light : uint32_t(kMarkNone);
}

// Refreshes the rows whose object belongs to the named symbol, or all rows when the name is empty.
// Returns 1 if at least one row matched, else 0. Several rows may follow the same symbol, so the
// loop does not stop at the first match.
int CTLightFrame::UpdateSymbolRows(const QString& name)
{
    int result = 0;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        sRow& r = m_rows[size_t(i)];
        if (!name.isEmpty() && (!r.row.object || r.row.object->GetSymbolName() != name))
            continue;
        result = 1;
        if (!r.row.object)
            continue;
        SetCells(i);
        Remember(r);
        for (const uint32_t code : r.row.marks) {
            const int at = int(AlertOf(code));
            // A code may name a position the object has no alert at; it is passed over and leaves
            // the light as it is.
            CBaseAlert* alert = at < r.row.object->GetAlertCount() ? r.row.object->GetAlert(at) : nullptr;
            if (!alert)
                continue;
            // The condition alone, enabled or not.
            SetLight(i, alert->Check(0) ? MarkOf(code) : kMarkNone);
        }
    }
    return result;
}

// The new alert is not asked which object it belongs to, so the alerts of all rows are noted
// again.
void CTLightFrame::OnAlertAdded(CBaseAlert*)
{
    for (sRow& r : m_rows)
        Remember(r);
}

// Drops the marks of the removed alert and moves the later ones down. With marks on alerts 0, 2
// and 3, removing alert 2 keeps 0, drops 2 and turns 3 into 2, its colour unchanged. The alert is
// only compared by its pointer. The lights of all rows go out, and the next update of a symbol
// sets them again.
void CTLightFrame::OnAlertRemoved(CBaseAlert* alert)
{
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        sRow& r = m_rows[size_t(i)];
        // The alert is off its object's list already: where it stood is where it was last seen.
        const auto at = std::find(r.known.begin(), r.known.end(), alert);
        if (at != r.known.end()) {
            const uint32_t gone = uint32_t(at - r.known.begin());
            std::vector<uint32_t> kept;
            for (const uint32_t code : r.row.marks) {
                if (AlertOf(code) == gone)
                    continue;
                // The alerts behind it moved down one place; their marks go with them.
                kept.push_back(AlertOf(code) > gone ? MarkCode(MarkOf(code), AlertOf(code) - 1) : code);
            }
            r.row.marks = std::move(kept);
        }
        // This has to follow the renumbering: it overwrites the old order, in which the removed
        // alert could still be found.
        Remember(r);
        SetLight(i, kMarkNone);
    }
    if (m_list)
        m_list->viewport()->update();
}

// Rows hold plain pointers to their objects, so an object's rows must be taken out here before it
// is destroyed. An object can have several rows.
void CTLightFrame::RemoveRowsOf(const CChartObject* object)
{
    if (m_pending == object)
        m_pending = nullptr;
    // Going from the end keeps the indices still to be visited valid after an erase.
    // takeTopLevelItem hands the item over to the caller, hence the delete.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i)
        if (m_rows[size_t(i)].row.object == object) {
            if (m_list)
                delete m_list->takeTopLevelItem(i);
            m_rows.erase(m_rows.begin() + i);
        }
}

void CTLightFrame::Clear()
{
    if (m_list)
        m_list->clear();
    m_rows.clear();
}

std::vector<sTLightRow> CTLightFrame::Rows() const
{
    std::vector<sTLightRow> out;
    for (const sRow& r : m_rows)
        out.push_back(r.row);
    return out;
}

// Once the list exists its header is asked, because the user can drag the columns and m_widths
// does not follow. The widths go by column number, so moving a column does not reorder them.
std::array<uint32_t, 3> CTLightFrame::ColumnWidths() const
{
    if (!m_list)
        return m_widths;
    return {uint32_t(m_list->columnWidth(0)), uint32_t(m_list->columnWidth(1)), uint32_t(m_list->columnWidth(2))};
}

// A stored 65616 (0x10050) becomes 80 (0x50). The masked width is kept even without a list, for
// BuildList to apply.
void CTLightFrame::SetColumnWidths(const std::array<uint32_t, 3>& widths)
{
    // Stored as 32 bits, applied as 16.
    for (int i = 0; i < 3; ++i) {
        m_widths[size_t(i)] = widths[size_t(i)] & 0xFFFF;
        if (m_list)
            m_list->setColumnWidth(i, int(m_widths[size_t(i)]));
    }
}

// Gives -1 when there is no list or nothing is selected. The current item alone is not enough,
// since Qt can keep an item current after it has been deselected.
int CTLightFrame::SelectedRow() const
{
    if (!m_list)
        return -1;
    const QTreeWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected())
        return -1;
    return m_list->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
}

// Acts on the selected row and does nothing without one. A selection also proves that m_list
// exists, so the cases below use it unchecked.
void CTLightFrame::OnCommand(uint32_t command)
{
    const int selected = SelectedRow();
    if (selected < 0)
        return;
    // Taken before a dialog opens, so that afterwards the row at this index can be recognised by
    // its pointer alone, without touching an object that may be gone.
    CChartObject* object = m_rows[size_t(selected)].row.object;
    switch (command) {
    case kSettings: {
        // The dialog edits a copy because rows can be erased while it is open, and a reference
        // into m_rows would then dangle.
        sTLightRow copy = m_rows[size_t(selected)].row;
        if (m_dialog) {
            m_dialog(copy, this);
        } else {
            CTLObjectDlg dlg(copy, m_properties, this);
            dlg.exec();
        }
        // The dialog ran the event loop: the row may be gone meanwhile.
        if (selected < int(m_rows.size()) && m_rows[size_t(selected)].row.object == object) {
            // The dialog's result is not asked: the alias and line change in the copy only on OK,
            // but marks set in the dialog are kept after Cancel as well.
            m_rows[size_t(selected)].row = std::move(copy);
            SetCells(selected);
        }
        break;
    }
    case kProperties:
    case kColors:
        if (m_properties)
            m_properties(object, command == kColors ? 1 : 0);
        break;
    case kAddAlert: object->CreateAlert(); break;
    case kRemove:
        // The item and the row go together, so the indices of the rows behind them stay in step.
        delete m_list->takeTopLevelItem(selected);
        m_rows.erase(m_rows.begin() + selected);
        break;
    default: break;
    }
}

// The position comes in the coordinates of the list's viewport, not of this window, so it is the
// viewport that maps it to the screen.
void CTLightFrame::ContextMenu(const QPoint& at)
{
    if (SelectedRow() < 0)
        return;
    QMenu menu(this);
    FillContextMenu(menu, res::IDR_TRAFFIC_LIGHT, {{kSettings}, {kProperties}, {kColors}, {kAddAlert}, {kRemove}},
                    [this](uint32_t id) { OnCommand(id); });
    menu.exec(m_list->viewport()->mapToGlobal(at));
}

// F1 is used up only when a help function is set; otherwise it goes on to the base class like
// other keys.
void CTLightFrame::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1 && m_help) {
        m_help(kHelpContext);
        return;
    }
    QWidget::keyPressEvent(e);
}

// Every price of every symbol comes here: a light without rows does not even ask for the name.
void CTLightFrame::OnSymbolQuote(CSymbol& symbol, const sQuoteRecord&, bool)
{
    if (!m_rows.empty())
        UpdateSymbolRows(symbol.GetName());
}

// A trade refreshes the rows in the same way as a quote; the record itself is not used, since the
// values and conditions are read from the objects.
void CTLightFrame::OnSymbolTrade(CSymbol& symbol, const sTradeRecord&, bool, bool)
{
    if (!m_rows.empty())
        UpdateSymbolRows(symbol.GetName());
}

// ---------------------------------------------------------------- the row dialog

CTLObjectDlg::CTLObjectDlg(sTLightRow& row, CTLightFrame::PropertiesOpener opener, QWidget* parent)
    : QDialog(parent), m_row(row), m_properties(std::move(opener))
{
    setObjectName(QString::number(res::IDD_TLIGHT_OBJECT));
    setWindowTitle(Text(res::IDD_TLIGHT_OBJECT, 0));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_alias = new QLineEdit(row.alias, this);
    m_alias->setObjectName(QStringLiteral("1585"));
    m_alias->setMaxLength(kAliasChars - 1);
    form->addRow(Text(res::IDD_TLIGHT_OBJECT, res::IDC_LABEL + 0), m_alias);
    auto* name = new QLineEdit(row.object ? row.object->GetName() : QString(), this);
    name->setObjectName(QStringLiteral("1633"));
    name->setReadOnly(true);
    auto* properties = new QPushButton(Text(res::IDD_TLIGHT_OBJECT, 1426), this);
    properties->setObjectName(QStringLiteral("1426"));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(name, 1);
    nameRow->addWidget(properties);
    form->addRow(Text(res::IDD_TLIGHT_OBJECT, res::IDC_LABEL + 1), nameRow);
    m_line = new QComboBox(this);
    m_line->setObjectName(QStringLiteral("1263"));
    if (row.object)
        for (int i = 0; i < row.object->GetLineCount(); ++i)
            m_line->addItem(row.object->GetLineName(i));
    // A line the object does not have leaves the box without a selection, and accept then keeps
    // the row's old line instead of replacing it with 0.
    m_line->setCurrentIndex(int(row.line) < m_line->count() ? int(row.line) : -1);
    form->addRow(Text(res::IDD_TLIGHT_OBJECT, res::IDC_LABEL + 2), m_line);
    layout->addLayout(form);
    layout->addWidget(new QLabel(Text(res::IDD_TLIGHT_OBJECT, res::IDC_LABEL + 3), this));
    m_alerts = new QTreeWidget(this);
    m_alerts->setObjectName(QStringLiteral("1634"));
    m_alerts->setRootIsDecorated(false);
    m_alerts->setAllColumnsShowFocus(true);
    m_alerts->setHeaderLabels({Text(res::IDD_TLIGHT_OBJECT, res::IDC_LABEL + 4),
                               Text(res::IDD_TLIGHT_OBJECT, res::IDC_LABEL + 5),
                               Text(res::IDD_TLIGHT_OBJECT, res::IDC_LABEL + 6)});
    m_alerts->setColumnWidth(0, 110);
    m_alerts->setColumnWidth(1, 180);
    m_alerts->setColumnWidth(2, 20);
    layout->addWidget(m_alerts, 1);
    auto* mark = new QPushButton(Text(res::IDD_TLIGHT_OBJECT, 1593), this);
    mark->setObjectName(QStringLiteral("1593"));
    layout->addWidget(mark, 0, Qt::AlignLeft);
    OkCancel(this, layout);
    FillAlerts();

    auto markSelected = [this] {
        if (QTreeWidgetItem* item = m_alerts->currentItem())
            MarkAlert(m_alerts->indexOfTopLevelItem(item));
    };
    connect(mark, &QPushButton::clicked, this, markSelected);
    connect(m_alerts, &QTreeWidget::itemDoubleClicked, this, markSelected);
    // The alerts may have changed while the properties were open, so the list is filled again when
    // the opener reports success.
    connect(properties, &QPushButton::clicked, this, [this] {
        if (m_row.object && m_properties && m_properties(m_row.object, 0))
            FillAlerts();
    });
}

// Rebuilds the list from the object and the row's marks. An alert that is null still gets an empty
// item, because MarkAlert takes an item's position as the alert's index.
void CTLObjectDlg::FillAlerts()
{
    m_alerts->clear();
    if (!m_row.object)
        return;
    for (int i = 0; i < m_row.object->GetAlertCount(); ++i) {
        const CBaseAlert* alert = m_row.object->GetAlert(i);
        auto* item = new QTreeWidgetItem(m_alerts);
        if (!alert)
            continue;
        item->setText(0, alert->GetName());
        item->setText(1, alert->GetConditionText());
        // The mark cell takes the colour of the alert's first code; None keeps the list's own.
        const uint32_t mark = AlertMark(m_row, uint32_t(i));
        if (mark >= kMarkRed && mark <= kMarkGreen)
            item->setBackground(2, LightColour(mark));
    }
}

void CTLObjectDlg::MarkAlert(int alert)
{
    if (alert < 0 || !m_row.object)
        return;
    // The limit concerns new marks only: on a full row an alert that has a code passes, as
    // SetAlertMark changes it in place.
    const bool marked = std::any_of(m_row.marks.begin(), m_row.marks.end(),
                                    [alert](uint32_t c) { return AlertOf(c) == uint32_t(alert); });
    if (!marked && m_row.marks.size() >= kMostAlertMarks) {
        // A page keeps no more marks of a row: one more would be lost at the next save.
        MessageBox(this,
                   QStringLiteral("A traffic light row keeps the marks of at most %1 alerts: this alert cannot be "
                                  "marked as well.")
                       .arg(kMostAlertMarks),
                   windowTitle(), MB_OK | MB_ICONWARNING);
        return;
    }
    uint32_t mark = AlertMark(m_row, uint32_t(alert));
    CTLColorDlg dlg(mark, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Written to the row at once, not in accept, so this dialog's Cancel does not take the mark
    // back. The colour dialog's Cancel does leave it alone, since mark is a local copy until here.
    SetAlertMark(m_row, uint32_t(alert), mark);
    FillAlerts();
    m_alerts->setFocus();
}

// Takes over the line and the alias, the two values that wait for OK.
void CTLObjectDlg::accept()
{
    if (m_line->currentIndex() >= 0)
        m_row.line = uint32_t(m_line->currentIndex());
    m_row.alias = m_alias->text().left(kAliasChars - 1);
    QDialog::accept();
}

// ---------------------------------------------------------------- the colour dialog

CTLColorDlg::CTLColorDlg(uint32_t& mark, QWidget* parent) : QDialog(parent), m_mark(mark)
{
    setObjectName(QString::number(res::IDD_TLIGHT_COLOR));
    setWindowTitle(Text(res::IDD_TLIGHT_COLOR, 0));
    auto* layout = new QVBoxLayout(this);
    // "None", "Red", "Yellow", "Green".
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        // The index of a button is the mark it stands for, so the order of the buttons must follow
        // the mark values; the control numbers run on from 1637 in the same order.
        const uint32_t id = 1637 + uint32_t(i);
        m_buttons[i] = new QRadioButton(Text(res::IDD_TLIGHT_COLOR, id), this);
        m_buttons[i]->setObjectName(QString::number(id));
        m_buttons[i]->setChecked(mark == i);
        layout->addWidget(m_buttons[i]);
    }
    OkCancel(this, layout);
}

// Writes the chosen mark through the caller's reference. If no button is checked, as with a mark
// beyond the last button, the mark stays unchanged.
void CTLColorDlg::accept()
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked()) {
            m_mark = uint32_t(i);
            break;
        }
    QDialog::accept();
}

} // namespace kh
