// The mouse side of the chart view: hover and cross-hair, selection, the drags of objects, panes,
// splitters, the time axis and price strips, placing a drawing tool, the pips meter, crop clicks,
// the corner buttons, tooltips, context menus, the wheel and the "Show on hold" scroll bar.

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include "chart/model/basedata.h"
#include "chart/model/chartobject.h"
#include "chart/model/chartservices.h"
#include "chart/model/kinds.h"
#include "chart/model/drawingtool.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartlock.h"
#include "chart/view/chartview.h"
#include "chart/view/mousecontroller.h"
#include "platform/msgbox.h"

namespace kh {

// ---------------------------------------------------------------- sums

sChartMouse::sChartMouse() = default;
sChartMouse::~sChartMouse() = default;

IDrawingTool* CMouseController::PendingDrawingTool() const { return dynamic_cast<IDrawingTool*>(m_v.m_pendingTool.get()); }

bool CMouseController::PendingToolSpansPanes() const
{
    return m_v.m_pendingTool && (m_v.m_host.Factory().KindFlags(*m_v.m_pendingTool) & kKindSpansPanes);
}

int PipsCount(float anchor, float moving, int digits)
{
    if (digits < 0 || digits > 6)
        return 0;
    const double v = std::abs(double(moving) - double(anchor)) * std::pow(10.0, digits) + 0.5555556;
    return v < double(INT32_MAX) ? int(v) : INT32_MAX;
}

int WheelBars(int angleDelta) { return angleDelta / 20; }

int CropOffset(int bar, int capacity, int extraLeftBars)
{
    return std::min(chartcmd::CropOffset(bar, capacity), std::max(3, capacity - extraLeftBars - 10));
}

int ScrollBarOffset(int code, int offset, int position, int page, int barCount)
{
    switch (code) {
    case kLineLeft: return offset - 5;
    case kLineRight: return offset + 5;
    case kPageLeft: return offset - page;
    case kPageRight: return offset + page;
    case kThumbTrack: return position + page - barCount;
    default: return offset;
    }
}

namespace {

constexpr int kHelpContextCommand = 15;
constexpr int kHelpContext = 102;
constexpr uint32_t kVerticalLineCommand = 32970;
constexpr uint32_t kHorizontalLineCommand = 32876;
constexpr uint64_t kShownFor = 3ull * kFileTimePerSecond;

// The view's interaction modes and scroll-bar mode, by their short names.
constexpr int kDragNone = CChartView::kDragNone;
constexpr int kDragTimeAxis = CChartView::kDragTimeAxis;
constexpr int kDragObject = CChartView::kDragObject;
constexpr int kDragPan = CChartView::kDragPan;
constexpr int kDragSplitter = CChartView::kDragSplitter;
constexpr int kDragScale = CChartView::kDragScale;
constexpr int kDragPaneMove = CChartView::kDragPaneMove;
constexpr int kDragLink = CChartView::kDragLink;
constexpr int kScrollBarOnHold = CChartView::kScrollBarOnHold;

// An indicator proper: neither the main series nor a drawing tool.
bool IsStudy(const CChartObject* o) { return o && o->IsIndicator() && !o->IsBaseData(); }

} // namespace

// ---------------------------------------------------------------- set-up

void CChartView::InitMouse()
{
    // Timer 1: only the "Show on hold" scroll bar uses it.
    m_mouse.timer = new QTimer(this);
    m_mouse.timer->setInterval(500);
    connect(m_mouse.timer, &QTimer::timeout, this, [this]() { m_mouseCtl.OnHoldTimer(); });
    m_mouse.timer->start();
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
        int code = kOtherCode;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = kLineLeft; break;
        case QAbstractSlider::SliderSingleStepAdd: code = kLineRight; break;
        case QAbstractSlider::SliderPageStepSub: code = kPageLeft; break;
        case QAbstractSlider::SliderPageStepAdd: code = kPageRight; break;
        case QAbstractSlider::SliderMove: code = kThumbTrack; break;
        default: break;
        }
        m_mouseCtl.OnHScroll(code, m_scrollBar->sliderPosition());
    });
}

void CMouseController::SetChartCursor(int id)
{
    m_v.m_mouse.cursor = id;
    switch (id) {
    case kCursorDrag: m_v.setCursor(Qt::ClosedHandCursor); break;
    case kCursorDrop: m_v.setCursor(Qt::DragMoveCursor); break;
    case kCursorSplitter: m_v.setCursor(Qt::SplitVCursor); break;
    case kCursorPlace: m_v.setCursor(Qt::SizeAllCursor); break;
    case kCursorSizeWE: m_v.setCursor(Qt::SizeHorCursor); break;
    case kCursorSizeNS: m_v.setCursor(Qt::SizeVerCursor); break;
    case kCursorSizeAll: m_v.setCursor(Qt::SizeAllCursor); break;
    case kCursorTool: m_v.setCursor(Qt::CrossCursor); break;
    default: m_v.unsetCursor(); break;
    }
}



CMouseController::eState CMouseController::State() const
{
    if (m_v.m_buttonDown)
        switch (m_v.m_interaction) {
        case CChartView::kDragObject:
        case CChartView::kDragSplitter:
        case CChartView::kDragPaneMove:
        case CChartView::kDragLink: return eState::Dragging;
        case CChartView::kDragTimeAxis:
        case CChartView::kDragScale: return eState::RubberBand;
        case CChartView::kDragPan: return eState::Scrolling;
        default: break;
        }
    return m_v.m_pendingTool ? eState::PlacingTool : eState::Idle;
}

// ---------------------------------------------------------------- regions

namespace {

struct Regions {
    GdiRect help, zero, symbol, link;
};

Regions RegionsOf(int right, int bottom, int strip)
{
    return {{right - 16, bottom - 14, right, bottom},
            {right - 32, bottom - 14, right - 16, bottom},
            {0, bottom - 14, 23, bottom},
            {right - strip, bottom - 19, right - strip + 32, bottom - 1}};
}

} // namespace

// ---------------------------------------------------------------- Qt events

bool CChartView::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        QString title;
        const QString text = m_mouseCtl.ToolTipAt(help->pos(), &title);
        if (title.isEmpty() && text.isEmpty()) {
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text.isEmpty() ? title : title + QLatin1Char('\n') + text, this);
        }
        return true;
    }
    return QWidget::event(e);
}

void CChartView::mouseMoveEvent(QMouseEvent* e)
{
    m_mouseCtl.OnMouseMove(int(e->position().x()), int(e->position().y()), e->modifiers().testFlag(Qt::ShiftModifier),
                m_buttonDown);
}

void CChartView::mousePressEvent(QMouseEvent* e)
{
    const int x = int(e->position().x()), y = int(e->position().y());
    if (e->button() == Qt::LeftButton)
        m_mouseCtl.OnLButtonDown(x, y);
    else if (e->button() == Qt::RightButton)
        m_mouseCtl.OnRButtonDown(x, y);
}

void CChartView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_mouseCtl.OnLButtonUp(int(e->position().x()), int(e->position().y()));
    else if (e->button() == Qt::RightButton)
        m_mouse.rightDown = false;
}

void CChartView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_mouseCtl.OnLButtonDblClk(int(e->position().x()), int(e->position().y()), e->modifiers().testFlag(Qt::ControlModifier));
}

// The right press shows the menus; the frame must not add its own.
void CChartView::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

void CChartView::wheelEvent(QWheelEvent* e)
{
    SetScrollOffset(m_axis.ScrollOffset() + WheelBars(e->angleDelta().y()));
    update();
    e->accept();
}

// ---------------------------------------------------------------- move

void CMouseController::OnMouseMove(int x, int y, bool shift, bool buttonDown)
{
    TrackShiftAndFootprint(x, y, shift);
    if (m_v.m_interaction == kDragLink)
        SetChartCursor(m_v.m_host.HitTestQuotesWindow(m_v.mapToGlobal(QPoint(x, y))) ? kCursorDrop : kCursorDrag);

    const int bar = m_v.m_axis.XToBar(x);
    const FILETIME barTime = m_v.m_axis.GetVisibleBarTime(bar);
    // The pips meter follows a held button when no drag runs.
    if (buttonDown && m_v.m_look.pipsMeter && m_v.m_interaction == kDragNone && m_v.m_pipsPane)
        MovePipsMeter(x, y, barTime);
    MoveCrossHair(x, y, barTime);

    // The corner buttons show their tooltips and nothing else.
    const Regions r = RegionsOf(m_v.width(), m_v.height(), m_v.m_panes.PriceScaleWidth());
    if (r.help.Contains(x, y) || r.link.Contains(x, y) || r.symbol.Contains(x, y) ||
        (m_v.m_axis.ScrollOffset() != 0 && r.zero.Contains(x, y)))
        return;
    if (m_v.m_look.scrollBarMode == kScrollBarOnHold && !buttonDown && WatchHoldStrip(y))
        return;
    if (!buttonDown) {
        Hover(x, y, bar);
        return;
    }
    const int dx = x - m_v.m_mouse.pressX, dy = y - m_v.m_mouse.pressY;
    if (dx * dx + dy * dy > sChartMouse::kMoveThreshold2)
        m_v.m_mouse.moved = true;
    DragTo(x, y, barTime);
}

void CMouseController::TrackShiftAndFootprint(int x, int y, bool shift)
{
    if (shift) {
        m_v.m_shiftHeld = true;
    } else if (m_v.m_shiftHeld) {
        m_v.m_shiftHeld = false;
        m_v.update();
    }
    if (m_v.m_look.digitalZoom)
        m_v.update();
    if (!m_v.m_axis.FootprintMode()) {
        m_v.m_mouse.footprintBar = m_v.m_mouse.footprintLevel = -1;
        return;
    }
    // The footprint cells under the cursor are highlighted: repaint when the bar or the price
    // level under it changes.
    const int bar = m_v.m_axis.XToBar(x);
    int level = -1;
    for (const auto& v : m_v.m_views)
        if (v->IsBaseData()) {
            level = static_cast<const CBaseData*>(v->GetObject())->PriceLevelAtY(y, v.get());
            break;
        }
    if (bar != m_v.m_mouse.footprintBar || level != m_v.m_mouse.footprintLevel) {
        m_v.m_mouse.footprintBar = bar;
        m_v.m_mouse.footprintLevel = level;
        m_v.update();
    }
}

void CMouseController::MovePipsMeter(int x, int y, FILETIME barTime)
{
    m_v.m_pipsTime2 = barTime;
    if (CChartObjectView* first = m_v.FindFirstViewInPane(m_v.m_pipsPane)) {
        float v = first->YToPrice(y);
        v = m_v.SnapToMainSeries(x, y, v, barTime, m_v.m_pipsPane);
        m_v.m_pipsValue2 = v;
    }
    const CPriceScale* scale = m_v.m_pipsPane->GetPriceScale();
    m_v.m_pipsCount = kh::PipsCount(m_v.m_pipsValue1, m_v.m_pipsValue2, scale ? scale->GetDigits() : 2);
    m_v.update();
}

void CMouseController::MoveCrossHair(int x, int y, FILETIME barTime)
{
    const int cursorX = barTime ? int(m_v.m_axis.TimeToBarCentreX(barTime, m_v.m_axis.Period())) : x;
    const bool cursorMoved = cursorX != m_v.m_cursorX;
    m_v.m_cursorX = cursorX;
    m_v.m_cursorY = y;
    if (m_v.m_look.indicatorsInfo)
        m_v.update();
    if ((m_v.m_look.crossMode != CChartView::kCrossNone && !m_v.m_axis.FootprintMode()) || m_v.m_shiftHeld) {
        if (cursorMoved && barTime)
            m_v.m_host.SyncCursor(barTime, &m_v);
        if (m_v.m_host.MagnetOn())
            if (CChartArea* pane = m_v.m_panes.PaneAt(x, y))
                m_v.SnapToMainSeries(x, y, m_v.m_crossValue, barTime, pane, &m_v.m_cursorY);
        m_v.update();
    }
}

// The "Show on hold" scroll bar starts waiting when the cursor enters the bottom strip; true
// when this move did nothing else.
bool CMouseController::WatchHoldStrip(int y)
{
    const bool inStrip = y >= m_v.height() - sChartMouse::kHoverStrip && y < m_v.height();
    if (m_v.m_mouse.holdState == kHoldHidden && inStrip) {
        m_v.m_mouse.holdState = kHoldWaiting;
        m_v.m_mouse.holdStart = FileTimeNow();
        m_v.m_mouse.holdDuration = uint64_t(m_v.m_look.scrollBarDelay) * kFileTimePerSecond;
        return true;
    }
    if (m_v.m_mouse.holdState == kHoldWaiting && !inStrip)
        m_v.m_mouse.holdState = kHoldHidden;
    return false;
}

void CMouseController::Hover(int x, int y, int bar)
{
    CChartObjectView* over = m_v.ObjectViewAt(x, y);
    if (m_v.m_pendingTool)
        SetChartCursor(kCursorTool);
    else
        SetChartCursor(m_v.m_panes.SplitterAt(x, y) ? kCursorSplitter : kCursorArrow);
    if (over && bar >= 0 && (over != m_v.m_mouse.tipView || bar != m_v.m_mouse.tipBar)) {
        m_v.m_mouse.tipView = over;
        m_v.m_mouse.tipBar = bar;
    }
    if (m_v.m_pendingTool)
        HoverPendingTool(x, y);
}

// A move with the left button held: each drag state follows the cursor its own way.
void CMouseController::DragTo(int x, int y, FILETIME barTime)
{
    switch (m_v.m_interaction) {
    case kDragTimeAxis:
        m_v.m_mouse.axisClickPending = false;
        m_v.m_axis.ZoomDragTo(x);
        m_v.update();
        break;
    case kDragObject: DragObjectTo(x, y, barTime); break;
    case kDragPan:
        m_v.m_panes.DragTo(x, y);
        m_v.SetScrollOffset(m_v.m_panes.DragValue(), false);
        if (!m_v.m_look.vshiftOff && m_v.m_dragPane)
            if (CChartObjectView* first = m_v.FindFirstViewInPane(m_v.m_dragPane); first && first->GetScale())
                first->GetScale()->ScrollDrag(x, y);
        m_v.update();
        break;
    case kDragSplitter: {
        // The line shows where the splitter will stop.
        const auto [lowest, highest] = m_v.m_panes.SplitterRange(m_v.m_dragPane);
        m_v.m_lastDragX = x;
        m_v.m_lastDragY = m_v.m_dragPane ? std::clamp(y, lowest, highest) : y;
        m_v.update();
        break;
    }
    case kDragScale:
        if (m_v.m_dragPane)
            if (CChartObjectView* first = m_v.FindFirstViewInPane(m_v.m_dragPane); first && first->GetScale())
                first->GetScale()->ZoomDrag(x, y);
        m_v.m_mouse.scaleClickPending = false;
        m_v.update();
        break;
    case kDragPaneMove: {
        CChartArea* over = m_v.m_panes.PaneAt(x, y);
        SetChartCursor(over && over != m_v.m_dragPane ? kCursorDrop : kCursorDrag);
        break;
    }
    default: break;
    }
}

void CMouseController::DragObjectTo(int x, int y, FILETIME barTime)
{
    CChartObject* o = m_v.m_selected ? m_v.m_selected->GetObject() : nullptr;
    if (!o)
        return;
    CChartArea* over = m_v.m_panes.PaneAt(x, y);
    const bool onAxis = m_v.m_axis.Contains(x, y);
    if (IsStudy(o)) {
        const bool inPanes = m_v.m_panes.LayoutRect().Contains(x, y);
        SetChartCursor(onAxis || (inPanes && over && over != m_v.PaneOf(m_v.m_selected)) ? kCursorDrop : kCursorDrag);
        return;
    }
    if (!m_v.m_mouse.moved)
        return;
    if (onAxis || !over || over != m_v.PaneOf(m_v.m_selected)) {
        SetChartCursor(kCursorDrag);
        return;
    }
    SetChartCursor(kCursorPlace);
    m_v.m_mouse.dragPreview = true;
    int snappedY = y;
    if (CChartObjectView* first = m_v.FindFirstViewInPane(over)) {
        m_v.m_mouse.previewValue = first->YToPrice(y);
        m_v.m_mouse.previewValue =
            m_v.SnapToMainSeries(m_v.m_cursorX, y, m_v.m_mouse.previewValue, barTime, over, &snappedY);
    }
    m_v.m_lastDragX = m_v.m_cursorX;
    m_v.m_lastDragY = snappedY;
    m_v.update();
}

void CMouseController::HoverPendingTool(int x, int y)
{
    IDrawingTool* tool = PendingDrawingTool();
    CChartObjectView* view = m_v.m_pendingView.get();
    if (!tool || !view || IsChartUnusable(m_v))
        return;
    if (!tool->IsAnchored()) {
        CChartArea* pane = m_v.m_panes.PaneAt(x, y);
        if (!pane && PendingToolSpansPanes())
            pane = m_v.m_panes.GetAt(0);
        if (pane && pane != view->GetPane()) {
            if (CChartObjectView* first = m_v.FindFirstViewInPane(pane)) {
                view->ReleaseScale();
                tool->BindScaleAtom(first->GetScaleAtom());
                view->SetPane(pane, first->GetDigits());
            }
        }
    }
    auto* pane = dynamic_cast<CChartArea*>(view->GetPane());
    if (!pane)
        return;
    const FILETIME t = m_v.m_axis.GetVisibleBarTime(m_v.m_axis.XToBar(x));
    int snappedY = y;
    if (CChartObjectView* first = m_v.FindFirstViewInPane(pane)) {
        m_v.m_mouse.previewValue = first->YToPrice(y);
        m_v.m_mouse.previewValue = m_v.SnapToMainSeries(m_v.m_cursorX, y, m_v.m_mouse.previewValue, t, pane, &snappedY);
    }
    m_v.m_lastDragX = m_v.m_cursorX;
    m_v.m_lastDragY = snappedY;
    m_v.update();
}

// ---------------------------------------------------------------- left button

void CMouseController::OnLButtonDown(int x, int y)
{
    m_v.m_mouse.pressX = x;
    m_v.m_mouse.pressY = y;
    m_v.m_mouse.moved = false;
    m_v.m_buttonDown = true;
    m_v.m_interaction = kDragNone;

    if (PressCornerButton(x, y))
        return;
    if (m_v.m_cropPhase == 1) {
        m_v.m_cropPhase = 2;
        m_v.m_cropStartX = m_v.m_cursorX;
        m_v.update();
    } else if (m_v.m_cropPhase == 2) {
        m_v.m_commands.CropAtBar(m_v.m_mouse.pressX);
        m_v.m_cropPhase = 0;
        m_v.update();
    }

    IDrawingTool* tool = PendingDrawingTool();
    if (m_v.m_axis.Contains(x, y) && x < m_v.m_axis.GetPlotRight() && !(tool && PendingToolSpansPanes())) {
        m_v.m_axis.BeginZoomDrag(x, y);
        m_v.m_interaction = kDragTimeAxis;
        SetChartCursor(kCursorSizeWE);
        m_v.m_mouse.axisClickPending = true;
        return;
    }

    if (m_v.m_look.pipsMeter) {
        StartPipsMeter(x, y);
        return;
    }
    if (m_v.m_pendingTool) {
        PlacePendingTool(x, y);
        m_v.update();
        return;
    }

    // The splitter cursor promised a splitter: an object running past it or the price strip
    // under it would take the press and the drag, and an indicator dropped into the other
    // pane leaves its own.
    if (CChartArea* split = m_v.m_panes.SplitterAt(x, y)) {
        m_v.m_dragPane = split;
        m_v.m_interaction = kDragSplitter;
        SetChartCursor(kCursorSplitter);
        m_v.m_lastDragX = m_v.m_lastDragY = -1;
        return;
    }

    PressInPanes(x, y);
}

// The corner buttons: the quotes-window link, help, the symbol box and "shift to 0"; true when
// the press was one of them.
bool CMouseController::PressCornerButton(int x, int y)
{
    const Regions r = RegionsOf(m_v.width(), m_v.height(), m_v.m_panes.PriceScaleWidth());
    if (r.link.Contains(x, y)) {
        m_v.m_interaction = kDragLink;
        SetChartCursor(kCursorDrag);
        return true;
    }
    if (r.help.Contains(x, y)) {
        m_v.m_host.ShowHelpContext(kHelpContextCommand, kHelpContext);
        return true;
    }
    if (r.symbol.Contains(x, y)) {
        m_v.m_commands.ChangeSymbolPeriod();
        m_v.m_buttonDown = false;
        return true;
    }
    if (m_v.m_axis.ScrollOffset() != 0 && r.zero.Contains(x, y)) {
        m_v.SetScrollOffset(0, true);
        m_v.update();
        return true;
    }
    return false;
}

void CMouseController::StartPipsMeter(int x, int y)
{
    const FILETIME t = m_v.m_axis.GetVisibleBarTime(m_v.m_axis.XToBar(x));
    CChartArea* pane = m_v.m_panes.PaneAt(x, y);
    if (!pane)
        return;
    m_v.m_pipsPane = pane;
    float v = 0;
    if (CChartObjectView* first = m_v.FindFirstViewInPane(pane))
        v = m_v.SnapToMainSeries(x, y, first->YToPrice(y), t, pane);
    m_v.SetPipsMeter(pane, t, v, t, v);
    m_v.m_pipsCount = 0;
    m_v.update();
}

// A press inside the panes: a price-strip drag, the selected or a newly hit object's drag, a
// pane's move by its name box, or the chart's pan.
void CMouseController::PressInPanes(int x, int y)
{
    m_v.m_dragPane = m_v.m_panes.PaneAt(x, y);
    if (m_v.m_dragPane && m_v.m_dragPane->IsOnPriceStrip(x, y)) {
        m_v.m_interaction = kDragScale;
        SetChartCursor(kCursorSizeNS);
        if (CChartObjectView* first = m_v.FindFirstViewInPane(m_v.m_dragPane); first && first->GetScale())
            first->GetScale()->BeginDrag(x, y);
        m_v.m_mouse.scaleClickPending = true;
    }

    if (m_v.m_selected) {
        if (m_v.m_selected->HitTest(x, y)) {
            m_v.m_interaction = kDragObject;
            SetChartCursor(kCursorDrag);
            m_v.m_selected->BeginDrag(x, y);
        } else {
            // A press elsewhere drops the selection; a price-strip press stays a scale drag.
            m_v.SetSelectedObjectView(nullptr);
            if (m_v.m_interaction != kDragScale)
                m_v.m_interaction = kDragNone;
        }
    }
    if (!m_v.m_selected) {
        bool menuShown = false;
        if (CChartObjectView* found = SelectObjectAt(x, y, menuShown)) {
            m_v.SetSelectedObjectView(found);
            m_v.m_interaction = kDragObject;
            SetChartCursor(kCursorDrag);
            found->BeginDrag(x, y);
        } else if (menuShown) {
            return;
        }
    }

    CChartArea* pane = m_v.m_panes.PaneAt(x, y);
    if (m_v.m_interaction == kDragNone && pane) {
        if (pane->IsOnNameBox(x, y)) {
            m_v.m_interaction = kDragPaneMove;
            m_v.m_dragPane = pane;
            SetChartCursor(kCursorDrag);
            m_v.m_lastDragX = m_v.m_lastDragY = -1;
        } else if (m_v.m_panes.LayoutRect().Contains(x, y)) {
            m_v.m_panes.SetScrollCopy(m_v.m_axis.ScrollOffset(), true);
            m_v.m_panes.BeginDrag(x, y);
            m_v.m_interaction = kDragPan;
            SetChartCursor(kCursorSizeAll);
            m_v.m_dragPane = pane;
            if (CChartObjectView* first = m_v.FindFirstViewInPane(pane); first && first->GetScale())
                first->GetScale()->BeginDrag(x, y);
        }
    }
}

void CMouseController::PlacePendingTool(int x, int y)
{
    IDrawingTool* tool = PendingDrawingTool();
    CChartObjectView* view = m_v.m_pendingView.get();
    if (!tool || !view || IsChartUnusable(m_v))
        return;
    CChartArea* pane = PendingToolSpansPanes() ? m_v.m_panes.GetAt(0) : m_v.m_panes.PaneAt(x, y);
    CChartObjectView* first = pane ? m_v.FindFirstViewInPane(pane) : nullptr;
    if (!first)
        return;
    if (!tool->IsAnchored()) {
        if (view->GetPane() != pane) {
            view->ReleaseScale();
            tool->BindScaleAtom(first->GetScaleAtom());
            view->SetPane(pane, first->GetDigits());
        }
        if (CPriceScale* own = view->GetScale(); own && pane->GetPriceScale() && own != pane->GetPriceScale() && !own->Master())
            own->SetMaster(pane->GetPriceScale());
    }
    FILETIME t = m_v.m_axis.GetVisibleBarTime(m_v.m_axis.XToBar(x));
    float v = first->YToPrice(y);
    const int snap = SnapToHighLow(t, v, pane, x, y);
    if (!tool->AddPoint(t, v, snap))
        return;

    CChartObject* object = m_v.m_host.Registry().RegisterTool(m_v.m_pendingTool);
    const std::vector<uint8_t> block = object->NewAppearance(0);
    view->SetAppearance(block.data(), object->GetAppearanceSize(0));
    m_v.m_views.push_back(std::move(m_v.m_pendingView));
    m_v.m_pendingTool.reset();
    m_v.RelinkScales();
    m_v.Layout();
    m_v.m_host.SetLayersView(&m_v);
    if (m_v.m_host.Factory().KindFlags(*object) & kKindPropertiesOnPlacing)
        m_v.OpenProperties(*m_v.m_views.back(), true, 0);
    m_v.m_toolCommand = chartcmd::kDeselectTool;
    SetChartCursor(kCursorArrow);
    m_v.m_buttonDown = false;
    m_v.RelinkScales();
}

void CMouseController::OnLButtonUp(int x, int y)
{
    m_v.m_buttonDown = false;
    switch (m_v.m_interaction) {
    case kDragTimeAxis:
        if (m_v.m_mouse.axisClickPending)
            OnToolCommand(kVerticalLineCommand);
        m_v.m_axis.EndZoomDrag();
        m_v.update();
        break;
    case kDragObject: EndObjectDrag(x, y); break;
    case kDragPan: m_v.SetScrollOffset(m_v.m_panes.DragValue(), true); break;
    case kDragSplitter:
        if (m_v.m_dragPane)
            m_v.m_panes.MoveSplitter(m_v.m_dragPane, y);
        m_v.Layout();
        m_v.update();
        break;
    case kDragScale:
        if (m_v.m_mouse.scaleClickPending)
            OnToolCommand(kHorizontalLineCommand);
        break;
    case kDragPaneMove:
        if (CChartArea* other = m_v.m_panes.PaneAt(x, y); m_v.m_dragPane && other)
            m_v.m_panes.SwapPanes(m_v.m_dragPane, other);
        m_v.Layout();
        m_v.update();
        break;
    case kDragLink: LinkToQuotesWindowAt(QPoint(x, y)); break;
    default: break;
    }
    m_v.m_mouse.dragPreview = false;
    m_v.m_interaction = kDragNone;
    SetChartCursor(m_v.m_pendingTool ? kCursorTool : kCursorArrow);
    m_v.update();
    m_v.m_mouse.axisClickPending = m_v.m_mouse.scaleClickPending = false;
}

// The release of a held object: a study changes pane (or gets a new one on the time axis); a
// tool moved within its pane is dropped where the cursor is.
void CMouseController::EndObjectDrag(int x, int y)
{
    CChartObject* o = m_v.m_selected ? m_v.m_selected->GetObject() : nullptr;
    if (!o)
        return;
    const int dx = x - m_v.m_mouse.pressX, dy = y - m_v.m_mouse.pressY;
    if (dx * dx + dy * dy > sChartMouse::kMoveThreshold2)
        m_v.m_mouse.moved = true;
    bool panesChanged = false;
    if (IsStudy(o)) {
        // Moving a study to another pane changes it: a locked chart keeps it where it is.
        if (IsChartLocked(m_v))
            return;
        if (m_v.m_axis.Contains(x, y)) {
            CChartArea* pane = m_v.AddArea(0.5);
            m_v.m_selected->DragTo(0, 0, 0, 0, 0);
            if (m_v.PaneOf(m_v.m_selected) != pane)
                m_v.m_selected->UnlinkScale();
            m_v.m_selected->SetPane(pane, o->GetDigits());
            pane->SetName(o->GetName());
            panesChanged = true;
        } else if (CChartArea* pane = m_v.m_panes.PaneAt(x, y); pane && m_v.m_panes.LayoutRect().Contains(x, y)) {
            panesChanged = m_v.m_selected->SetPane(pane, o->GetDigits()) != nullptr;
            m_v.m_selected->DragTo(0, 0, 0, 0, 0);
        }
    } else if (m_v.m_mouse.moved) {
        CChartArea* pane = m_v.m_panes.PaneAt(m_v.m_cursorX, y);
        if (pane && pane == m_v.PaneOf(m_v.m_selected)) {
            FILETIME t = m_v.m_axis.GetVisibleBarTime(m_v.m_axis.XToBar(m_v.m_cursorX));
            CChartObjectView* first = m_v.FindFirstViewInPane(pane);
            float v = first ? first->YToPrice(y) : 0.f;
            const int snap = SnapToHighLow(t, v, pane, m_v.m_cursorX, y);
            if (auto* tool = dynamic_cast<IDrawingTool*>(o)) {
                // The drop reads the pixels the tool has in this chart.
                m_v.m_selected->PlaceForThisView();
                tool->MoveTo(m_v.m_cursorX, y, t, v, m_v.m_selected, snap);
            }
            m_v.m_lastDragX = m_v.m_cursorX;
            m_v.m_lastDragY = y;
        }
    }
    if (panesChanged) {
        m_v.RemoveEmptyPanes();
        m_v.RelinkScales();
        m_v.Layout();
        m_v.m_host.SetLayersView(&m_v);
        m_v.update();
    }
}

void CMouseController::OnLButtonDblClk(int x, int y, bool ctrl)
{
    if (!m_v.m_selected) {
        bool menuShown = false;
        if (CChartObjectView* found = SelectObjectAt(x, y, menuShown))
            m_v.SetSelectedObjectView(found);
    }
    if (!m_v.m_selected || !m_v.m_selected->GetObject())
        return;
    CChartObject* o = m_v.m_selected->GetObject();
    if (o->IsIndicator() && IsChartLocked(m_v)) {
        MessageBox(&m_v, QStringLiteral("You cannot change studies on locked chart"), QString(), MB_OK);
        return;
    }
    if (m_v.OpenProperties(*m_v.m_selected, true, ctrl ? 1 : 0) && o->IsIndicator())
        m_v.m_host.Registry().RecalcSymbol(o->GetSymbolName(), static_cast<CIndicator*>(o)->GetPeriod());
    m_v.update();
}

// ---------------------------------------------------------------- right button

void CMouseController::OnRButtonDown(int x, int y)
{
    m_v.m_mouse.rightDown = true;
    m_v.m_interaction = kDragNone;
    m_v.m_dragPane = nullptr;
    if (m_v.m_cropPhase) {
        m_v.m_cropPhase = 0;
        m_v.update();
    }
    const QPoint p(x, y);
    const Regions r = RegionsOf(m_v.width(), m_v.height(), m_v.m_panes.PriceScaleWidth());
    if (r.link.Contains(x, y)) {
        m_v.m_commands.ShowUnlinkMenu(p);
        return;
    }
    if (m_v.m_selected) {
        if (m_v.m_selected->HitTest(x, y)) {
            m_v.m_commands.ShowObjectMenu(p);
            return;
        }
        m_v.SetSelectedObjectView(nullptr);
    }
    bool menuShown = false;
    if (CChartObjectView* found = SelectObjectAt(x, y, menuShown)) {
        m_v.SetSelectedObjectView(found);
        m_v.m_commands.ShowObjectMenu(p);
    }
    if (menuShown)
        return;
    m_v.m_dragPane = m_v.m_panes.PaneAt(x, y);
    if (m_v.m_dragPane && m_v.m_dragPane->IsOnPriceStrip(x, y)) {
        m_v.m_commands.ShowScaleMenu(m_v.m_dragPane, p);
        return;
    }
    if (IDrawingTool* tool = PendingDrawingTool(); tool && tool->ContextMenuId()) {
        QMenu* menu = MakeMenu(tool->ContextMenuId());
        const QAction* chosen = m_v.m_host.RunMenu(*menu, m_v.mapToGlobal(p));
        const uint32_t command = chosen ? chosen->data().toUInt() : 0;
        delete menu;
        if (command)
            m_v.OnCommand(command);
        return;
    }
    m_v.m_commands.ShowChartMenu(p);
}

// ---------------------------------------------------------------- selection

CChartObjectView* CMouseController::SelectObjectAt(int x, int y, bool& menuShown)
{
    menuShown = false;
    if (x >= m_v.width() - CChartArea::kStripWidth)
        return nullptr;
    m_v.m_mouse.hits.clear();
    m_v.m_mouse.selectMenuShown = false;
    // An unusable chart shows no objects, so none can be hit; hidden ones neither.
    if (!IsChartUnusable(m_v))
        for (const auto& v : m_v.m_views)
            if (m_v.IsHitAt(*v, x, y))
                m_v.m_mouse.hits.push_back(v.get());
    if (m_v.m_mouse.hits.empty())
        return nullptr;
    if (m_v.m_mouse.hits.size() == 1) {
        CChartObjectView* v = m_v.m_mouse.hits.front();
        v->SetSelected(true);
        m_v.update();
        menuShown = true;
        return v;
    }
    m_v.m_mouse.selectMenuShown = true;
    QMenu menu(&m_v);
    menu.setObjectName(QStringLiteral("251"));
    menu.addAction(QStringLiteral("Select Object"))->setEnabled(false);
    menu.addSeparator();
    const int n = std::min(int(m_v.m_mouse.hits.size()), sChartMouse::kMaxMenuHits);
    for (int i = 0; i < n; ++i) {
        QAction* a = menu.addAction(m_v.m_mouse.hits[size_t(i)]->GetName());
        a->setData(uint(sChartMouse::kFirstHitCommand + uint32_t(i)));
    }
    menuShown = true;
    if (QAction* chosen = m_v.m_host.RunMenu(menu, m_v.mapToGlobal(QPoint(x, y))))
        OnSelectObjectItem(int(chosen->data().toUInt()) - int(sChartMouse::kFirstHitCommand));
    return nullptr;
}

void CChartView::SetSelectedObjectView(CChartObjectView* view)
{
    if (m_selected && m_selected != view)
        m_selected->SetSelected(false);
    m_selected = view;
    if (view)
        view->SetSelected(true);
    update();
}

void CMouseController::OnSelectObjectItem(int index)
{
    if (index < 0 || index >= int(m_v.m_mouse.hits.size()) || index >= sChartMouse::kMaxMenuHits)
        return;
    // The list is from the last click: the view must still be shown.
    CChartObjectView* hit = m_v.m_mouse.hits[size_t(index)];
    if (std::none_of(m_v.m_views.begin(), m_v.m_views.end(), [hit](const auto& v) { return v.get() == hit; }))
        return;
    m_v.SetSelectedObjectView(hit);
    SetChartCursor(kCursorArrow);
}

int CMouseController::SnapToHighLow(FILETIME& time, float& value, CChartArea* pane, int x, int y)
{
    if (!pane || !pane->GetPriceScale())
        return -1;
    const CPriceScale* root = pane->GetPriceScale()->GetRoot();
    for (const auto& v : m_v.m_views) {
        if (!v->IsBaseData() || !v->GetScale() || v->GetScale()->GetRoot() != root)
            continue;
        CChartObject* o = v->GetObject();
        std::lock_guard g(o->BufferLock());
        return o->SnapToHighLow(time, value, x, y);
    }
    return -1;
}

// ---------------------------------------------------------------- tooltips, scroll bar, timer

QString CMouseController::ToolTipAt(const QPoint& p, QString* title)
{
    const int x = p.x(), y = p.y();
    const Regions r = RegionsOf(m_v.width(), m_v.height(), m_v.m_panes.PriceScaleWidth());
    QString head;
    if (r.help.Contains(x, y))
        head = QStringLiteral("How to...?");
    else if (r.link.Contains(x, y))
        head = QStringLiteral("Link chart to Quotes window");
    else if (r.symbol.Contains(x, y))
        head = QStringLiteral("Press to Change Symbol and Timeframe\u2026");
    else if (m_v.m_axis.ScrollOffset() != 0 && r.zero.Contains(x, y))
        head = QStringLiteral("Shift chart to '0'");
    if (!head.isEmpty()) {
        if (title)
            *title = head;
        return {};
    }
    CChartObjectView* v = m_v.ObjectViewAt(x, y);
    const int bar = m_v.m_axis.XToBar(x);
    if (!v || bar < 0)
        return {};
    if (title)
        *title = v->GetDisplayName();
    return v->GetCursorText(m_v.GetBarTimeLabel(bar), m_v.m_axis.GetVisibleBarTime(bar)).left(1023);
}

void CMouseController::OnHScroll(int code, int position)
{
    const CIndicator* reference = m_v.m_axis.ReferenceSeries();
    if (!reference)
        return;
    const int n = reference->GetBarCount();
    m_v.SetScrollOffset(ScrollBarOffset(code, m_v.m_axis.ScrollOffset(), position, m_v.m_axis.Capacity(), n), true);
    m_v.update();
}

void CMouseController::ShowTimeScrollBar(bool shown)
{
    m_v.m_mouse.holdState = shown ? kHoldShown : kHoldHidden;
    m_v.m_scrollShown = shown;
    m_v.m_scrollBar->setVisible(shown);
    m_v.Layout();
    m_v.update();
}

void CMouseController::OnHoldTimer()
{
    if (m_v.m_look.scrollBarMode != kScrollBarOnHold)
        return;
    const QPoint p = m_v.mapFromGlobal(QCursor::pos());
    HoldTick(p, FileTimeNow());
}

void CMouseController::HoldTick(const QPoint& p, FILETIME now)
{
    if (m_v.m_look.scrollBarMode != kScrollBarOnHold)
        return;
    const bool inStrip = p.x() >= 0 && p.x() < m_v.width() && p.y() >= m_v.height() - sChartMouse::kHoverStrip && p.y() < m_v.height();
    const int old = m_v.m_mouse.holdState;
    int state = old;
    if (old == kHoldShown) {
        if (inStrip)
            m_v.m_mouse.holdStart = now;
        else if (now >= m_v.m_mouse.holdStart + kShownFor)
            state = kHoldHidden;
    } else if (old == kHoldWaiting && !m_v.m_buttonDown && inStrip && now >= m_v.m_mouse.holdStart + m_v.m_mouse.holdDuration) {
        state = kHoldShown;
        m_v.m_mouse.holdStart = now;
    }
    if (state != old)
        ShowTimeScrollBar(state == kHoldShown);
}

// ---------------------------------------------------------------- previews

void CChartView::PaintPreviews(Gdi& dc)
{
    if (IsChartUnusable(*this))
        return;
    if (IDrawingTool* tool = m_mouseCtl.PendingDrawingTool(); tool && m_pendingView && m_pendingView->GetPane()) {
        dc.SaveDC();
        tool->DrawRubberBand(dc, m_lastDragX, m_lastDragY, m_mouse.previewValue, this);
        dc.RestoreDC();
    }
    if (m_mouse.dragPreview && m_selected)
        if (auto* tool = dynamic_cast<IDrawingTool*>(m_selected->GetObject())) {
            dc.SaveDC();
            tool->DrawDragPreview(dc, m_lastDragX, m_lastDragY, m_mouse.previewValue);
            dc.RestoreDC();
        }
}

} // namespace kh
