#pragma once
// The mouse side of a chart view, apart from its painting: hover and cross-hair, selection, the
// drags of objects, panes, splitters, the time axis and price strips, placing a drawing tool, the
// pips meter, crop clicks, the corner buttons, tooltips, the right-button menus and the "Show on
// hold" scroll bar. A press starts one interaction (Mouse().interaction), moves follow
// it and the release ends it; paintEvent draws what the state says.
//
// Its reach: the chart through IMouseView (mouseview.h), and of the shared state
// (sChartViewState) the object views, which it hit-tests and to which it appends a placed
// tool, and the time scroll bar, which it shows and hides in "Show on hold".

#include <cstdint>
#include <memory>

#include <QPoint>
#include <QString>

#include "chart/view/chartmouse.h"
#include "platform/filetime.h"

class QMenu;

namespace kh {

class CChartArea;
class CChartObject;
class CChartObjectView;
class Gdi;
struct sChartViewState;
class IDrawingTool;
class IMouseView;

class CMouseController {
public:
    // What the mouse is doing, from the interaction a press started.
    enum class eState {
        Idle,         // no button held and no tool pending
        Dragging,     // an object, a pane, a splitter or the link icon is held
        PlacingTool,  // a drawing tool is pending: each click gives it an anchor
        RubberBand,   // the time axis or a price strip is stretched
        Scrolling,    // the chart is panned
    };

    CMouseController(IMouseView& view, sChartViewState& state) : m_v(view), m_s(state) {}
    // The hold timer and the scroll bar's actions; once the view's widgets exist.
    void Init();

    eState State() const;
    // What the mouse has set up: the press, the selection, the pending tool, the pips meter.
    // Only the controller changes it, through the operations below.
    const sChartMouse& Mouse() const { return m_m; }
    CChartObjectView* Selected() const { return m_m.selected; }
    // Selects that view (null: none) and repaints.
    void Select(CChartObjectView* view);
    // Lets go of what the chart no longer has: the selection, the last click's hits, the
    // tooltip's view, the pressed and pips panes, and the pending tool's pane. Every
    // road that takes out a view or a pane calls it at once, before anything new is made.
    void ForgetGone();

    // --- The events, in client pixels.
    void OnMouseMove(int x, int y, bool shift, bool buttonDown);
    void OnLButtonDown(int x, int y);
    void OnLButtonUp(int x, int y);
    void OnLButtonDblClk(int x, int y, bool ctrl);
    void OnRButtonDown(int x, int y);
    void OnRButtonUp();

    // Selects the one object view under the point, or shows the "Select Object" menu when there
    // are several (`menuShown`); the view selected, or null.
    CChartObjectView* SelectObjectAt(int x, int y, bool& menuShown);
    // Item `index` of that menu (also the chart commands 320 on): that hit of the last click,
    // while the chart still shows it.
    void OnSelectObjectItem(int index);
    // The main series of the pane moves the time and value to a nearby high or low; -1: none.
    int SnapToHighLow(FILETIME& time, float& value, CChartArea* pane, int x, int y);
    // With the magnet on, the value (and `snappedY`, when given) moves to the price of the main
    // series of the pane's scale; 0 for a pane without a scale.
    float SnapToMainSeries(int x, int y, float value, FILETIME barTime, CChartArea* pane, int* snappedY = nullptr);
    // The view under the point as the user sees it (null: none), and whether the point hits that
    // view: shown, and an indicator or series only inside its own pane.
    CChartObjectView* ObjectViewAt(int x, int y) const;
    bool IsHitAt(CChartObjectView& view, int x, int y) const;
    // "Mon, 03.06.2024 10:00" for a visible bar, in the display time zone.
    QString BarTimeLabel(int index) const;
    // The tooltip at a client point: a corner button's caption, or an object's name and values.
    QString ToolTipAt(const QPoint& p, QString* title = nullptr);

    // The pips meter starts over with its next press.
    void ResetPipsMeter();
    // "Crop the Chart" waits for its first click, or is called off.
    void ArmCrop(bool armed);
    // Another chart's cross-hair at that x: the cursor's row is unknown here.
    void ShowSyncedCursorAt(int x);

    // --- The time scroll bar and its "Show on hold" timer.
    void OnHScroll(int code, int position);
    void ShowTimeScrollBar(bool shown);
    void OnHoldTimer();
    // One tick of the "Show on hold" timer with the cursor at `p` (client) at time `now`.
    void HoldTick(const QPoint& p, FILETIME now);

    // --- Drawing tools
    // What the mouse is placing or dragging, over the chart: the pending tool's rubber band and
    // the drag preview of the selected tool.
    void PaintPreviews(Gdi& dc);
    // A drawing-tool command: the same command again drops the pending tool.
    void OnToolCommand(uint32_t command);
    IDrawingTool* PendingDrawingTool() const;
    // The pending tool's kind is drawn across every pane.
    bool PendingToolSpansPanes() const;
    // No tool waits any more: the arrow comes back.
    void DropPendingTool();
    // That tool (null: none) waits for its clicks with a view of its own, showing its cursor
    // resource's picture.
    void PendTool(std::shared_ptr<CChartObject> tool, int cursor);
    // The drawing-tool command chosen (the deselect command: none) and the pending tool's key.
    void SetToolChoice(uint32_t command, uint16_t key);
    // The pending tool's view, handed over to the chart (the tool stays pending).
    std::unique_ptr<CChartObjectView> TakePendingView();
    // The first popup of a resource menu (a drawing tool's context menu); the caller owns it.
    QMenu* MakeMenu(uint32_t id);
    void LinkToQuotesWindowAt(const QPoint& p);

private:
    void SetChartCursor(int id);
    // Moves.
    void TrackShiftAndFootprint(int x, int y, bool shift);
    void MovePipsMeter(int x, int y, FILETIME barTime);
    void MoveCrossHair(int x, int y, FILETIME barTime);
    bool WatchHoldStrip(int y);
    void Hover(int x, int y, int bar);
    void HoverPendingTool(int x, int y);
    void DragTo(int x, int y, FILETIME barTime);
    void DragObjectTo(int x, int y, FILETIME barTime);
    // Presses and releases.
    bool PressCornerButton(int x, int y);
    void StartPipsMeter(int x, int y);
    void PressInPanes(int x, int y);
    void PlacePendingTool(int x, int y);
    void EndObjectDrag(int x, int y);

    IMouseView& m_v;
    sChartViewState& m_s;
    sChartMouse m_m;
};

} // namespace kh
