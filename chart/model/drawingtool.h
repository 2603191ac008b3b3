#pragma once
// What the chart window drives of a drawing tool while it is being placed or dragged. A tool
// kind derives from CChartObject and from this; the chart finds it with dynamic_cast.

#include <cstdint>

#include "chart/model/atoms.h"
#include "platform/filetime.h"

namespace kh {

class CChartObjectView;
class Gdi;
class IChartWindow;

class IDrawingTool {
public:
    // The tool's 16-bit kind.
    virtual uint16_t GetToolKind() const = 0;
    // The tool is bound to the price scale of the pane it is drawn in.
    virtual void BindScaleAtom(ATOM atom) = 0;
    // At least one anchor is placed.
    virtual bool IsAnchored() const = 0;
    // A creation click at that bar time and value; `snap` is the main series' high/low magnet
    // result (-1: none near). True once the tool has all its anchors.
    virtual bool AddPoint(FILETIME time, float value, int snap) = 0;
    // The shape from the placed anchors to the mouse, while creation is under way.
    virtual void DrawRubberBand(Gdi& dc, int x, int y, float value, IChartWindow* chart) = 0;
    // A drag of the placed tool ended at (x, y): the part held moves to that bar time and value.
    virtual void MoveTo(int x, int y, FILETIME time, float value, CChartObjectView* view, int snap) = 0;
    // The shape as it would be after the drag in progress.
    virtual void DrawDragPreview(Gdi& dc, int x, int y, float value) = 0;
    // The resource id of a menu the pending tool offers on a right click; 0: none.
    virtual uint32_t ContextMenuId() const { return 0; }
    // The latest time the tool covers; the time axis lays out its bars back to the tool's
    // earliest time (GetLastTime) while this is not before the axis' start. 0: none.
    virtual FILETIME GetEndTime() const { return 0; }
    // The price of the tool's line `line` at the chart's last bar, which tool alerts compare the
    // market price with; 0 for kinds without a line price.
    virtual float GetPriceAtCurrentTime(int line) const { return 0.0f; }

protected:
    ~IDrawingTool() = default;
};

} // namespace kh
