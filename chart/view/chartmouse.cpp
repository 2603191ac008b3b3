// The mouse controller of the chart view: hover and cross-hair, selection, the drags of objects,
// panes, splitters, the time axis and price strips, placing a drawing tool, the pips meter, crop
// clicks, the corner buttons, tooltips, context menus and the "Show on hold" scroll bar; and the
// small sums of chartmouse.h.

#include <algorithm>
#include <cmath>

#include <QCursor>
#include <QDate>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include "chart/model/basedata.h"
#include "chart/model/chartobject.h"
#include "chart/model/chartservices.h"
#include "chart/model/kinds.h"
#include "chart/model/drawingtool.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartlook.h"
#include "chart/view/chartviewhost.h"
#include "chart/view/chartviewstate.h"
#include "chart/view/mousecontroller.h"
#include "chart/view/mouseview.h"
#include "chart/view/panes.h"
#include "chart/view/timeaxis.h"
#include "platform/msgbox.h"
#include "resources/icons/icons.h"

namespace kh {

// ---------------------------------------------------------------- sums

sChartMouse::sChartMouse() = default;
sChartMouse::~sChartMouse() = default;

// Null both when no tool is pending and when the pending object is not a drawing tool, so callers
// need a single test.
IDrawingTool* CMouseController::PendingDrawingTool() const { return dynamic_cast<IDrawingTool*>(m_m.pendingTool.get()); }

bool CMouseController::PendingToolSpansPanes() const
{
    return m_m.pendingTool && (m_v.Host().Factory().KindFlags(*m_m.pendingTool) & kKindSpansPanes);
}

// Distance in units of the last digit, without direction. 1.1000 to 1.1025 with 4 digits is 25;
// adding 0.5555556 and cutting gives 25, while 25.45 becomes 26.0056 and counts as 26, so
// fractions from about 0.4444 go up. Digits outside 0 to 6 give 0.
int PipsCount(float anchor, float moving, int digits)
{
    if (digits < 0 || digits > 6)
        return 0;
    const double v = std::abs(double(moving) - double(anchor)) * std::pow(10.0, digits) + 0.5555556;
    // The limit is tested before the cast, since converting a double beyond the int range is
    // undefined. The comparison also fails for a NaN, which therefore ends as INT32_MAX.
    return v < double(INT32_MAX) ? int(v) : INT32_MAX;
}

// A usual wheel notch of 120 moves 6 bars. The division cuts towards zero, so single steps under
// 20 from a fine wheel or touchpad give 0.
int WheelBars(int angleDelta) { return angleDelta / 20; }

// Caps the offset so that at least some bars stay in view. With a capacity of 100 and 20 extra
// bars the cap is 70; with 15 and 10 the sum is -5 and the cap stays at 3.
int CropOffset(int bar, int capacity, int extraLeftBars)
{
    return std::min(chartcmd::CropOffset(bar, capacity), std::max(3, capacity - extraLeftBars - 10));
}

// Turns a scroll-bar action into a scroll offset. For the thumb, offset 0 means the page ends at
// the last bar: with 300 bars and a page of 100, position 200 gives 0 and position 150 gives -50.
// Nothing is limited here; the result goes on to SetScrollOffset.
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

// The rectangles are filled in by position, so their order must follow the members of
// sCornerButtons. With right 800, bottom 600 and strip 60, the first is 784,586 to 800,600 and the
// last 740,581 to 772,599. Moves, presses and tooltips each work them out anew from the present
// widget size, so a resize needs no update.
sCornerButtons CornerButtons(int right, int bottom, int strip)
{
    return {{right - 16, bottom - 14, right, bottom},
            {right - 32, bottom - 14, right - 16, bottom},
            {0, bottom - 14, 23, bottom},
            {right - strip, bottom - 19, right - strip + 32, bottom - 1}};
}

namespace {

constexpr int kHelpContextCommand = 15;
constexpr int kHelpContext = 102;
constexpr uint64_t kShownFor = 3ull * kFileTimePerSecond;

// The view's interaction modes and scroll-bar mode, by their short names.
constexpr int kDragNone = sChartMouse::kDragNone;
constexpr int kDragTimeAxis = sChartMouse::kDragTimeAxis;
constexpr int kDragObject = sChartMouse::kDragObject;
constexpr int kDragPan = sChartMouse::kDragPan;
constexpr int kDragSplitter = sChartMouse::kDragSplitter;
constexpr int kDragScale = sChartMouse::kDragScale;
constexpr int kDragPaneMove = sChartMouse::kDragPaneMove;
constexpr int kDragLink = sChartMouse::kDragLink;
constexpr int kScrollBarOnHold = sChartLook::kScrollBarOnHold;

// An indicator proper: neither the main series nor a drawing tool.
bool IsStudy(const CChartObject* o) { return o && o->IsIndicator() && !o->IsBaseData(); }

} // namespace

// ---------------------------------------------------------------- set-up

void CMouseController::Init()
{
    // Timer 1: only the "Show on hold" scroll bar uses it.
    m_m.timer = new QTimer(&m_v.Widget());
    // Ticks twice a second whatever the scroll-bar mode is; OnHoldTimer returns at once in the
    // other modes. Showing and hiding the bar can therefore come up to about half a second after
    // the set delay.
    m_m.timer->setInterval(500);
    QObject::connect(m_m.timer, &QTimer::timeout, &m_v.Widget(), [this]() { OnHoldTimer(); });
    m_m.timer->start();
    QScrollBar* bar = m_s.scrollBar;
    QObject::connect(bar, &QScrollBar::actionTriggered, &m_v.Widget(), [this, bar](int action) {
        int code = kOtherCode;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = kLineLeft; break;
        case QAbstractSlider::SliderSingleStepAdd: code = kLineRight; break;
        case QAbstractSlider::SliderPageStepSub: code = kPageLeft; break;
        case QAbstractSlider::SliderPageStepAdd: code = kPageRight; break;
        case QAbstractSlider::SliderMove: code = kThumbTrack; break;
        default: break;
        }
        // When actionTriggered is emitted, Qt has moved sliderPosition but not yet value, so
        // value() would give the place before the action.
        OnHScroll(code, bar->sliderPosition());
    });
}

void CMouseController::SetChartCursor(int id)
{
    // The id is remembered beside the Qt cursor, which could not tell some of them apart:
    // kCursorPlace and kCursorSizeAll share one shape.
    m_m.cursor = id;
    switch (id) {
    case kCursorDrag: m_v.Widget().setCursor(Qt::ClosedHandCursor); break;
    case kCursorDrop: m_v.Widget().setCursor(Qt::DragMoveCursor); break;
    case kCursorSplitter: m_v.Widget().setCursor(Qt::SplitVCursor); break;
    case kCursorPlace: m_v.Widget().setCursor(Qt::SizeAllCursor); break;
    case kCursorSizeWE: m_v.Widget().setCursor(Qt::SizeHorCursor); break;
    case kCursorSizeNS: m_v.Widget().setCursor(Qt::SizeVerCursor); break;
    case kCursorSizeAll: m_v.Widget().setCursor(Qt::SizeAllCursor); break;
    case kCursorTool: m_v.Widget().setCursor(icons::ToolCursor(m_m.toolCursor)); break;
    // kCursorArrow has no case of its own and ends here: the widget falls back to the cursor it
    // inherits.
    default: m_v.Widget().unsetCursor(); break;
    }
}



// Worked out from the button, the drag state and the pending tool on each call, so there is no
// second state to keep in step. A held button without a drag, as with the pips meter, counts as
// idle or as placing a tool.
CMouseController::eState CMouseController::State() const
{
    if (m_m.buttonDown)
        switch (m_m.interaction) {
        case sChartMouse::kDragObject:
        case sChartMouse::kDragSplitter:
        case sChartMouse::kDragPaneMove:
        case sChartMouse::kDragLink: return eState::Dragging;
        case sChartMouse::kDragTimeAxis:
        case sChartMouse::kDragScale: return eState::RubberBand;
        case sChartMouse::kDragPan: return eState::Scrolling;
        default: break;
        }
    return m_m.pendingTool ? eState::PlacingTool : eState::Idle;
}

// ---------------------------------------------------------------- move

void CMouseController::OnMouseMove(int x, int y, bool shift, bool buttonDown)
{
    // Must run first: MoveCrossHair tests shiftHeld, which is brought up to date here.
    TrackShiftAndFootprint(x, y, shift);
    if (m_m.interaction == kDragLink)
        SetChartCursor(m_v.Host().HitTestQuotesWindow(m_v.Widget().mapToGlobal(QPoint(x, y))) ? kCursorDrop : kCursorDrag);

    const int bar = m_v.Axis().XToBar(x);
    const FILETIME barTime = m_v.Axis().GetVisibleBarTime(bar);
    // The pips meter follows a held button when no drag runs.
    if (buttonDown && m_v.Look().pipsMeter && m_m.interaction == kDragNone && m_m.pipsPane)
        MovePipsMeter(x, y, barTime);
    MoveCrossHair(x, y, barTime);

    // The corner buttons show their tooltips and nothing else.
    const sCornerButtons r = CornerButtons(m_v.Widget().width(), m_v.Widget().height(), m_v.Panes().PriceScaleWidth());
    // The cross-hair has already moved by now, but hovering and dragging stop here: a drag that
    // passes over a button stands still until the cursor leaves it.
    if (r.help.Contains(x, y) || r.link.Contains(x, y) || r.symbol.Contains(x, y) ||
        (m_v.Axis().ScrollOffset() != 0 && r.zero.Contains(x, y)))
        return;
    if (m_v.Look().scrollBarMode == kScrollBarOnHold && !buttonDown && WatchHoldStrip(y))
        return;
    if (!buttonDown) {
        Hover(x, y, bar);
        return;
    }
    const int dx = x - m_m.pressX, dy = y - m_m.pressY;
    // Compares squared distances, which saves the root. Once set, the flag stays until the next
    // press, so a drag that comes back to its starting point still counts as a move.
    if (dx * dx + dy * dy > sChartMouse::kMoveThreshold2)
        m_m.moved = true;
    DragTo(x, y, barTime);
}

void CMouseController::TrackShiftAndFootprint(int x, int y, bool shift)
{
    if (shift) {
        m_m.shiftHeld = true;
    } else if (m_m.shiftHeld) {
        // While Shift is held, MoveCrossHair repaints on each move; this last repaint takes away
        // the cross-hair that Shift alone had brought up.
        m_m.shiftHeld = false;
        m_v.Widget().update();
    }
    if (m_v.Look().digitalZoom)
        m_v.Widget().update();
    if (!m_v.Axis().FootprintMode()) {
        // With -1 for both, the first bar and level found after footprint mode comes back differ
        // from the stored ones and are painted.
        m_m.footprintBar = m_m.footprintLevel = -1;
        return;
    }
    // The footprint cells under the cursor are highlighted: repaint when the bar or the price
    // level under it changes.
    const int bar = m_v.Axis().XToBar(x);
    int level = -1;
    for (const auto& v : m_s.views)
        if (v->IsBaseData()) {
            // The first main series in the list decides the level. The cast rests on the
            // IsBaseData test above it; without a main series the level stays -1.
            level = static_cast<const CBaseData*>(v->GetObject())->PriceLevelAtY(y, v.get());
            break;
        }
    if (bar != m_m.footprintBar || level != m_m.footprintLevel) {
        m_m.footprintBar = bar;
        m_m.footprintLevel = level;
        m_v.Widget().update();
    }
}

// Moves the second end of the measure that StartPipsMeter began; the first end stays put. A pane
// without a view keeps the last value, and one without a scale counts with 2 digits.
void CMouseController::MovePipsMeter(int x, int y, FILETIME barTime)
{
    m_m.pipsTime2 = barTime;
    if (CChartObjectView* first = m_v.FindFirstViewInPane(m_m.pipsPane)) {
        float v = first->YToPrice(y);
        v = SnapToMainSeries(x, y, v, barTime, m_m.pipsPane);
        m_m.pipsValue2 = v;
    }
    const CPriceScale* scale = m_m.pipsPane->GetPriceScale();
    m_m.pipsCount = kh::PipsCount(m_m.pipsValue1, m_m.pipsValue2, scale ? scale->GetDigits() : 2);
    m_v.Widget().update();
}

void CMouseController::MoveCrossHair(int x, int y, FILETIME barTime)
{
    // Puts the vertical line on the centre of the bar under the cursor. Where there is no bar the
    // time is 0 and the line follows the raw x. DragObjectTo and HoverPendingTool later use this
    // cursorX, so it must be set before they run.
    const int cursorX = barTime ? int(m_v.Axis().TimeToBarCentreX(barTime, m_v.Axis().Period())) : x;
    const bool cursorMoved = cursorX != m_m.cursorX;
    m_m.cursorX = cursorX;
    m_m.cursorY = y;
    if (m_v.Look().indicatorsInfo)
        m_v.Widget().update();
    // Footprint mode hides the chosen cross-hair, but holding Shift brings it up there and in
    // charts that have none switched on.
    if ((m_v.Look().crossMode != sChartLook::kCrossNone && !m_v.Axis().FootprintMode()) || m_m.shiftHeld) {
        // Other charts hear of the cursor when it reaches another bar, not for each pixel: moves
        // within one bar leave cursorX as it was.
        if (cursorMoved && barTime)
            m_v.SyncCursor(barTime);
        // Called for the height it writes into cursorY; the price it returns is not needed. With
        // the magnet off, or no main series on this pane's scale, cursorY keeps the raw y set
        // above.
        if (m_v.Host().MagnetOn())
            if (CChartArea* pane = m_v.Panes().PaneAt(x, y))
                SnapToMainSeries(x, y, m_v.CrossValue(), barTime, pane, &m_m.cursorY);
        m_v.Widget().update();
    }
}

// The "Show on hold" scroll bar starts waiting when the cursor enters the bottom strip; true
// when this move did nothing else.
bool CMouseController::WatchHoldStrip(int y)
{
    const bool inStrip = y >= m_v.Widget().height() - sChartMouse::kHoverStrip && y < m_v.Widget().height();
    if (m_m.holdState == kHoldHidden && inStrip) {
        m_m.holdState = kHoldWaiting;
        m_m.holdStart = FileTimeNow();
        // The delay becomes FILETIME ticks, the unit HoldTick adds to holdStart: the default of 4
        // makes four seconds. Changing the setting during a wait does not alter that wait.
        m_m.holdDuration = uint64_t(m_v.Look().scrollBarDelay) * kFileTimePerSecond;
        return true;
    }
    // Leaving the strip cancels the wait, so the next entry starts it from zero. A bar already
    // shown is left alone here; HoldTick hides it.
    if (m_m.holdState == kHoldWaiting && !inStrip)
        m_m.holdState = kHoldHidden;
    return false;
}

void CMouseController::Hover(int x, int y, int bar)
{
    CChartObjectView* over = ObjectViewAt(x, y);
    // A pending tool keeps its cursor even above a splitter, in line with OnLButtonDown, where the
    // tool takes the press before the splitter does.
    if (m_m.pendingTool)
        SetChartCursor(kCursorTool);
    else
        SetChartCursor(m_v.Panes().SplitterAt(x, y) ? kCursorSplitter : kCursorArrow);
    if (over && bar >= 0 && (over != m_m.tipView || bar != m_m.tipBar)) {
        m_m.tipView = over;
        m_m.tipBar = bar;
    }
    if (m_m.pendingTool)
        HoverPendingTool(x, y);
}

// A move with the left button held: each drag state follows the cursor its own way.
void CMouseController::DragTo(int x, int y, FILETIME barTime)
{
    switch (m_m.interaction) {
    case kDragTimeAxis:
        // Any move ends the chance of a click, however short, so the release then finishes a zoom
        // and places no tool.
        m_m.axisClickPending = false;
        m_v.Axis().ZoomDragTo(x);
        m_v.Widget().update();
        break;
    case kDragObject: DragObjectTo(x, y, barTime); break;
    case kDragPan:
        m_v.Panes().DragTo(x, y);
        // The offset follows the drag with `false` as second argument; the release in OnLButtonUp
        // sets it once more with `true`.
        m_v.SetScrollOffset(m_v.Panes().DragValue(), false);
        if (!m_v.Look().vshiftOff && m_m.dragPane)
            if (CChartObjectView* first = m_v.FindFirstViewInPane(m_m.dragPane); first && first->GetScale())
                first->GetScale()->ScrollDrag(x, y);
        m_v.Widget().update();
        break;
    case kDragSplitter: {
        // The line shows where the splitter will stop.
        const auto [lowest, highest] = m_v.Panes().SplitterRange(m_m.dragPane);
        m_m.lastDragX = x;
        m_m.lastDragY = m_m.dragPane ? std::clamp(y, lowest, highest) : y;
        m_v.Widget().update();
        break;
    }
    case kDragScale:
        if (m_m.dragPane)
            if (CChartObjectView* first = m_v.FindFirstViewInPane(m_m.dragPane); first && first->GetScale())
                first->GetScale()->ZoomDrag(x, y);
        // As on the time axis, the first move turns the press into a zoom, and the release no
        // longer places a tool.
        m_m.scaleClickPending = false;
        m_v.Widget().update();
        break;
    case kDragPaneMove: {
        // Panes are not exchanged during the drag: the cursor shows whether a release here would
        // do it, and OnLButtonUp makes the swap.
        CChartArea* over = m_v.Panes().PaneAt(x, y);
        SetChartCursor(over && over != m_m.dragPane ? kCursorDrop : kCursorDrag);
        break;
    }
    default: break;
    }
}

void CMouseController::DragObjectTo(int x, int y, FILETIME barTime)
{
    CChartObject* o = m_m.selected ? m_m.selected->GetObject() : nullptr;
    if (!o)
        return;
    CChartArea* over = m_v.Panes().PaneAt(x, y);
    const bool onAxis = m_v.Axis().Contains(x, y);
    // A study has no preview: only the cursor tells whether the release would change its pane. The
    // time axis counts as a target too, because EndObjectDrag opens a new pane there.
    if (IsStudy(o)) {
        const bool inPanes = m_v.Panes().LayoutRect().Contains(x, y);
        SetChartCursor(onAxis || (inPanes && over && over != PaneOf(m_m.selected)) ? kCursorDrop : kCursorDrag);
        return;
    }
    if (!m_m.moved)
        return;
    // A tool cannot leave its pane. Outside it the preview stays at the last good place, and a
    // release there leaves the tool where it was.
    if (onAxis || !over || over != PaneOf(m_m.selected)) {
        SetChartCursor(kCursorDrag);
        return;
    }
    SetChartCursor(kCursorPlace);
    // Lets PaintPreviews draw the tool at lastDragX and lastDragY; the object itself does not
    // change before the release.
    m_m.dragPreview = true;
    int snappedY = y;
    if (CChartObjectView* first = m_v.FindFirstViewInPane(over)) {
        m_m.previewValue = first->YToPrice(y);
        m_m.previewValue =
            SnapToMainSeries(m_m.cursorX, y, m_m.previewValue, barTime, over, &snappedY);
    }
    m_m.lastDragX = m_m.cursorX;
    m_m.lastDragY = snappedY;
    m_v.Widget().update();
}

void CMouseController::HoverPendingTool(int x, int y)
{
    IDrawingTool* tool = PendingDrawingTool();
    CChartObjectView* view = m_m.pendingView.get();
    if (!tool || !view || m_v.ChartUnusable())
        return;
    // Until its first point is given, the tool belongs to the pane under the cursor and is bound
    // anew each time that changes. Afterwards it stays in the pane of that point.
    if (!tool->IsAnchored()) {
        CChartArea* pane = m_v.Panes().PaneAt(x, y);
        // A tool that spans the panes can also be placed from the time axis, where no pane lies
        // under the cursor; the first pane then stands in.
        if (!pane && PendingToolSpansPanes())
            pane = m_v.Panes().GetAt(0);
        if (pane && pane != view->GetPane()) {
            if (CChartObjectView* first = m_v.FindFirstViewInPane(pane)) {
                // The old scale is let go before the tool is bound to the scale of the new pane,
                // and the pane is set last. PlacePendingTool takes the same three steps in the
                // same order.
                view->ReleaseScale();
                tool->BindScaleAtom(first->GetScaleAtom());
                view->SetPane(pane, first->GetDigits());
            }
        }
    }
    auto* pane = dynamic_cast<CChartArea*>(view->GetPane());
    if (!pane)
        return;
    const FILETIME t = m_v.Axis().GetVisibleBarTime(m_v.Axis().XToBar(x));
    int snappedY = y;
    if (CChartObjectView* first = m_v.FindFirstViewInPane(pane)) {
        m_m.previewValue = first->YToPrice(y);
        m_m.previewValue = SnapToMainSeries(m_m.cursorX, y, m_m.previewValue, t, pane, &snappedY);
    }
    m_m.lastDragX = m_m.cursorX;
    m_m.lastDragY = snappedY;
    m_v.Widget().update();
}

// ---------------------------------------------------------------- left button

void CMouseController::OnLButtonDown(int x, int y)
{
    // The tests that follow rank the claims on a press: corner buttons, crop, time axis, pips
    // meter, pending tool, splitter, then what lies in the panes. Moving one changes who wins
    // where they overlap.
    m_m.pressX = x;
    m_m.pressY = y;
    m_m.moved = false;
    m_m.buttonDown = true;
    m_m.interaction = kDragNone;

    if (PressCornerButton(x, y))
        return;
    // Phase 1 is set by ArmCrop and waits for the first click, phase 2 for the second, which crops
    // and goes back to 0. A right press gives the crop up in either phase.
    if (m_m.cropPhase == 1) {
        m_m.cropPhase = 2;
        m_m.cropStartX = m_m.cursorX;
        m_v.Widget().update();
    } else if (m_m.cropPhase == 2) {
        m_v.CropAtBar(m_m.pressX);
        m_m.cropPhase = 0;
        m_v.Widget().update();
    }

    IDrawingTool* tool = PendingDrawingTool();
    // With a pane-spanning tool pending, a press on the axis must place that tool, so it is let
    // through to PlacePendingTool instead of starting a zoom.
    if (m_v.Axis().Contains(x, y) && x < m_v.Axis().GetPlotRight() && !(tool && PendingToolSpansPanes())) {
        m_v.Axis().BeginZoomDrag(x, y);
        m_m.interaction = kDragTimeAxis;
        SetChartCursor(kCursorSizeWE);
        m_m.axisClickPending = true;
        return;
    }

    // The interaction stays kDragNone, which OnMouseMove requires before it lets the meter follow
    // the held button.
    if (m_v.Look().pipsMeter) {
        StartPipsMeter(x, y);
        return;
    }
    if (m_m.pendingTool) {
        PlacePendingTool(x, y);
        m_v.Widget().update();
        return;
    }

    // The splitter cursor promised a splitter: an object running past it or the price strip
    // under it would take the press and the drag, and an indicator dropped into the other
    // pane leaves its own.
    if (CChartArea* split = m_v.Panes().SplitterAt(x, y)) {
        m_m.dragPane = split;
        m_m.interaction = kDragSplitter;
        SetChartCursor(kCursorSplitter);
        // No line position yet: DragTo fills in the first one.
        m_m.lastDragX = m_m.lastDragY = -1;
        return;
    }

    PressInPanes(x, y);
}

// The corner buttons: the quotes-window link, help, the symbol box and "shift to 0"; true when
// the press was one of them.
bool CMouseController::PressCornerButton(int x, int y)
{
    const sCornerButtons r = CornerButtons(m_v.Widget().width(), m_v.Widget().height(), m_v.Panes().PriceScaleWidth());
    if (r.link.Contains(x, y)) {
        m_m.interaction = kDragLink;
        SetChartCursor(kCursorDrag);
        return true;
    }
    if (r.help.Contains(x, y)) {
        m_v.Host().ShowHelpContext(kHelpContextCommand, kHelpContext);
        return true;
    }
    if (r.symbol.Contains(x, y)) {
        m_v.ChangeSymbolPeriod();
        // Ends the press at once. If the flag stayed set until some later release, State() would
        // go by a held button and HoldTick would not show the scroll bar.
        m_m.buttonDown = false;
        return true;
    }
    // The button exists only while the chart is scrolled; at offset 0 a press here goes on to
    // whatever lies below. OnMouseMove and ToolTipAt apply the same test.
    if (m_v.Axis().ScrollOffset() != 0 && r.zero.Contains(x, y)) {
        m_v.SetScrollOffset(0, true);
        m_v.Widget().update();
        return true;
    }
    return false;
}

void CMouseController::StartPipsMeter(int x, int y)
{
    const FILETIME t = m_v.Axis().GetVisibleBarTime(m_v.Axis().XToBar(x));
    CChartArea* pane = m_v.Panes().PaneAt(x, y);
    // A press outside the panes leaves the previous measure as it is.
    if (!pane)
        return;
    float v = 0;
    if (CChartObjectView* first = m_v.FindFirstViewInPane(pane))
        v = SnapToMainSeries(x, y, first->YToPrice(y), t, pane);
    m_m.pipsPane = pane;
    // Both ends start at the same point, so a click without a move measures 0.
    m_m.pipsTime1 = m_m.pipsTime2 = t;
    m_m.pipsValue1 = m_m.pipsValue2 = v;
    m_m.pipsCount = 0;
    m_v.Widget().update();
}

// A press inside the panes: a price-strip drag, the selected or a newly hit object's drag, a
// pane's move by its name box, or the chart's pan.
void CMouseController::PressInPanes(int x, int y)
{
    m_m.dragPane = m_v.Panes().PaneAt(x, y);
    if (m_m.dragPane && m_m.dragPane->IsOnPriceStrip(x, y)) {
        m_m.interaction = kDragScale;
        SetChartCursor(kCursorSizeNS);
        if (CChartObjectView* first = m_v.FindFirstViewInPane(m_m.dragPane); first && first->GetScale())
            first->GetScale()->BeginDrag(x, y);
        // Stays set until the mouse moves; OnLButtonUp takes a release with the flag still set as
        // a click on the strip.
        m_m.scaleClickPending = true;
    }

    if (m_m.selected) {
        // An object already selected is tried first, so it can be dragged even where others
        // overlap it, without the pick menu coming up. It also wins over the scale drag begun
        // above.
        if (m_m.selected->HitTest(x, y)) {
            m_m.interaction = kDragObject;
            SetChartCursor(kCursorDrag);
            m_m.selected->BeginDrag(x, y);
        } else {
            // A press elsewhere drops the selection; a price-strip press stays a scale drag.
            Select(nullptr);
            if (m_m.interaction != kDragScale)
                m_m.interaction = kDragNone;
        }
    }
    // Also reached when the block above has just dropped the old selection, so one press can move
    // the selection from one object to another.
    if (!m_m.selected) {
        bool menuShown = false;
        if (CChartObjectView* found = SelectObjectAt(x, y, menuShown)) {
            Select(found);
            m_m.interaction = kDragObject;
            SetChartCursor(kCursorDrag);
            found->BeginDrag(x, y);
        } else if (menuShown) {
            // The user has picked from the menu, or closed it, and the button is long up: starting
            // a pan now would leave a drag without a press.
            return;
        }
    }

    CChartArea* pane = m_v.Panes().PaneAt(x, y);
    // Reached with kDragNone only if no strip, object or menu took the press. The name box is
    // tested before the layout area, as it lies within a pane that would otherwise pan.
    if (m_m.interaction == kDragNone && pane) {
        if (pane->IsOnNameBox(x, y)) {
            m_m.interaction = kDragPaneMove;
            m_m.dragPane = pane;
            SetChartCursor(kCursorDrag);
            m_m.lastDragX = m_m.lastDragY = -1;
        } else if (m_v.Panes().LayoutRect().Contains(x, y)) {
            // The pan works on a copy of the offset: it is loaded with the present value before
            // BeginDrag, and DragTo and OnLButtonUp read the result back through DragValue().
            m_v.Panes().SetScrollCopy(m_v.Axis().ScrollOffset(), true);
            m_v.Panes().BeginDrag(x, y);
            m_m.interaction = kDragPan;
            SetChartCursor(kCursorSizeAll);
            m_m.dragPane = pane;
            // Begun even when vshiftOff is set; DragTo is where that option keeps the price scale
            // still.
            if (CChartObjectView* first = m_v.FindFirstViewInPane(pane); first && first->GetScale())
                first->GetScale()->BeginDrag(x, y);
        }
    }
}

void CMouseController::PlacePendingTool(int x, int y)
{
    IDrawingTool* tool = PendingDrawingTool();
    CChartObjectView* view = m_m.pendingView.get();
    if (!tool || !view || m_v.ChartUnusable())
        return;
    CChartArea* pane = PendingToolSpansPanes() ? m_v.Panes().GetAt(0) : m_v.Panes().PaneAt(x, y);
    CChartObjectView* first = pane ? m_v.FindFirstViewInPane(pane) : nullptr;
    if (!first)
        return;
    // The tool can change panes up to its first point only. HoverPendingTool has normally bound it
    // already, so this matters when the press comes without a move over the pane before it.
    if (!tool->IsAnchored()) {
        if (view->GetPane() != pane) {
            view->ReleaseScale();
            tool->BindScaleAtom(first->GetScaleAtom());
            view->SetPane(pane, first->GetDigits());
        }
        // A scale of the tool's own that has no master yet is put under the pane's scale. One that
        // already has a master keeps it.
        if (CPriceScale* own = view->GetScale(); own && pane->GetPriceScale() && own != pane->GetPriceScale() && !own->Master())
            own->SetMaster(pane->GetPriceScale());
    }
    FILETIME t = m_v.Axis().GetVisibleBarTime(m_v.Axis().XToBar(x));
    float v = first->YToPrice(y);
    // Takes time and value by reference and may move both onto a bar of the main series, so it has
    // to come before AddPoint.
    const int snap = SnapToHighLow(t, v, pane, x, y);
    // False keeps the tool pending, and the next click offers it another point. Everything below
    // runs once, when the tool is complete.
    if (!tool->AddPoint(t, v, snap))
        return;

    CChartObject* object = m_v.Host().Registry().RegisterTool(m_m.pendingTool);
    const std::vector<uint8_t> block = object->NewAppearance(0);
    view->SetAppearance(block.data(), object->GetAppearanceSize(0));
    // The view moves into the chart's list before DropPendingTool clears the pending state; after
    // that line pendingView is empty, and the view is reached as views.back().
    m_s.views.push_back(std::move(m_m.pendingView));
    DropPendingTool();
    m_v.RelinkScales();
    m_v.Layout();
    m_v.ObjectsChanged();
    if (m_v.Host().Factory().KindFlags(*object) & kKindPropertiesOnPlacing)
        m_v.OpenProperties(*m_s.views.back(), true, 0);
    m_m.toolCommand = chartcmd::kDeselectTool;
    m_m.buttonDown = false;
    m_v.RelinkScales();
}

void CMouseController::OnLButtonUp(int x, int y)
{
    m_m.buttonDown = false;
    switch (m_m.interaction) {
    case kDragTimeAxis:
        // A click on the axis places the tool that spans the panes (the vertical line).
        if (const uint32_t tool = m_v.Host().Factory().ToolCommandWithFlag(kKindSpansPanes); tool && m_m.axisClickPending)
            OnToolCommand(tool);
        m_v.Axis().EndZoomDrag();
        m_v.Widget().update();
        break;
    case kDragObject: EndObjectDrag(x, y); break;
    case kDragPan: m_v.SetScrollOffset(m_v.Panes().DragValue(), true); break;
    case kDragSplitter:
        if (m_m.dragPane)
            m_v.Panes().MoveSplitter(m_m.dragPane, y);
        m_v.Layout();
        m_v.Widget().update();
        break;
    case kDragScale:
        // A click on a scale's strip places the horizontal line.
        if (const uint32_t tool = m_v.Host().Factory().ToolCommandWithFlag(kKindPlacedFromScale); tool && m_m.scaleClickPending)
            OnToolCommand(tool);
        break;
    case kDragPaneMove:
        if (CChartArea* other = m_v.Panes().PaneAt(x, y); m_m.dragPane && other)
            m_v.Panes().SwapPanes(m_m.dragPane, other);
        m_v.Layout();
        m_v.Widget().update();
        break;
    case kDragLink: LinkToQuotesWindowAt(QPoint(x, y)); break;
    default: break;
    }
    // Runs after each kind of drag, also one that changed nothing. The click flags are cleared
    // here because the cases above still read them.
    m_m.dragPreview = false;
    m_m.interaction = kDragNone;
    // A click on the axis or a price strip may just have made a tool pending through
    // OnToolCommand; it then gets its cursor at once.
    SetChartCursor(m_m.pendingTool ? kCursorTool : kCursorArrow);
    m_v.Widget().update();
    m_m.axisClickPending = m_m.scaleClickPending = false;
}

// The release of a held object: a study changes pane (or gets a new one on the time axis); a
// tool moved within its pane is dropped where the cursor is.
void CMouseController::EndObjectDrag(int x, int y)
{
    CChartObject* o = m_m.selected ? m_m.selected->GetObject() : nullptr;
    if (!o)
        return;
    // Measured again at the release, since the button may come up at a distance without a move
    // event having been handled there.
    const int dx = x - m_m.pressX, dy = y - m_m.pressY;
    if (dx * dx + dy * dy > sChartMouse::kMoveThreshold2)
        m_m.moved = true;
    bool panesChanged = false;
    if (IsStudy(o)) {
        // Moving a study to another pane changes it: a locked chart keeps it where it is.
        if (m_v.ChartLocked())
            return;
        if (m_v.Axis().Contains(x, y)) {
            CChartArea* pane = m_v.AddArea(0.5);
            m_m.selected->DragTo(0, 0, 0, 0, 0);
            if (PaneOf(m_m.selected) != pane)
                m_m.selected->UnlinkScale();
            m_m.selected->SetPane(pane, o->GetDigits());
            pane->SetName(o->GetName());
            panesChanged = true;
        } else if (CChartArea* pane = m_v.Panes().PaneAt(x, y); pane && m_v.Panes().LayoutRect().Contains(x, y)) {
            // Counts as a change when SetPane returns something other than null; otherwise the
            // panes are neither cleaned up nor laid out again.
            panesChanged = m_m.selected->SetPane(pane, o->GetDigits()) != nullptr;
            m_m.selected->DragTo(0, 0, 0, 0, 0);
        }
    } else if (m_m.moved) {
        // Looks up the pane at cursorX, the bar centre where the preview was drawn, and not at the
        // raw x.
        CChartArea* pane = m_v.Panes().PaneAt(m_m.cursorX, y);
        if (pane && pane == PaneOf(m_m.selected)) {
            FILETIME t = m_v.Axis().GetVisibleBarTime(m_v.Axis().XToBar(m_m.cursorX));
            CChartObjectView* first = m_v.FindFirstViewInPane(pane);
            float v = first ? first->YToPrice(y) : 0.f;
            const int snap = SnapToHighLow(t, v, pane, m_m.cursorX, y);
            if (auto* tool = dynamic_cast<IDrawingTool*>(o)) {
                // The drop reads the pixels the tool has in this chart.
                m_m.selected->PlaceForThisView();
                tool->MoveTo(m_m.cursorX, y, t, v, m_m.selected, snap);
            }
            m_m.lastDragX = m_m.cursorX;
            m_m.lastDragY = y;
        }
    }
    if (panesChanged) {
        // Panes left empty go first, so that relinking and layout deal with the panes that remain.
        m_v.RemoveEmptyPanes();
        m_v.RelinkScales();
        m_v.Layout();
        m_v.ObjectsChanged();
        m_v.Widget().update();
    }
}

void CMouseController::OnLButtonDblClk(int x, int y, bool ctrl)
{
    if (!m_m.selected) {
        bool menuShown = false;
        if (CChartObjectView* found = SelectObjectAt(x, y, menuShown))
            Select(found);
    }
    if (!m_m.selected || !m_m.selected->GetObject())
        return;
    CChartObject* o = m_m.selected->GetObject();
    // The lock covers the main series and the studies, both of which are indicators. Properties of
    // drawing tools open on a locked chart as well.
    if (o->IsIndicator() && m_v.ChartLocked()) {
        MessageBox(&m_v.Widget(), QStringLiteral("You cannot change studies on locked chart"), QString(), MB_OK);
        return;
    }
    // Recalculates when OpenProperties returns true and the object is an indicator; the cast to
    // CIndicator rests on that second test.
    if (m_v.OpenProperties(*m_m.selected, true, ctrl ? 1 : 0) && o->IsIndicator())
        m_v.Host().Registry().RecalcSymbol(o->GetSymbolName(), static_cast<CIndicator*>(o)->GetPeriod());
    m_v.Widget().update();
}

// ---------------------------------------------------------------- right button

void CMouseController::OnRButtonUp() { m_m.rightDown = false; }

void CMouseController::OnRButtonDown(int x, int y)
{
    m_m.rightDown = true;
    // A right press gives up a running drag without applying it: the left release that follows
    // finds kDragNone and changes nothing.
    m_m.interaction = kDragNone;
    m_m.dragPane = nullptr;
    if (m_m.cropPhase) {
        m_m.cropPhase = 0;
        m_v.Widget().update();
    }
    const QPoint p(x, y);
    const sCornerButtons r = CornerButtons(m_v.Widget().width(), m_v.Widget().height(), m_v.Panes().PriceScaleWidth());
    if (r.link.Contains(x, y)) {
        m_v.ShowUnlinkMenu(p);
        return;
    }
    if (m_m.selected) {
        if (m_m.selected->HitTest(x, y)) {
            m_v.ShowObjectMenu(p);
            return;
        }
        Select(nullptr);
    }
    bool menuShown = false;
    // Three outcomes: one hit returns the view with menuShown true, so its menu is shown and the
    // method ends below; several hits return null with menuShown true, after the pick menu; no hit
    // leaves menuShown false and goes on to the menus of the pane.
    if (CChartObjectView* found = SelectObjectAt(x, y, menuShown)) {
        Select(found);
        m_v.ShowObjectMenu(p);
    }
    if (menuShown)
        return;
    m_m.dragPane = m_v.Panes().PaneAt(x, y);
    if (m_m.dragPane && m_m.dragPane->IsOnPriceStrip(x, y)) {
        m_v.ShowScaleMenu(m_m.dragPane, p);
        return;
    }
    if (IDrawingTool* tool = PendingDrawingTool(); tool && tool->ContextMenuId()) {
        QMenu* menu = MakeMenu(tool->ContextMenuId());
        const QAction* chosen = m_v.Host().RunMenu(*menu, m_v.Widget().mapToGlobal(p));
        // The chosen action belongs to the menu, so its id is read before the menu is deleted. The
        // command runs last, when nothing here depends on the menu any more.
        const uint32_t command = chosen ? chosen->data().toUInt() : 0;
        delete menu;
        if (command)
            m_v.OnCommand(command);
        return;
    }
    m_v.ShowChartMenu(p);
}

// ---------------------------------------------------------------- selection

CChartObjectView* CMouseController::SelectObjectAt(int x, int y, bool& menuShown)
{
    // Despite its name the flag also becomes true for a single hit, where no menu appears: it
    // tells the caller that the press met an object. With several hits the choice is made in here
    // and null is returned.
    menuShown = false;
    if (x >= m_v.Widget().width() - CChartArea::kStripWidth)
        return nullptr;
    m_m.hits.clear();
    m_m.selectMenuShown = false;
    // An unusable chart shows no objects, so none can be hit; hidden ones neither.
    if (!m_v.ChartUnusable())
        for (const auto& v : m_s.views)
            if (IsHitAt(*v, x, y))
                m_m.hits.push_back(v.get());
    if (m_m.hits.empty())
        return nullptr;
    if (m_m.hits.size() == 1) {
        CChartObjectView* v = m_m.hits.front();
        v->SetSelected(true);
        m_v.Widget().update();
        menuShown = true;
        return v;
    }
    m_m.selectMenuShown = true;
    QMenu menu(&m_v.Widget());
    menu.setObjectName(QStringLiteral("251"));
    menu.addAction(QStringLiteral("Select Object"))->setEnabled(false);
    menu.addSeparator();
    const int n = std::min(int(m_m.hits.size()), sChartMouse::kMaxMenuHits);
    for (int i = 0; i < n; ++i) {
        QAction* a = menu.addAction(m_m.hits[size_t(i)]->GetName());
        // Each item carries its place in `hits` on top of kFirstHitCommand: the third item holds
        // kFirstHitCommand + 2, and the subtraction after the menu gives index 2 again.
        a->setData(uint(sChartMouse::kFirstHitCommand + uint32_t(i)));
    }
    menuShown = true;
    if (QAction* chosen = m_v.Host().RunMenu(menu, m_v.Widget().mapToGlobal(QPoint(x, y))))
        OnSelectObjectItem(int(chosen->data().toUInt()) - int(sChartMouse::kFirstHitCommand));
    return nullptr;
}

// The one place that keeps the pointer and the views' own selected marks in step: the old view
// loses its mark before the new one gets it. Null just clears the selection.
void CMouseController::Select(CChartObjectView* view)
{
    if (m_m.selected && m_m.selected != view)
        m_m.selected->SetSelected(false);
    m_m.selected = view;
    if (view)
        view->SetSelected(true);
    m_v.Widget().update();
}

void CMouseController::ResetPipsMeter()
{
    // Without a pane OnMouseMove leaves the meter alone until StartPipsMeter sets one.
    m_m.pipsPane = nullptr;
    m_m.pipsCount = 0;
}

void CMouseController::ArmCrop(bool armed) { m_m.cropPhase = armed ? 1 : 0; }

void CMouseController::ShowSyncedCursorAt(int x)
{
    m_m.cursorX = x;
    m_m.cursorY = 0;
}

void CMouseController::ForgetGone()
{
    // Compares addresses and never looks into the view: the pointers checked with it may belong to
    // views that are already destroyed. For the same reason the selection below is cleared
    // directly and not through Select(), which would call the old view.
    const auto shown = [this](const CChartObjectView* v) {
        return std::any_of(m_s.views.begin(), m_s.views.end(), [v](const auto& own) { return own.get() == v; });
    };
    const auto kept = [this](const IChartPane* p) { return m_v.Panes().IndexOf(p) >= 0; };
    if (m_m.selected && !shown(m_m.selected)) {
        m_m.selected = nullptr;
        m_m.dragPreview = false;
    }
    std::erase_if(m_m.hits, [&](const CChartObjectView* v) { return !shown(v); });
    if (m_m.tipView && !shown(m_m.tipView))
        m_m.tipView = nullptr;
    if (m_m.dragPane && !kept(m_m.dragPane))
        m_m.dragPane = nullptr;
    if (m_m.pipsPane && !kept(m_m.pipsPane))
        m_m.pipsPane = nullptr;
    // The pending tool may stand on a pane that went.
    CChartObjectView* pending = m_m.pendingView.get();
    // The pending view is owned here and still alive, so it may be asked for its pane; the pane
    // itself is only looked up in the list.
    if (!pending || !pending->GetPane() || kept(pending->GetPane()))
        return;
    IDrawingTool* tool = PendingDrawingTool();
    if (tool && tool->IsAnchored()) {
        // Its first points were given on what went: the placing ends.
        m_m.toolCommand = chartcmd::kDeselectTool;
        m_m.toolKey = 0;
        DropPendingTool();
    } else {
        // The next move over a pane binds it again.
        pending->ReleaseScale();
    }
}

void CMouseController::OnSelectObjectItem(int index)
{
    // The index is a command id less kFirstHitCommand, so an id below that arrives as a negative
    // number and is turned away here.
    if (index < 0 || index >= int(m_m.hits.size()) || index >= sChartMouse::kMaxMenuHits)
        return;
    // The list is from the last click: the view must still be shown.
    CChartObjectView* hit = m_m.hits[size_t(index)];
    if (std::none_of(m_s.views.begin(), m_s.views.end(), [hit](const auto& v) { return v.get() == hit; }))
        return;
    Select(hit);
    SetChartCursor(kCursorArrow);
}

int CMouseController::SnapToHighLow(FILETIME& time, float& value, CChartArea* pane, int x, int y)
{
    if (!pane || !pane->GetPriceScale())
        return -1;
    // Series and pane are matched by the root of their scales, so a main series on a scale linked
    // below the pane's still counts. The first match decides; without one the result is -1 and
    // time and value stay as they were.
    const CPriceScale* root = pane->GetPriceScale()->GetRoot();
    for (const auto& v : m_s.views) {
        if (!v->IsBaseData() || !v->GetScale() || v->GetScale()->GetRoot() != root)
            continue;
        CChartObject* o = v->GetObject();
        // Held for the whole snap, so the series' buffers cannot change under another holder of
        // this lock while they are read.
        std::lock_guard g(o->BufferLock());
        return o->SnapToHighLow(time, value, x, y);
    }
    return -1;
}

float CMouseController::SnapToMainSeries(int x, int y, float value, FILETIME barTime, CChartArea* pane, int* snappedY)
{
    // snappedY is not written on this path, nor when no series matches: callers have to set it to
    // their own y beforehand.
    if (!m_v.Host().MagnetOn())
        return value;
    if (!pane || !pane->GetPriceScale())
        return 0;
    CPriceScale* root = pane->GetPriceScale()->GetRoot();
    for (const auto& v : m_s.views) {
        if (!v->IsBaseData() || !v->GetScale() || v->GetScale()->GetRoot() != root)
            continue;
        QPoint p(x, y);
        v->SnapToPrice(p, barTime);
        if (snappedY)
            *snappedY = p.y();
        // The price is read back from the snapped height, so the value and the pixel handed to the
        // caller belong together.
        return v->YToPrice(p.y());
    }
    return value;
}

CChartObjectView* CMouseController::ObjectViewAt(int x, int y) const
{
    if (x >= m_v.Widget().width() - CChartArea::kStripWidth || m_v.ChartUnusable())
        return nullptr;
    // The first hit in list order wins, with no menu for overlapping objects; SelectObjectAt
    // collects all of them.
    for (const auto& v : m_s.views)
        if (IsHitAt(*v, x, y))
            return v.get();
    return nullptr;
}

bool CMouseController::IsHitAt(CChartObjectView& view, int x, int y) const
{
    if (!view.IsVisible() || (view.IsTool() && !m_v.Look().toolsShown))
        return false;
    // Drawn inside its pane only: a histogram reaches down to its zero line, which may lie in
    // the panes below, where a press would pick it up and drop it into theirs.
    if (!view.IsTool())
        if (const CChartArea* pane = PaneOf(&view); pane && !pane->Contains(x, y))
            return false;
    return view.HitTest(x, y) != 0;
}

// ---------------------------------------------------------------- tooltips, scroll bar, timer

QString CMouseController::BarTimeLabel(int index) const
{
    const SYSTEMTIME st = FileTimeToSystemTime(m_v.LocalTime(m_v.Axis().GetVisibleBarTime(index)));
    // The date object is there for the day name, which the C locale gives in English whatever the
    // system language. The label starts like "Mon, ", followed by the date and the time.
    const QDate d(st.wYear, st.wMonth, st.wDay);
    return QLocale::c().toString(d, QStringLiteral("ddd")) + QStringLiteral(", ") + CChartTimeAxis::FormatDate(st, false, true) +
           QLatin1Char(' ') + CChartTimeAxis::FormatTime(st);
}

QString CMouseController::ToolTipAt(const QPoint& p, QString* title)
{
    const int x = p.x(), y = p.y();
    const sCornerButtons r = CornerButtons(m_v.Widget().width(), m_v.Widget().height(), m_v.Panes().PriceScaleWidth());
    QString head;
    if (r.help.Contains(x, y))
        head = QStringLiteral("How to...?");
    else if (r.link.Contains(x, y))
        head = QStringLiteral("Link chart to Quotes window");
    else if (r.symbol.Contains(x, y))
        head = QStringLiteral("Press to Change Symbol and Timeframe\u2026");
    else if (m_v.Axis().ScrollOffset() != 0 && r.zero.Contains(x, y))
        head = QStringLiteral("Shift chart to '0'");
    // A corner button has a title and no body, so the returned text is empty and the caller must
    // look at `title` too. It may pass null for it.
    if (!head.isEmpty()) {
        if (title)
            *title = head;
        return {};
    }
    CChartObjectView* v = ObjectViewAt(x, y);
    const int bar = m_v.Axis().XToBar(x);
    if (!v || bar < 0)
        return {};
    if (title)
        *title = v->GetDisplayName();
    return v->GetCursorText(BarTimeLabel(bar), m_v.Axis().GetVisibleBarTime(bar)).left(1023);
}

void CMouseController::OnHScroll(int code, int position)
{
    const CIndicator* reference = m_v.Axis().ReferenceSeries();
    // Without a reference series there is no bar count to turn a thumb position into an offset.
    if (!reference)
        return;
    const int n = reference->GetBarCount();
    m_v.SetScrollOffset(ScrollBarOffset(code, m_v.Axis().ScrollOffset(), position, m_v.Axis().Capacity(), n), true);
    m_v.Widget().update();
}

void CMouseController::ShowTimeScrollBar(bool shown)
{
    // Keeps the hold state, the layout flag and the widget's visibility in step. The new layout
    // follows, since showing or hiding the bar changes the room left for the chart.
    m_m.holdState = shown ? kHoldShown : kHoldHidden;
    m_s.scrollShown = shown;
    m_s.scrollBar->setVisible(shown);
    m_v.Layout();
    m_v.Widget().update();
}

void CMouseController::OnHoldTimer()
{
    if (m_v.Look().scrollBarMode != kScrollBarOnHold)
        return;
    // Asks for the cursor directly, because move events stop once it has left the widget, and the
    // bar must still hide then.
    const QPoint p = m_v.Widget().mapFromGlobal(QCursor::pos());
    HoldTick(p, FileTimeNow());
}

void CMouseController::HoldTick(const QPoint& p, FILETIME now)
{
    if (m_v.Look().scrollBarMode != kScrollBarOnHold)
        return;
    // Both axes are tested in full: the position comes from the whole screen and can lie outside
    // the widget on any side.
    const bool inStrip = p.x() >= 0 && p.x() < m_v.Widget().width() && p.y() >= m_v.Widget().height() - sChartMouse::kHoverStrip && p.y() < m_v.Widget().height();
    const int old = m_m.holdState;
    int state = old;
    // While the cursor is in the strip, each tick starts the three seconds again. If the last tick
    // inside was at 10.0 s, the bar hides at the first tick from 13.0 s on. A waiting bar shows
    // once its delay has passed with the cursor in the strip and no button held.
    if (old == kHoldShown) {
        if (inStrip)
            m_m.holdStart = now;
        else if (now >= m_m.holdStart + kShownFor)
            state = kHoldHidden;
    } else if (old == kHoldWaiting && !m_m.buttonDown && inStrip && now >= m_m.holdStart + m_m.holdDuration) {
        state = kHoldShown;
        m_m.holdStart = now;
    }
    // Acts on a change of state only, so the chart is not laid out again at every tick.
    if (state != old)
        ShowTimeScrollBar(state == kHoldShown);
}

// ---------------------------------------------------------------- previews

void CMouseController::PaintPreviews(Gdi& dc)
{
    if (m_v.ChartUnusable())
        return;
    if (IDrawingTool* tool = PendingDrawingTool(); tool && m_m.pendingView && m_m.pendingView->GetPane()) {
        // The tool may change pens, modes or clipping while it draws; saving and restoring the
        // context keeps that from whatever is painted next.
        dc.SaveDC();
        tool->DrawRubberBand(dc, m_m.lastDragX, m_m.lastDragY, m_m.previewValue, &m_v.Window());
        dc.RestoreDC();
    }
    // dragPreview is set by DragObjectTo and cleared on release, and by ForgetGone when the
    // selected view has gone.
    if (m_m.dragPreview && m_m.selected)
        if (auto* tool = dynamic_cast<IDrawingTool*>(m_m.selected->GetObject())) {
            dc.SaveDC();
            tool->DrawDragPreview(dc, m_m.lastDragX, m_m.lastDragY, m_m.previewValue);
            dc.RestoreDC();
        }
}

} // namespace kh
