#pragma once
// The commands of a chart view: objects, panes, scales, the main series' symbol, period and
// style, drawing tools, display toggles, navigation, the context menus and the exports. The view
// routes every command id here; what a command changes stays the view's.
//
// Its reach: the view through ICommandView (commandview.h) alone, the mouse state (sChartMouse:
// the selection, the pane of the last press, the pending tool, the crop clicks, the pips meter)
// read there and changed through the controller's operations it forwards, and of the shared
// state (sChartViewState) the object views, which it adds, removes and reorders, and the frame's
// floating and moved-away flags.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QPoint>
#include <QString>

#include "platform/filetime.h"
#include "chart/model/atoms.h"

class QLineEdit;
class QMenu;
class QWidget;

namespace kh {

class CChartArea;
class CChartObject;
class CChartObjectView;
class ICommandView;
struct sChartMouse;
struct sChartViewState;

class CChartCommandHandler {
public:
    CChartCommandHandler(ICommandView& view, sChartViewState& state) : m_v(view), m_s(state) {}

    // Every command id of the chart; false for ids it does not take.
    bool OnCommand(uint32_t id);

    // --- Objects
    void AddIndicatorById(uint32_t typeId);
    CChartObjectView* AddFiber(std::shared_ptr<CChartObject> fiber);
    void RemoveRemovableObjects();

    // --- The main series
    // The views of the chart's main series, in drawing order.
    std::vector<CChartObjectView*> MainSeriesViews() const;
    // A symbol dropped on the chart: the drag-to-chart dialog, then a new series of the symbol
    // in the chart's period, or the chart's symbol replaced.
    void DropSymbol(const QString& symbol);
    void OnSymbolTyped(const QString& text);
    // "Change Symbol/Period": the dialog, then the main series (or the chosen one) follows it.
    void ChangeSymbolPeriod();

    // --- Drawing tools: the same command again drops the pending tool.
    void ChooseTool(uint32_t command);
    void SelectDrawingTool(uint32_t command);
    void PlacePendingTool();

    // The property sheet of that view's object through the chart's dialogs; true on OK.
    bool OpenProperties(CChartObjectView& view, bool canChooseSource, int startPage);
    // The box at the bottom left where a typed symbol changes the chart's main series.
    QLineEdit* CreateSymbolEdit();

    // --- Navigation
    void ZoomIn();
    void ZoomOut();
    void ScrollBars(int delta);
    // Scrolls so that the bar of that UTC time shows (the go-to dialog's choice).
    void ScrollToTime(FILETIME utc);
    // Crop after "Crop the Chart" and a click at x.
    void CropAtBar(int x);

    // --- The context menus, filled for the current state; the caller owns them.
    QMenu* MakeChartMenu(QWidget* parent);
    QMenu* MakeObjectMenu(QWidget* parent);
    // The price-scale menu of a pane (null without a scale) and the one-entry unlink menu of
    // the link icon.
    QMenu* MakeScaleMenu(CChartArea* pane, QWidget* parent);
    QMenu* MakeUnlinkMenu(QWidget* parent);
    void ShowChartMenu(QPoint client);
    void ShowObjectMenu(QPoint client);
    void ShowScaleMenu(CChartArea* pane, const QPoint& p);
    void ShowUnlinkMenu(const QPoint& p);

    // --- Exports
    // The values row of the workspace export: the last bar's time and the oscillators.
    QString ExportToText() const;
    // "Save to Text": the series' bars and every object's values, into the data folder. A write
    // that failed leaves its file and reason in `why`.
    bool SaveText(QString* why = nullptr);
    // The chart as a picture file, drawn as on screen with "Created with Kavel" in the corner;
    // a name without extension gets ".png".
    bool SavePicture(const QString& path, QString* why = nullptr);

private:
    // The mouse controller's state.
    const sChartMouse& Mouse() const;
    void CommonEnding();
    CChartObjectView* ChooseMainSeries();
    void RefuseLocked(const char* text);
    bool RefuseIfLocked(const char* text);
    // Runs a save of the user's export and answers its failure with the file and the reason.
    void TellExportFailure(const QString& command, const std::function<bool(QString*)>& save);
    CChartObjectView* FirstViewOfDragPane() const;
    void RetagToolScales(ATOM oldKey, ATOM newKey);
    bool OnObjectCommand(uint32_t id);
    bool OnChartCommand(uint32_t id);
    bool OnViewCommand(uint32_t id);
    bool OnRuleCommand(uint32_t id);
    void DeleteSelected();
    void BringSelected(bool toTop);
    void CloneSelectedTool();
    void ShowSelectedProperties(int page);
    void ApplyKPaintToIndicator();
    void LinkPriceScale(bool link);
    void ToggleScaleFlag(bool logarithmic);
    void RenameArea();
    void ChangeStyle(uint32_t command);
    void ChangeTimeframe(uint32_t command);
    void RebindMainSeries(CChartObjectView* view, const QString& symbol, int period, int continuous, bool leaveScale);
    void OverlaySymbol();
    // One more main series, in its own pane: the overlay command and a dropped symbol.
    void AddSeries(const QString& symbol, int period, int continuous);
    void ToggleCaption();
    void MakeFloat();
    void GoToDate();

    ICommandView& m_v;
    sChartViewState& m_s;
};

} // namespace kh
