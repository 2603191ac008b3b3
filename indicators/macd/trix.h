#pragma once
// TRIX (kind 17): the one-bar percentage change of a triple exponential average of one input
// series, as a line, a histogram or dots, in a pane of its own with a level at 0. The plot type
// is kept beside the parameter block in the object's record (from file version 52).

#include "indicators/macd/triplekind.h"

namespace kh {

class CTRIX final : public CTripleKind {
public:
    static constexpr uint32_t kTypeId = 17;
    static constexpr int kPlotTypeVersion = 52;
    static const sIndicatorDescriptor kDescriptor;

    explicit CTRIX(IChartHost& host);

    bool HasSourceConditions() const override { return false; }
    int GetPlotType() const { return m_plotType; }
    // 0 line, 1 histogram, 2 dots; another value is refused.
    bool SetPlotType(int type);
    bool Save(QIODevice& file) const override;
    // The appearance page edits the plot type ("Show as:") after its copy of the block.
    std::vector<uint8_t> AppearancePageFields() const override;
    bool ApplyAppearancePageFields(std::span<const uint8_t> fields) override;

protected:
    QString MakeLabel() const override { return FormatNumber(m_param.length, 3); }
    int PlotStyle(int) const override { return m_plotType; }
    COLORREF SecondColour(int, const sPaintLine& drawn) const override { return drawn.lineColor; }
    bool ReadParamRecord(QIODevice& file, int version, std::span<uint8_t> block) override;

private:
    int32_t m_plotType = 1;
};

} // namespace kh
