/*
 * Draws the T3X average as one line. It takes its parameters, label and checks from CT3Kind and
 * differs from T3 in the kernel it calls.
 */
#include "indicators/averages/t3x.h"

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kT3XOutputs[] = {{u"T3X Value", 0, eWidth::F32, CIndicator::kLine, u"T3X: ", u"Value"}};
} // namespace

const sIndicatorDescriptor CT3X::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CT3X",
    .displayName = u"T3X Indicator",
    .catalogue = {kCatalogueTrend, 20, u"T3X Indicator"},
    .key = u"T3X",
    .stem = u"T3X",
    .paramSize = sizeof(sT3Param),
    .appearanceSize = sizeof(sLineF),
    .outputs = kT3XOutputs,
    .widthAtLeastOne = false,
    .valueChange = false,
    .sheetCaption = u"T3X Indicator Settings",
};

CT3X::CT3X(IChartHost& host) : CT3Kind(host, kDescriptor) { Construct(); }

// The kernel gets the length, the volume factor and the pass count, which FixParams holds to 1..6;
// the shift is not passed.
void CT3X::Compute() { CalcT3X(SeriesInput(), Output(0), m_param.length, m_param.volumeFactor, m_param.type); }

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CT3X, kh::CT3X::kTypeId);
