#pragma once
// The two homes of a chart view: an MDI child of the main window and a floating top-level
// window. Both hold their view, write and read the window placement in front of the chart record,
// pass cursor syncs and refreshes to the view, and decide whether the chart may close.

#include <cstdint>
#include <functional>

#include <QMdiSubWindow>
#include <QWidget>

#include "chart/view/chartview.h"

class QIODevice;

namespace kh {

// The 44-byte placement record in front of each chart record of a page file: length 44, flags,
// show command, minimised and maximised positions, the normal rectangle.
struct sWindowPlacement {
    uint32_t length = 44;
    uint32_t flags = 0;
    uint32_t showCmd = 1;
    int32_t minX = -1, minY = -1;
    int32_t maxX = -1, maxY = -1;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
static_assert(sizeof(sWindowPlacement) == 44);

// Show commands of the placement.
enum : uint32_t { kShowNormal = 1, kShowMinimized = 2, kShowMaximized = 3 };

// The placement of a window as it stands (its normal rectangle when maximised or minimised), and
// a placement applied to a window (edges clamped; an empty rectangle keeps the geometry).
sWindowPlacement PlacementOf(const QWidget& w, bool maximized, bool minimized);
void ApplyPlacement(QWidget& w, const sWindowPlacement& p);
// The toolkit hands out no rectangle a maximised or minimised MDI window comes back to: from
// here on the window keeps the one it had when last neither, and PlacementOf takes it as its
// normal rectangle (the MDI area calls this for every window it takes).
void KeepNormalRect(QMdiSubWindow& w);

bool WritePlacement(QIODevice& file, const sWindowPlacement& p);
// False on a short read; the length field is set to 44 whatever the file held.
bool ReadPlacement(QIODevice& file, sWindowPlacement& p);
// The placement of a window as it is now, and a placement applied to a window.
sWindowPlacement PlacementOf(const QWidget& w, bool maximized, bool minimized);
void ApplyPlacement(QWidget& w, const sWindowPlacement& p);

// What frames ask of the workspace that lists them.
class IChartFrameHost {
public:
    // The frame leaves the page's list of windows.
    virtual void RemoveWindowFromPage(QWidget* frame) {}
    // The frame became active (the layers window follows) or stopped being it.
    virtual void SetLayersView(CChartView* view) {}
    virtual void ClearLayersView() {}
    // The MDI area has not shown yet: its windows first show all at once, with the main window.
    virtual bool AreaShowingFirstTime() const { return false; }

protected:
    ~IChartFrameHost() = default;
};

// What both homes share: the view, the frame record (the placement, then the chart record),
// cursor syncs and refreshes passed to the view, and the rule for closing.
class CChartHome {
public:
    CChartView& View() { return *m_view; }
    void SyncCursor(FILETIME barTime, const CChartView* sender)
    {
        if (sender != m_view)
            m_view->ShowSyncedCursor(barTime);
    }
    // The placement only; the chart record follows it in the page file (Load reads both).
    bool SavePlacement(QIODevice& file) const;
    // The frame record of a page file: the placement, then the chart record. Load applies the
    // placement and the caption only when the whole record is good; LoadError() says why not.
    bool Save(QIODevice& file) const;
    bool Load(QIODevice& file, int version);
    QString LoadError() const { return m_loadError; }
    // The workspace closes all its windows: locked charts close too.
    void SetClosingWithWorkspace(bool on) { m_closingWithWorkspace = on; }

protected:
    CChartHome(QWidget& window, IChartFrameHost& frameHost, CChartView* view);
    ~CChartHome() = default;
    // The chart lets go of its objects and leaves the page; false when it is locked (the close
    // is refused with the box).
    bool Close();

    IChartFrameHost& m_frameHost;
    CChartView* m_view;

private:
    QWidget& m_window;
    bool m_closingWithWorkspace = false;
    QString m_loadError;
};

class CChartFrame : public QMdiSubWindow, public CChartHome {
    Q_OBJECT
public:
    CChartFrame(IChartViewHost& viewHost, IChartFrameHost& frameHost, QWidget* parent = nullptr);

    bool Moved() const { return m_moved; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool ShowsBehindActive() const;

    bool m_moved = false;
    bool m_shownOnce = false;
    bool m_titleHeld = false;
};

// A top-level window owned by `parent` (the main window): it stays above its owner, as the
// window manager keeps a transient window above the one it belongs to, and goes with it.
class CChartFrameFloat : public QWidget, public CChartHome {
    Q_OBJECT
public:
    CChartFrameFloat(IChartViewHost& viewHost, IChartFrameHost& frameHost, QWidget* parent = nullptr);

    // Mapped before its owner, the window manager would not keep it above the owner (openbox
    // does not): until the owner shows, a show waits for it.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool m_showWithOwner = false;
};

// A locked chart may be closed by the account that locked it only (or with its workspace).
bool MayCloseChart(const CChartView& view, bool closingWithWorkspace);

} // namespace kh
