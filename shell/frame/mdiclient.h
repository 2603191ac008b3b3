#pragma once
// The MDI client of the main window: the tiled background with the logo, and below it the row
// of page tabs, whose height follows the screen's DPI.

#include <QMdiArea>
#include <QPixmap>

class QTabBar;

namespace kh {

class CMdiClient : public QMdiArea {
    Q_OBJECT
public:
    explicit CMdiClient(QWidget* parent = nullptr);

    void SetBackgroundBitmap(uint32_t id);
    void SetLogoBitmap(uint32_t id);
    // The height of the page tab row: DPI x 20 / 96, truncated.
    static int TabRowHeight(double dpi) { return int(dpi * 20.0 / 96.0); }

    // Window arrangement of the Window menu. Cascade: the shown windows a title bar apart, the
    // front one last, each as large as the area leaves below its step.
    void Cascade();
    // A grid of the shown windows; `horizontal`: up to three lie one above the other, each as
    // wide as the client (not horizontal: side by side); four make two by two.
    void Tile(bool horizontal);
    void ArrangeIcons();
    // Until the area first shows (with the main window), every window a page opened waits to show.
    bool ShownOnce() const { return m_shownOnce; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // Every window that joins the area keeps its normal rectangle for its placement.
    bool viewportEvent(QEvent* e) override;

private:
    // Where arranged windows go: the area without its scroll bars, scrolled back to its origin.
    QRect ArrangedArea();

    QPixmap m_background;
    uint32_t m_logoId = 0;
    QPixmap m_logo;  // made when first shown
    bool m_shownOnce = false;
};

// The central widget of the main window: the MDI client above the page tabs.
class CMdiHost : public QWidget {
    Q_OBJECT
public:
    explicit CMdiHost(QWidget* parent = nullptr);
    CMdiClient* Client() const { return m_client; }
    QTabBar* Tabs() const { return m_tabs; }
    // Room on the left for the indicator toolbar's strip.
    void SetIndicatorStrip(QWidget* strip);
    // In full screen the MDI area and the tabs fill the host: the strip steps aside, and comes
    // back after as it was.
    void SetFullScreen(bool on);
    void Relayout();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    CMdiClient* m_client;
    QTabBar* m_tabs;
    QWidget* m_strip = nullptr;
    bool m_stripAside = false;
};

} // namespace kh
