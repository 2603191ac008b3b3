#include "shell/frame/mdiclient.h"

#include "chart/view/chartframe.h"
#include "platform/rectpaint.h"
#include "resources/resource.h"

#include <QChildEvent>
#include <QLinearGradient>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kh {

namespace {

constexpr QPoint kLogoAt(5, 5);
constexpr QSize kLogoSize(220, 40);

// Pictures of the program: a soft tile and the name as a logo.
QPixmap MakeBitmap(uint32_t id)
{
    if (id == res::IDB_MDI_BACKGROUND) {
        QPixmap tile(64, 64);
        QPainter p(&tile);
        QLinearGradient g(0, 0, 64, 64);
        g.setColorAt(0, QColor(0x5A, 0x6E, 0x86));
        g.setColorAt(1, QColor(0x4E, 0x61, 0x78));
        p.fillRect(tile.rect(), g);
        p.setPen(QColor(0x63, 0x78, 0x90));
        p.drawLine(0, 63, 63, 0);
        return tile;
    }
    if (id == res::IDB_MDI_LOGO) {
        QPixmap logo(kLogoSize);
        logo.fill(Qt::transparent);
        QPainter p(&logo);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont f = p.font();
        f.setPixelSize(24);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(255, 255, 255, 150));
        p.drawText(logo.rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kavel Halvora"));
        return logo;
    }
    return {};
}

// The tile repeated from the viewport's origin over `area`, one tile at a time. Qt's tiled fill
// shares a large area among its thread pool, whose threads the first paint would start for a
// background the windows mostly cover.
void DrawTiles(QPainter& p, const QRect& area, const QPixmap& tile)
{
    const int w = tile.width(), h = tile.height();
    for (int y = area.top() / h * h; y <= area.bottom(); y += h)
        for (int x = area.left() / w * w; x <= area.right(); x += w)
            p.drawPixmap(x, y, tile);
}

// Tiles put together into one picture: every blit pays for the clip of the windows over the
// area, so a block of tiles costs about what one tile does. Small enough that the raster engine
// still draws it on the painting thread alone.
QPixmap TileBlock(const QPixmap& tile, int across, int down)
{
    if (tile.isNull())
        return tile;
    QPixmap block(tile.width() * across, tile.height() * down);
    QPainter p(&block);
    for (int y = 0; y < down; ++y)
        for (int x = 0; x < across; ++x)
            p.drawPixmap(x * tile.width(), y * tile.height(), tile);
    return block;
}

} // namespace

CMdiClient::CMdiClient(QWidget* parent) : QMdiArea(parent)
{
    setObjectName(QString::number(res::ID_MDI_CLIENT));
    setViewMode(QMdiArea::SubWindowView);
    // Windows that reach past the area (it shrank, or they were cascaded larger) stay within
    // reach: scroll bars show while any does.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void CMdiClient::SetBackgroundBitmap(uint32_t id)
{
    m_background = TileBlock(MakeBitmap(id), 4, 2);
    viewport()->update();
}

void CMdiClient::SetLogoBitmap(uint32_t id)
{
    // Drawn at the first paint that shows it: a page's windows usually cover it, and its bold
    // font is a font the start would load for nothing.
    m_logoId = id;
    m_logo = QPixmap();
    viewport()->update();
}

void CMdiClient::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    PaintRectByRect(p, e->region(), [&](const QRect& r) {
        if (!m_background.isNull())
            DrawTiles(p, r, m_background);
        else
            p.fillRect(r, palette().dark());
    });
    if (m_logoId != 0 && e->region().intersects(QRect(kLogoAt, kLogoSize))) {
        if (m_logo.isNull())
            m_logo = MakeBitmap(m_logoId);
        p.drawPixmap(kLogoAt, m_logo);
    }
}

void CMdiClient::showEvent(QShowEvent* e)
{
    // Its windows have shown before the area's own event.
    QMdiArea::showEvent(e);
    m_shownOnce = true;
}

bool CMdiClient::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ChildAdded)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(e)->child()))
            KeepNormalRect(*sub);
    return QMdiArea::viewportEvent(e);
}

QRect CMdiClient::ArrangedArea()
{
    // Arranged windows fit the area, so its scroll bars go: they are laid out in the whole of it,
    // from its origin.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    return QRect(QPoint(0, 0), maximumViewportSize());
}

void CMdiClient::Cascade()
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : subWindowList(QMdiArea::StackingOrder))
        if (w->isVisible() && !w->isMinimized())
            windows.push_back(w);
    if (windows.isEmpty())
        return;
    // The area's own cascade gives each window the size it hints, which a chart leaves to its
    // frame: a title bar alone.
    const QRect area = ArrangedArea();
    const int step = std::max(8, style()->pixelMetric(QStyle::PM_TitleBarHeight) +
                                     style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
    // Steps down a third of the area at most; further windows start again at the top.
    const int steps = std::min(int(windows.size()), std::max(1, area.height() / (3 * step)) + 1);
    const QSize size(area.width() - (steps - 1) * step, area.height() - (steps - 1) * step);
    for (int i = 0; i < int(windows.size()); ++i) {
        QMdiSubWindow* window = windows[i];
        if (window->isMaximized())
            window->showNormal();
        const int at = (i % steps) * step;
        window->setGeometry(QRect(QPoint(at, at), size.expandedTo(window->minimumSizeHint())));
        window->raise();
    }
}

void CMdiClient::Tile(bool horizontal)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : subWindowList())
        if (w->isVisible() && !w->isMinimized())
            windows.push_back(w);
    if (windows.isEmpty())
        return;
    const QRect area = ArrangedArea();
    // A grid, as the system's MDI tiling lays it: sqrt(n) rows by n / rows columns (the other way
    // round when horizontal), filled column by column; the last column takes the windows left
    // over, the last window of a column and the last column the pixels left over. So four
    // windows make two by two, and two or three lie side by side (one above the other).
    const int n = int(windows.size());
    int rows = std::max(1, int(std::sqrt(double(n))));
    int columns = n / rows;
    if (horizontal)
        std::swap(rows, columns);
    const int width = area.width() / columns;
    int placed = 0;
    for (int c = 0; c < columns; ++c) {
        const int inColumn = c == columns - 1 ? n - placed : rows;
        const int height = area.height() / inColumn;
        const int w = c == columns - 1 ? area.width() - c * width : width;
        for (int r = 0; r < inColumn; ++r, ++placed) {
            QMdiSubWindow* window = windows[placed];
            if (window->isMaximized())
                window->showNormal();
            window->setGeometry(c * width, r * height, w, r == inColumn - 1 ? area.height() - r * height : height);
        }
    }
}

void CMdiClient::ArrangeIcons()
{
    int x = 0;
    const int bottom = viewport()->height();
    for (QMdiSubWindow* w : subWindowList()) {
        if (!w->isMinimized())
            continue;
        const QSize s = w->size();
        w->move(x, bottom - s.height());
        x += s.width();
    }
}

CMdiHost::CMdiHost(QWidget* parent) : QWidget(parent)
{
    m_client = new CMdiClient(this);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QString::number(res::ID_WORKSPACE_TABS));
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
}

void CMdiHost::SetIndicatorStrip(QWidget* strip)
{
    m_strip = strip;
    if (strip)
        strip->setParent(this);
    Relayout();
}

void CMdiHost::SetFullScreen(bool on)
{
    // A strip its command hid stays hidden; a shown one is away only while full screen lasts.
    if (on && m_strip && !m_strip->isHidden()) {
        m_strip->hide();
        m_stripAside = true;
    } else if (!on && std::exchange(m_stripAside, false) && m_strip) {
        m_strip->show();
    }
    Relayout();
}

void CMdiHost::resizeEvent(QResizeEvent*)
{
    Relayout();
}

void CMdiHost::Relayout()
{
    const int tab = CMdiClient::TabRowHeight(logicalDpiY());
    // Hidden by its command, not merely because the window is not shown yet.
    const bool strip = m_strip && !m_strip->isHidden();
    const int a = strip ? m_strip->width() : 0;
    // As tall as the MDI area: the page tabs below stay reachable from the first one.
    if (strip)
        m_strip->setGeometry(0, 0, a, height() - tab);
    m_tabs->setGeometry(0, height() - tab, width(), tab);
    m_client->setGeometry(a, 0, width() - a, height() - tab);
}

} // namespace kh
