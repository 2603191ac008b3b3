/*
 * Declares the object through which a chart view asks the user something without knowing the
 * shell's dialogs. Its only state is a reference to the shell frame, so no call here leaves
 * anything behind for the next one. Each method gets the asking chart, and answers beyond a plain
 * bool come back through the non-const reference parameters.
 */
#pragma once
// What opens the dialogs the chart commands ask for (chart/view/dialoginterface.h): the main
// window's answer, over the dialogs of shell/chartsettings/.

#include "chart/view/dialoginterface.h"

class QWidget;

namespace kh {

// Declared only, since a reference is all this header needs.
class IChartShell;

class CChartDialogs final : public IChartDialogs {
public:
    explicit CChartDialogs(IChartShell& frame) : m_frame(frame) {}

    bool ChartSettings(CChartView& chart) override;
    void ObjectsManager(CChartView& chart, bool locked) override;
    bool RenameArea(CChartView& chart, QString& name) override;
    bool GoToDate(CChartView& chart, FILETIME& localTime) override;
    bool LinkPriceScale(CChartView& chart, CChartObjectView* selected, CPriceScale*& partner) override;
    bool ChooseData(CChartView& chart, const std::vector<CChartObjectView*>& candidates,
                    CChartObjectView*& chosen) override;
    void Fibers(CChartView& chart) override;
    void AddIndicator(CChartView& chart) override;
    bool KPaintSheet(CChartView& chart, CChartObject* fiber, int objectCount, std::vector<uint8_t>& block) override;
    bool SymbolAndPeriod(CChartView& chart, QString& symbol, int& period, int& continuous) override;
    bool DropSymbol(CChartView& chart, const QString& symbol, bool& newSeries) override;
    bool PictureFile(CChartView& chart, QString& path) override;
    bool ObjectProperties(CChartView& chart, CChartObjectView& view, bool canChooseSource, int startPage) override;

private:
    // Not owned: the frame must outlive this object.
    IChartShell& m_frame;
};

} // namespace kh
