/*
 * Shows one symbol's quotes and trades as rows, newest on top, under a painted header. Market
 * calls end in AddRow, which filters by symbol and volume and queues the row in CTSalesRows
 * without touching the list. The paced listener later calls ShowNewRows, which moves the queue
 * into the list in one insertion, cuts the list to its limit, plays a due sound and repaints the
 * header. The settings dialog works on a copy that is handed back on acceptance. The frame stores
 * the view's state as a page record, whose fields must be read in the order they are written.
 */
#include "windows/quotes/timesales.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QItemSelectionModel>
#include <QTreeView>

#include "chart/model/gdi.h"
#include "core/app/appcore.h"
#include "resources/commands.h"
#include "core/feed/feedrecords.h"
#include "core/kit/helpers.h"
#include "core/symbols/symbol.h"
#include "platform/msgbox.h"
#include "platform/uithread.h"
#include "resources/quotewindows.h"
#include "resources/resource.h"
#include "resources/resources.h"
#include "ui/numberfield.h"
#include "ui/swatch.h"
#include "windows/quotes/portfoliostore.h"
#include "windows/windowkinds.h"

namespace kh {

namespace {

constexpr int kHeader = 94;
constexpr COLORREF kHeaderBackground = MakeColorRef(239, 239, 235);
// Bytes of the record after the placement: name 64, filter 4, row limit 4, six colours 24, caption
// 4 and three widths 12.
constexpr qint64 kView = 112;
// The sound threshold and a file name of 1024 two-byte characters, present from version 86 on.
constexpr qint64 kSound = 4 + 2048;
QString WindowText(uint32_t label)
{
    return res::String(res::DialogText(res::IDR_TIME_SALES, res::IDC_LABEL + label));
}
QString SetupText(uint32_t control)
{
    return res::String(res::DialogText(res::IDD_TIME_SALES_SETTINGS, control));
}

// The row limits of windows read from a page that were brought to the most rows: one box for
// all the windows read at once, after the reading (a box runs the event loop).
void TellRowLimitBrought(QWidget* window, const QString& symbol, int32_t read)
{
    // Shared by all windows. The first entry posts the box and later ones only join the list, so
    // the size test below must stay after the append.
    static QStringList brought;
    brought << QStringLiteral("%1: %2").arg(symbol.isEmpty() ? QStringLiteral("(no symbol)") : symbol).arg(read);
    if (brought.size() > 1)
        return;
    // The window may be gone by the time this runs, so it is held by a QPointer. Emptying the list
    // before the box opens lets a window read while the box is up post a new one.
    PostToUi([owner = QPointer<QWidget>(window)] {
        const QString text = QStringLiteral("A time and sales window keeps at most %1 rows. The row limit of these "
                                            "windows was brought to %1: %2.")
                                 .arg(sTSalesSettings::kMostRows)
                                 .arg(std::exchange(brought, {}).join(QStringLiteral(", ")));
        PostMessageBox(owner, owner ? owner->window() : nullptr, text, text, WindowText(res::kTsTitle), MB_OK | MB_ICONWARNING);
    });
}

// The "Last" column of a new window. Its 70 pixels hold a trade's price; a quote's bid and ask
// of the usual seven digits each need more in the list's face, and the column takes that.
int LastColumnWidth(const QTreeView& list)
{
    const double text = QFontMetricsF(list.font()).horizontalAdvance(QStringLiteral("00000.00 / 00000.00"));
    // Item views pad a cell's text on both sides by the focus margin plus 1. With a margin of 2
    // that is 6 pixels, so a text 103.2 wide needs 104 + 6 = 110.
    const int margins = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    return std::max(70, int(std::ceil(text)) + margins);
}

} // namespace

// ---------------------------------------------------------------- the rows

int CTSalesRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// A valid parent is a row, and rows have no children; the model is a flat table.
int CTSalesRows::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant CTSalesRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const sRow& r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        // Seconds count from local midnight: 34205 is 9 hours, 30 minutes and 5 seconds, shown as
        // 09:30:05.
        case 0: return QString::asprintf("%02u:%02u:%02u", r.seconds / 3600, r.seconds / 60 % 60, r.seconds % 60);
        case 1: return r.price;
        default: return QString::number(r.volume);
        }
    case Qt::TextAlignmentRole:
        return index.column() == 2 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    // The colours come in the order the settings dialog uses: odd minutes, even minutes, buy,
    // sell, new high, new low.
    case Qt::BackgroundRole: return ToQColor((r.flags & kRowOddMinute) ? m_colours[0] : m_colours[1]);
    case Qt::ForegroundRole: {
        // The direction sits in the two lowest bits, apart from the minute and high/low flags. A
        // row with neither direction gets the list's own text colour.
        const uint32_t direction = r.flags & 3;
        if (direction == kRowUp)
            return ToQColor((r.flags & kRowNewHighLow) ? m_colours[4] : m_colours[2]);
        if (direction == kRowDown)
            return ToQColor((r.flags & kRowNewHighLow) ? m_colours[5] : m_colours[3]);
        return m_text;
    }
    case Qt::UserRole: return r.flags;
    default: return {};
    }
}

QVariant CTSalesRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section > 2)
        return {};
    if (role == Qt::DisplayRole)
        return WindowText(section == 0 ? res::kTsTime : section == 1 ? res::kTsLast : res::kTsVolume);
    if (role == Qt::TextAlignmentRole && section == 2)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

void CTSalesRows::Add(sRow row, int keep)
{
    // The queue holds the oldest row in front, so the trimming drops the oldest: with keep 3, rows
    // A to E leave C, D and E.
    m_new.push_back(std::move(row));
    // A row the list would cut at once never goes to it.
    while (m_new.size() > size_t(std::max(keep, 0)))
        m_new.pop_front();
    // Measured after the trimming, so the peak does not count rows that were dropped at once.
    m_peakNew = std::max(m_peakNew, m_new.size());
}

void CTSalesRows::Show(int keep)
{
    const size_t most = size_t(std::max(keep, 0));
    if (!m_new.empty()) {
        // The whole queue is announced as one range at the top, which costs the view one update
        // and not one for each row. Taking the queue from its oldest row and pushing each to the
        // front puts the newest at row 0: A, B, C become C, B, A.
        beginInsertRows({}, 0, int(m_new.size()) - 1);
        for (sRow& r : m_new)
            m_rows.push_front(std::move(r));
        m_new.clear();
        endInsertRows();
    }
    if (m_rows.size() > most) {
        // Cut only after the insertion, from the old end. With 97 rows, 5 new ones and a limit of
        // 99, rows 99 to 101 go.
        beginRemoveRows({}, int(most), int(m_rows.size()) - 1);
        m_rows.resize(most);
        endRemoveRows();
    }
}

void CTSalesRows::Clear()
{
    // The waiting rows go as well, or rows of the former symbol would appear under the next one.
    beginResetModel();
    m_rows.clear();
    m_new.clear();
    endResetModel();
}

void CTSalesRows::SetColours(const std::array<uint32_t, 6>& colours, const QColor& text)
{
    m_colours = colours;
    m_text = text;
    // An empty list has no first and last cell to name in the signal.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 2), {Qt::BackgroundRole, Qt::ForegroundRole});
}

// ---------------------------------------------------------------- the view

CTSalesView::CTSalesView(IWindowHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("TSalesView"));
    // Qt does not erase behind the view: the header image covers the top kHeader pixels and the
    // list the rest.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_rows = new CTSalesRows(this);
    // The pending data is not needed, because the rows wait in the model until ShowNewRows fetches
    // them.
    m_pace = CPacedListener::Make(this, [this](const CPacedListener::Pending&) { ShowNewRows(); });
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("1521"));
    m_list->setRootIsDecorated(false);
    // Lets the tree view take one row's height for all rows instead of measuring each.
    m_list->setUniformRowHeights(true);
    m_list->setItemsExpandable(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    // Setting a model gives the view a new selection model and its columns, so the connection and
    // the column widths below must come after it.
    m_list->setModel(m_rows);
    // The list scrolls to its current row when the trader moves it, not later: the view's own
    // scroll to a clicked row comes a double-click's time after the click, by when new trades
    // have pushed the row down, and would leave the list on old trades as new ones come on top.
    m_list->setAutoScroll(false);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, m_list,
            [list = m_list](const QModelIndex& current) {
                // ReleaseRowLeaving clears the current row, which arrives here as an invalid
                // index; the list then stays where it is.
                if (current.isValid())
                    list->scrollTo(current);
            });
    // Must come before LastColumnWidth, which measures with the list's font.
    m_list->setFont(MakeGdiFont(QStringLiteral("Arial"), 15));
    m_list->setColumnWidth(0, 75);
    m_list->setColumnWidth(1, LastColumnWidth(*m_list));
    m_list->setColumnWidth(2, 65);
    // Otherwise Volume would stretch to the window's edge, and that width instead of the chosen
    // one would be written to the page.
    m_list->header()->setStretchLastSection(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ContextMenu(m_list->viewport()->mapToGlobal(at)); });
    m_rows->SetColours(m_settings.colours, m_list->palette().color(QPalette::Text));
    if (CAppCore* core = m_host.Core())
        core->AddMarketListener(this);
}

CTSalesView::~CTSalesView()
{
    m_pace->Detach();
    // Undoes the registration of the constructor. The host is asked for its core again, so it must
    // outlive the view.
    if (CAppCore* core = m_host.Core())
        core->RemoveMarketListener(this);
}

void CTSalesView::SetSymbol(const QString& name)
{
    CAppCore* core = m_host.Core();
    // An empty name or a host without a core leaves no symbol; AddRow then refuses each row and
    // the header shows its no-symbol text.
    m_symbol = name.isEmpty() || !core ? nullptr : core->FindOrCreateSymbol(name);
    m_rows->Clear();
    // A sound still due belongs to a trade of the former symbol and would play at the next pace.
    m_soundDue = false;
    update();
}

void CTSalesView::ReplaceSymbol(const QString& oldName, const QString& newName)
{
    if (m_symbol && m_symbol->GetName() == oldName)
        SetSymbol(newName);
}

// The price is not used: the row takes its text from the symbol, so it shows the prices the symbol
// holds at the moment of the call.
int CTSalesView::AddQuoteRow(uint32_t symbolId, float, uint32_t size, FILETIME time)
{
    return AddRow(false, symbolId, size, time);
}

int CTSalesView::AddTradeRow(uint32_t symbolId, float, uint32_t size, FILETIME time)
{
    return AddRow(true, symbolId, size, time);
}

// Returns 1 when a row was queued and 0 when the symbol is another one or the volume is below the
// filter. Row text and high/low mark are taken from the symbol now, since it will have moved on by
// the time the row is shown.
int CTSalesView::AddRow(bool trade, uint32_t symbolId, uint32_t size, FILETIME time)
{
    if (!m_symbol || m_symbol->GetId() != symbolId)
        return 0;
    // A trade's side travels as a flag inside its size and must be masked off before the size
    // counts as a volume.
    const uint32_t volume = size & ~kTradeSideFlag;
    // Compared in 64 bits because the filter is signed and the volume is not: in 32 bits a filter
    // of -1 would turn into 4294967295 and hide nearly everything.
    if (int64_t(volume) < int64_t(m_settings.filterVolume)) {
        // Even a filtered trade changes the symbol's prices, so the header still needs its
        // repaint.
        m_pace->Ask();
        return 0;
    }
    // Played once for the trades of a pace interval: each would only cut the one before short.
    if (trade && m_settings.playSound && int64_t(volume) >= int64_t(m_settings.soundThreshold))
        m_soundDue = true;
    const SYSTEMTIME t = FileTimeToSystemTime(m_host.TimeZone().UtcToLocal(time));
    // A trade with the side flag counts as down and one without as up. A quote has no side and
    // follows the symbol's first direction, where 2 is down.
    uint32_t flags = trade ? ((size & kTradeSideFlag) ? kRowDown : kRowUp)
                           : (m_symbol->GetFirstDirection() == 2 ? kRowDown : kRowUp);
    const uint32_t minute = uint32_t(t.wHour) * 60 + t.wMinute;
    // The shade flips whenever the minute differs from that of the last row that passed the
    // filter. It marks a change, not an odd number: rows of 10:01 and then 10:03 get different
    // shades.
    if (minute != m_lastMinute) {
        m_lastMinute = minute;
        m_oddMinute = !m_oddMinute;
    }
    if (m_oddMinute)
        flags |= kRowOddMinute;
    if (m_symbol->IsNewHighOrLow())
        flags |= kRowNewHighLow;
    CTSalesRows::sRow row;
    row.seconds = minute * 60 + t.wSecond;
    row.price = trade ? m_symbol->GetMidText() : m_symbol->GetBidText() + QStringLiteral(" / ") + m_symbol->GetAskText();
    row.volume = volume;
    row.flags = flags;
    // Keep is asked for each row, so a changed row limit already applies to the rows still
    // waiting.
    m_rows->Add(std::move(row), Keep());
    m_pace->Ask();
    return 1;
}

// A limit of 100 keeps 99 rows; a limit of 1 or less keeps none. The upper bound also holds for
// settings that did not pass through the dialog.
int CTSalesView::Keep() const
{
    // After each row at most maximum rows - 1 remain.
    return std::clamp(m_settings.maxRows - 1, 0, sTSalesSettings::kMostRows - 1);
}

void CTSalesView::ReleaseRowLeaving(int keep)
{
    // The list would hand the focus of a row it cuts to the oldest row left and scroll to it,
    // and then again at each cut: it would stay at its bottom while new rows come on top.
    const QModelIndex current = m_list->currentIndex();
    // Waiting rows will push the current one down. With keep 99, row 97 and 3 waiting rows give
    // 100, so that row is about to be cut and is released first.
    if (current.isValid() && current.row() + int(m_rows->Waiting()) >= keep)
        m_list->selectionModel()->clear();
}

void CTSalesView::ShowNewRows()
{
    // Must run before Show, because it adds the waiting rows to the current row's place and Show
    // empties the queue.
    ReleaseRowLeaving(Keep());
    m_rows->Show(Keep());
    // The mark is taken back as it is read, so one interval gives one sound however many trades
    // set it.
    if (std::exchange(m_soundDue, false))
        m_host.PlaySound(m_settings.soundFile);
    // Only the header strip is repainted here; the list hears of its changes from the model.
    update(0, 0, width(), kHeader);
}

void CTSalesView::ApplySettings()
{
    m_rows->SetColours(m_settings.colours, m_list->palette().color(QPalette::Text));
    ReleaseRowLeaving(Keep());
    // Cuts the list at once if the limit was lowered, and brings in the waiting rows without a
    // pace.
    m_rows->Show(Keep());
    update();
}

void CTSalesView::SetCaptionShown(bool shown)
{
    m_caption = shown;
    Q_EMIT CaptionChanged(shown);
}

void CTSalesView::OnSymbolQuote(CSymbol& symbol, const sQuoteRecord& quote, bool)
{
    // A quote enters with size 1, so a volume filter of 2 or more hides all quotes and leaves only
    // trades.
    AddQuoteRow(symbol.GetId(), quote.bid, 1, quote.time);
}

void CTSalesView::OnSymbolTrade(CSymbol& symbol, const sTradeRecord& trade, bool, bool)
{
    AddTradeRow(symbol.GetId(), trade.price, trade.volume, trade.time);
}

void CTSalesView::OnSymbolTotals(CSymbol& symbol, bool)
{
    // Totals add no row; the pace is asked only so that the header shows them.
    if (&symbol == m_symbol)
        m_pace->Ask();
}

void CTSalesView::OnCommand(uint32_t command)
{
    switch (command) {
    case kOpenChart:
        if (m_symbol)
            m_host.OpenChartDialog(m_symbol->GetName());
        break;
    case kHideCaption: SetCaptionShown(!m_caption); break;
    case kChangeSymbol: {
        // The chooser gets the present name and changes this copy; the symbol is set only when it
        // returns true.
        QString ticker = m_symbol ? m_symbol->GetName() : QString();
        if (m_host.ChooseTicker(ticker, this))
            SetSymbol(ticker);
        break;
    }
    case kSettings: {
        // The dialog runs an event loop in which trades keep arriving. They are handled with the
        // old settings, because the copy replaces them only on OK.
        sTSalesSettings copy = m_settings;
        if (CTSalesSetupDlg(copy, this).exec() == QDialog::Accepted) {
            m_settings = copy;
            ApplySettings();
        }
        break;
    }
    default: break;
    }
}

void CTSalesView::ContextMenu(QPoint global)
{
    QMenu menu(this);
    // The order must follow the resource's menu, since the texts are fetched by position, with the
    // empty entry standing for the separator. The chart comes first and so becomes the bold
    // default, matching the double click.
    FillContextMenu(menu, res::IDR_TIME_SALES, {{kOpenChart}, {kHideCaption}, {}, {kChangeSymbol}, {kSettings}},
                    [this](uint32_t id) { OnCommand(id); });
    menu.exec(global);
}

// In a window lower than the header the list gets height 0 rather than a negative one.
void CTSalesView::resizeEvent(QResizeEvent*) { m_list->setGeometry(0, kHeader, width(), std::max(0, height() - kHeader)); }

QImage CTSalesView::PaintHeader() const
{
    // At least one pixel wide, because an image of width 0 is null and cannot be painted on.
    QImage image(std::max(1, width()), kHeader, QImage::Format_RGB32);
    QPainter painter(&image);
    Gdi dc(painter);
    const int right = image.width();
    dc.FillSolidRect({0, 0, right, kHeader}, kHeaderBackground);
    dc.SetBkMode(BkTransparent);
    const QFont arial = MakeGdiFont(QStringLiteral("Arial"), 15);
    const QFont title = MakeGdiFont(QStringLiteral("Segoe UI"), 15, 700);
    const QFont large = MakeGdiFont(QStringLiteral("Niagara Solid Regular"), 22, 700);
    dc.SelectFont(title);
    if (!m_symbol) {
        dc.TextOut(5, 5, WindowText(res::kTsNoSymbol));
    } else {
        dc.TextOut(5, 5, m_symbol->GetName() + QStringLiteral(" - ") + m_symbol->GetDescription());
        dc.SelectFont(arial);
        dc.SetTextColor(0);
        dc.TextOut(5, 20, WindowText(res::kTsLastLabel));
        QString last = m_symbol->GetMidText();
        if (const QString change = m_symbol->GetChangePercentText(); !change.isEmpty())
            last += QStringLiteral(" / ") + change + QStringLiteral(" %");
        // Only a fall is red; an unchanged price is drawn green like a rise.
        dc.SetTextColor(m_symbol->GetChangePercent() < 0 ? MakeColorRef(180, 0, 0) : MakeColorRef(0, 150, 0));
        dc.TextOut(55, 20, last);
        dc.SetTextColor(0);
        dc.TextOut(5, 35, WindowText(res::kTsVolLabel));
        QString count = m_symbol->GetCountText();
        // The filter is shown beside the count as a reminder that smaller trades are missing from
        // the list.
        if (m_settings.filterVolume != 0)
            count += QString::asprintf("   [%d]", m_settings.filterVolume);
        dc.TextOut(55, 35, count);
        dc.SelectPen(GdiPen::Solid(0));
        dc.SelectBrush(GdiBrush::Solid(MakeColorRef(255, 230, 230)));
        dc.Rectangle(0, 50, right / 2, kHeader);
        dc.SelectBrush(GdiBrush::Solid(MakeColorRef(230, 255, 230)));
        dc.Rectangle(right / 2, 50, right, kHeader);
        const sTotalRecord bid = m_symbol->GetBidSideRecord(), ask = m_symbol->GetAskSideRecord();
        const int decimals = int(m_symbol->GetDecimals());
        dc.SetTextAlign(TaCenter | TaTop);
        // One side with a size is enough to give both boxes three small lines; without sizes each
        // box holds only its price in the large font.
        const bool counts = bid.size != 0 || ask.size != 0;
        // The centres of the two halves, used with centred text: at a width of 400 they are 100
        // and 300.
        const std::pair<int, sTotalRecord> sides[] = {{right / 4, bid}, {right * 3 / 4, ask}};
        for (const auto& [x, side] : sides) {
            if (counts) {
                dc.SelectFont(arial);
                dc.SetTextColor(0);
                dc.TextOut(x, 52, FormatNumber(side.price, decimals));
                dc.TextOut(x, 65, FormatNumber(float(side.size), 0));
                dc.TextOut(x, 78, FormatNumber(float(side.lastSize), 0));
            } else {
                dc.SelectFont(large);
                dc.SetTextColor(MakeColorRef(40, 48, 51));
                dc.TextOut(x, 60, FormatNumber(side.price, decimals));
            }
        }
        // Centring was only for the two boxes; this returns to the left alignment of the other
        // texts.
        dc.SetTextAlign(TaLeft | TaTop);
    }
    // The "change symbol" mark at the top right.
    dc.SelectPen(GdiPen::Solid(MakeColorRef(80, 80, 80)));
    dc.SelectBrush(GdiBrush::Solid(MakeColorRef(250, 250, 250)));
    // mousePressEvent tests for this mark with numbers of its own, so the two must be moved
    // together.
    dc.Rectangle(right - 22, 4, right - 6, 19);
    dc.Line(right - 18, 9, right - 10, 9);
    dc.Line(right - 18, 13, right - 10, 13);
    return image;
}

void CTSalesView::paintEvent(QPaintEvent*)
{
    QPainter(this).drawImage(0, 0, PaintHeader());
}

void CTSalesView::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    // The area reaches from 2 pixels left of the mark to the window's edge: at a width of 250 the
    // mark starts at 228 and clicks count from 226.
    if (e->button() == Qt::LeftButton && at.x() >= width() - 24 && at.y() >= 4 && at.y() < 19)
        OnCommand(kChangeSymbol);
    else if (e->button() == Qt::RightButton)
        ContextMenu(e->globalPosition().toPoint());
}

void CTSalesView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnCommand(kOpenChart);
}

// ---------------------------------------------------------------- settings dialog

CTSalesSetupDlg::CTSalesSetupDlg(sTSalesSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_copy(settings)
{
    setObjectName(QStringLiteral("452"));
    setWindowTitle(SetupText(0));
    auto* grid = new QGridLayout(this);
    // Odd minutes, even minutes, buy, sell, new high, new low.
    const int swatches[] = {1007, 1008, 1009, 1010, 1525, 1526};
    // The index ties swatch, colour and label together, so the list of ids must keep the order of
    // the colours. Two pairs stand in a row: i = 3 goes to row 1, columns 2 and 3.
    for (int i = 0; i < 6; ++i) {
        auto* swatch = new CColourSwatch(swatches[i], m_copy.colours[size_t(i)], this);
        // The choice goes to the dialog's copy, so Cancel drops it.
        connect(swatch, &CColourSwatch::colourChanged, this, [this, i](COLORREF c) { m_copy.colours[size_t(i)] = c; });
        grid->addWidget(swatch, i / 2, (i % 2) * 2);
        grid->addWidget(new QLabel(SetupText(res::IDC_LABEL + uint32_t(i)), this), i / 2,
                        (i % 2) * 2 + 1);
    }
    auto number = [this](int id, int value) {
        auto* e = new QLineEdit(QString::number(value), this);
        // The control number is the object name by which accept finds the field again.
        e->setObjectName(QString::number(id));
        e->setValidator(WholeNumberValidator(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), e));
        return e;
    };
    auto* form = new QFormLayout;
    form->addRow(SetupText(res::IDC_LABEL + 6), number(1523, m_copy.filterVolume));
    form->addRow(SetupText(res::IDC_LABEL + 7), number(1524, m_copy.maxRows));
    auto* play = new QCheckBox(SetupText(1587), this);
    play->setObjectName(QStringLiteral("1587"));
    play->setChecked(m_copy.playSound);
    form->addRow(play, number(1276, m_copy.soundThreshold));
    auto* file = new QLineEdit(m_copy.soundFile, this);
    file->setObjectName(QStringLiteral("1589"));
    file->setReadOnly(true);
    auto* change = new QPushButton(SetupText(1047), this);
    change->setObjectName(QStringLiteral("1047"));
    form->addRow(file, change);
    connect(change, &QPushButton::clicked, this, [this, file] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), m_copy.soundFile,
                                                          SetupText(res::IDC_LABEL + 8) +
                                                              QStringLiteral(" (*.wav)"),
                                                          nullptr,
                                                          QFileDialog::ReadOnly);
        if (!path.isEmpty()) {
            // The page record has room for 1024 characters including the closing zero, so a longer
            // path would come back cut.
            m_copy.soundFile = path.left(1023);
            file->setText(m_copy.soundFile);
        }
    });
    grid->addLayout(form, 3, 0, 1, 4);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    grid->addWidget(buttons, 4, 0, 1, 4);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CTSalesSetupDlg::accept()
{
    const struct {
        const char* id;
        uint32_t label;
        int32_t& out;
    } fields[] = {{"1523", res::IDC_LABEL + 6, m_copy.filterVolume},
                  {"1524", res::IDC_LABEL + 7, m_copy.maxRows},
                  {"1276", 1587, m_copy.soundThreshold}};
    // All fields are read before one is stored, so a refused field leaves the copy's numbers as
    // they were and the dialog open. A field that is not found stays empty here and its setting
    // keeps its value.
    std::optional<int32_t> values[std::size(fields)];
    for (size_t i = 0; i < std::size(fields); ++i) {
        auto* e = findChild<QLineEdit*>(QString::fromLatin1(fields[i].id));
        if (!e)
            continue;
        values[i] = ReadInt(e);
        if (!values[i]) {
            RefuseField(this, e, WholeNumberMessage(SetupText(fields[i].label)));
            return;
        }
    }
    // The row limit is bounded: a window keeps what a list can show.
    if (auto* rows = findChild<QLineEdit*>(QStringLiteral("1524")); rows && values[1] && *values[1] > sTSalesSettings::kMostRows) {
        RefuseField(this, rows, QStringLiteral("%1: enter a whole number of at most %2.")
                                    .arg(SetupText(res::IDC_LABEL + 7))
                                    .arg(sTSalesSettings::kMostRows));
        return;
    }
    for (size_t i = 0; i < std::size(fields); ++i)
        if (values[i])
            fields[i].out = *values[i];
    if (auto* play = findChild<QCheckBox*>(QStringLiteral("1587")))
        m_copy.playSound = play->isChecked();
    // The only place where the caller's settings change. They are held by reference and must
    // outlive the dialog.
    m_settings = m_copy;
    QDialog::accept();
}

// ---------------------------------------------------------------- the frame

CTSalesFrame::CTSalesFrame(IWindowHost& host, QWidget* parent) : QMdiSubWindow(parent), m_view(new CTSalesView(host, this))
{
    setObjectName(QStringLiteral("TSalesFrame"));
    setWidget(m_view);
    setWindowTitle(WindowText(res::kTsTitle));
    connect(m_view, &CTSalesView::CaptionChanged, this, [this](bool shown) { ApplyCaption(*this, shown); });
}

bool CTSalesFrame::ReadState(QIODevice& file, uint32_t version)
{
    char16_t name[32];
    // Starts from the view's present settings, so a record older than version 86 leaves the sound
    // threshold and file as they are.
    sTSalesSettings s = m_view->Settings();
    uint32_t caption = 1;
    std::array<uint32_t, 3> widths{};
    // The record is read whole before anything is applied.
    if (file.bytesAvailable() < kRecordPlacement + kView + (version >= 86 ? kSound : 0))
        return false;
    // The order is that of WriteState, and the first failing read ends it. The settings go into a
    // local copy until the last field is in, though the placement is applied to the frame as soon
    // as it is read.
    if (!m_placement.Read(file, *this) || !rec::Get(file, name) || !rec::Get(file, s.filterVolume) ||
        !rec::Get(file, s.maxRows) || !rec::Get(file, s.colours) || !rec::Get(file, caption) || !rec::Get(file, widths))
        return false;
    if (version >= 86) {
        char16_t sound[1024];
        if (!rec::Get(file, s.soundThreshold) || !rec::Get(file, sound))
            return false;
        s.soundFile = FixedText(sound, 1024);
    }
    // The play switch is not stored: a window read from a page plays.
    s.playSound = true;
    // Only the upper end is corrected here; a limit of 0 or less is taken as it is and Keep turns
    // it into 0 rows.
    if (s.maxRows > sTSalesSettings::kMostRows) {
        TellRowLimitBrought(this, FixedText(name, 32), s.maxRows);
        s.maxRows = sTSalesSettings::kMostRows;
    }
    m_view->Settings() = s;
    m_view->SetSymbol(FixedText(name, 32));
    // The caption signal is sent only when the stored state differs from the shown one.
    if ((caption != 0) != m_view->CaptionShown())
        m_view->SetCaptionShown(caption != 0);
    // Only the low 16 bits of a stored width are used: 0x1004B gives 75.
    for (int i = 0; i < 3; ++i)
        m_view->List()->setColumnWidth(i, int(widths[size_t(i)] & 0xFFFF));
    m_view->ApplySettings();
    return true;
}

// Writes the sound fields in every case, so the page must carry version 86 or later for ReadState
// to find them. The play switch is left out, and the first failed write ends the record with
// false.
bool CTSalesFrame::WriteState(QIODevice& file) const
{
    char16_t name[32];
    SetFixedText(name, 32, m_view->Symbol() ? m_view->Symbol()->GetName() : QString());
    char16_t sound[1024];
    const sTSalesSettings& s = m_view->Settings();
    SetFixedText(sound, 1024, s.soundFile);
    std::array<uint32_t, 3> widths{};
    for (int i = 0; i < 3; ++i)
        widths[size_t(i)] = uint32_t(m_view->List()->header()->sectionSize(i));
    return m_placement.Write(file, *this) && rec::Put(file, name) && rec::Put(file, s.filterVolume) &&
           rec::Put(file, s.maxRows) && rec::Put(file, s.colours) &&
           rec::Put(file, uint32_t(m_view->CaptionShown() ? 1 : 0)) && rec::Put(file, widths) &&
           rec::Put(file, s.soundThreshold) && rec::Put(file, sound);
}

CTSalesFrame* OpenTimeSales(IWindowHost& host, const QString& symbol)
{
    // Returns null when there is no page area or no room for one more window, so callers must
    // expect to get none.
    if (!host.MdiClient() ||
        !RoomForPageWindow(host.MdiClient(), PageWindows(host.MdiClient(), kTimeSalesSection).size(),
                           QStringLiteral("time & sales")))
        return nullptr;
    auto* frame = new CTSalesFrame(host);
    // As wide as the Last column grew past its 70 pixels, so Volume shows beside it.
    const int grown = frame->View().List()->header()->sectionSize(1) - 70;
    // A Last column of 110 pixels has grown by 40, which makes the window 290 wide; a narrower
    // column does not shrink it below 250.
    OpenPageWindow(host.MdiClient(), frame, QSize(250 + std::max(0, grown), 300), QPoint(50, 50));
    frame->View().SetSymbol(symbol);
    return frame;
}

namespace {

bool ReadTimeSalesRecord(QIODevice& f, uint32_t version)
{
    // Steps over the same bytes that ReadState takes for this version: 112 after the placement, or
    // 112 + 2052 from version 86 on. A change to the record must be made in both places.
    return SkipRecordBytes(f, kRecordPlacement + kView + (version >= 86 ? kSound : 0));
}

bool LoadTimeSales(IWindowHost& host, QIODevice& f, uint32_t version)
{
    // The new window needs no preparation, because ReadState sets everything the record holds.
    return LoadPageRecord<CTSalesFrame>(host, f, version, [](CTSalesFrame&) {});
}

sWindowKind TimeSalesKind()
{
    sWindowKind k;
    k.name = QStringLiteral("time & sales");
    k.command = res::cmd::TimeAndSales;
    k.ui = {.menu = {res::eGroup::MarketWindows, 30}, .menuText = u"Time && Sales", .target = res::eTarget::Kind};
    k.section = kTimeSalesSection;
    k.sectionAfter = 36;
    k.readRecord = ReadTimeSalesRecord;
    k.openIn = [](IWindowHost& host) {
        // The command opens one on the active chart's symbol's choice.
        QString symbol;
        // Opens nothing when the choice is called off.
        if (host.ChooseTicker(symbol, host.MdiClient()))
            OpenTimeSales(host, symbol);
    };
    k.loadRecord = LoadTimeSales;
    return k;
}

} // namespace

} // namespace kh

KH_WINDOW_KIND(kh::TimeSalesKind());
