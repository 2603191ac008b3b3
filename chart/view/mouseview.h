#pragma once
// What the mouse controller sees of its chart: the widget whose mouse it handles, the chart as
// the objects see it, the host, the look it reads, the panes and time axis it hit-tests and
// drags, and the few operations of the chart and of its commands that a click or a drag starts.
// The chart view implements it; the controller holds nothing else of the view.

#include <cstdint>

#include <QPoint>

#include "platform/filetime.h"

class QWidget;

namespace kh {

class CChartArea;
class CChartAreas;
class CChartObjectView;
class CChartTimeAxis;
class IChartPane;
class IChartViewHost;
class IChartWindow;
struct sChartLook;

class IMouseView {
public:
    // The chart's widget: parent of the controller's timer, menus and boxes; its size, cursor,
    // screen mapping and repaints.
    virtual QWidget& Widget() = 0;
    // The chart as its objects see it: a pending tool's view and rubber band are drawn on it.
    virtual IChartWindow& Window() = 0;
    virtual IChartViewHost& Host() const = 0;
    virtual const sChartLook& Look() const = 0;
    virtual CChartAreas& Panes() = 0;
    virtual CChartTimeAxis& Axis() = 0;
    virtual CChartObjectView* FindFirstViewInPane(const IChartPane* pane) const = 0;
    // A UTC time in the display time zone.
    virtual FILETIME LocalTime(FILETIME utc) const = 0;
    // The value the cross-hair's label showed last.
    virtual float CrossValue() const = 0;
    // The lock rule of charts (chartlock.h) for this one.
    virtual bool ChartLocked() const = 0;
    virtual bool ChartUnusable() const = 0;

    // --- What a click or a drag changes of the chart.
    virtual void SetScrollOffset(int offset, bool panesKeep) = 0;
    virtual void Layout() = 0;
    virtual void RelinkScales() = 0;
    virtual void RemoveEmptyPanes() = 0;
    // A new pane of that weight that leaves the price pane at least half the chart.
    virtual CChartArea* AddArea(double weight) = 0;
    virtual bool OnCommand(uint32_t id) = 0;
    // The objects, panes or scales changed: the layers window follows.
    virtual void ObjectsChanged() = 0;
    // The cursor is on that bar: the other charts follow.
    virtual void SyncCursor(FILETIME barTime) = 0;
    // The link icon was dropped at that screen point: the chart links to the quotes window there.
    virtual void LinkToQuotesWindow(const QPoint& globalPos) = 0;

    // --- The chart commands a click starts (client points).
    virtual void ShowChartMenu(const QPoint& p) = 0;
    virtual void ShowObjectMenu(const QPoint& p) = 0;
    virtual void ShowScaleMenu(CChartArea* pane, const QPoint& p) = 0;
    virtual void ShowUnlinkMenu(const QPoint& p) = 0;
    virtual bool OpenProperties(CChartObjectView& view, bool canChooseSource, int startPage) = 0;
    virtual void CropAtBar(int x) = 0;
    virtual void ChangeSymbolPeriod() = 0;
    virtual void ChooseTool(uint32_t command) = 0;

protected:
    ~IMouseView() = default;
};

} // namespace kh
