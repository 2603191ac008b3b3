#pragma once
// The dialogs the chart commands open, behind one interface so that the chart window does not
// depend on them: the shell hands its implementation to the charts through IChartViewHost. Each
// call is modal and returns whether the user confirmed; a chart without dialogs (null) treats
// every one as cancelled.

#include <cstdint>
#include <vector>

#include <QString>

#include "platform/filetime.h"

namespace kh {

class CChartObject;
class CChartObjectView;
class CChartView;
class CPriceScale;

class IChartDialogs {
public:
    // "Chart's Settings": the chart's appearance.
    virtual bool ChartSettings(CChartView& chart) = 0;
    // "Objects Manager": shows, hides and deletes the chart's objects.
    virtual void ObjectsManager(CChartView& chart, bool locked) = 0;
    // "Rename Chart's Area": `name` in and out.
    virtual bool RenameArea(CChartView& chart, QString& name) = 0;
    // "Scroll chart to Date": `localTime` in (the current time) and out.
    virtual bool GoToDate(CChartView& chart, FILETIME& localTime) = 0;
    // "Link Price Scale to…": the root scale of `selected` is offered; `partner` receives the
    // root the user chose.
    virtual bool LinkPriceScale(CChartView& chart, CChartObjectView* selected, CPriceScale*& partner) = 0;
    // Which main series a command acts on; `chosen` is one of `candidates`.
    virtual bool ChooseData(CChartView& chart, const std::vector<CChartObjectView*>& candidates,
                            CChartObjectView*& chosen) = 0;
    // "KPaint Trading Strategies".
    virtual void Fibers(CChartView& chart) = 0;
    // The add-indicator dialog for this chart.
    virtual void AddIndicator(CChartView& chart) = 0;
    // The KPaint condition sheet for a new fiber; on OK `conditionBlock` holds the edited block.
    virtual bool KPaintSheet(CChartView& chart, CChartObject* fiber, int objectCount,
                             std::vector<uint8_t>& conditionBlock) = 0;
    // Symbol and period (and continuous mode): in with the current values, out with the choice.
    virtual bool SymbolAndPeriod(CChartView& chart, QString& symbol, int& period, int& continuous) = 0;
    // A symbol dropped on the chart: a new series beside the others (true) or in place of the
    // chart's symbol (false).
    virtual bool DropSymbol(CChartView& chart, const QString& symbol, bool& newSeries) = 0;
    // "Save Chart as Image…": `path` in with the suggestion, out with the chosen file.
    virtual bool PictureFile(CChartView& chart, QString& path) = 0;
    // The property sheet of the view's object, by its kind (ui/sheetmakers.h), opened at
    // `startPage`; `canChooseSource`: the sheet offers the choice of the object's source. True
    // when the sheet ended with OK; false when it was cancelled or the kind has no sheet.
    virtual bool ObjectProperties(CChartView& chart, CChartObjectView& view, bool canChooseSource, int startPage) = 0;

protected:
    ~IChartDialogs() = default;
};

} // namespace kh
