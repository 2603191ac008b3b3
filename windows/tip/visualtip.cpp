/*
 * Shows a page's picture in a small tool window at the bottom of the main client area. Each hover
 * report goes through OnPageTabHover, which either hides the tip or sizes, places and fills it,
 * then shows it if there is a picture. Showing restarts a single-shot timer, so the tip stays
 * while reports keep coming.
 */
#include "windows/tip/visualtip.h"

#include <cmath>

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kh {

CVisualTipView::CVisualTipView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VisualTipView"));
    // The picture covers what it covers; the rest is never erased.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CVisualTipView::SetImage(const QPixmap& image, int pageIndex)
{
    // The index is kept with the picture, so a click switches to the page that was drawn.
    // Repainting is left to the caller.
    m_image = image;
    m_page = pageIndex;
}

void CVisualTipView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, m_image);
}

void CVisualTipView::mousePressEvent(QMouseEvent* e)
{
    // The callback may be unset, and calling an empty std::function throws.
    if (e->button() == Qt::LeftButton && switchPage)
        switchPage(m_page);
}

CVisualTipFrame::CVisualTipFrame(QWidget* owner) : QWidget(owner, Qt::Tool), m_view(new CVisualTipView(this))
{
    setObjectName(QStringLiteral("VisualTip"));
    setWindowTitle(QStringLiteral("Workspace"));
    m_timer.setSingleShot(true);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CVisualTipFrame::HideTip);
}

void CVisualTipFrame::ShowTip()
{
    show();
    m_timer.start();
}

void CVisualTipFrame::HideTip()
{
    m_timer.stop();
    hide();
}

QSize CVisualTipFrame::Extra() const
{
    // Before the window is first shown the decoration may not be known yet, and the result is then
    // 0 x 0.
    const QRect outer = frameGeometry();
    return {std::max(0, outer.width() - width()), std::max(0, outer.height() - height())};
}

// The user cannot close the tip.
void CVisualTipFrame::closeEvent(QCloseEvent* e) { e->ignore(); }

// No layout manages the view, so it is fitted to the client area here.
void CVisualTipFrame::resizeEvent(QResizeEvent*) { m_view->setGeometry(rect()); }

QRect VisualTipGeometry(const QRect& mainClient, int tabLeft, const QSize& extra)
{
    // A client area without width or height has no proportions: the tip is square then.
    const bool empty = mainClient.width() <= 0 || mainClient.height() <= 0;
    // A client area of 1000 x 500 with its top at 100 gives r = 2, h = 100 and bottom = 600; with
    // an extra of 8 x 30 the outer rectangle starts at y = 470 and measures 208 x 130.
    const double r = empty ? 1.0 : double(mainClient.width()) / mainClient.height();
    const int h = int(std::trunc(200.0 / r));
    const int bottom = mainClient.top() + mainClient.height();
    return {mainClient.left() + tabLeft, bottom - h - extra.height(), 200 + extra.width(), h + extra.height()};
}

void OnPageTabHover(CVisualTipFrame& tip, const sTabHover& hover, const QRect& mainClient,
                    const std::function<QPixmap(int page)>& picture)
{
    if (hover.tab < 0 || hover.tab == hover.count - 1 || hover.tab == hover.selected) {
        tip.HideTip();
        return;
    }
    const QSize extra = tip.Extra();
    const QRect outer = VisualTipGeometry(mainClient, hover.tabRect.left(), extra);
    // The frame's outer corner moves; the client area is 200 x h inside it.
    tip.resize(outer.width() - extra.width(), outer.height() - extra.height());
    tip.move(outer.topLeft());
    const QPixmap image = picture ? picture(hover.tab) : QPixmap();
    tip.View().SetImage(image, hover.tab);
    tip.View().update();
    // Without a picture the timer is not restarted either, so a tip already up goes when its
    // second ends.
    if (!image.isNull())
        tip.ShowTip();
}

} // namespace kh
