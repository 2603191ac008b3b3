#pragma once
// The market watch: an MDI child of the page showing symbols as 120 x 120 tiles on a grid, each
// with the symbol's open, high, low, last, change percent and net change and a small candle of
// the day, green or red by the sign of the day's change. Tiles follow their symbol's ticker
// proxy; the proxies' events may come on any thread and are paced to the view's thread, which
// then repaints the tiles that changed (and what they overlap), never the whole grid.
//
// Page record (section 1): the placement (44 bytes), then from page version 25 the tiles (u32
// count, 72 bytes each: i32 x, i32 y, 32 UTF-16 units of the name) and from version 31 the
// caption flag (u32).

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <QImage>
#include <QMdiSubWindow>
#include <QRegion>

#include "chart/view/chartframe.h"
#include "core/kit/kvobject.h"
#include "core/tickers/tickerproxy.h"
#include "windows/kit/pacedlistener.h"
#include "windows/kit/pagewindows.h"
#include "windows/quotes/quotekit.h"

namespace kh {

inline constexpr int kMarketWatchSection = 1;
inline constexpr int kTileSize = 120;
// Tiles of one window (each a live symbol): a record with more is damage, not a window, and so
// the window takes no more.
inline constexpr uint32_t kMostMarketWatchTiles = 1000;

// One tile: its place and its symbol's proxy; relays the proxy's events to its subscribers.
class CMWItem final : public CKVObject {
public:
    CMWItem(int x, int y) { SetPosition(x, y); }
    // Leaves the previous proxy and subscribes to this one: to the last price only, which every
    // price and snapshot carries; a new high or low comes with it and is read when painted.
    void Bind(const CTickerProxyPtr& proxy);
    void OnNotify(CKVObjectPtr sender, uint32_t lo, uint32_t hi, uintptr_t p1, uintptr_t p2) override;

    void SetPosition(int x, int y);
    int X() const { return m_x; }
    int Y() const { return m_y; }
    int Column() const { return m_x / kTileSize; }
    int Row() const { return m_y / kTileSize; }
    const CTickerProxyPtr& Proxy() const { return m_proxy; }
    QString Name() const { return m_proxy ? m_proxy->GetSymbolName() : m_name; }

    // Where the tile drew (or will draw) its pixels: its square and the selection frame around
    // it, widened by texts longer than it. Kept by the view, measured when the texts change.
    const QRect& Extent() const { return m_extent; }
    void SetExtent(const QRect& r) { m_extent = r; }

private:
    int m_x = 0, m_y = 0;
    CTickerProxyPtr m_proxy;
    QString m_name;
    QRect m_extent;
};

using CMWItemPtr = std::shared_ptr<CMWItem>;

// Paints the tiles into `image` (the view's back buffer), the selected one framed: the whole
// image, or only `region` of it (the tiles whose extents meet it, clipped to it).
void PaintMarketWatch(QImage& image, const std::vector<CMWItemPtr>& tiles, const CMWItem* selected,
                      const QRegion& region = {});
// The extent of a tile with its texts as they are now, within its bound: the most a tile's
// texts may reach, beyond which it draws nothing.
QRect MeasureTile(const CMWItem& tile);
QRect TileBound(const CMWItem& tile);

class CMarketWatchView : public QWidget {
    Q_OBJECT
public:
    enum : uint32_t {
        kOpenChart = 32948,
        kHideCaption = 32982,
        kChangeSymbol = 32949,
        kAddToRow = 32951,
        kAddSymbol = 32953,
        kDeleteSymbol = 32954,
    };

    CMarketWatchView(IWindowHost& host, QWidget* parent);
    ~CMarketWatchView() override;

    // A tile of the name at (x, y); false when the name gets no proxy.
    bool AddTile(const QString& name, int x, int y);
    // "Add Symbol To This Row" and "Add Symbol" after the dialog; refused with a message when
    // the window holds kMostMarketWatchTiles.
    bool AddToRow(const QString& name);
    bool AddAfterLast(const QString& name);
    void DeleteSelected();
    void ReplaceSymbol(const QString& oldName, const QString& newName);
    void OnCommand(uint32_t command);
    void Select(const CMWItem* tile);
    void ClearTiles();

    const std::vector<CMWItemPtr>& Tiles() const { return m_tiles; }
    const CMWItem* Selected() const { return m_selected.get(); }
    // What the view shows: its back buffer as the last paints left it.
    const QImage& ShownImage() const { return m_buffer; }
    const std::shared_ptr<CPacedListener>& Listener() const { return m_listener; }
    bool CaptionShown() const { return m_caption; }
    void SetCaptionShown(bool shown);

Q_SIGNALS:
    void CaptionChanged(bool shown);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    CMWItemPtr TileAt(QPoint p) const;
    CTickerProxyPtr ProxyOf(const QString& name) const;
    bool Ask(QString& ticker);
    // False, and the user told, when the window holds as many tiles as a page opens.
    bool RoomForTile();
    // The tiles whose prices changed: each repaints where it was and where it is now.
    void ApplyTileEvents(const CPacedListener::Pending& pending);
    void Measure(CMWItem& tile) const;

    IWindowHost& m_host;
    std::vector<CMWItemPtr> m_tiles;
    CMWItemPtr m_selected;
    std::shared_ptr<CPacedListener> m_listener;
    bool m_caption = true;
    QImage m_buffer;
};

class CMarketWatchFrame : public QMdiSubWindow, public IPageWindow {
    Q_OBJECT
public:
    explicit CMarketWatchFrame(IWindowHost& host, QWidget* parent = nullptr);

    CMarketWatchView& View() { return *m_view; }
    // "EURUSD" at (0,0), "MICEX" at (120,0), "LKOH" at (0,120).
    void AddDefaultTiles();
    bool ReadState(QIODevice& file, uint32_t version);
    bool WriteState(QIODevice& file) const override;
    int PageSection() const override { return kMarketWatchSection; }

private:
    CMarketWatchView* m_view;
    sKeptPlacement m_placement;
};

// A window with the default tiles; null, and the user told, when the page holds as many as it
// opens (RoomForPageWindow).
CMarketWatchFrame* OpenMarketWatch(IWindowHost& host);

} // namespace kh
