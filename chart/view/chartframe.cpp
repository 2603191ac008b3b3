#include "chart/view/chartframe.h"

#include <QCloseEvent>
#include <QIODevice>
#include <QVBoxLayout>

#include "chart/view/chartlock.h"
#include "platform/msgbox.h"

namespace kh {

namespace {

sWindowPlacement PlacementOf(const QWidget& w, bool maximized, bool minimized)
{
    sWindowPlacement p;
    p.showCmd = maximized ? kShowMaximized : minimized ? kShowMinimized : kShowNormal;
    const QRect r = w.normalGeometry().isValid() ? w.normalGeometry() : w.geometry();
    p.left = r.left();
    p.top = r.top();
    p.right = r.left() + r.width();
    p.bottom = r.top() + r.height();
    return p;
}

void ApplyPlacement(QWidget& w, const sWindowPlacement& p)
{
    if (p.right > p.left && p.bottom > p.top)
        w.setGeometry(p.left, p.top, p.right - p.left, p.bottom - p.top);
    if (p.showCmd == kShowMaximized)
        w.showMaximized();
    else if (p.showCmd == kShowMinimized)
        w.showMinimized();
}


} // namespace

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

namespace {

// What both frames do with their record, apart from the kind of window they are.
bool SaveFrame(const QWidget& w, CChartView& view, QIODevice& file)
{
    return WritePlacement(file, PlacementOf(w, w.isMaximized(), w.isMinimized())) && view.Save(file);
}

bool LoadFramePlacement(QWidget& w, QIODevice& file)
{
    sWindowPlacement p;
    if (!ReadPlacement(file, p))
        return false;
    ApplyPlacement(w, p);
    return true;
}

bool LoadFrame(QWidget& w, CChartView& view, QIODevice& file, int version, QString& error)
{
    sWindowPlacement p;
    if (!ReadPlacement(file, p)) {
        error = QStringLiteral("The chart window record is cut short.");
        return false;
    }
    if (!view.Load(file, version)) {
        error = view.LoadError();
        return false;
    }
    error.clear();
    ApplyPlacement(w, p);
    ApplyCaption(w, view.CaptionShown());
    return true;
}

// False when the chart is locked: the close is refused with the box.
bool CloseChart(QWidget& w, CChartView& view, IChartFrameHost& host, bool closingWithWorkspace)
{
    if (!MayCloseChart(view, closingWithWorkspace)) {
        MessageBox(&w, QStringLiteral("You cannot close locked chart"), QString(), MB_OK);
        return false;
    }
    if (!view.MovedAway())
        view.RemoveAllObjects();
    host.RemoveWindowFromPage(&w);
    return true;
}

} // namespace

// ---------------------------------------------------------------- CChartFrame

CChartFrame::CChartFrame(IChartViewHost& viewHost, IChartFrameHost& frameHost, QWidget* parent)
    : QMdiSubWindow(parent), m_frameHost(frameHost), m_view(new CChartView(viewHost, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_view);
    connect(m_view, &CChartView::titleChanged, this, &QWidget::setWindowTitle);
}

bool CChartFrame::SavePlacement(QIODevice& file) const
{
    return WritePlacement(file, PlacementOf(*this, isMaximized(), isMinimized()));
}

bool CChartFrame::LoadPlacement(QIODevice& file)
{
    return LoadFramePlacement(*this, file);
}

bool CChartFrame::Save(QIODevice& file) const
{
    return SaveFrame(*this, *m_view, file);
}

bool CChartFrame::Load(QIODevice& file, int version)
{
    return LoadFrame(*this, *m_view, file, version, m_loadError);
}

void CChartFrame::closeEvent(QCloseEvent* e)
{
    if (!CloseChart(*this, *m_view, m_frameHost, m_closingWithWorkspace)) {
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

// ---------------------------------------------------------------- CChartFrameFloat

CChartFrameFloat::CChartFrameFloat(IChartViewHost& viewHost, IChartFrameHost& frameHost, QWidget* parent)
    : QWidget(parent, Qt::Window), m_frameHost(frameHost), m_view(new CChartView(viewHost, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_view->SetFloating(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &CChartView::titleChanged, this, &QWidget::setWindowTitle);
}

bool CChartFrameFloat::SavePlacement(QIODevice& file) const
{
    return WritePlacement(file, PlacementOf(*this, isMaximized(), isMinimized()));
}

bool CChartFrameFloat::LoadPlacement(QIODevice& file)
{
    return LoadFramePlacement(*this, file);
}

bool CChartFrameFloat::Save(QIODevice& file) const
{
    return SaveFrame(*this, *m_view, file);
}

bool CChartFrameFloat::Load(QIODevice& file, int version)
{
    return LoadFrame(*this, *m_view, file, version, m_loadError);
}

void CChartFrameFloat::closeEvent(QCloseEvent* e)
{
    // The same lock check as the MDI frame: a locked chart must not be closed by floating it first.
    if (!CloseChart(*this, *m_view, m_frameHost, m_closingWithWorkspace)) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

} // namespace kh
