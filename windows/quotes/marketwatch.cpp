/*
 * Keeps a grid of price tiles, one ticker each, in an MDI child window, draws it and stores it in
 * the page file. A change in a ticker's proxy reaches its tile, which passes it to the view's
 * paced listener; ApplyTileEvents then re-measures the tiles concerned and asks for a repaint of
 * their extents alone. Painting goes into an image that the view keeps between paints, and the
 * repainted part is copied from there to the widget. Commands, mouse handling and painting share
 * the tile list and the selected tile, which must be one of that list. The record layout is walked
 * in three places, ReadState, WriteState and ReadMarketWatchRecord, and these must agree byte for
 * byte.
 */
#include "windows/quotes/marketwatch.h"

#include <algorithm>
#include <climits>

#include <QFontMetrics>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "chart/model/gdi.h"
#include "core/app/appcore.h"
#include "resources/commands.h"
#include "platform/msgbox.h"
#include "platform/rectpaint.h"
#include "resources/quotewindows.h"
#include "resources/resources.h"
#include "windows/quotes/portfoliostore.h"
#include "windows/windowkinds.h"

namespace kh {

namespace {

// The up and down colours follow the sign of the change. A tile with no change gets no fill, so
// this background shows through it.
constexpr COLORREF kBackground = MakeColorRef(239, 239, 235);
constexpr COLORREF kUpText = MakeColorRef(0, 130, 0);
constexpr COLORREF kDownText = MakeColorRef(170, 0, 0);
constexpr COLORREF kUpBody = MakeColorRef(210, 230, 210);
constexpr COLORREF kDownBody = MakeColorRef(240, 220, 220);
constexpr COLORREF kUpHeader = MakeColorRef(60, 120, 60);
constexpr COLORREF kDownHeader = MakeColorRef(170, 80, 80);
// x or y of a grid cell; the cells past the end of the coordinates stay at the last one.
int GridPosition(int64_t cell)
{
    // The product is taken in 64 bits, so a cell beyond the int range is clamped to the nearest
    // end instead of wrapping round to the opposite side of the grid.
    return int(std::clamp<int64_t>(cell * kTileSize, INT32_MIN, INT32_MAX));
}

const QFont& NormalFont()
{
    // Built on the first call and shared by DrawTile and MeasureTile: measured widths hold only
    // while both use the same fonts.
    static const QFont f = MakeGdiFont(QStringLiteral("Arial"), 15);
    return f;
}

const QFont& BoldFont()
{
    static const QFont f = MakeGdiFont(QStringLiteral("Arial"), 15, 700);
    return f;
}

// How far a tile's texts may reach beyond its square: a 31-character name, a long price.
constexpr int kTextOverflow = 240;

// Positions come from files: a tile far outside the image is not drawn (nor overflows).
bool Drawable(const CMWItem& tile)
{
    // The upper limit, 67108864, leaves ample room in an int for the offsets that drawing and
    // measuring add to a position.
    return tile.X() >= -kTileSize && tile.Y() >= -kTileSize && tile.X() <= (1 << 26) && tile.Y() <= (1 << 26);
}

// Works with fixed pixel offsets from the tile's corner. MeasureTile repeats the anchors of the
// title and the values, so a change to either has to be made in both.
void DrawTile(Gdi& dc, const CMWItem& tile, const QFont& normal, const QFont& bold)
{
    const CTickerProxyPtr& proxy = tile.Proxy();
    if (!proxy || !Drawable(tile))
        return;
    const double change = proxy->GetChange();
    const int x = tile.X(), y = tile.Y();
    // The body is inset by 2 pixels on each side, which leaves 4 pixels of background between
    // neighbouring tiles.
    const GdiRect b{x + 2, y + 2, x + kTileSize - 2, y + kTileSize - 2};
    if (change != 0) {
        dc.FillSolidRect(b, change > 0 ? kUpBody : kDownBody);
        dc.FillSolidRect({b.left, b.top, b.right, b.top + 15}, change > 0 ? kUpHeader : kDownHeader);
    }
    dc.SelectFont(bold);
    // Near-white text needs the dark header strip, which is filled only when the change is not
    // zero; an unchanged tile has its name in black.
    dc.SetTextColor(change != 0 ? MakeColorRef(251, 251, 255) : 0);
    GdiRect title{b.left, y + 2, b.right, y + 2 + 15};
    // DtNoClip lets a long name run past the body; the clip that PaintMarketWatch sets round the
    // tile is what stops it.
    dc.DrawText(proxy->GetSymbolName(), title, DtCenter | DtTop | DtSingleLine | DtNoClip);
    dc.SelectFont(normal);
    dc.SetTextColor(change > 0 ? kUpText : change < 0 ? kDownText : 0);
    struct Line {
        const char* label;
        int dy;
        QString value;
        bool bold;
    };
    const Line lines[] = {{"O: ", 20, proxy->GetOpenText(), true},
                          {"H: ", 34, proxy->GetHighText(), true},
                          {"L: ", 48, proxy->GetLowText(), true},
                          {"C: ", 62, proxy->GetLastText(), true},
                          {"%: ", 81, proxy->GetChangePercentText(1), false},
                          {"Ch: ", 95, proxy->GetChangeText(), false}};
    for (const Line& l : lines) {
        dc.SelectFont(l.bold ? bold : normal);
        dc.SetTextAlign(TaLeft | TaTop);
        // Labels start 18 pixels in, to the right of the candle, which takes up x + 5 to x + 12.
        dc.TextOut(x + 18, y + l.dy, QString::fromLatin1(l.label));
        dc.SetTextAlign(TaRight | TaTop);
        dc.TextOut(b.right - 8, y + l.dy, l.value);
    }
    dc.SetTextAlign(TaLeft | TaTop);
    dc.SelectPen(GdiPen::Solid(0));
    // The wick has the same length whatever the prices, because yOf stretches each high-low range
    // over the same 95 pixels.
    dc.Line(x + 8, y + 20, x + 8, y + kTileSize - 5);
    const double high = proxy->GetHigh(), low = proxy->GetLow();
    // Without a range yOf would divide by zero, so such a tile keeps the wick and gets no candle
    // body.
    if (high == low)
        return;
    const int top = y + 20, bottom = y + 115;
    // Maps the high to top and the low to bottom. With y = 0, high 110 and low 100, a price of 110
    // gives 20, 105 gives 67 (67.5 cut to an int) and 100 gives 115.
    auto yOf = [&](double p) { return int((high - p) / (high - low) * (bottom - top) + top); };
    const double open = proxy->GetOpen(), last = proxy->GetLast();
    const int yOpen = yOf(open), yLast = yOf(last);
    // The body is black when the price fell from the open, white otherwise.
    dc.SelectBrush(GdiBrush::Solid(open > last ? 0 : 0xFFFFFF));
    // Open and last can land on the same pixel row even when they differ slightly; a rectangle
    // would then have no height, so a dash marks the price.
    if (yOpen == yLast)
        dc.Line(x + 5, yOpen, x + 12, yOpen);
    else
        dc.Rectangle(x + 5, std::min(yOpen, yLast), x + 12, std::max(yOpen, yLast));
}

} // namespace

// ---------------------------------------------------------------- tiles

void CMWItem::Bind(const CTickerProxyPtr& proxy)
{
    // The old proxy is left before the new one is taken, or it would go on notifying this tile.
    // shared_from_this needs a tile already owned by a shared pointer, so Bind can't be called
    // from a constructor. A null proxy leaves the tile unbound, and DrawTile skips it.
    if (m_proxy)
        m_proxy->Unsubscribe(shared_from_this());
    m_proxy = proxy;
    if (m_proxy)
        m_proxy->Subscribe(shared_from_this(), ev::kMWItemOnProxyLo, ev::kMWItemOnProxyHi);
}

// Whatever the proxy reported goes on as evTickerLast without data: measuring and painting read
// the current values from the proxy themselves.
void CMWItem::OnNotify(CKVObjectPtr, uint32_t, uint32_t, uintptr_t, uintptr_t) { Notify(ev::evTickerLast, 0); }

// The extent is not updated here, so the caller has to Measure the tile afterwards, as
// DeleteSelected does.
void CMWItem::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
}

// The largest area a tile may paint, found from its position alone and therefore cheap to test. It
// is empty for a tile that is not drawable.
QRect TileBound(const CMWItem& tile)
{
    if (!Drawable(tile))
        return {};
    return QRect(tile.X() - kTextOverflow, tile.Y() - 4, kTileSize + 2 * kTextOverflow, kTileSize + 8);
}

// The area the tile's present texts really take up, cut to TileBound because painting is clipped
// there too. It changes with the prices, so it has to be taken again after each one.
QRect MeasureTile(const CMWItem& tile)
{
    if (!Drawable(tile))
        return {};
    // The square and the 3-pixel selection frame around it (its pen reaches a pixel out); texts
    // are measured with a few pixels to spare for their glyphs' overhang.
    constexpr int kSpare = 4;
    const int x = tile.X(), y = tile.Y();
    int left = x - kSpare, right = x + kTileSize + kSpare;
    if (const CTickerProxyPtr& proxy = tile.Proxy()) {
        const QFontMetrics bold(BoldFont()), normal(NormalFont());
        // The title, centred on the body; the values, right-aligned 8 pixels inside it.
        const int title = bold.horizontalAdvance(proxy->GetSymbolName());
        const int centre = x + kTileSize / 2;
        left = std::min(left, centre - title / 2 - kSpare);
        right = std::max(right, centre + title / 2 + kSpare);
        // The same anchor as b.right - 8 in DrawTile: 2 pixels of body inset and 8 of margin.
        const int valuesRight = x + kTileSize - 2 - 8;
        // Each text is measured in the font DrawTile gives it: bold for the four prices, normal
        // for the two change lines.
        const int widest = std::max({bold.horizontalAdvance(proxy->GetOpenText()), bold.horizontalAdvance(proxy->GetHighText()),
                                     bold.horizontalAdvance(proxy->GetLowText()), bold.horizontalAdvance(proxy->GetLastText()),
                                     normal.horizontalAdvance(proxy->GetChangePercentText(1)),
                                     normal.horizontalAdvance(proxy->GetChangeText())});
        // Values are right-aligned, so a longer one can only push the left edge out.
        left = std::min(left, valuesRight - widest - kSpare);
    }
    return QRect(QPoint(left, y - kSpare), QPoint(right, y + kTileSize + kSpare)).intersected(TileBound(tile));
}

void PaintMarketWatch(QImage& image, const std::vector<CMWItemPtr>& tiles, const CMWItem* selected, const QRegion& region)
{
    const QRect all(0, 0, image.width(), image.height());
    // An empty region stands for the whole image, while one that lies wholly outside the image
    // paints nothing.
    const QRegion area = region.isEmpty() ? QRegion(all) : region.intersected(all);
    if (area.isEmpty())
        return;
    QPainter painter(&image);
    PaintRectByRect(painter, area, [&](const QRect& r) { painter.fillRect(r, ToQColor(kBackground)); });
    painter.setClipRegion(area);
    Gdi dc(painter);
    dc.SetBkMode(BkTransparent);
    // Only what meets the area is drawn: of thousands of tiles, those in the window, and of those
    // the ones a change touched. A tile draws within its bound, so what a partial paint leaves
    // is what a whole one draws.
    for (const CMWItemPtr& t : tiles) {
        // The bound is tested first because it needs no text measuring, which would be costly for
        // thousands of tiles.
        const QRect bound = TileBound(*t);
        if (!area.intersects(bound))
            continue;
        // An empty extent marks a tile that was out of the window when last measured. It is
        // measured here for this paint, and the result is not stored.
        const QRect extent = t->Extent().isEmpty() ? MeasureTile(*t) : t->Extent();
        if (!area.intersects(extent))
            continue;
        // The save and restore pair drops this tile's clip; without it the clips would pile up and
        // later tiles would be cut away.
        painter.save();
        painter.setClipRect(bound, Qt::IntersectClip);
        DrawTile(dc, *t, NormalFont(), BoldFont());
        painter.restore();
    }
    // Drawn after all the tiles so that a neighbour's fill or long text can't cover the frame. The
    // limits keep the additions of kTileSize within an int.
    if (selected && selected->X() < (1 << 26) && selected->Y() < (1 << 26)) {
        dc.SelectPen(GdiPen::Solid(MakeColorRef(0, 0, 150), 3));
        dc.SelectBrush(GdiBrush::Hollow());
        dc.Rectangle(selected->X(), selected->Y(), selected->X() + kTileSize, selected->Y() + kTileSize);
    }
}

// ---------------------------------------------------------------- the view

CMarketWatchView::CMarketWatchView(IWindowHost& host, QWidget* parent)
    : QWidget(parent), m_host(host),
      m_listener(CPacedListener::Make(this, [this](const CPacedListener::Pending& p) { ApplyTileEvents(p); }))
{
    setObjectName(QStringLiteral("MarketWatchView"));
    // Qt does not erase the background for this widget, so paintEvent has to cover the whole
    // region it is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The menu is opened by mousePressEvent, after the right click has set the selection.
    setContextMenuPolicy(Qt::NoContextMenu);
}

CMarketWatchView::~CMarketWatchView()
{
    // The listener's callback captures this, so it is detached before the view's members go away.
    m_listener->Detach();
    for (const CMWItemPtr& t : m_tiles)
        t->Unsubscribe(m_listener);
}

// Looks the view's own tiles up in the pending set, never the reverse, so an entry for a tile
// removed meanwhile is ignored and its pointer is not followed.
void CMarketWatchView::ApplyTileEvents(const CPacedListener::Pending& pending)
{
    QRegion dirty;
    for (const CMWItemPtr& t : m_tiles) {
        if (!pending.contains(t.get()))
            continue;
        // Both the old and the new extent are needed: when a text gets shorter, say from 100.25 to
        // 99.5, the new extent alone would leave the end of the old one on screen.
        dirty += t->Extent();
        Measure(*t);
        dirty += t->Extent();
    }
    if (!dirty.isEmpty())
        update(dirty);
}

void CMarketWatchView::Measure(CMWItem& tile) const
{
    // Texts are measured for the tiles the window can show; the others when a paint reaches them.
    tile.SetExtent(TileBound(tile).intersects(rect()) ? MeasureTile(tile) : QRect());
}

// Null when there is no core or no ticker table; callers then leave their tiles as they were.
CTickerProxyPtr CMarketWatchView::ProxyOf(const QString& name) const
{
    CAppCore* core = m_host.Core();
    if (!core || !core->Tickers())
        return nullptr;
    return core->Tickers()->SubscribeProxy(name, nullptr);
}

// Checks neither the tile limit nor whether the place is taken. AddToRow and AddAfterLast ask
// RoomForTile first, and ReadState checks the count in the record.
bool CMarketWatchView::AddTile(const QString& name, int x, int y)
{
    CTickerProxyPtr proxy = ProxyOf(name);
    if (!proxy)
        return false;
    auto tile = std::make_shared<CMWItem>(x, y);
    tile->Bind(proxy);
    Measure(*tile);
    m_tiles.push_back(tile);
    tile->Subscribe(m_listener, ev::evTickerLast, 0);
    update(TileBound(*tile));
    return true;
}

void CMarketWatchView::ClearTiles()
{
    for (const CMWItemPtr& t : m_tiles)
        t->Unsubscribe(m_listener);
    m_tiles.clear();
    // A selection left behind would keep the removed tile alive and its frame on screen.
    m_selected.reset();
    update();
}

bool CMarketWatchView::RoomForTile()
{
    if (m_tiles.size() < kMostMarketWatchTiles)
        return true;
    // What a page could not open again is not added.
    MessageBox(window(),
               QStringLiteral("A market watch holds at most %1 symbols. Delete a symbol to add another.")
                   .arg(kMostMarketWatchTiles),
               res::String(res::IDS_MARKET_WATCH), MB_OK | MB_ICONWARNING);
    return false;
}

// Goes one column past the furthest tile of the selected tile's row, or of row 0 without a
// selection. Gaps are not filled: with tiles in columns 0 and 2 the new one lands in column 3.
bool CMarketWatchView::AddToRow(const QString& name)
{
    if (!RoomForTile())
        return false;
    const int row = m_selected ? m_selected->Row() : 0;
    int column = 0;
    for (const CMWItemPtr& t : m_tiles)
        if (t->Row() == row)
            column = std::max(column, t->Column());
    return AddTile(name, GridPosition(column + 1), GridPosition(row));
}

// Fills the last row up to four columns, then starts another. If the furthest tile of row 1 is in
// column 2, the new one goes to column 3; if it is in column 3, the new one goes to column 0 of
// row 2.
bool CMarketWatchView::AddAfterLast(const QString& name)
{
    if (!RoomForTile())
        return false;
    int row = 0, column = 0;
    for (const CMWItemPtr& t : m_tiles)
        row = std::max(row, t->Row());
    // A second pass, because the last row must be known before its furthest column can be sought.
    for (const CMWItemPtr& t : m_tiles)
        if (t->Row() == row)
            column = std::max(column, t->Column());
    return column + 1 < 4 ? AddTile(name, GridPosition(column + 1), GridPosition(row))
                          : AddTile(name, 0, GridPosition(row + 1));
}

void CMarketWatchView::DeleteSelected()
{
    if (!m_selected)
        return;
    // Read before the selection is reset, as the loop below needs the freed place.
    const int row = m_selected->Row(), column = m_selected->Column();
    m_selected->Unsubscribe(m_listener);
    // The selection comes only from m_tiles and is cleared along with them, so the search finds
    // it; erasing the end iterator would be undefined.
    m_tiles.erase(std::find(m_tiles.begin(), m_tiles.end(), m_selected));
    m_selected.reset();
    for (const CMWItemPtr& t : m_tiles)
        if (t->Row() == row && t->Column() > column) {
            // Tiles to the right in the same row move one column left to close the gap; other rows
            // stay.
            t->SetPosition(GridPosition(t->Column() - 1), t->Y());
            Measure(*t);
        }
    update();
}

void CMarketWatchView::ReplaceSymbol(const QString& oldName, const QString& newName)
{
    for (const CMWItemPtr& t : m_tiles)
        if (t->Proxy() && t->Proxy()->GetSymbolName() == oldName)
            if (CTickerProxyPtr p = ProxyOf(newName)) {
                // The view listens to the tile, not to the proxy, so its subscription survives the
                // change of symbol.
                t->Bind(p);
                Measure(*t);
            }
    update();
}

// The pointer is only compared, never followed; null or a tile of another view clears the
// selection.
void CMarketWatchView::Select(const CMWItem* tile)
{
    m_selected.reset();
    for (const CMWItemPtr& t : m_tiles)
        if (t.get() == tile)
            m_selected = t;
    update();
}

void CMarketWatchView::SetCaptionShown(bool shown)
{
    m_caption = shown;
    Q_EMIT CaptionChanged(shown);
}

CMWItemPtr CMarketWatchView::TileAt(QPoint p) const
{
    // The right and bottom edges are excluded, so adjoining tiles never both claim a point. The
    // sums are 64-bit because a position read from a file may lie near the int limit. Where tiles
    // overlap, the first in the list wins.
    for (const CMWItemPtr& t : m_tiles)
        if (p.x() >= t->X() && int64_t(p.x()) < int64_t(t->X()) + kTileSize && p.y() >= t->Y() &&
            int64_t(p.y()) < int64_t(t->Y()) + kTileSize)
            return t;
    return nullptr;
}

bool CMarketWatchView::Ask(QString& ticker) { return m_host.ChooseTicker(ticker, this); }

void CMarketWatchView::OnCommand(uint32_t command)
{
    switch (command) {
    case kOpenChart:
        if (m_selected && m_selected->Proxy())
            m_host.OpenChartDialog(m_selected->Proxy()->GetSymbolName());
        break;
    case kHideCaption: SetCaptionShown(!m_caption); break;
    case kChangeSymbol:
        if (m_selected) {
            QString ticker = m_selected->Name();
            // The selection is tested again after the question, since it may have been cleared
            // while the user was choosing.
            if (Ask(ticker) && m_selected)
                if (CTickerProxyPtr p = ProxyOf(ticker)) {
                    m_selected->Bind(p);
                    Measure(*m_selected);
                }
            update();
        }
        break;
    case kAddToRow:
    case kAddSymbol: {
        QString ticker;
        // Room is checked before asking, so the user doesn't pick a symbol that would then be
        // refused.
        if (RoomForTile() && Ask(ticker))
            command == kAddToRow ? AddToRow(ticker) : AddAfterLast(ticker);
        break;
    }
    case kDeleteSymbol: DeleteSelected(); break;
    default: break;
    }
}

void CMarketWatchView::paintEvent(QPaintEvent* e)
{
    QRegion region = e->region();
    // A new buffer holds no picture yet, so the whole of it is painted, not just the part Qt asked
    // for.
    if (m_buffer.size() != size()) {
        m_buffer = QImage(size(), QImage::Format_RGB32);
        region = QRegion(rect());
    }
    // A widget without width or height gives a null image, which can't be painted on.
    if (m_buffer.isNull())
        return;
    // What Qt asks for: after a price, the changed tiles' places.
    PaintMarketWatch(m_buffer, m_tiles, m_selected.get(), region);
    QPainter painter(this);
    PaintRectByRect(painter, region, [&](const QRect& r) { painter.drawImage(r.topLeft(), m_buffer, r); });
}

void CMarketWatchView::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        if (CMWItemPtr t = TileAt(at)) {
            // A click on the selected tile clears the selection; a click between tiles leaves it
            // alone.
            m_selected = (t == m_selected) ? nullptr : t;
            update();
        }
        return;
    }
    if (e->button() != Qt::RightButton)
        return;
    // Unlike a left click, a right click between tiles clears the selection, which greys out the
    // commands that need a tile.
    m_selected.reset();
    if (CMWItemPtr t = TileAt(at))
        m_selected = t;
    update();
    QMenu menu(this);
    const bool any = m_selected != nullptr;
    FillContextMenu(menu, res::IDR_MARKET_WATCH,
                    {{kOpenChart, any}, {}, {kHideCaption}, {}, {kChangeSymbol, any}, {kAddToRow, any}, {kAddSymbol},
                     {kDeleteSymbol, any}},
                    [this](uint32_t id) { OnCommand(id); });
    menu.exec(e->globalPosition().toPoint());
}

void CMarketWatchView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnCommand(kOpenChart);
}

// ---------------------------------------------------------------- the frame

CMarketWatchFrame::CMarketWatchFrame(IWindowHost& host, QWidget* parent)
    : QMdiSubWindow(parent), m_view(new CMarketWatchView(host, this))
{
    setObjectName(QStringLiteral("MarketWatchFrame"));
    setWidget(m_view);
    setWindowTitle(res::String(res::IDS_MARKET_WATCH));
    // The view only holds the flag; the title bar belongs to the frame, which applies it here for
    // the menu command and for a loaded record alike.
    connect(m_view, &CMarketWatchView::CaptionChanged, this, [this](bool shown) { ApplyCaption(*this, shown); });
}

void CMarketWatchFrame::AddDefaultTiles()
{
    m_view->AddTile(QStringLiteral("EURUSD"), 0, 0);
    m_view->AddTile(QStringLiteral("MICEX"), kTileSize, 0);
    m_view->AddTile(QStringLiteral("LKOH"), 0, kTileSize);
}

// Reads the placement, from version 25 a count with 72 bytes per tile (two 4-byte coordinates and
// 32 two-byte characters), and from version 31 the caption flag. An older record ends early and
// leaves the rest of the window's state as it is.
bool CMarketWatchFrame::ReadState(QIODevice& file, uint32_t version)
{
    if (!m_placement.Read(file, *this))
        return false;
    if (version < 25)
        return true;
    uint32_t count = 0;
    // Count and length are checked before the present tiles are cleared, so a damaged count does
    // not cost them. Three tiles, for instance, need 216 bytes.
    if (!rec::Get(file, count) || count > kMostMarketWatchTiles || file.bytesAvailable() < qint64(count) * 72)
        return false;
    m_view->ClearTiles();
    for (uint32_t i = 0; i < count; ++i) {
        int32_t x = 0, y = 0;
        char16_t name[32];
        if (!rec::Get(file, x) || !rec::Get(file, y) || !rec::Get(file, name))
            return false;
        // One tile that can't be added fails the whole record.
        if (!m_view->AddTile(FixedText(name, 32), x, y))
            return false;
    }
    if (version < 31)
        return true;
    uint32_t caption = 1;
    if (!rec::Get(file, caption))
        return false;
    if ((caption != 0) != m_view->CaptionShown())
        m_view->SetCaptionShown(caption != 0);
    return true;
}

// Writes the full layout, caption flag included, whatever version the page was read from. After
// the first failure the && chain writes nothing more.
bool CMarketWatchFrame::WriteState(QIODevice& file) const
{
    bool ok = m_placement.Write(file, *this) && rec::Put(file, uint32_t(m_view->Tiles().size()));
    for (const CMWItemPtr& t : m_view->Tiles()) {
        char16_t name[32];
        SetFixedText(name, 32, t->Name());
        ok = ok && rec::Put(file, int32_t(t->X())) && rec::Put(file, int32_t(t->Y())) && rec::Put(file, name);
    }
    return ok && rec::Put(file, uint32_t(m_view->CaptionShown() ? 1 : 0));
}

CMarketWatchFrame* OpenMarketWatch(IWindowHost& host)
{
    if (!host.MdiClient() ||
        !RoomForPageWindow(host.MdiClient(), PageWindows(host.MdiClient(), kMarketWatchSection).size(),
                           QStringLiteral("market watch")))
        return nullptr;
    auto* frame = new CMarketWatchFrame(host);
    // Sized for four columns, the width AddAfterLast fills, by two rows, with a few pixels more
    // for the window's frame.
    OpenPageWindow(host.MdiClient(), frame, QSize(4 * kTileSize + 12, 2 * kTileSize + 32));
    frame->AddDefaultTiles();
    return frame;
}

namespace {

// Steps over a record without building a window, under the same version limits as ReadState. At
// version 31 with three tiles that is 4 + 216 + 4 = 224 bytes after the placement; a difference
// here would misplace whatever follows in the page.
bool ReadMarketWatchRecord(QIODevice& f, uint32_t version)
{
    if (!SkipRecordBytes(f, kRecordPlacement))
        return false;
    if (version >= 25) {
        uint32_t tiles = 0;
        if (!ReadRecordU32(f, tiles) || tiles > kMostMarketWatchTiles || !SkipRecordBytes(f, qint64(tiles) * 72))
            return false;
    }
    return version < 31 || SkipRecordBytes(f, 4);
}

bool LoadMarketWatch(IWindowHost& host, QIODevice& f, uint32_t version)
{
    // The defaults first: a record older than version 25 keeps them.
    return LoadPageRecord<CMarketWatchFrame>(host, f, version, [](CMarketWatchFrame& w) { w.AddDefaultTiles(); });
}

sWindowKind MarketWatchKind()
{
    sWindowKind k;
    k.name = QStringLiteral("market watch");
    k.command = res::cmd::MarketWatch;
    k.ui = {.menu = {res::eGroup::MarketWindows, 20}, .menuText = u"Market Watch", .target = res::eTarget::Kind};
    k.section = kMarketWatchSection;
    k.sectionAfter = 22;
    k.readRecord = ReadMarketWatchRecord;
    k.openIn = [](IWindowHost& host) { OpenMarketWatch(host); };
    k.loadRecord = LoadMarketWatch;
    return k;
}

} // namespace

} // namespace kh

KH_WINDOW_KIND(kh::MarketWatchKind());
