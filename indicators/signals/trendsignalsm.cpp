/*
 * Describes the modified Trend Signals kind and computes its lines in two stages: the raw shifted
 * levels go to scratch buffers, then a Hull average of each is written to the outputs. The
 * crossings drawn by CTrendSignalsKind are therefore those of the smoothed lines.
 */
#include "indicators/signals/trendsignalsm.h"

#include <vector>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "chart/model/scratch.h"

namespace kh {

namespace {
constexpr sOutputLine kTrendSignalsMOutputs[] = {
    {u"Value 1", -1, eWidth::F32, CIndicator::kDots, nullptr, nullptr, false},
    {u"Value 2", -1, eWidth::F32, CIndicator::kDots, nullptr, nullptr, false},
};
} // namespace

const sIndicatorDescriptor CTrendSignalsM::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CTrendSignalsM",
    .displayName = u"Trend Signals Modified",
    .catalogue = {kCatalogueTrend, 24, u"Trend Signals Modified"},
    .key = u"Trend Signals Modified",
    .stem = u"TrendSignalsM",
    .paramSize = sizeof(sTrendSignalsParam),
    .appearanceSize = sizeof(sTrendSignalsLook),
    .outputs = kTrendSignalsMOutputs,
    .seriesField = -1,
    .ui = eUi::Editor,
    .sheetCaption = u"Modified TrendSignals Properties",
    .nameAtom = u"TrendSignalsM",
};

CTrendSignalsM::CTrendSignalsM(IChartHost& host) : CTrendSignalsKind(host, kDescriptor, kTrendSignalsMParamDefaults)
{
    Construct();
}

void CTrendSignalsM::Compute()
{
    const std::span<float> line1 = Output(0), line2 = Output(1);
    // The raw levels need buffers of their own, so that the average reads unsmoothed values while
    // it writes the outputs.
    Scratch<float> p(int64_t(line1.size())), q(int64_t(line2.size()));
    // moveYlo is used as it stands because HasAheadCode is false here: 756 would mean a shift of
    // 756.
    CalcTrendLevels(Input(m_param.high), Input(m_param.low), p, q, m_param, m_param.moveYlo);
    // Clears the outputs first, so a bar the average leaves unwritten reads 0 and not a value from
    // an earlier run.
    std::fill(line1.begin(), line1.end(), 0.0f);
    std::fill(line2.begin(), line2.end(), 0.0f);
    CalcHullMAPair(p, line1, q, line2, m_param.smooth);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CTrendSignalsM, kh::CTrendSignalsM::kTypeId);
