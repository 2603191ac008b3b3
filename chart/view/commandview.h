#pragma once
// What the command handler (commandhandler.h) reaches of its chart view, and nothing more: the
// host, the look, panes and axis, the object list, layout and repaint, the few operations of the
// mouse controller and of the chart record that commands start, and the view as a widget, as the
// chart objects' window and as the chart the host and dialogs take. The view implements it; the
// handler's files do not include chartview.h.

#include <cstdint>
#include <memory>

#include <QRect>

#include "platform/filetime.h"

class QImage;
class QLineEdit;
class QString;
class QWidget;

namespace kh {

class CChartArea;
class CChartAreas;
class CChartObject;
class CChartObjectView;
class CChartTimeAxis;
class CChartView;
class IChartPane;
class IChartViewHost;
class IChartWindow;
struct sChartLook;
struct sChartMouse;

class ICommandView {
public:
    // --- The view as others take it: handed on, never called.
    // The chart, for the host and the dialogs (IChartViewHost, IChartDialogs, IsChartLocked).
    virtual CChartView& Chart() = 0;
    // The widget: parent of menus, message boxes and the symbol box.
    virtual QWidget& Widget() = 0;
    // The window the chart objects' views are made for.
    virtual IChartWindow& ChartWindow() = 0;

    virtual IChartViewHost& Host() const = 0;
    virtual sChartLook& Look() = 0;
    virtual CChartAreas& Panes() = 0;
    virtual CChartTimeAxis& Axis() = 0;

    // --- Layout and painting.
    // Asks for a paint (the widget's update()).
    virtual void RequestPaint() = 0;
    virtual void Layout() = 0;
    virtual void UpdateTitle() = 0;
    virtual void RelinkScales() = 0;
    virtual void RefreshObjectStates() = 0;
    virtual void RemoveEmptyPanes() = 0;
    virtual void SetScrollOffset(int offset, bool panesKeep = true) = 0;
    virtual void PaintInto(QImage& image, bool reuseLayers = false, const QRect& shown = QRect()) = 0;

    // --- The objects.
    virtual CChartObject* CreateMainSeries(const QString& symbol, int period, int source) = 0;
    virtual void AddObjectView(std::unique_ptr<CChartObjectView> view) = 0;
    virtual CChartArea* AddArea(double weight) = 0;
    virtual void TakeOutView(CChartObjectView* view) = 0;
    virtual void DetachAllViews() = 0;
    virtual CChartObject* GetOnlyMainSeries() const = 0;
    virtual CChartObjectView* FindFirstViewInPane(const IChartPane* pane) const = 0;
    virtual FILETIME LocalTime(FILETIME utc) const = 0;
    virtual QLineEdit* SymbolEdit() const = 0;

    // --- The mouse controller's state and the operations commands start (mousecontroller.h).
    virtual const sChartMouse& Mouse() const = 0;
    virtual void Select(CChartObjectView* view) = 0;
    virtual void ArmCrop(bool armed) = 0;
    virtual void ResetPipsMeter() = 0;
    virtual void OnSelectObjectItem(int index) = 0;
    virtual void SetToolChoice(uint32_t command, uint16_t key) = 0;
    virtual void PendTool(std::shared_ptr<CChartObject> tool, int cursor) = 0;
    virtual void DropPendingTool() = 0;
    virtual std::unique_ptr<CChartObjectView> TakePendingView() = 0;

    // --- The chart record's commands (chartrecord.h).
    virtual void OnApplyTemplate() = 0;
    virtual void OnSaveTemplate() = 0;
    virtual void OnReplicate() = 0;

protected:
    ~ICommandView() = default;
};

} // namespace kh
