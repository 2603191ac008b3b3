#include "chart/view/chartframe.h"

#include <QCloseEvent>
#include <QIODevice>
#include <QMdiArea>
#include <QVBoxLayout>

#include <utility>

#include "chart/view/chartlock.h"
#include "resources/icons/icons.h"
#include "platform/msgbox.h"
#include "platform/placedrect.h"

namespace kh {

namespace {

constexpr char kNormalRect[] = "khNormalRect";
const QString kKeeperName = QStringLiteral("NormalRectKeeper");

// Writes the window's rectangle down as it leaves the normal state: the state has changed then,
// the rectangle not yet (the MDI window sets it after). The MDI window's own corrections of its
// state come as overrides, some after the rectangle changed: they are not a change of state.
class CNormalRectKeeper : public QObject {
public:
    explicit CNormalRectKeeper(QWidget& w) : QObject(&w)
    {
        setObjectName(kKeeperName);
        w.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        constexpr Qt::WindowStates kAway = Qt::WindowMaximized | Qt::WindowMinimized;
        if (e->type() != QEvent::WindowStateChange)
            return false;
        const auto* change = static_cast<QWindowStateChangeEvent*>(e);
        if (!change->isOverride() && !(change->oldState() & kAway))
            watched->setProperty(kNormalRect, static_cast<QWidget*>(watched)->geometry());
        return false;
    }
};

} // namespace

void KeepNormalRect(QMdiSubWindow& w)
{
    if (!w.findChild<QObject*>(kKeeperName, Qt::FindDirectChildrenOnly))
        new CNormalRectKeeper(w);
}

sWindowPlacement PlacementOf(const QWidget& w, bool maximized, bool minimized)
{
    sWindowPlacement p;
    p.showCmd = maximized ? kShowMaximized : minimized ? kShowMinimized : kShowNormal;
    const QRect kept = w.property(kNormalRect).toRect();
    const QRect r = w.normalGeometry().isValid() ? w.normalGeometry()
                    : (maximized || minimized) && kept.isValid() ? kept
                                                                 : w.geometry();
    p.left = r.left();
    p.top = r.top();
    p.right = r.left() + r.width();
    p.bottom = r.top() + r.height();
    return p;
}

void ApplyPlacement(QWidget& w, const sWindowPlacement& p)
{
    if (const QRect r = PlacedRect(p.left, p.top, p.right, p.bottom); !r.isNull())
        w.setGeometry(r);
    if (p.showCmd == kShowMaximized)
        w.showMaximized();
    else if (p.showCmd == kShowMinimized)
        w.showMinimized();
}

bool WritePlacement(QIODevice& file, const sWindowPlacement& p)
{
    sWindowPlacement out = p;
    out.length = 44;
    return file.write(reinterpret_cast<const char*>(&out), sizeof out) == qint64(sizeof out);
}

bool ReadPlacement(QIODevice& file, sWindowPlacement& p)
{
    sWindowPlacement in;
    if (file.read(reinterpret_cast<char*>(&in), sizeof in) != qint64(sizeof in))
        return false;
    in.length = 44;
    p = in;
    return true;
}

void ApplyCaption(QWidget& w, bool shown)
{
    const bool hasTitle = !w.windowFlags().testFlag(Qt::FramelessWindowHint);
    if (hasTitle == shown)
        return;
    const QRect g = w.geometry();
    const bool visible = w.isVisible();
    w.setWindowFlag(Qt::FramelessWindowHint, !shown);
    w.setGeometry(g);
    if (visible)
        w.show();
}

bool MayCloseChart(const CChartView& view, bool closingWithWorkspace)
{
    return closingWithWorkspace || !IsChartLocked(view);
}

// ---------------------------------------------------------------- CChartHome

bool CChartHome::SavePlacement(QIODevice& file) const
{
    return WritePlacement(file, PlacementOf(m_window, m_window.isMaximized(), m_window.isMinimized()));
}

bool CChartHome::Save(QIODevice& file) const
{
    return SavePlacement(file) && m_view->Record().Save(file);
}

bool CChartHome::Load(QIODevice& file, int version)
{
    sWindowPlacement p;
    if (!ReadPlacement(file, p)) {
        m_loadError = QStringLiteral("The chart window record is cut short.");
        return false;
    }
    if (!m_view->Record().Load(file, version)) {
        m_loadError = m_view->Record().LoadError();
        return false;
    }
    m_loadError.clear();
    ApplyPlacement(m_window, p);
    ApplyCaption(m_window, m_view->Look().captionShown);
    return true;
}

CChartHome::CChartHome(QWidget& window, IChartFrameHost& frameHost, CChartView* view)
    : m_frameHost(frameHost), m_view(view), m_window(window)
{
    // Our own icon, never the toolkit's, in the frame's corner and the task bar.
    window.setWindowIcon(icons::Program());
}

bool CChartHome::Close()
{
    if (!MayCloseChart(*m_view, m_closingWithWorkspace)) {
        MessageBox(&m_window, QStringLiteral("You cannot close locked chart"), QString(), MB_OK);
        return false;
    }
    if (!m_view->MovedAway())
        m_view->RemoveAllObjects();
    m_frameHost.RemoveWindowFromPage(&m_window);
    return true;
}

// ---------------------------------------------------------------- CChartFrame

CChartFrame::CChartFrame(IChartViewHost& viewHost, IChartFrameHost& frameHost, QWidget* parent)
    : QMdiSubWindow(parent), CChartHome(*this, frameHost, new CChartView(viewHost, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_view);
    connect(m_view, &CChartView::titleChanged, this, &QWidget::setWindowTitle);
}

void CChartFrame::closeEvent(QCloseEvent* e)
{
    if (!Close()) {
        e->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(e);
}

void CChartFrame::moveEvent(QMoveEvent* e)
{
    m_moved = true;
    QMdiSubWindow::moveEvent(e);
}

void CChartFrame::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange || e->type() == QEvent::WindowStateChange) {
        if (isActiveWindow() && (windowState() & Qt::WindowActive))
            m_frameHost.SetLayersView(m_view);
    }
    QMdiSubWindow::changeEvent(e);
}

// A subwindow takes the activation when it shows and when its chart does, and each activation
// makes every other window of the area work out its title bar again: a page of n charts, shown
// all at once with the main window, would do that n * n times to leave its front chart active.
// Shown behind the active one then, the frame is disabled for those two steps, which leaves the
// activation to the front chart alone.
bool CChartFrame::ShowsBehindActive() const
{
    const QMdiArea* area = mdiArea();
    return area && isEnabled() && m_frameHost.AreaShowingFirstTime() && area->activeSubWindow() &&
           area->activeSubWindow() != this;
}

bool CChartFrame::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != m_view || e->type() != QEvent::Show || !ShowsBehindActive())
        return QMdiSubWindow::eventFilter(watched, e);
    setEnabled(false);
    const bool done = QMdiSubWindow::eventFilter(watched, e);
    setEnabled(true);
    return done;
}

// Until the frame first shows, its title stays out of the subwindow's title bar: the subwindow
// works out the regions of its resize edges at every resize, at the show and at the activation,
// each time eliding (shaping) the title it knows, and none of that depends on the text. The
// title bar takes the title once the frame has shown, before anything is painted.
bool CChartFrame::event(QEvent* e)
{
    if (e->type() == QEvent::WindowTitleChange && !m_shownOnce) {
        m_titleHeld = true;
        return true;
    }
    return QMdiSubWindow::event(e);
}

void CChartFrame::showEvent(QShowEvent* e)
{
    m_shownOnce = true;
    if (!ShowsBehindActive()) {
        QMdiSubWindow::showEvent(e);
    } else {
        setEnabled(false);
        QMdiSubWindow::showEvent(e);
        setEnabled(true);
    }
    if (std::exchange(m_titleHeld, false)) {
        QEvent title(QEvent::WindowTitleChange);
        QMdiSubWindow::event(&title);
    }
}

// ---------------------------------------------------------------- CChartFrameFloat

namespace {

// A dialog's type makes the window transient for its owner; the buttons are a frame window's.
constexpr Qt::WindowFlags kFloatingFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

} // namespace

CChartFrameFloat::CChartFrameFloat(IChartViewHost& viewHost, IChartFrameHost& frameHost, QWidget* parent)
    : QWidget(parent, parent ? kFloatingFlags : Qt::WindowFlags(Qt::Window)),
      CChartHome(*this, frameHost, new CChartView(viewHost, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_view->SetFloating(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &CChartView::titleChanged, this, &QWidget::setWindowTitle);
}

void CChartFrameFloat::setVisible(bool visible)
{
    QWidget* owner = parentWidget();
    if (visible && owner && !owner->isVisible()) {
        if (!m_showWithOwner)
            owner->installEventFilter(this);
        m_showWithOwner = true;
        return;
    }
    if (!visible && m_showWithOwner) {
        m_showWithOwner = false;
        owner->removeEventFilter(this);
    }
    QWidget::setVisible(visible);
}

bool CChartFrameFloat::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == parentWidget() && e->type() == QEvent::Show && m_showWithOwner) {
        watched->removeEventFilter(this);
        // After the owner's own mapping, unless hidden or closed meanwhile.
        QMetaObject::invokeMethod(this, [this] {
            if (std::exchange(m_showWithOwner, false))
                QWidget::setVisible(true);
        }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, e);
}

void CChartFrameFloat::closeEvent(QCloseEvent* e)
{
    // The same lock check as the MDI frame: a locked chart must not be closed by floating it first.
    if (!Close()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

} // namespace kh
