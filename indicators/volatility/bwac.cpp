/*
 * Feeds one input series and three lengths to CalcAccelerator, which fills the single histogram
 * output. Painting is left to CBWHistogram, which gets the addresses of the parameter and
 * appearance blocks from the constructor; this class adds the descriptor, the check of the lengths
 * and the calculation.
 */
#include "indicators/volatility/bwac.h"

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kBWACOutputs[] = {{u"BWAC value", 0, eWidth::I32, CIndicator::kHistogram, u"BW AC: ", u"Value"}};
} // namespace

const sIndicatorDescriptor CBWAC::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CBWAC",
    .displayName = u"BWAC (Bill Williams' Accelerator)",
    .catalogue = {kCatalogueBillWilliams, 2, u"BW AC (Awesome Accelerator)"},
    .key = u"BWAC",
    .stem = u"BWAC",
    .paramSize = sizeof(sBWACParam),
    .appearanceSize = sizeof(sBWAppearance),
    .outputs = kBWACOutputs,
    .preferredSourceLine = 5,
    .ownPane = true,
    .scaleKey = u"ScaleBWAC",
    .ui = eUi::Editor,
    .helpContext = 117,
    .sheetCaption = u"BW Accelerator Properties",
    .dialogsName = u"BWAC",
};

CBWAC::CBWAC(IChartHost& host) : CBWHistogram(host, kDescriptor, &m_param, &m_appearance)
{
    Construct();
    SetDigits(4);  // until the source's digits are taken over
}

void CBWAC::FixParams(CParamFix& fix) const
{
    sBWACParam& p = fix.Block<sBWACParam>();
    fix.Length(p.fast, "Fast");
    fix.Length(p.slow, "Slow");
    fix.Length(p.signal, "Signal");
}

// A change of signal alone alters the values but not the label, which MakeLabel builds from fast
// and slow.
void CBWAC::Compute() { CalcAccelerator(SeriesInput(), Output(0), m_param.fast, m_param.slow, m_param.signal); }

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CBWAC, kh::CBWAC::kTypeId);
