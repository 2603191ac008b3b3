/*
 * Averages the input twice, the second pass running over the first one's result. Compute splits
 * the period into two lengths and keeps the intermediate average in m_first, whose storage is
 * reused by later calculations.
 */
#include "indicators/averages/tma.h"

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "indicators/averages/blocks.h"

namespace kh {

namespace {
constexpr sOutputLine kTMAOutputs[] = {{u"TMA Value", 0, eWidth::F32, CIndicator::kLine, u"TMA: ", u"TMA Value"}};
} // namespace

const sIndicatorDescriptor CTMA::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CTMA",
    .displayName = u"TMA (Triangular Moving Average)",
    .catalogue = {kCatalogueTrend, 22, u"TMA (Triangular Moving Average)"},
    .key = u"TMA (Triangular Moving Average)",
    .stem = u"TMA",
    .paramSize = sizeof(sTMAParam),
    .appearanceSize = sizeof(sLineF),
    .outputs = kTMAOutputs,
    .widthAtLeastOne = false,
    .valueChange = false,
    .helpContext = 107,
    .sheetCaption = u"TMA (Triangular Moving Average) Settings",
};

CTMA::CTMA(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

// Below one bar the first average would be left unwritten and the second would average it.
void CTMA::FixParams(CParamFix& fix) const
{
    fix.Length(fix.Block<sTMAParam>().period, "Period");
}

void CTMA::Compute()
{
    const std::span<const float> x = SeriesInput();
    const int p = m_param.period;
    if (x.empty() || p < 1)
        return;
    // The two lengths add up to the period plus one, so together the passes reach back exactly one
    // period. A period of 12 gives 6 and 7, and a period of 5 gives 3 and 3.
    const int first = p % 2 != 0 ? p / 2 + 1 : p / 2;
    const int second = p / 2 + 1;
    if (m_param.method == 0) {
        m_first.resize(x.size());
        CalcSMAOfSMA(x, m_first, Output(0), first, second);
        return;
    }
    // Cleared because the buffer outlives the call: a bar the first pass does not write reads 0
    // and not an earlier result.
    m_first.assign(x.size(), 0.0f);
    CalcMovingAverage(x, m_first, float(first), m_param.method, 0.0f, 0);
    CalcMovingAverage(m_first, Output(0), float(second), m_param.method, 0.0f, 0);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CTMA, kh::CTMA::kTypeId);
