/*
 * Draws the smallest input value of a trailing window as a single line. CLengthKind supplies the
 * parameters, label and checks, steered by the shape passed to it, and Compute hands the input and
 * length to the kernel.
 */
#include "indicators/averages/lowest.h"

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kLowestOutputs[] = {
    {u"Lowest Value", 0, eWidth::F32, CIndicator::kLine, u"Low: ", u"Lowest Value"}};
} // namespace

const sIndicatorDescriptor CLowest::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CLowest",
    .displayName = u"Lowest",
    .catalogue = {kCatalogueGeneral, 9, u"Lowest"},
    .key = u"Lowest",
    .stem = u"Lowest",
    .paramSize = sizeof(sLengthParam),
    .appearanceSize = sizeof(sLineF),
    .outputs = kLowestOutputs,
    .preferredSourceLine = 2,
    .widthAtLeastOne = false,
    .valueChange = false,
    .helpContext = 111,
    .sheetCaption = u"Lowest Settings",
};

// A length of 1 or less copies the input, so any length up to the bound is taken.
CLowest::CLowest(IChartHost& host)
    : CLengthKind(host, kDescriptor, kParamDefaults, &kAppearanceDefaults, {"Len: ", INT32_MIN, 71})
{
    // Called here because virtual calls made while CLengthKind is being constructed would not
    // reach this class's overrides.
    Construct();
}

// With a length of 3, the inputs 5, 2, 4, 6 give 2 at the last bar.
void CLowest::Compute() { CalcLowest(SeriesInput(), Output(0), m_param.length); }

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CLowest, kh::CLowest::kTypeId);
