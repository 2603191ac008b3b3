#pragma once
// The shell's side of KPaint fibers: the KPaint sheet's host over a chart and the object
// registry (its "…" buttons run the indicator picker), and the "KPaint Conditions" commands.

#include <cstdint>
#include <vector>

#include "chart/model/kpaintconditions.h"
#include "shell/kpaint/kpaintsheet.h"

namespace kh {

class CChartObject;
class CChartView;
class IChartRegistry;
class IChartShell;

// The KPaint sheet's host for one fiber, over a chart (null: none) and the registry.
class CKPaintHost : public IKPaintSheetHost {
public:
    CKPaintHost(IChartShell& frame, CChartView* chart, CChartObject& fiber) : m_frame(frame), m_chart(chart), m_fiber(fiber) {}

    void ReleaseSourceRefs() override;
    bool SetConditionBlock(const sKPaintConditions& block) override;
    void SetLineAppearance(const sKPaintLine& line) override;
    void RecalcAllCharts() override;
    void RefreshSymbolCharts() override;
    QString OperandText(const sKPaintOperand& operand) const override;
    bool HasChartView() const override { return m_chart != nullptr; }
    bool PickIndicator(sKPaintOperand& operand, bool& chosen, int objectCount, QWidget* parent) override;
    bool ChooseColour(uint32_t& colour, QWidget* parent) override;
    CChartObject* Fiber() const override { return &m_fiber; }
    void ShowHelp(uint32_t context) override;
    // The fiber's own line as its current view draws it.
    sKPaintLine Line() const;

private:
    IChartShell& m_frame;
    CChartView* m_chart;
    CChartObject& m_fiber;
};

// The sheet for a fiber about to be placed on `chart`: every operand reads the chart's first
// object and the target is the selected object; on OK `block` holds the edited condition.
bool RunNewFiberSheet(IChartShell& frame, CChartView& chart, CChartObject& fiber, int objectCount,
                      std::vector<uint8_t>& block);
// The sheet of a registered fiber; on OK every chart is recalculated. True on OK.
bool EditFiberSheet(IChartShell& frame, CChartView* chart, CChartObject& fiber);
// "KPaint Conditions" over the chart.
void RunFibersCommands(IChartShell& frame, CChartView& chart);

} // namespace kh
