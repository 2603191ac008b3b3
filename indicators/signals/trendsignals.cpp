/*
 * Describes the plain Trend Signals kind and fills its two lines straight from CalcTrendLevels,
 * without smoothing. Painting, hit testing and texts come from CTrendSignalsKind, which reads the
 * outputs written here.
 */
#include "indicators/signals/trendsignals.h"

#include "chart/model/kinds.h"

namespace kh {

namespace {
// Not drawn: the lines serve the data window, the cursor, alerts and dependants.
constexpr sOutputLine kTrendSignalsOutputs[] = {
    {u"Value 1", -1, eWidth::F32, CIndicator::kDots, nullptr, nullptr, false},
    {u"Value 2", -1, eWidth::F32, CIndicator::kDots, nullptr, nullptr, false},
};
} // namespace

const sIndicatorDescriptor CTrendSignals::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CTrendSignals",
    .displayName = u"Trend Signals",
    .catalogue = {kCatalogueTrend, 23, u"Trend Signals"},
    .key = u"Trend Signals",
    .stem = u"TrendSignals",
    .paramSize = sizeof(sTrendSignalsParam),
    .appearanceSize = sizeof(sTrendSignalsLook),
    .outputs = kTrendSignalsOutputs,
    .seriesField = -1,
    .ui = eUi::Editor,
    .sheetCaption = u"TrendSignals Properties",
    .nameAtom = u"TrendSignals",
};

CTrendSignals::CTrendSignals(IChartHost& host) : CTrendSignalsKind(host, kDescriptor, kTrendSignalsParamDefaults)
{
    Construct();
}

void CTrendSignals::Compute()
{
    CalcTrendLevels(Input(m_param.high), Input(m_param.low), Output(0), Output(1), m_param, Shift1(m_param));
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CTrendSignals, kh::CTrendSignals::kTypeId);
