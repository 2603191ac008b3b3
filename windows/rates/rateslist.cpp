/*
 * Draws the quote list of a rates window, with group headers as top-level items and symbol rows
 * below them. A delegate paints each row cell: it takes the row number from the item, the ticker's
 * proxy from the row source and the colours from CellLook, and draws two columns as pictures
 * through static helpers. Prices for colours and pictures are read from the proxies at paint time.
 * The source is a plain pointer that must stay valid while it is set; without one, rows fall back
 * to stripes and item text.
 */
#include "windows/rates/rateslist.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolTip>

#include "core/tickers/tickerproxy.h"

namespace kh {

namespace {

constexpr COLORREF kGrid = MakeColorRef(240, 240, 240);
constexpr COLORREF kGainRow = MakeColorRef(210, 230, 210);
constexpr COLORREF kLossRow = MakeColorRef(240, 220, 220);
constexpr COLORREF kCloseLine = MakeColorRef(128, 128, 128);
constexpr COLORREF kChartLine = MakeColorRef(0, 0, 220);
constexpr COLORREF kBidBar = MakeColorRef(200, 255, 200);
constexpr COLORREF kAskBar = MakeColorRef(255, 200, 200);
// A cell's text stands this far inside its edges; a symbol's beside its direction glyph.
constexpr int kTextMargin = 2;
constexpr int kGlyphWidth = 12;

// Paints the cells of symbol rows in full. It is a child of the list it points to, so it does not
// outlive it.
class CRatesCellDelegate final : public QStyledItemDelegate {
public:
    explicit CRatesCellDelegate(CRatesListView* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CRatesListView* m_list;
};

void CRatesCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row number is looked up on column 0 whichever cell is painted; an item without one, such
    // as a group header, ends as -1 and goes to the base class.
    const QVariant rowData = index.siblingAtColumn(0).data(kRatesRowRole);
    const int row = rowData.isValid() ? rowData.toInt() : -1;
    if (row < 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const int column = index.column();
    const GdiRect cell = GdiRect::FromQRect(option.rect);
    if (cell.IsEmpty())
        return;
    painter->save();
    {
        Gdi dc(*painter);
        const COLORREF stripe = row % 2 == 0 ? m_list->colours.stripe1 : m_list->colours.stripe2;
        const sCellLook look = m_list->CellLook(row, column);
        // The two drawn cells take the row's stripe, whatever the row's colour.
        bool drawn = false;
        // A chart cell with no session data yet leaves drawn false and is painted as an ordinary
        // text cell. A picture cell shows no selection colour, because the highlight is applied
        // only below.
        if (const CTickerProxy* p = m_list->ProxyOfRow(row); p && (column == kRcChart || column == kRcBidOffer)) {
            if (column == kRcChart) {
                const CRatesListView::sChartCell chart = CRatesListView::ChartCellOf(*p);
                if (CRatesListView::ChartCellDrawn(chart, cell.Width())) {
                    CRatesListView::DrawChartCell(dc, cell, chart, stripe);
                    drawn = true;
                }
            } else {
                CRatesListView::DrawBidOfferCell(dc, cell, p->GetBidSize(), p->GetAskSize(), stripe);
                drawn = true;
            }
        }
        if (!drawn) {
            const bool selected = option.state.testFlag(QStyle::State_Selected);
            const COLORREF back = selected ? ToColorRef(option.palette.color(QPalette::Highlight)) : look.background;
            const COLORREF fore = selected ? ToColorRef(option.palette.color(QPalette::HighlightedText)) : look.text;
            dc.FillSolidRect(cell, back);
            int x = cell.left + kTextMargin;
            if (column == kRcSymbol) {
                const QVariant image = index.data(kRatesImageRole);
                if (image.isValid()) {
                    const QPixmap& glyph = CRatesListView::Glyph(image.toInt());
                    painter->drawPixmap(x, cell.top + (cell.Height() - glyph.height()) / 2, glyph);
                    x += glyph.width() + kTextMargin;
                }
            }
            const QString text = index.data(Qt::DisplayRole).toString();
            // Text is skipped once the glyph has used up the room, which also keeps box.width()
            // positive: in a cell from 0 to 20 the glyph moves x to 16, leaving 2 pixels up to 18.
            if (!text.isEmpty() && x < cell.right - kTextMargin) {
                const Qt::Alignment align =
                    Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
                const QRect box(x, cell.top, cell.right - kTextMargin - x, cell.Height());
                painter->setFont(option.font);
                painter->setPen(ToQColor(fore));
                painter->drawText(box, int(align), option.fontMetrics.elidedText(text, Qt::ElideRight, box.width()));
            }
        }
        // Grid lines: the right and bottom edge of every cell.
        dc.FillSolidRect({cell.right - 1, cell.top, cell.right, cell.bottom}, kGrid);
        dc.FillSolidRect({cell.left, cell.bottom - 1, cell.right, cell.bottom}, kGrid);
    }
    painter->restore();
}

} // namespace

CRatesListView::CRatesListView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QString::number(kListId));
    setColumnCount(25);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setExpandsOnDoubleClick(false);
    setFrameShape(QFrame::Box);
    header()->setSectionsMovable(true);
    header()->setMinimumSectionSize(0);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // No menu over the column header.
    header()->setContextMenuPolicy(Qt::PreventContextMenu);
    setItemDelegate(new CRatesCellDelegate(this));
}

CRatesListView::~CRatesListView() = default;

void CRatesListView::SetLinkedColor(COLORREF c)
{
    m_linkedColour = c;
    viewport()->update();
}

void CRatesListView::SetLinked(bool on)
{
    m_linked = on;
    viewport()->update();
}

int CRatesListView::RowOf(const QTreeWidgetItem* item)
{
    if (!item)
        return -1;
    const QVariant v = item->data(0, kRatesRowRole);
    return v.isValid() ? v.toInt() : -1;
}

QTreeWidgetItem* CRatesListView::ItemOfRow(int row) const
{
    for (int g = 0; g < topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (RowOf(group->child(i)) == row)
                return group->child(i);
    }
    return nullptr;
}

// Colours are laid on in layers, and a later one replaces an earlier one: the stripe, the gain or
// loss colour of the row, then the price or percentage rule of the column. With colored rows on,
// row 3 of a falling ticker starts as stripe2 and becomes kLossRow; its highlighted bid cell, for
// quote kind 0 and tick direction 2, ends in the down colour.
sCellLook CRatesListView::CellLook(int row, int column) const
{
    sCellLook look{row % 2 == 0 ? colours.stripe1 : colours.stripe2, colours.text};
    const CTickerProxy* p = m_source ? m_source->RowProxy(row) : nullptr;
    if (!p)
        return look;
    if (m_source->ColoredRows()) {
        const double change = p->GetChange();
        if (change > 0)
            look.background = kGainRow;
        else if (change < 0)
            look.background = kLossRow;
    }
    const uint32_t kind = p->GetQuoteKind();
    // Kinds 0 and 1 are coloured in the bid and ask columns, kinds 2 to 4 in the last-price
    // column; a higher kind gets no price colour.
    const bool priceCell =
        ((column == kRcBid || column == kRcAsk) && kind <= 1) || (column == kRcLast && kind >= 2 && kind <= 4);
    if (priceCell) {
        const int32_t direction = p->GetTickDirection();
        if (p->IsHighlighted()) {
            look.background = direction == 1 ? colours.up : direction == 2 ? colours.down : colours.unchanged;
            look.text = colours.changedText;
        } else {
            look.text = direction == 1 ? colours.up : direction == 2 ? colours.down : colours.text;
        }
    }
    if (column == kRcChangePercent) {
        const double percent = p->GetChangePercent();
        look.text = percent > 0 ? colours.up : percent < 0 ? colours.down : colours.text;
    }
    return look;
}

// The returned minute function refers to the proxy and copies no minute values, so it may be
// called only while the proxy lives.
CRatesListView::sChartCell CRatesListView::ChartCellOf(const CTickerProxy& proxy)
{
    return {proxy.GetSessionLength(), proxy.GetSessionMinute(), [&proxy](int32_t i) { return proxy.GetMinuteValue(i); },
            proxy.GetPrevClose()};
}

bool CRatesListView::ChartCellDrawn(const sChartCell& chart, int width)
{
    return chart.sessionLength != 0 && chart.sessionMinute > 0 && width > 0;
}

// Maps the smallest value to two pixels above the bottom and the largest to one below the top. In
// a cell from 0 to 20 with values 1.0 to 1.5 the scale is 17 / 0.5 = 34, so 1.5 lands at 20 - 17 -
// 2 = 1 and 1.0 at 18.
void CRatesListView::DrawChartCell(Gdi& dc, const GdiRect& cell, const sChartCell& chart, COLORREF background)
{
    dc.FillSolidRect(cell, background);
    const int n = std::min<int>(chart.sessionMinute, CTicker::kMinutes);
    if (n <= 0 || !chart.minute)
        return;
    const double step = double(cell.Width() - 2) / n;
    double max = -1000000.0, min = 1000000.0;
    for (int i = 0; i < n; ++i) {
        const double v = chart.minute(i);
        // A zero counts as a minute without a value: it must not pull the minimum down, and the
        // line later joins its neighbours across the gap.
        if (v == 0)
            continue;
        max = std::max(max, v);
        min = std::min(min, v);
    }
    // Equal values would divide by zero; with a scale of 1 they form a flat line two pixels above
    // the bottom.
    const double scale = min != max ? (cell.Height() - 3) / (max - min) : 1.0;
    // Values from the wire may lie anywhere: a y is formed only once it is known to be in the cell.
    auto yOf = [&](double v) { return cell.bottom - (v - min) * scale - 2; };
    const double close = yOf(chart.prevClose);
    if (std::isfinite(close) && close > cell.top && close < cell.bottom) {
        const int y = int(close);
        // Truncation can move the value onto the edge, for example 0.5 to 0 in a cell whose top is
        // 0, so the integer is checked again.
        if (y > cell.top && y < cell.bottom) {
            dc.SelectPen(GdiPen::Cosmetic(PenDot, 1, kCloseLine));
            dc.MoveTo(cell.left + 1, y);
            dc.LineTo(cell.right - 1, y);
        }
    }
    dc.SelectPen(GdiPen::Solid(kChartLine));
    bool started = false;
    for (int i = 0; i < n; ++i) {
        const double v = chart.minute(i);
        if (v == 0)
            continue;
        const double fy = yOf(v);
        const int x = int(i * step + cell.left + 1);
        // Converting a double outside the int range is undefined in C++, hence the clamp first; a
        // result that is not finite goes to the cell's bottom.
        const int y = std::isfinite(fy) ? int(std::clamp(fy, -1e6, 1e6)) : cell.bottom;
        if (!started)
            dc.MoveTo(x, y);
        else
            dc.LineTo(x, y);
        started = true;
    }
}

// The larger size fills the cell's width and the other is drawn in proportion, both from the right
// edge, ask above bid: in a cell 100 wide, bid 300 and ask 150 give bars of 100 and 50.
void CRatesListView::DrawBidOfferCell(Gdi& dc, const GdiRect& cell, uint32_t bidSize, uint32_t askSize, COLORREF background)
{
    const int64_t bid = bidSize, ask = askSize;
    int64_t scale = std::max(bid, ask);
    // With both sizes zero this avoids a division by zero and gives bars of no width.
    if (scale == 0)
        scale = 1;
    dc.FillSolidRect(cell, background);
    const int64_t width = cell.Width();
    const int middle = (cell.top + cell.bottom) / 2;
    // 64-bit products: sizes are 32-bit counts.
    dc.FillRect({int(cell.right - bid * width / scale), middle, cell.right, cell.bottom - 2}, GdiBrush::Solid(kBidBar));
    dc.FillRect({int(cell.right - ask * width / scale), cell.top + 2, cell.right, middle}, GdiBrush::Solid(kAskBar));
}

int CRatesListView::SymbolCellWidth(const QFont& font)
{
    static const QString capitals = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // An average advance of 8.3 gives 58.1, rounded up to 59, and a cell width of 2 + 12 + 2 + 59
    // + 2 = 77.
    const double seven = 7 * QFontMetricsF(font).horizontalAdvance(capitals) / capitals.size();
    return kTextMargin + kGlyphWidth + kTextMargin + int(std::ceil(seven)) + kTextMargin;
}

const QPixmap& CRatesListView::Glyph(int image)
{
    // Built on the first call and then shared by all lists; QPixmap needs the application object,
    // so that call must come after its creation.
    static const std::array<QPixmap, 4> glyphs = [] {
        std::array<QPixmap, 4> g;
        for (int i = 0; i < 4; ++i) {
            QImage img(kGlyphWidth, 13, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(Qt::NoPen);
            switch (i) {
            case 0: p.setBrush(QColor(0, 0, 255)); p.drawPolygon(QPolygon({{6, 2}, {11, 10}, {1, 10}})); break;
            case 1: p.setBrush(QColor(255, 128, 128)); p.drawPolygon(QPolygon({{1, 3}, {11, 3}, {6, 11}})); break;
            case 2: p.setBrush(QColor(0, 176, 0)); p.drawRect(4, 5, 4, 4); break;
            default: p.setBrush(QColor(160, 160, 160)); p.drawRect(2, 3, 3, 8); p.drawRect(7, 3, 3, 8); break;
            }
            p.end();
            g[size_t(i)] = QPixmap::fromImage(img);
        }
        return g;
    }();
    return glyphs[size_t(std::clamp(image, 0, 3))];
}

void CRatesListView::paintEvent(QPaintEvent* e)
{
    QTreeWidget::paintEvent(e);
    if (!m_linked)
        return;
    // Opened only after the base class has painted, because a widget takes one active painter at a
    // time and the frame has to lie over the rows.
    QPainter p(viewport());
    Gdi dc(p);
    dc.SelectPen(GdiPen::Solid(m_linkedColour));
    dc.SelectBrush(GdiBrush::Hollow());
    dc.Rectangle(0, 0, viewport()->width(), viewport()->height());
}

bool CRatesListView::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int row = RowOf(itemAt(help->pos()));
        const CTickerProxy* p = m_source && row >= 0 ? m_source->RowProxy(row) : nullptr;
        if (p)
            QToolTip::showText(help->globalPos(), p->GetDescriptionText().left(1023), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QTreeWidget::viewportEvent(e);
}

} // namespace kh
