/*
 * Puts a running maximum on the chart: the constructor hands CLengthKind the defaults and the
 * length bounds, and Compute leaves the whole calculation to CalcHighest.
 */
#include "indicators/averages/highest.h"

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kHighestOutputs[] = {
    {u"Highest Value", 0, eWidth::F32, CIndicator::kLine, u"High: ", u"Highest Value"}};
} // namespace

const sIndicatorDescriptor CHighest::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CHighest",
    .displayName = u"Highest",
    .catalogue = {kCatalogueGeneral, 6, u"Highest"},
    .key = u"Highest",
    .stem = u"Highest",
    .paramSize = sizeof(sLengthParam),
    .appearanceSize = sizeof(sLineF),
    .outputs = kHighestOutputs,
    .preferredSourceLine = 1,
    .widthAtLeastOne = false,
    .valueChange = false,
    .helpContext = 110,
    .sheetCaption = u"Highest Settings",
};

// A length of 1 or less copies the input, so any length up to the bound is taken.
CHighest::CHighest(IChartHost& host)
    : CLengthKind(host, kDescriptor, kParamDefaults, &kAppearanceDefaults, {"Len: ", INT32_MIN, 70})
{
    Construct();
}

// With the default length of 14, bar 20 gets the largest input of bars 7 to 20.
void CHighest::Compute() { CalcHighest(SeriesInput(), Output(0), m_param.length); }

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CHighest, kh::CHighest::kTypeId);
