/*
 * Ties a fast-less-slow average of one series to the chart's indicator framework: the descriptor
 * states identity and record sizes, FixParams vets both lengths, and Compute fills output 0.
 * Painting is inherited from CBWHistogram, which reads that same output.
 */
#include "indicators/volatility/bwao.h"

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kBWAOOutputs[] = {{u"BWAO value", 0, eWidth::I32, CIndicator::kHistogram, u"BW AO: ", u"Value"}};
} // namespace

const sIndicatorDescriptor CBWAO::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CBWAO",
    .displayName = u"BWAO (Bill Williams' Oscillator)",
    .catalogue = {kCatalogueBillWilliams, 1, u"BW AO (Awesome Oscillator)"},
    .key = u"BWAO",
    .stem = u"BWAO",
    .paramSize = sizeof(sBWAOParam),
    .appearanceSize = sizeof(sBWAppearance),
    .outputs = kBWAOOutputs,
    .preferredSourceLine = 5,
    .ownPane = true,
    .scaleKey = u"ScaleBWAO",
    .sheetCaption = u"BW AO (Bill Wiiliams Avesome Oscillator) Settings",
};

// The base takes the addresses of m_param and m_appearance before either is constructed;
// Construct() runs in the body, when their defaults are in place.
CBWAO::CBWAO(IChartHost& host) : CBWHistogram(host, kDescriptor, &m_param, &m_appearance)
{
    Construct();
    SetDigits(4);  // until the source's digits are taken over
}

void CBWAO::FixParams(CParamFix& fix) const
{
    sBWAOParam& p = fix.Block<sBWAOParam>();
    fix.Length(p.fast, "Fast");
    fix.Length(p.slow, "Slow");
}

void CBWAO::Compute() { CalcAwesome(SeriesInput(), Output(0), m_param.fast, m_param.slow); }

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CBWAO, kh::CBWAO::kTypeId);
