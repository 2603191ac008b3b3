/*
 * Draws an upper and a lower Bollinger band over the input series. Compute has the shared kernel
 * write both bands straight into the two outputs, and the base class does the painting from the
 * descriptor and the appearance block.
 */
#include "indicators/averages/bollinger.h"

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "indicators/averages/blocks.h"

namespace kh {

namespace {
// The 0 and 20 are the byte offsets of the upper and lower records in sBandsAppearance, each 20
// bytes long.
constexpr sOutputLine kBollingerOutputs[] = {
    {u"Upper Line", 0, eWidth::I32, CIndicator::kLine, u"BB [UL]: ", u"Upper Line"},
    {u"Lower Line", 20, eWidth::I32, CIndicator::kLine, u"BB [LL]: ", u"Lower Line", true, 0},
};
} // namespace

const sIndicatorDescriptor CBollinger::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CBollinger",
    .displayName = u"Bollinger Bands",
    .catalogue = {kCatalogueTrend, 4, u"Bollinger Bands", u"BB"},
    .key = u"Bollinger Bands",
    .stem = u"Bollinger",
    .paramSize = sizeof(sBollingerParam),
    .appearanceSize = sizeof(sBandsAppearance),
    .outputs = kBollingerOutputs,
    .labelBeforeDefaults = true,
    .valueChange = false,
    .sheetCaption = u"Bollinger Bands Settings",
    .nameAtom = u"Bollinger",
};

// Construct runs in the body because m_param and m_appearance get their defaults only after the
// base constructor has returned.
CBollinger::CBollinger(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

// The deviation sums run over L bars at every bar: a length past the bound (or NaN) is refused.
void CBollinger::FixParams(CParamFix& fix) const
{
    sBollingerParam& p = fix.Block<sBollingerParam>();
    fix.FiniteRange(p.length, "Length", -kMaxKindLength, kMaxKindLength);
    fix.Finite(p.deviations, "Deviations");
}

// The 4 leaves out the fifth prefix, as the type here runs from 0 to 3.
QString CBollinger::MakeLabel() const { return averages::MethodLabel(m_param.type, m_param.length, 4); }

void CBollinger::Compute()
{
    CalcBollinger(SeriesInput(), Output(0), Output(1), m_param.length, m_param.deviations, m_param.type);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CBollinger, kh::CBollinger::kTypeId);
