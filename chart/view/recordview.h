#pragma once
// What the chart record (chartrecord.h) reads and writes of its chart view, and nothing more: the
// host, the lock stamp, the look, panes and axis, the object list's removal, layout and repaint,
// and the view as a widget, as the chart objects' window and as the chart the host takes. The
// view implements it; the record's files do not include chartview.h.

#include <cstdint>

class QWidget;

namespace kh {

class CChartAreas;
class CChartObject;
class CChartObjectView;
class CChartRecord;
class CChartTimeAxis;
class CChartView;
class IChartPane;
class IChartViewHost;
class IChartWindow;
struct sChartLook;

class IRecordView {
public:
    // --- The view as others take it: handed on, never called.
    // The chart, for the host and the lock check (IChartViewHost, IsChartLocked).
    virtual CChartView& Chart() = 0;
    // The widget: parent of message boxes and of the file dialog.
    virtual QWidget& Widget() = 0;
    // The window the chart objects' views are made for.
    virtual IChartWindow& ChartWindow() = 0;
    // The record of this view ("Replicate" reaches the copy's through RecordViewOf).
    virtual CChartRecord& Record() = 0;

    virtual IChartViewHost& Host() const = 0;
    virtual uint32_t GetLockStamp() const = 0;
    virtual void SetLockStamp(uint32_t stamp) = 0;
    virtual sChartLook& Look() = 0;
    virtual const sChartLook& Look() const = 0;
    virtual CChartAreas& Panes() = 0;
    virtual const CChartAreas& Panes() const = 0;
    virtual CChartTimeAxis& Axis() = 0;
    virtual const CChartTimeAxis& Axis() const = 0;

    // --- Layout and painting.
    virtual void LookChanged() = 0;
    virtual void Layout() = 0;
    virtual void UpdateTitle() = 0;
    virtual void RelinkScales() = 0;
    // Asks for a paint (the widget's update()).
    virtual void RequestPaint() = 0;
    virtual void SetPaintingEnabled(bool on) = 0;

    // --- The objects: a load replaces them whole.
    virtual void RemoveAllObjects() = 0;
    // The mouse controller lets go of what went (CMouseController::ForgetGone).
    virtual void ForgetGone() = 0;
    virtual CChartObject* GetOnlyMainSeries() const = 0;
    virtual CChartObjectView* FindFirstViewInPane(const IChartPane* pane) const = 0;

protected:
    ~IRecordView() = default;
};

// Any chart view as its record sees it.
IRecordView& RecordViewOf(CChartView& chart);

} // namespace kh
