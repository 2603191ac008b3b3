/*
 * Shows symbols in rows under group headers and converts the whole view to and from an
 * sRatesRecord. Rows enter through AddRow, from a record, a dialog or a drop, and each subscribes
 * the view's one shared listener to its proxy; the listener's batches return through
 * ApplyTickerEvents, which rewrites just the cells the events concern. Every tree item carries its
 * index into m_rows or m_groups, so the vectors and the items have to change together. m_widths
 * and m_colours hold the stored values, while the header and the list work on copies that must be
 * refreshed after a change. At least one group has to exist before a row is added.
 */
#include "windows/rates/ratesview.h"

#include <algorithm>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QRegion>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "chart/view/chartview.h"
#include "platform/atomicfile.h"
#include "platform/storefile.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "resources/resources.h"
#include "windows/rates/logfont.h"
#include "windows/rates/ratesdlgs.h"

namespace kh {

namespace {

// `caption` is the resource id of the header text and `text` the built-in wording passed along
// with it; a `width` of 0 means the column starts hidden.
struct sColumn {
    uint32_t caption;
    const char16_t* text;
    bool right;
    int width;
};

// The position in this table is the logical column number that records, layouts and cell texts
// use, so an entry moved here would change what stored widths and orders refer to. Source, at
// position 9 with width 0, exists from the start but is hidden until it is given a width.
constexpr sColumn kColumns[kRatesColumns] = {
    {136, u"Symbol", false, 80},      {137, u"Bid", true, 60},          {138, u"Ask", true, 60},
    {139, u"Last", true, 60},         {141, u"Volume", true, 60},       {142, u"Time", true, 70},
    {143, u"High", true, 100},        {144, u"Low", true, 100},         {145, u"% change", true, 50},
    {146, u"Source", true, 0},        {147, u"w52 high", false, 75},    {148, u"w52 low", false, 75},
    {149, u"w52 change", false, 0},   {150, u"w52 %", false, 0},        {151, u"Change", false, 0},
    {152, u"Expire", false, 0},       {153, u"U/D Tick", false, 0},     {154, u"Open Int.", false, 0},
    {155, u"YTM", false, 0},          {156, u"Accrued Int.", false, 0}, {157, u"Days to Mat.", false, 0},
    {158, u"Duration", false, 0},     {180, u"Description", false, 100}, {210, u"Chart", false, 60},
    {236, u"Total Bid/Offer", false, 60},
};

// Column widths of the settings dialog's layouts 1 to 7 (columns 0-23; column 24 keeps its width).
struct sLayoutWidth {
    int column;
    int width;
};
// Layouts 2 and 3 share one list, 5 and 6 another, and 7 takes the default. A column missing from
// a list ends up hidden, because ApplySettings zeroes the widths before it applies these. Layout 1
// thus leaves five columns: 80 + 50 + 50 + 60 + 40 = 280 pixels, before the symbol column is
// widened.
const std::vector<sLayoutWidth>& LayoutWidths(uint32_t layout)
{
    static const std::vector<sLayoutWidth> forexShort{{0, 80}, {1, 50}, {2, 50}, {5, 60}, {8, 40}};
    static const std::vector<sLayoutWidth> lastShort{{0, 80}, {3, 70}, {4, 70}, {5, 60}, {8, 40}};
    static const std::vector<sLayoutWidth> forexAdvanced{{0, 80}, {1, 50}, {2, 50}, {5, 60}, {6, 100},
                                                         {7, 100}, {8, 40}, {22, 100}, {23, 90}};
    static const std::vector<sLayoutWidth> lastAdvanced{{0, 80}, {3, 70}, {4, 70}, {5, 60}, {6, 100},
                                                        {7, 100}, {8, 40}, {22, 100}, {23, 90}};
    static const std::vector<sLayoutWidth> full{{0, 80}, {1, 60}, {2, 60}, {3, 60}, {4, 60}, {5, 70}, {6, 100},
                                                {7, 100}, {8, 50}, {10, 75}, {11, 75}, {22, 100}, {23, 60}};
    switch (layout) {
    case 1: return forexShort;
    case 2: case 3: return lastShort;
    case 4: return forexAdvanced;
    case 5: case 6: return lastAdvanced;
    default: return full;
    }
}

// The list's font as a window is made.
LogFontBytes DefaultListFont() { return MakeLogFont(QStringLiteral("Segoe UI"), 16, 400, 0, 0x31); }

// A default width of the symbol column (a new window's, a layout's). Those pixels hold the usual
// symbols in Windows' "Segoe UI" of a 16-pixel cell; the faces standing in for it here draw
// wider capitals at that cell, so the column takes what they need when that is more.
int SymbolColumnWidth(int width)
{
    // Measured in the default font, not the one the user chose, so the result is the same for
    // every window. If the cell needs 93 pixels, a width of 80 becomes 93 and one of 100 stays.
    return std::max(width, CRatesListView::SymbolCellWidth(FontFromLogFont(DefaultListFont())));
}

// A width from a file as the header shows it; the stored value is kept as read.
int ShownWidth(int column, uint32_t width)
{
    // From the chart column on, just the low 16 bits are the width: 0x0001003C shows as 0x3C, 60
    // pixels, while m_widths keeps the upper bits for the next save.
    if (column >= kRcChart)
        width &= 0xFFFF;
    // The cap keeps a wild value from the file usable as an int: 0xFFFFFFFF in an early column
    // shows as 10000 pixels instead of turning negative.
    return int(std::min<uint32_t>(width, 10000));
}

QString Text(uint32_t id, const char16_t* builtIn) { return res::Localised(id, QString::fromUtf16(builtIn)); }

// The percentage's decimals, as the proxy formats them.
int PercentDecimals(uint32_t digits) { return std::clamp(int32_t(digits), 0, 10); }

} // namespace

// ---------------------------------------------------------------- view

CRatesView::CRatesView(IRatesHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_list(new CRatesListView(this)),
      m_listener(CPacedListener::Make(this, [this](const CPacedListener::Pending& p) { ApplyTickerEvents(p); }))
{
    // Qt then does not clear the background before painting, which is fine here because
    // resizeEvent makes the list cover the whole view.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_list->SetSource(this);
    QStringList captions;
    for (const sColumn& c : kColumns)
        captions << Text(c.caption, c.text);
    m_list->setHeaderLabels(captions);
    for (int c = 0; c < kRatesColumns; ++c) {
        m_list->headerItem()->setTextAlignment(c, kColumns[c].right ? Qt::AlignRight : Qt::AlignLeft);
        m_initialWidths[size_t(c)] = kColumns[c].width;
        // Only the width in use is widened for the symbol column; m_initialWidths keeps the
        // table's plain number.
        m_widths[size_t(c)] = uint32_t(c == kRcSymbol ? SymbolColumnWidth(kColumns[c].width) : kColumns[c].width);
    }
    ApplyColumnWidths();
    m_font = DefaultListFont();
    ApplyFont();
    // The values go by position, in the order of eRatesColour: up blue, down red, unchanged green,
    // text black, odd rows white, even rows light grey, changed text white.
    m_colours = {MakeColorRef(0, 0, 240),     MakeColorRef(240, 0, 0),     MakeColorRef(0, 200, 0),
                 MakeColorRef(0, 0, 0),       MakeColorRef(255, 255, 255), MakeColorRef(220, 220, 220),
                 MakeColorRef(255, 255, 255)};
    m_linkedColour = MakeColorRef(220, 0, 0);
    // AddRow sends a row with an unknown group to group 0, so that group has to be there from the
    // start.
    AddGroup(QStringLiteral("Common Group"));
    connect(m_list->header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Only resizes that do not come from ApplyColumnWidths are stored. Without the flag,
        // showing a clamped or masked width would overwrite the value read from the file.
        if (!m_applyingWidths && column >= 0 && column < kRatesColumns)
            m_widths[size_t(column)] = uint32_t(std::max(width, 0));
    });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnCommand(ratescmd::kOpenChart); });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { OnContextMenu(p); });
}

CRatesView::~CRatesView()
{
    // The listener's callback captures this view, so it is detached before anything else is taken
    // down.
    m_listener->Detach();
    // The list is a child widget and is deleted by the QWidget destructor, after m_rows is gone;
    // it must not come back to this view in between.
    m_list->SetSource(nullptr);
    for (sRow& r : m_rows)
        if (r.proxy)
            r.proxy->Unsubscribe(m_listener);
}

void CRatesView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    m_list->setGeometry(rect());
}

// Null has two meanings: the row is out of range, or the host had no proxy for its symbol. Callers
// do not own the result; it lives as long as the row holds its proxy.
const CTickerProxy* CRatesView::RowProxy(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].proxy.get() : nullptr;
}

CTickerProxy* CRatesView::Proxy(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].proxy.get() : nullptr;
}

// Returns the new group's index. The header is cut to 127 characters so that its stored field of
// 128 still has room for the closing NUL.
int CRatesView::AddGroup(const QString& header)
{
    sGroup g;
    g.header = header.left(kRatesHeaderChars - 1);
    g.item = new QTreeWidgetItem(m_list);
    g.item->setText(0, g.header);
    // Taken before the push_back below, so the size is the index this group is about to get.
    // RowGroup reads it back from a row's parent item.
    g.item->setData(0, kRatesGroupRole, int(m_groups.size()));
    g.item->setFirstColumnSpanned(true);
    // Enabled but not selectable, so a click on a group header never makes it the selected item.
    g.item->setFlags(Qt::ItemIsEnabled);
    QFont bold = g.item->font(0);
    bold.setBold(true);
    g.item->setFont(0, bold);
    g.item->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    g.item->setExpanded(true);
    // An empty group stays out of sight; AddRow shows it with its first row and RemoveRow hides it
    // again with its last.
    g.item->setHidden(true);
    m_groups.push_back(std::move(g));
    return int(m_groups.size()) - 1;
}

QString CRatesView::GroupHeader(int id) const
{
    return id >= 0 && id < GroupCount() ? m_groups[size_t(id)].header : QString();
}

void CRatesView::SetGroupHeader(int id, const QString& header)
{
    if (id < 0 || id >= GroupCount())
        return;
    sGroup& g = m_groups[size_t(id)];
    g.header = header.left(kRatesHeaderChars - 1);
    // The raw bytes stand for the old header; MakeRecord would otherwise hand them out next to the
    // new text.
    g.raw.clear();
    g.item->setText(0, g.header);
}

// Expects row.item to be set and any earlier proxy to have been dealt with by the caller. With a
// null proxy the row stays in the list with its name and no prices.
void CRatesView::AttachRow(sRow& row, const CTickerProxyPtr& proxy)
{
    row.proxy = proxy;
    if (!proxy)
        return;
    proxy->Subscribe(m_listener, ev::kRatesOnProxyLo, ev::kRatesOnProxyHi);
    // What is known of a symbol that has had its day shows at once: its high and low would wait
    // for a new one. One with nothing yet stays blank until it has.
    if (proxy->Ticker()->GetDayNumberOfLastUpdate() >= 0)
        ApplyRowTexts(row, ev::kRatesOnProxyLo);
}

// False only when the window is full. A symbol without a proxy still gets its row, so a list from
// a file keeps names the host does not know.
bool CRatesView::AddRow(const QString& name, int group)
{
    if (m_rows.size() >= kMostRatesRows)
        return false;
    if (group < 0 || group >= GroupCount())
        group = 0;
    sRow row;
    row.item = new QTreeWidgetItem;
    row.item->setText(0, name);
    row.item->setData(0, kRatesRowRole, int(m_rows.size()));
    // Image 2 is the one ApplyRowTexts uses for no direction; a new row has seen no tick yet.
    row.item->setData(0, kRatesImageRole, 2);
    for (int c = 0; c < kRatesColumns; ++c)
        row.item->setTextAlignment(c, kColumns[c].right ? Qt::AlignRight : Qt::AlignLeft);
    m_groups[size_t(group)].item->addChild(row.item);
    m_groups[size_t(group)].item->setHidden(false);
    m_groups[size_t(group)].item->setExpanded(true);
    const CTickerProxyPtr proxy = m_host.GetTickerProxy(name);
    // The row is stored before it is attached, so AttachRow fills in the element in m_rows and not
    // the local one, which has been moved from.
    m_rows.push_back(std::move(row));
    AttachRow(m_rows.back(), proxy);
    return true;
}

// For the user's own additions, where a refusal needs a message. AddRow enforces the same limit
// silently, so loading a long record raises no box.
bool CRatesView::RoomForRow()
{
    if (m_rows.size() < kMostRatesRows)
        return true;
    // What a page could not open again is not added.
    MessageBox(m_host.MessageBoxOwner(),
               QStringLiteral("A rates window holds at most %1 symbols. Remove a ticker to add another.").arg(kMostRatesRows),
               QStringLiteral("Kavel"), MB_OK | MB_ICONWARNING);
    return false;
}

QString CRatesView::RowName(int row) const
{
    if (row < 0 || row >= RowCount())
        return {};
    const sRow& r = m_rows[size_t(row)];
    // The proxy's spelling of the name wins over the cell's text, so ReplaceSymbol compares with
    // it and MakeRecord stores it. The cell's text counts only for a row without a proxy.
    return r.proxy ? r.proxy->GetSymbolName() : r.item->text(0);
}

// Returns 0 for a row out of range too, which is also the first group's index; callers that care
// must check the row themselves.
int CRatesView::RowGroup(int row) const
{
    if (row < 0 || row >= RowCount() || !m_rows[size_t(row)].item->parent())
        return 0;
    return m_rows[size_t(row)].item->parent()->data(0, kRatesGroupRole).toInt();
}

QString CRatesView::CellText(int row, int column) const
{
    return row >= 0 && row < RowCount() ? m_rows[size_t(row)].item->text(column) : QString();
}

int CRatesView::RowImage(int row) const
{
    return row >= 0 && row < RowCount() ? m_rows[size_t(row)].item->data(0, kRatesImageRole).toInt() : -1;
}

// The new proxy is fetched before anything is changed, so a symbol the host does not know returns
// false and leaves the row as it was.
bool CRatesView::ReplaceRowSymbol(int row, const QString& name)
{
    if (row < 0 || row >= RowCount())
        return false;
    const CTickerProxyPtr proxy = m_host.GetTickerProxy(name);
    if (!proxy)
        return false;
    sRow& r = m_rows[size_t(row)];
    r.item->setText(0, name);
    for (int c = kRcBid; c <= kRcVolume; ++c)
        r.item->setText(c, QString());
    r.item->setData(0, kRatesImageRole, 2);
    r.raw.clear();
    // The row lets go of its old proxy first, so the search below finds other rows only. With
    // EURUSD in two rows and one of them changed to USDJPY, the other still matches and the
    // subscription stays; it ends with the last row that shows the symbol, unless the new proxy is
    // the same one.
    CTickerProxyPtr old = std::exchange(r.proxy, nullptr);
    const bool stillShown = std::any_of(m_rows.begin(), m_rows.end(), [&](const sRow& o) { return o.proxy == old; });
    if (old && !stillShown && old != proxy)
        old->Unsubscribe(m_listener);
    AttachRow(r, proxy);
    RepaintAll();
    return true;
}

// Changes each row that shows the old name, since a symbol may be listed more than once. Rows are
// replaced in place, so the indices hold during the loop.
void CRatesView::ReplaceSymbol(const QString& oldName, const QString& newName)
{
    for (int i = 0; i < RowCount(); ++i)
        if (RowName(i) == oldName)
            ReplaceRowSymbol(i, newName);
    RepaintAll();
}

// Brings the index stored in each item back in line with m_rows. After row 1 of four is removed,
// the items that carried 2 and 3 carry 1 and 2.
void CRatesView::Renumber()
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].item->setData(0, kRatesRowRole, int(i));
}

void CRatesView::RemoveRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // The row leaves m_rows before its proxy is looked for, so the search sees just the remaining
    // rows. The listener is shared, and unsubscribing while another row shows the symbol would
    // stop that row's updates as well.
    sRow r = std::move(m_rows[size_t(row)]);
    m_rows.erase(m_rows.begin() + row);
    QTreeWidgetItem* group = r.item->parent();
    delete r.item;
    if (group)
        group->setHidden(group->childCount() == 0);
    if (r.proxy && std::none_of(m_rows.begin(), m_rows.end(), [&](const sRow& o) { return o.proxy == r.proxy; }))
        r.proxy->Unsubscribe(m_listener);
    Renumber();
    RepaintAll();
}

void CRatesView::RemoveAllRows()
{
    // Removing from the end means no remaining row changes its index on the way.
    while (!m_rows.empty())
        RemoveRow(RowCount() - 1);
}

// Gives -1 when nothing is selected; the row lookups here take that as out of range and answer
// with an empty name or group 0.
int CRatesView::SelectedRow() const
{
    const QList<QTreeWidgetItem*> items = m_list->selectedItems();
    return items.isEmpty() ? -1 : CRatesListView::RowOf(items.front());
}

void CRatesView::SelectRow(int row)
{
    if (row < 0 || row >= RowCount()) {
        m_list->clearSelection();
        return;
    }
    m_list->setCurrentItem(m_rows[size_t(row)].item);
    m_rows[size_t(row)].item->setSelected(true);
}

QString CRatesView::SelectedName() const { return RowName(SelectedRow()); }

int CRatesView::CurrentGroup() const
{
    const int row = SelectedRow();
    return row >= 0 ? RowGroup(row) : 0;
}

// ---------------------------------------------------------------- ticker events

void CRatesView::ApplyRowTexts(sRow& row, uint32_t lo)
{
    // The caller guarantees a proxy. `lo` is a mask of ticker events, and each bit refreshes the
    // cells that depend on it, so several bits can be handled in one pass.
    const CTickerProxy& p = *row.proxy;
    QTreeWidgetItem* item = row.item;
    // Cells whose text is unchanged are not set again, which spares the tree a change notice and a
    // repaint for each.
    auto set = [item](int column, const QString& text) {
        if (item->text(column) != text)
            item->setText(column, text);
    };
    if (lo & ev::evTickerBid)
        set(kRcBid, p.GetBidText());
    if (lo & ev::evTickerAsk)
        set(kRcAsk, p.GetAskText());
    // The last price brings volume, time, percentage and the direction image with it; none of
    // these has a bit of its own here.
    if (lo & ev::evTickerLast) {
        set(kRcLast, p.GetLastText());
        set(kRcVolume, p.GetVolumeText());
        set(kRcTime, p.GetTimeText());
        set(kRcChangePercent, p.GetChangePercentText(PercentDecimals(m_digits)));
        const int32_t direction = p.GetTickDirection();
        // Direction 1 gives image 0, direction 2 gives image 1, and every other value gives image
        // 2.
        const int image = direction == 1 ? 0 : direction == 2 ? 1 : 2;
        if (item->data(0, kRatesImageRole).toInt() != image)
            item->setData(0, kRatesImageRole, image);
    }
    if (lo & ev::evTickerHigh) {
        set(kRcHigh, p.GetHighText());
        set(kRcHighEx, p.GetHighExText());
    }
    if (lo & ev::evTickerLow) {
        set(kRcLow, p.GetLowText());
        set(kRcLowEx, p.GetLowExText());
    }
    if (lo & ev::evTickerDescription)
        set(kRcDescription, p.GetDescriptionText());
}

// `pending` is keyed by proxy, so one entry serves all rows showing that symbol. The loop goes
// over the rows and looks up each one's proxy, and rows without an entry are skipped.
void CRatesView::ApplyTickerEvents(const CPacedListener::Pending& pending)
{
    // A row whose prices or flash changed is repainted whole (its colours, its drawn cells); the
    // other rows look as they did.
    QRegion dirty;
    const int width = m_list->viewport()->width();
    for (sRow& row : m_rows) {
        const auto it = row.proxy ? pending.find(row.proxy.get()) : pending.end();
        if (it == pending.end())
            continue;
        const uint32_t lo = it->second.lo & ev::kRatesOnProxyLo;
        const uint32_t hi = it->second.hi & ev::kRatesOnProxyHi;
        if (!lo && !hi)
            continue;
        ApplyRowTexts(row, lo);
        // A change in the other fields needs no more than what setting the cell repaints; bid, ask
        // and the end of a highlight affect the look of the whole row.
        if ((lo & (ev::evTickerBid | ev::evTickerAsk)) || (hi & ev::evTickerHighlightEnd)) {
            // A row inside a collapsed group has no valid rectangle and adds nothing to the
            // region.
            const QRect r = m_list->visualItemRect(row.item);
            if (r.isValid())
                dirty += QRect(0, r.top(), width, r.height());
        }
    }
    if (!dirty.isEmpty())
        m_list->viewport()->update(dirty);
}

// ---------------------------------------------------------------- stored form

void CRatesView::ApplyColumnWidths()
{
    // Raised around the whole loop so that the sectionResized handler ignores these changes and
    // m_widths keeps its stored values.
    m_applyingWidths = true;
    QHeaderView* h = m_list->header();
    for (int c = 0; c < kRatesColumns; ++c) {
        const int w = ShownWidth(c, m_widths[size_t(c)]);
        // A width of 0 hides the column instead of shrinking it, and a column that gets a width
        // again is shown before it is resized.
        h->setSectionHidden(c, w == 0);
        if (w > 0)
            h->resizeSection(c, w);
    }
    m_applyingWidths = false;
}

// The width as displayed, masked and capped, not the stored one: 0x0001003C in the chart column
// comes back as 60.
int CRatesView::ColumnWidth(int column) const
{
    return column >= 0 && column < kRatesColumns ? ShownWidth(column, m_widths[size_t(column)]) : 0;
}

void CRatesView::SetColumnWidth(int column, uint32_t width)
{
    if (column < 0 || column >= kRatesColumns)
        return;
    m_widths[size_t(column)] = width;
    ApplyColumnWidths();
}

void CRatesView::ApplyFont()
{
    m_list->setFont(FontFromLogFont(m_font));
    // The header keeps the bold 16-pixel face whatever font the rows take.
    m_list->header()->setFont(MakeGdiFont(QStringLiteral("Segoe UI"), 16, 700));
    m_list->viewport()->update();
}

// The list paints from its own copy of the colours, so this has to follow a change to m_colours
// for the rows to show it.
void CRatesView::CopyColoursToList()
{
    sRatesListColours& l = m_list->colours;
    l.up = m_colours[kColUp];
    l.down = m_colours[kColDown];
    l.unchanged = m_colours[kColUnchanged];
    l.text = m_colours[kColText];
    l.stripe1 = m_colours[kColOddRows];
    l.stripe2 = m_colours[kColEvenRows];
    l.changedText = m_colours[kColChangedText];
    m_list->viewport()->update();
}

void CRatesView::ApplyRecord(const sRatesRecord& r)
{
    // The rows go first because their items are children of the group items, which are deleted
    // further down; afterwards m_rows would point to deleted items.
    RemoveAllRows();
    m_digits = r.digits;
    m_initialWidths = r.initialWidths;
    // Places the columns from left to right. Each move takes a column from position v or later, so
    // the ones already placed stay put: order 2, 0, 1 first brings column 2 to the front, and 0
    // and 1 then already stand right. This relies on the order naming every column once.
    if (r.orderApplies) {
        QHeaderView* h = m_list->header();
        for (int v = 0; v < kRatesColumns; ++v)
            h->moveSection(h->visualIndex(r.order[size_t(v)]), v);
    }
    m_font = r.font;
    m_colours = r.colours;
    m_widths = r.widths;
    ApplyColumnWidths();
    // A record without groups leaves the window's own in place, and its rows are sorted into
    // those.
    if (r.hasGroups) {
        for (sGroup& g : m_groups)
            delete g.item;
        m_groups.clear();
        for (const sRatesGroup& g : r.groups) {
            AddGroup(g.header);
            m_groups.back().raw = g.raw;
        }
        // A record may hold an empty group list, but AddRow needs a group 0 to fall back on.
        if (m_groups.empty())
            AddGroup(QString());
    }
    for (const sRatesRow& row : r.rows) {
        // The raw name is attached only when the row was really added; at the row limit, back()
        // would be an earlier row and would get the wrong bytes. A group number such as 0xFFFFFFFF
        // turns into -1 here and lands in group 0.
        if (AddRow(row.name, int(row.group)))
            m_rows.back().raw = row.raw;
    }
    ApplyFont();
    CopyColoursToList();
    m_caption = r.hasCaption ? r.caption : 1;
    Q_EMIT captionChanged(m_caption != 0);
    if (r.hasLinkedColour) {
        m_linkedColour = r.linkedColour;
        m_list->SetLinkedColor(m_linkedColour);
    } else {
        m_linkedColour = MakeColorRef(220, 0, 0);
    }
    if (r.hasColoredRows)
        m_coloredRows = r.coloredRows;
    m_list->viewport()->update();
}

// The counterpart of ApplyRecord. The has... flags keep their defaults of true, since the result
// is meant for the newest layout, and the raw bytes travel beside each name and header.
sRatesRecord CRatesView::MakeRecord() const
{
    sRatesRecord r;
    r.digits = m_digits;
    r.initialWidths = m_initialWidths;
    // Asks which logical column stands at each visual position, the same form in which ApplyRecord
    // reads the order.
    for (int v = 0; v < kRatesColumns; ++v)
        r.order[size_t(v)] = m_list->header()->logicalIndex(v);
    r.font = m_font;
    r.colours = m_colours;
    r.widths = m_widths;
    for (const sGroup& g : m_groups)
        r.groups.push_back({g.header, g.raw});
    for (int i = 0; i < RowCount(); ++i)
        r.rows.push_back({RowName(i), uint32_t(RowGroup(i)), m_rows[size_t(i)].raw});
    r.caption = m_caption;
    r.linkedColour = m_linkedColour;
    r.coloredRows = m_coloredRows;
    return r;
}

// Fills a new window from the defaults file. Without a file it gets two symbols; a record that
// ends exactly at the end of the file is applied, mended or not. Anything else counts as damaged:
// the rows that could be read are kept, the file is set aside, and `why` tells what happened.
CRatesView::eDefaults CRatesView::InitDefaultRows(QString* why)
{
    const QString path = m_host.DataFolder() + QStringLiteral("Defaults/Rates.dft");
    QByteArray bytes;
    QString reason;
    const StoreFileOpen opened = ReadStoreFile(path, 64 * 1024 * 1024, bytes, &reason);
    if (opened == StoreFileOpen::Missing) {
        AddRow(QStringLiteral("EURUSD"), 0);
        AddRow(QStringLiteral("USDJPY"), 0);
        return eDefaults::Missing;
    }
    // A file that exists but could not be opened skips the parsing and goes on to the damaged case
    // with the reason ReadStoreFile gave.
    bool kept = false;
    if (opened == StoreFileOpen::Opened) {
        QBuffer f(&bytes);
        f.open(QIODevice::ReadOnly);
        uint32_t version = 0;
        sRatesRecord record;
        if (f.read(reinterpret_cast<char*>(&version), 4) != 4) {
            reason = QStringLiteral("the file is empty");
        } else if (version == 0 || version > kRatesRecordVersion) {
            reason = QStringLiteral("version %1 is not one this program reads").arg(version);
        } else {
            const eRecordRead read = ReadRatesRecord(f, version, record, &reason);
            // The record has to end where the file ends; bytes left over mean the file is not what
            // its version says, even if the record itself read well.
            if (read != eRecordRead::Short && f.atEnd()) {
                ApplyRecord(record);
                if (why)
                    *why = reason;
                return read == eRecordRead::Ok ? eDefaults::Read : eDefaults::Mended;
            }
            if (read != eRecordRead::Short) {
                reason = QStringLiteral("%1 bytes follow the record").arg(f.bytesAvailable());
                // The record was read to its end, so marking it partial sends it down the same
                // path as a cut one and its rows are kept.
                record.partial = true;
            }
            // The rows read before the damage are the user's list: they stay.
            if (record.partial) {
                ApplyRecord(record);
                kept = true;
                reason += QStringLiteral("; the %1 rows read before it are kept").arg(record.rows.size());
            }
        }
    }
    if (!kept) {
        RemoveAllRows();
        reason += QStringLiteral("; the window opens empty");
    }
    // Reached for each kind of damage, also when rows were kept. The message names the new file
    // only if SetFileAside returned a path.
    const QString aside = SetFileAside(path);
    if (!aside.isEmpty())
        reason += QStringLiteral("; the damaged file is kept as %1").arg(QFileInfo(aside).fileName());
    if (why)
        *why = reason;
    return eDefaults::Damaged;
}

// The bytes are put together in memory and written in one atomic step, so a failed save does not
// leave half a file in place of the old defaults.
bool CRatesView::SaveAsDefault(QString* why) const
{
    QByteArray bytes;
    QBuffer f(&bytes);
    f.open(QIODevice::WriteOnly);
    // The version goes in front of the record as four bytes, just as InitDefaultRows reads it
    // before it calls ReadRatesRecord.
    const uint32_t version = kRatesRecordVersion;
    f.write(reinterpret_cast<const char*>(&version), 4);
    WriteRatesRecord(f, MakeRecord());
    const QString folder = m_host.DataFolder() + QStringLiteral("Defaults");
    QDir().mkpath(folder);
    return WriteFileAtomically(folder + QStringLiteral("/Rates.dft"), bytes, why);
}

// ---------------------------------------------------------------- settings

sRatesSettings CRatesView::Settings() const
{
    sRatesSettings s;
    // The settings have a colour order of their own, different from eRatesColour: odd rows, even
    // rows, up, down, unchanged, text, changed text, linked. ApplySettings unpacks by the same
    // positions, so the two must change together.
    s.colours = {m_colours[kColOddRows], m_colours[kColEvenRows], m_colours[kColUp],   m_colours[kColDown],
                 m_colours[kColUnchanged], m_colours[kColText], m_list->colours.changedText, m_linkedColour};
    s.digits = int32_t(m_digits);
    s.font = m_font;
    s.coloredRows = m_coloredRows != 0;
    return s;
}

void CRatesView::ApplySettings(const sRatesSettings& s)
{
    m_colours[kColOddRows] = s.colours[0];
    m_colours[kColEvenRows] = s.colours[1];
    m_colours[kColUp] = s.colours[2];
    m_colours[kColDown] = s.colours[3];
    m_colours[kColUnchanged] = s.colours[4];
    m_colours[kColText] = s.colours[5];
    m_colours[kColChangedText] = s.colours[6];
    CopyColoursToList();
    m_linkedColour = s.colours[7];
    m_list->SetLinkedColor(m_linkedColour);
    m_coloredRows = s.coloredRows ? 1 : 0;
    // Any other layout number, 0 for instance, leaves the column widths as they are.
    if (s.layout >= 1 && s.layout <= 7) {
        // Zeroed first, so that columns the layout does not list disappear. The loop stops before
        // the bid/offer column, whose width no layout touches.
        for (int c = 0; c < kRcBidOffer; ++c)
            m_widths[size_t(c)] = 0;
        for (const sLayoutWidth& w : LayoutWidths(s.layout))
            m_widths[size_t(w.column)] = uint32_t(w.column == kRcSymbol ? SymbolColumnWidth(w.width) : w.width);
        ApplyColumnWidths();
    }
    RepaintAll();
    m_digits = uint32_t(s.digits);
    m_font = s.font;
    ApplyFont();
}

// ---------------------------------------------------------------- linked charts

void CRatesView::LinkChart(CChartView* chart)
{
    // Refusing a chart that is already linked keeps it to one entry and one connection to its
    // destroyed signal.
    if (!chart || IsLinked(chart))
        return;
    std::erase_if(m_linked, [](const sLink& l) { return !l.guard; });
    // The plain pointer is there for comparing, the guard tells whether the chart still exists.
    m_linked.push_back({chart, chart});
    m_list->SetLinked(true);
    // A chart closed while linked leaves the list like an unlink.
    connect(chart, &QObject::destroyed, this, [this](QObject* gone) {
        // When destroyed arrives, the guard may already read null, so both conditions are tested.
        // `gone` is only compared, because the chart part of the object no longer exists by then.
        std::erase_if(m_linked, [gone](const sLink& l) { return !l.guard || l.guard.data() == gone; });
        if (m_linked.empty())
            m_list->SetLinked(false);
    });
    RepaintAll();
}

void CRatesView::UnlinkChart(CChartView* chart)
{
    // Without this, linking the same chart again later would leave two handlers on its destroyed
    // signal.
    if (chart)
        disconnect(chart, &QObject::destroyed, this, nullptr);
    std::erase_if(m_linked, [chart](const sLink& l) { return !l.guard || l.chart == chart; });
    if (m_linked.empty())
        m_list->SetLinked(false);
    // The chart is no longer in the list that RepaintAll goes through, so it needs its own repaint
    // to drop the linked look.
    if (chart)
        chart->update();
    RepaintAll();
}

bool CRatesView::IsLinked(const CChartView* chart) const
{
    // The guard is checked as well as the pointer, since a new chart can be created at the address
    // of one that was deleted.
    return chart && std::any_of(m_linked.begin(), m_linked.end(), [chart](const sLink& l) { return l.guard && l.chart == chart; });
}

std::vector<CChartView*> CRatesView::LinkedCharts() const
{
    std::vector<CChartView*> out;
    for (const sLink& l : m_linked)
        if (l.guard)
            out.push_back(l.chart);
    return out;
}

void CRatesView::RepaintAll()
{
    update();
    m_list->viewport()->update();
    for (CChartView* c : LinkedCharts())
        c->update();
}

// Passes the newly selected symbol to the linked charts. When the selection is cleared they keep
// the symbol they have.
void CRatesView::OnSelectionChanged()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const QString name = RowName(row);
    // LinkedCharts returns a copy, so the loop is not disturbed if m_linked changes while a chart
    // switches its symbol.
    for (CChartView* c : LinkedCharts()) {
        c->SetSymbol(name, 0);
        c->UpdateTitle();
    }
}

// ---------------------------------------------------------------- drops and hits

bool CRatesView::HitTestScreenPoint(const QPoint& global) const
{
    return isVisible() && rect().contains(mapFromGlobal(global));
}

// A drop on a row changes that row's symbol; one that hits no row adds the symbol to group 0, if
// there is room. The tree looks items up in viewport coordinates, hence the second mapping of the
// point.
void CRatesView::DropSymbolAt(const QPoint& global, const QString& name)
{
    if (!rect().contains(mapFromGlobal(global)))
        return;
    const int row = CRatesListView::RowOf(m_list->itemAt(m_list->viewport()->mapFromGlobal(global)));
    if (row < 0) {
        if (RoomForRow() && AddRow(name, 0))
            RepaintAll();
    } else {
        ReplaceRowSymbol(row, name);
    }
}

// ---------------------------------------------------------------- commands

std::unique_ptr<QMenu> CRatesView::MakeMenu()
{
    using namespace ratescmd;
    // An id of 0 marks a separator. `needsRow` greys the entry out while no row is selected.
    struct sItem {
        uint32_t id;
        const char16_t* text;
        bool needsRow;
    };
    static constexpr sItem kItems[] = {
        {kOpenChart, u"Open Chart", true},          {kTimeSales, u"Open Time&&Sales window", false},
        {0, nullptr, false},                        {kToggleCaption, u"Hide or Show Caption", false},
        {0, nullptr, false},                        {kRenameGroup, u"Rename Current Group", false},
        {kAddTicker, u"Add Ticker to Current Group", false}, {kAddTickerNewGroup, u"Add Ticker to New Group", false},
        {kChangeTicker, u"Change Ticker", true},    {kRemoveTicker, u"Remove Ticker", true},
        {0, nullptr, false},                        {kSetAlert, u"Set Alert\u2026", true},
        {kPlaceToPortfolio, u"Place to Portfolio\u2026", true}, {0, nullptr, false},
        {kSettings, u"Settings...", false},         {kSaveAsDefault, u"Save as Default", false},
    };
    auto menu = std::make_unique<QMenu>(this);
    const bool hasRow = SelectedRow() >= 0;
    // Separators count too, because the position selects the text in menu resource 223: Open Chart
    // is 0, Open Time&Sales 1, the separator 2 and the caption entry 3. Moving an entry in the
    // table would pair it with another entry's text.
    uint32_t position = 0;
    for (const sItem& item : kItems) {
        if (!item.id) {
            menu->addSeparator();
            ++position;
            continue;
        }
        QAction* a = menu->addAction(res::Localised(res::MenuText(223, position++), QString::fromUtf16(item.text)));
        a->setData(item.id);
        a->setObjectName(QString::number(item.id));
        a->setEnabled(!item.needsRow || hasRow);
        if (item.id == kOpenChart)
            menu->setDefaultAction(a);
    }
    return menu;
}

void CRatesView::OnContextMenu(const QPoint& pos)
{
    // The chosen action belongs to the menu, which lives until the end of this function, so its
    // data can still be read after exec returns. A dismissed menu gives null and no command runs.
    std::unique_ptr<QMenu> menu = MakeMenu();
    if (QAction* chosen = menu->exec(m_list->viewport()->mapToGlobal(pos)))
        OnCommand(chosen->data().toUInt());
}

void CRatesView::OnCommand(uint32_t id)
{
    using namespace ratescmd;
    // May be -1, as commands also arrive from a double click and not just from the menu, which
    // greys out entries that need a row. RemoveRow and ChangeTicker ignore a missing row
    // themselves; the alert checks it here.
    const int row = SelectedRow();
    switch (id) {
    case kOpenChart: m_host.OpenChartDialog(SelectedName()); break;
    case kTimeSales: m_host.SetTimeSalesSymbol(SelectedName()); break;
    case kToggleCaption:
        m_caption = m_caption ? 0 : 1;
        Q_EMIT captionChanged(m_caption != 0);
        break;
    case kRenameGroup: RenameGroup(); break;
    case kAddTicker: AddTickerDialog(false); break;
    case kAddTickerNewGroup: AddTickerDialog(true); break;
    case kChangeTicker: ChangeTicker(); break;
    case kRemoveTicker: RemoveRow(row); break;
    case kSetAlert:
        if (row >= 0)
            m_host.NewPriceAlert(RowName(row));
        break;
    case kSettings: Settings_(); break;
    case kSaveAsDefault: {
        QString why;
        CCallerTellsSaveFailure tells;
        if (!SaveAsDefault(&why))
            MessageBox(m_host.MessageBoxOwner(),
                       QStringLiteral("The default rates settings could not be saved: %1").arg(why), QStringLiteral("Kavel"),
                       MB_OK | MB_ICONWARNING);
        break;
    }
    default: break;  // "Place to Portfolio…" has no action here
    }
}

// The dialog works on a copy of the settings, so cancelling it leaves the view unchanged.
void CRatesView::Settings_()
{
    sRatesSettings s = Settings();
    CRatesSetupDlg dlg(s, this);
    if (dlg.exec() == QDialog::Accepted)
        ApplySettings(s);
}

// Acts on the selected row's group, or on the first group when nothing is selected.
void CRatesView::RenameGroup()
{
    const int group = CurrentGroup();
    QString header = GroupHeader(group);
    CRenameGroupDlg dlg(header, this);
    if (dlg.exec() == QDialog::Accepted)
        SetGroupHeader(group, header);
}

void CRatesView::AddTickerDialog(bool newGroup)
{
    // Asked before the dialog opens, so the user does not enter a symbol that could not be added.
    if (!RoomForRow())
        return;
    const int group = CurrentGroup();
    QString ticker;
    QString header = newGroup ? QStringLiteral("New Group") : GroupHeader(group);
    if (!m_host.AskTicker(ticker, header, !newGroup, this))
        return;
    // A row name is stored in 32 characters including its NUL, so at most 31 are kept.
    ticker = ticker.left(kRatesNameChars - 1);
    // The new group is made only now, after the dialog was accepted, so cancelling leaves no empty
    // group behind.
    AddRow(ticker, newGroup ? AddGroup(header) : group);
    RepaintAll();
}

void CRatesView::ChangeTicker()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    QString ticker = RowName(row);
    QString header = GroupHeader(RowGroup(row));
    // Only the ticker is taken over; whatever is in `header` afterwards is not used. If the host
    // has no proxy for the new name, ReplaceRowSymbol leaves the row as it was.
    if (m_host.AskTicker(ticker, header, true, this))
        ReplaceRowSymbol(row, ticker.left(kRatesNameChars - 1));
}

} // namespace kh
