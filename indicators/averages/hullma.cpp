/*
 * Charts the Hull average of one input line: the constructor gives CLengthKind the defaults and a
 * lowest length of 1, and Compute hands input, output and length to CalcHullMA.
 */
#include "indicators/averages/hullma.h"

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kHullOutputs[] = {
    {u"HullMA Value", 0, eWidth::F32, CIndicator::kLine, u"HullMA: ", u"HullMA Value"}};
} // namespace

const sIndicatorDescriptor CHullMA::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CHullMA",
    .displayName = u"Hull Moving Average",
    .catalogue = {kCatalogueTrend, 10, u"Hull MA"},
    .key = u"Hull MA",
    .stem = u"HullMA",
    .paramSize = sizeof(sLengthParam),
    .appearanceSize = sizeof(sLineF),
    .outputs = kHullOutputs,
    .valueChange = false,
    .sheetCaption = u"Hull MA Settings",
};

// Below one bar the averages have no weights: such a length is refused.
CHullMA::CHullMA(IChartHost& host)
    : CLengthKind(host, kDescriptor, kParamDefaults, &kAppearanceDefaults, {"Len: ", 1, 75})
{
    Construct();
}

// A length of 16, for example, combines weighted averages over 8 and 16 bars, then smooths the
// result over 4.
void CHullMA::Compute() { CalcHullMA(SeriesInput(), Output(0), m_param.length); }

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CHullMA, kh::CHullMA::kTypeId);
