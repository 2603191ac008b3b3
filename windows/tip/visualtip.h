#pragma once
// The visual tip: a small tool window over the page tabs that shows a page's thumbnail while the
// mouse moves over that page's tab; a click on the picture switches to the page. It hides itself
// one second after the last hover report. One for the application; UI thread.

#include <functional>

#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace kh {

class CVisualTipView : public QWidget {
    Q_OBJECT
public:
    explicit CVisualTipView(QWidget* parent = nullptr);
    // A copy of the page's picture (a page deleted meanwhile leaves nothing behind).
    void SetImage(const QPixmap& image, int pageIndex);
    const QPixmap& Image() const { return m_image; }
    int PageIndex() const { return m_page; }

    std::function<void(int page)> switchPage;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QPixmap m_image;
    int m_page = -1;
};

class CVisualTipFrame : public QWidget {
    Q_OBJECT
public:
    explicit CVisualTipFrame(QWidget* owner);
    // Shows the tip and (re)starts its one-second timer.
    void ShowTip();
    void HideTip();
    CVisualTipView& View() { return *m_view; }
    bool TimerActive() const { return m_timer.isActive(); }
    // The frame's outer size beyond its client area.
    QSize Extra() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    CVisualTipView* m_view;
    QTimer m_timer;
};

// The tip's outer geometry: its client area 200 pixels wide with the proportions of the main
// client area (screen rectangle), its left at the tab's left, its bottom on the client area's
// bottom edge; `extra` is the frame's size beyond its client.
QRect VisualTipGeometry(const QRect& mainClient, int tabLeft, const QSize& extra);

// One hover report of the page tab bar: the tab under the mouse (-1: none), its rectangle in
// the bar, the bar's tab count and selected tab, and each page's picture.
struct sTabHover {
    int tab = -1;
    QRect tabRect;
    int count = 0;
    int selected = -1;
};

// Drives the tip from a hover report: hidden for no tab, the last ("+") tab or the selected one;
// else placed over the tab and shown when the page has a picture.
void OnPageTabHover(CVisualTipFrame& tip, const sTabHover& hover, const QRect& mainClient,
                    const std::function<QPixmap(int page)>& picture);

} // namespace kh
