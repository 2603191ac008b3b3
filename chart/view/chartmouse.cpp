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
#include "platform/msgbox.h"

namespace kh {

// ---------------------------------------------------------------- sums

sChartMouse::sChartMouse() = default;
sChartMouse::~sChartMouse() = default;

IDrawingTool* CChartView::PendingDrawingTool() const { return dynamic_cast<IDrawingTool*>(m_pendingTool.get()); }

bool CChartView::PendingToolSpansPanes() const
{
    return m_pendingTool && (m_host.Factory().KindFlags(*m_pendingTool) & kKindSpansPanes);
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

// An indicator proper: neither the main series nor a drawing tool.
bool IsStudy(const CChartObject* o) { return o && o->IsIndicator() && !o->IsBaseData(); }

} // namespace

// ---------------------------------------------------------------- set-up

void CChartView::InitMouse()
{
    // Timer 1: only the "Show on hold" scroll bar uses it.
    m_mouse.timer = new QTimer(this);
    m_mouse.timer->setInterval(500);
    connect(m_mouse.timer, &QTimer::timeout, this, &CChartView::OnHoldTimer);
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
        OnHScroll(code, m_scrollBar->sliderPosition());
    });
}

void CChartView::SetChartCursor(int id)
{
    m_mouse.cursor = id;
    switch (id) {
    case kCursorDrag: setCursor(Qt::ClosedHandCursor); break;
    case kCursorDrop: setCursor(Qt::DragMoveCursor); break;
    case kCursorSplitter: setCursor(Qt::SplitVCursor); break;
    case kCursorPlace: setCursor(Qt::SizeAllCursor); break;
    case kCursorSizeWE: setCursor(Qt::SizeHorCursor); break;
    case kCursorSizeNS: setCursor(Qt::SizeVerCursor); break;
    case kCursorSizeAll: setCursor(Qt::SizeAllCursor); break;
    case kCursorTool: setCursor(Qt::CrossCursor); break;
    default: unsetCursor(); break;
    }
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
        const QString text = ToolTipAt(help->pos(), &title);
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
    OnMouseMove(int(e->position().x()), int(e->position().y()), e->modifiers().testFlag(Qt::ShiftModifier),
                m_buttonDown);
}

void CChartView::mousePressEvent(QMouseEvent* e)
{
    const int x = int(e->position().x()), y = int(e->position().y());
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(x, y);
    else if (e->button() == Qt::RightButton)
        OnRButtonDown(x, y);
}

void CChartView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonUp(int(e->position().x()), int(e->position().y()));
    else if (e->button() == Qt::RightButton)
        m_mouse.rightDown = false;
}

void CChartView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDblClk(int(e->position().x()), int(e->position().y()), e->modifiers().testFlag(Qt::ControlModifier));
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

void CChartView::OnMouseMove(int x, int y, bool shift, bool buttonDown)
{
    if (shift) {
        m_shiftHeld = true;
    } else if (m_shiftHeld) {
        m_shiftHeld = false;
        update();
    }
    if (m_digitalZoom)
        update();

    const bool footprint = m_axis.FootprintMode();
    if (footprint) {
        // The footprint cells under the cursor are highlighted: repaint when the bar or the
        // price level under it changes.
        const int bar = m_axis.XToBar(x);
        int level = -1;
        for (const auto& v : m_views)
            if (v->IsBaseData()) {
                level = static_cast<const CBaseData*>(v->GetObject())->PriceLevelAtY(y, v.get());
                break;
            }
        if (bar != m_mouse.footprintBar || level != m_mouse.footprintLevel) {
            m_mouse.footprintBar = bar;
            m_mouse.footprintLevel = level;
            update();
        }
    } else {
        m_mouse.footprintBar = m_mouse.footprintLevel = -1;
    }

    if (m_interaction == kDragLink)
        SetChartCursor(m_host.HitTestQuotesWindow(mapToGlobal(QPoint(x, y))) ? kCursorDrop : kCursorDrag);

    const int bar = m_axis.XToBar(x);
    const FILETIME barTime = m_axis.GetVisibleBarTime(bar);

    // The pips meter follows a held button when no drag runs.
    if (buttonDown && m_pipsMeter && m_interaction == kDragNone && m_pipsPane) {
        m_pipsTime2 = barTime;
        if (CChartObjectView* first = FindFirstViewInPane(m_pipsPane)) {
            float v = first->YToPrice(y);
            v = SnapToMainSeries(x, y, v, barTime, m_pipsPane);
            m_pipsValue2 = v;
        }
        const CPriceScale* scale = m_pipsPane->GetPriceScale();
        m_pipsCount = kh::PipsCount(m_pipsValue1, m_pipsValue2, scale ? scale->GetDigits() : 2);
        update();
    }

    const int cursorX = barTime ? int(m_axis.TimeToBarCentreX(barTime, m_axis.Period())) : x;
    const bool cursorMoved = cursorX != m_cursorX;
    m_cursorX = cursorX;
    m_cursorY = y;
    if (m_indicatorsInfo)
        update();

    if ((m_crossMode != kCrossNone && !footprint) || m_shiftHeld) {
        if (cursorMoved && barTime)
            m_host.SyncCursor(barTime, this);
        if (m_host.MagnetOn())
            if (CChartArea* pane = m_panes.PaneAt(x, y))
                SnapToMainSeries(x, y, m_crossValue, barTime, pane, &m_cursorY);
        update();
    }

    // The corner buttons show their tooltips and nothing else.
    const Regions r = RegionsOf(width(), height(), m_panes.PriceScaleWidth());
    if (r.help.Contains(x, y) || r.link.Contains(x, y) || r.symbol.Contains(x, y) ||
        (m_axis.ScrollOffset() != 0 && r.zero.Contains(x, y)))
        return;

    if (m_scrollBarMode == kScrollBarOnHold && !buttonDown) {
        const bool inStrip = y >= height() - sChartMouse::kHoverStrip && y < height();
        if (m_mouse.holdState == kHoldHidden && inStrip) {
            m_mouse.holdState = kHoldWaiting;
            m_mouse.holdStart = FileTimeNow();
            m_mouse.holdDuration = uint64_t(m_scrollBarDelay) * kFileTimePerSecond;
            return;
        }
        if (m_mouse.holdState == kHoldWaiting && !inStrip)
            m_mouse.holdState = kHoldHidden;
    }

    if (!buttonDown) {
        CChartObjectView* over = ObjectViewAt(x, y);
        if (m_pendingTool)
            SetChartCursor(kCursorTool);
        else
            SetChartCursor(m_panes.SplitterAt(x, y) ? kCursorSplitter : kCursorArrow);
        if (over && bar >= 0 && (over != m_mouse.tipView || bar != m_mouse.tipBar)) {
            m_mouse.tipView = over;
            m_mouse.tipBar = bar;
        }
        if (m_pendingTool)
            HoverPendingTool(x, y);
        return;
    }

    const int dx = x - m_mouse.pressX, dy = y - m_mouse.pressY;
    if (dx * dx + dy * dy > sChartMouse::kMoveThreshold2)
        m_mouse.moved = true;

    switch (m_interaction) {
    case kDragTimeAxis:
        m_mouse.axisClickPending = false;
        m_axis.ZoomDragTo(x);
        update();
        break;
    case kDragObject: {
        CChartObject* o = m_selected ? m_selected->GetObject() : nullptr;
        if (!o)
            break;
        CChartArea* over = m_panes.PaneAt(x, y);
        const bool onAxis = m_axis.Contains(x, y);
        if (IsStudy(o)) {
            const bool inPanes = m_panes.LayoutRect().Contains(x, y);
            SetChartCursor(onAxis || (inPanes && over && over != PaneOf(m_selected)) ? kCursorDrop : kCursorDrag);
            break;
        }
        if (!m_mouse.moved)
            break;
        if (onAxis) {
            SetChartCursor(kCursorDrag);
            break;
        }
        if (over && over == PaneOf(m_selected)) {
            SetChartCursor(kCursorPlace);
            m_mouse.dragPreview = true;
            int snappedY = y;
            if (CChartObjectView* first = FindFirstViewInPane(over)) {
                m_mouse.previewValue = first->YToPrice(y);
                m_mouse.previewValue = SnapToMainSeries(m_cursorX, y, m_mouse.previewValue, barTime, over, &snappedY);
            }
            m_lastDragX = m_cursorX;
            m_lastDragY = snappedY;
            update();
        } else {
            SetChartCursor(kCursorDrag);
        }
        break;
    }
    case kDragPan:
        m_panes.DragTo(x, y);
        SetScrollOffset(m_panes.DragValue(), false);
        if (!m_vshiftOff && m_dragPane)
            if (CChartObjectView* first = FindFirstViewInPane(m_dragPane); first && first->GetScale())
                first->GetScale()->ScrollDrag(x, y);
        update();
        break;
    case kDragSplitter: {
        // The line shows where the splitter will stop.
        const auto [lowest, highest] = m_panes.SplitterRange(m_dragPane);
        m_lastDragX = x;
        m_lastDragY = m_dragPane ? std::clamp(y, lowest, highest) : y;
        update();
        break;
    }
    case kDragScale:
        if (m_dragPane)
            if (CChartObjectView* first = FindFirstViewInPane(m_dragPane); first && first->GetScale())
                first->GetScale()->ZoomDrag(x, y);
        m_mouse.scaleClickPending = false;
        update();
        break;
    case kDragPaneMove: {
        CChartArea* over = m_panes.PaneAt(x, y);
        SetChartCursor(over && over != m_dragPane ? kCursorDrop : kCursorDrag);
        break;
    }
    default: break;
    }
}

void CChartView::HoverPendingTool(int x, int y)
{
    IDrawingTool* tool = PendingDrawingTool();
    CChartObjectView* view = m_pendingView.get();
    if (!tool || !view || IsChartUnusable(*this))
        return;
    if (!tool->IsAnchored()) {
        CChartArea* pane = m_panes.PaneAt(x, y);
        if (!pane && PendingToolSpansPanes())
            pane = m_panes.GetAt(0);
        if (pane && pane != view->GetPane()) {
            if (CChartObjectView* first = FindFirstViewInPane(pane)) {
                view->ReleaseScale();
                tool->BindScaleAtom(first->GetScaleAtom());
                view->SetPane(pane, first->GetDigits());
            }
        }
    }
    auto* pane = dynamic_cast<CChartArea*>(view->GetPane());
    if (!pane)
        return;
    const FILETIME t = m_axis.GetVisibleBarTime(m_axis.XToBar(x));
    int snappedY = y;
    if (CChartObjectView* first = FindFirstViewInPane(pane)) {
        m_mouse.previewValue = first->YToPrice(y);
        m_mouse.previewValue = SnapToMainSeries(m_cursorX, y, m_mouse.previewValue, t, pane, &snappedY);
    }
    m_lastDragX = m_cursorX;
    m_lastDragY = snappedY;
    update();
}

// ---------------------------------------------------------------- left button

void CChartView::OnLButtonDown(int x, int y)
{
    m_mouse.pressX = x;
    m_mouse.pressY = y;
    m_mouse.moved = false;
    m_buttonDown = true;
    m_interaction = kDragNone;

    const Regions r = RegionsOf(width(), height(), m_panes.PriceScaleWidth());
    if (r.link.Contains(x, y)) {
        m_interaction = kDragLink;
        SetChartCursor(kCursorDrag);
        return;
    }
    if (r.help.Contains(x, y)) {
        m_host.ShowHelpContext(kHelpContextCommand, kHelpContext);
        return;
    }
    if (r.symbol.Contains(x, y)) {
        m_commands.ChangeSymbolPeriod();
        m_buttonDown = false;
        return;
    }
    if (m_axis.ScrollOffset() != 0 && r.zero.Contains(x, y)) {
        SetScrollOffset(0, true);
        update();
        return;
    }
    if (m_cropPhase == 1) {
        m_cropPhase = 2;
        m_cropStartX = m_cursorX;
        update();
    } else if (m_cropPhase == 2) {
        m_commands.CropAtBar(m_mouse.pressX);
        m_cropPhase = 0;
        update();
    }

    IDrawingTool* tool = PendingDrawingTool();
    if (m_axis.Contains(x, y) && x < m_axis.GetPlotRight() && !(tool && PendingToolSpansPanes())) {
        m_axis.BeginZoomDrag(x, y);
        m_interaction = kDragTimeAxis;
        SetChartCursor(kCursorSizeWE);
        m_mouse.axisClickPending = true;
        return;
    }

    if (m_pipsMeter) {
        const FILETIME t = m_axis.GetVisibleBarTime(m_axis.XToBar(x));
        CChartArea* pane = m_panes.PaneAt(x, y);
        if (!pane)
            return;
        m_pipsPane = pane;
        float v = 0;
        if (CChartObjectView* first = FindFirstViewInPane(pane))
            v = SnapToMainSeries(x, y, first->YToPrice(y), t, pane);
        SetPipsMeter(pane, t, v, t, v);
        m_pipsCount = 0;
        update();
        return;
    }

    if (m_pendingTool) {
        PlacePendingTool(x, y);
        update();
        return;
    }

    // The splitter cursor promised a splitter: an object running past it or the price strip
    // under it would take the press and the drag, and an indicator dropped into the other
    // pane leaves its own.
    if (CChartArea* split = m_panes.SplitterAt(x, y)) {
        m_dragPane = split;
        m_interaction = kDragSplitter;
        SetChartCursor(kCursorSplitter);
        m_lastDragX = m_lastDragY = -1;
        return;
    }

    m_dragPane = m_panes.PaneAt(x, y);
    if (m_dragPane && m_dragPane->IsOnPriceStrip(x, y)) {
        m_interaction = kDragScale;
        SetChartCursor(kCursorSizeNS);
        if (CChartObjectView* first = FindFirstViewInPane(m_dragPane); first && first->GetScale())
            first->GetScale()->BeginDrag(x, y);
        m_mouse.scaleClickPending = true;
    }

    if (m_selected) {
        if (m_selected->HitTest(x, y)) {
            m_interaction = kDragObject;
            SetChartCursor(kCursorDrag);
            m_selected->BeginDrag(x, y);
        } else {
            // A press elsewhere drops the selection; a price-strip press stays a scale drag.
            SetSelectedObjectView(nullptr);
            if (m_interaction != kDragScale)
                m_interaction = kDragNone;
        }
    }
    if (!m_selected) {
        bool menuShown = false;
        if (CChartObjectView* found = SelectObjectAt(x, y, menuShown)) {
            SetSelectedObjectView(found);
            m_interaction = kDragObject;
            SetChartCursor(kCursorDrag);
            found->BeginDrag(x, y);
        } else if (menuShown) {
            return;
        }
    }

    CChartArea* pane = m_panes.PaneAt(x, y);
    if (m_interaction == kDragNone && pane) {
        if (pane->IsOnNameBox(x, y)) {
            m_interaction = kDragPaneMove;
            m_dragPane = pane;
            SetChartCursor(kCursorDrag);
            m_lastDragX = m_lastDragY = -1;
        } else if (m_panes.LayoutRect().Contains(x, y)) {
            m_panes.SetScrollCopy(m_axis.ScrollOffset(), true);
            m_panes.BeginDrag(x, y);
            m_interaction = kDragPan;
            SetChartCursor(kCursorSizeAll);
            m_dragPane = pane;
            if (CChartObjectView* first = FindFirstViewInPane(pane); first && first->GetScale())
                first->GetScale()->BeginDrag(x, y);
        }
    }
}

void CChartView::PlacePendingTool(int x, int y)
{
    IDrawingTool* tool = PendingDrawingTool();
    CChartObjectView* view = m_pendingView.get();
    if (!tool || !view || IsChartUnusable(*this))
        return;
    CChartArea* pane = PendingToolSpansPanes() ? m_panes.GetAt(0) : m_panes.PaneAt(x, y);
    CChartObjectView* first = pane ? FindFirstViewInPane(pane) : nullptr;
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
    FILETIME t = m_axis.GetVisibleBarTime(m_axis.XToBar(x));
    float v = first->YToPrice(y);
    const int snap = SnapToHighLow(t, v, pane, x, y);
    if (!tool->AddPoint(t, v, snap))
        return;

    CChartObject* object = m_host.Registry().RegisterTool(m_pendingTool);
    const std::vector<uint8_t> block = object->NewAppearance(0);
    view->SetAppearance(block.data(), object->GetAppearanceSize(0));
    m_views.push_back(std::move(m_pendingView));
    m_pendingTool.reset();
    RelinkScales();
    Layout();
    m_host.SetLayersView(this);
    if (m_host.Factory().KindFlags(*object) & kKindPropertiesOnPlacing)
        OpenProperties(*m_views.back(), true, 0);
    m_toolCommand = chartcmd::kDeselectTool;
    SetChartCursor(kCursorArrow);
    m_buttonDown = false;
    RelinkScales();
}

void CChartView::OnLButtonUp(int x, int y)
{
    m_buttonDown = false;
    switch (m_interaction) {
    case kDragTimeAxis:
        if (m_mouse.axisClickPending)
            OnToolCommand(kVerticalLineCommand);
        m_axis.EndZoomDrag();
        update();
        break;
    case kDragObject: {
        CChartObject* o = m_selected ? m_selected->GetObject() : nullptr;
        if (!o)
            break;
        const int dx = x - m_mouse.pressX, dy = y - m_mouse.pressY;
        if (dx * dx + dy * dy > sChartMouse::kMoveThreshold2)
            m_mouse.moved = true;
        bool panesChanged = false;
        if (IsStudy(o)) {
            // Moving a study to another pane changes it: a locked chart keeps it where it is.
            if (IsChartLocked(*this))
                break;
            if (m_axis.Contains(x, y)) {
                CChartArea* pane = AddArea(0.5);
                m_selected->DragTo(0, 0, 0, 0, 0);
                if (PaneOf(m_selected) != pane)
                    m_selected->UnlinkScale();
                m_selected->SetPane(pane, o->GetDigits());
                pane->SetName(o->GetName());
                panesChanged = true;
            } else if (CChartArea* pane = m_panes.PaneAt(x, y); pane && m_panes.LayoutRect().Contains(x, y)) {
                panesChanged = m_selected->SetPane(pane, o->GetDigits()) != nullptr;
                m_selected->DragTo(0, 0, 0, 0, 0);
            }
        } else if (m_mouse.moved) {
            CChartArea* pane = m_panes.PaneAt(m_cursorX, y);
            if (pane && pane == PaneOf(m_selected)) {
                FILETIME t = m_axis.GetVisibleBarTime(m_axis.XToBar(m_cursorX));
                CChartObjectView* first = FindFirstViewInPane(pane);
                float v = first ? first->YToPrice(y) : 0.f;
                const int snap = SnapToHighLow(t, v, pane, m_cursorX, y);
                if (auto* tool = dynamic_cast<IDrawingTool*>(o)) {
                    // The drop reads the pixels the tool has in this chart.
                    m_selected->PlaceForThisView();
                    tool->MoveTo(m_cursorX, y, t, v, m_selected, snap);
                }
                m_lastDragX = m_cursorX;
                m_lastDragY = y;
            }
        }
        if (panesChanged) {
            RemoveEmptyPanes();
            RelinkScales();
            Layout();
            m_host.SetLayersView(this);
            update();
        }
        break;
    }
    case kDragPan: SetScrollOffset(m_panes.DragValue(), true); break;
    case kDragSplitter:
        if (m_dragPane)
            m_panes.MoveSplitter(m_dragPane, y);
        Layout();
        update();
        break;
    case kDragScale:
        if (m_mouse.scaleClickPending)
            OnToolCommand(kHorizontalLineCommand);
        break;
    case kDragPaneMove:
        if (CChartArea* other = m_panes.PaneAt(x, y); m_dragPane && other)
            m_panes.SwapPanes(m_dragPane, other);
        Layout();
        update();
        break;
    case kDragLink: LinkToQuotesWindowAt(QPoint(x, y)); break;
    default: break;
    }
    m_mouse.dragPreview = false;
    m_interaction = kDragNone;
    SetChartCursor(m_pendingTool ? kCursorTool : kCursorArrow);
    update();
    m_mouse.axisClickPending = m_mouse.scaleClickPending = false;
}

void CChartView::OnLButtonDblClk(int x, int y, bool ctrl)
{
    if (!m_selected) {
        bool menuShown = false;
        if (CChartObjectView* found = SelectObjectAt(x, y, menuShown))
            SetSelectedObjectView(found);
    }
    if (!m_selected || !m_selected->GetObject())
        return;
    CChartObject* o = m_selected->GetObject();
    if (o->IsIndicator() && IsChartLocked(*this)) {
        MessageBox(this, QStringLiteral("You cannot change studies on locked chart"), QString(), MB_OK);
        return;
    }
    if (OpenProperties(*m_selected, true, ctrl ? 1 : 0) && o->IsIndicator())
        m_host.Registry().RecalcSymbol(o->GetSymbolName(), static_cast<CIndicator*>(o)->GetPeriod());
    update();
}

// ---------------------------------------------------------------- right button

void CChartView::OnRButtonDown(int x, int y)
{
    m_mouse.rightDown = true;
    m_interaction = kDragNone;
    m_dragPane = nullptr;
    if (m_cropPhase) {
        m_cropPhase = 0;
        update();
    }
    const QPoint p(x, y);
    const Regions r = RegionsOf(width(), height(), m_panes.PriceScaleWidth());
    if (r.link.Contains(x, y)) {
        m_commands.ShowUnlinkMenu(p);
        return;
    }
    if (m_selected) {
        if (m_selected->HitTest(x, y)) {
            m_commands.ShowObjectMenu(p);
            return;
        }
        SetSelectedObjectView(nullptr);
    }
    bool menuShown = false;
    if (CChartObjectView* found = SelectObjectAt(x, y, menuShown)) {
        SetSelectedObjectView(found);
        m_commands.ShowObjectMenu(p);
    }
    if (menuShown)
        return;
    m_dragPane = m_panes.PaneAt(x, y);
    if (m_dragPane && m_dragPane->IsOnPriceStrip(x, y)) {
        m_commands.ShowScaleMenu(m_dragPane, p);
        return;
    }
    if (IDrawingTool* tool = PendingDrawingTool(); tool && tool->ContextMenuId()) {
        QMenu* menu = MakeMenu(tool->ContextMenuId());
        const QAction* chosen = m_host.RunMenu(*menu, mapToGlobal(p));
        const uint32_t command = chosen ? chosen->data().toUInt() : 0;
        delete menu;
        if (command)
            OnCommand(command);
        return;
    }
    m_commands.ShowChartMenu(p);
}

// ---------------------------------------------------------------- selection

CChartObjectView* CChartView::SelectObjectAt(int x, int y, bool& menuShown)
{
    menuShown = false;
    if (x >= width() - CChartArea::kStripWidth)
        return nullptr;
    m_mouse.hits.clear();
    m_mouse.selectMenuShown = false;
    // An unusable chart shows no objects, so none can be hit; hidden ones neither.
    if (!IsChartUnusable(*this))
        for (const auto& v : m_views)
            if (IsHitAt(*v, x, y))
                m_mouse.hits.push_back(v.get());
    if (m_mouse.hits.empty())
        return nullptr;
    if (m_mouse.hits.size() == 1) {
        CChartObjectView* v = m_mouse.hits.front();
        v->SetSelected(true);
        update();
        menuShown = true;
        return v;
    }
    m_mouse.selectMenuShown = true;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("251"));
    menu.addAction(QStringLiteral("Select Object"))->setEnabled(false);
    menu.addSeparator();
    const int n = std::min(int(m_mouse.hits.size()), sChartMouse::kMaxMenuHits);
    for (int i = 0; i < n; ++i) {
        QAction* a = menu.addAction(m_mouse.hits[size_t(i)]->GetName());
        a->setData(uint(sChartMouse::kFirstHitCommand + uint32_t(i)));
    }
    menuShown = true;
    if (QAction* chosen = m_host.RunMenu(menu, mapToGlobal(QPoint(x, y))))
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

void CChartView::OnSelectObjectItem(int index)
{
    if (index < 0 || index >= int(m_mouse.hits.size()) || index >= sChartMouse::kMaxMenuHits)
        return;
    // The list is from the last click: the view must still be shown.
    CChartObjectView* hit = m_mouse.hits[size_t(index)];
    if (std::none_of(m_views.begin(), m_views.end(), [hit](const auto& v) { return v.get() == hit; }))
        return;
    SetSelectedObjectView(hit);
    SetChartCursor(kCursorArrow);
}

int CChartView::SnapToHighLow(FILETIME& time, float& value, CChartArea* pane, int x, int y)
{
    if (!pane || !pane->GetPriceScale())
        return -1;
    const CPriceScale* root = pane->GetPriceScale()->GetRoot();
    for (const auto& v : m_views) {
        if (!v->IsBaseData() || !v->GetScale() || v->GetScale()->GetRoot() != root)
            continue;
        CChartObject* o = v->GetObject();
        std::lock_guard g(o->BufferLock());
        return o->SnapToHighLow(time, value, x, y);
    }
    return -1;
}

// ---------------------------------------------------------------- tooltips, scroll bar, timer

QString CChartView::ToolTipAt(const QPoint& p, QString* title)
{
    const int x = p.x(), y = p.y();
    const Regions r = RegionsOf(width(), height(), m_panes.PriceScaleWidth());
    QString head;
    if (r.help.Contains(x, y))
        head = QStringLiteral("How to...?");
    else if (r.link.Contains(x, y))
        head = QStringLiteral("Link chart to Quotes window");
    else if (r.symbol.Contains(x, y))
        head = QStringLiteral("Press to Change Symbol and Timeframe\u2026");
    else if (m_axis.ScrollOffset() != 0 && r.zero.Contains(x, y))
        head = QStringLiteral("Shift chart to '0'");
    if (!head.isEmpty()) {
        if (title)
            *title = head;
        return {};
    }
    CChartObjectView* v = ObjectViewAt(x, y);
    const int bar = m_axis.XToBar(x);
    if (!v || bar < 0)
        return {};
    if (title)
        *title = v->GetDisplayName();
    return v->GetCursorText(GetBarTimeLabel(bar), m_axis.GetVisibleBarTime(bar)).left(1023);
}

void CChartView::OnHScroll(int code, int position)
{
    const CIndicator* reference = m_axis.ReferenceSeries();
    if (!reference)
        return;
    const int n = reference->GetBarCount();
    SetScrollOffset(ScrollBarOffset(code, m_axis.ScrollOffset(), position, m_axis.Capacity(), n), true);
    update();
}

void CChartView::ShowTimeScrollBar(bool shown)
{
    m_mouse.holdState = shown ? kHoldShown : kHoldHidden;
    m_scrollShown = shown;
    m_scrollBar->setVisible(shown);
    Layout();
    update();
}

void CChartView::OnHoldTimer()
{
    if (m_scrollBarMode != kScrollBarOnHold)
        return;
    const QPoint p = mapFromGlobal(QCursor::pos());
    HoldTick(p, FileTimeNow());
}

void CChartView::HoldTick(const QPoint& p, FILETIME now)
{
    if (m_scrollBarMode != kScrollBarOnHold)
        return;
    const bool inStrip = p.x() >= 0 && p.x() < width() && p.y() >= height() - sChartMouse::kHoverStrip && p.y() < height();
    const int old = m_mouse.holdState;
    int state = old;
    if (old == kHoldShown) {
        if (inStrip)
            m_mouse.holdStart = now;
        else if (now >= m_mouse.holdStart + kShownFor)
            state = kHoldHidden;
    } else if (old == kHoldWaiting && !m_buttonDown && inStrip && now >= m_mouse.holdStart + m_mouse.holdDuration) {
        state = kHoldShown;
        m_mouse.holdStart = now;
    }
    if (state != old)
        ShowTimeScrollBar(state == kHoldShown);
}

// ---------------------------------------------------------------- previews

void CChartView::PaintPreviews(Gdi& dc)
{
    if (IsChartUnusable(*this))
        return;
    if (IDrawingTool* tool = PendingDrawingTool(); tool && m_pendingView && m_pendingView->GetPane()) {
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
