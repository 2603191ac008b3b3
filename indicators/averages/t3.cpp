/*
 * Draws the T3 average as one line. CT3Kind holds the parameters, label and checks, while the
 * descriptor, the width upgrade for old files and the kernel call are given here.
 */
#include "indicators/averages/t3.h"

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "indicators/averages/blocks.h"

namespace kh {

namespace {
constexpr sOutputLine kT3Outputs[] = {{u"T3 Value", 0, eWidth::F32, CIndicator::kLine, u"T3: ", u"Value"}};
} // namespace

const sIndicatorDescriptor CT3::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CT3",
    .displayName = u"T3 Indicator",
    .catalogue = {kCatalogueTrend, 19, u"T3 Indicator"},
    .key = u"T3",
    .stem = u"T3",
    .paramSize = sizeof(sT3Param),
    .appearanceSize = sizeof(sLineF),
    .outputs = kT3Outputs,
    .widthAtLeastOne = false,
    .valueChange = false,
    .sheetCaption = u"T3 Indicator Settings",
};

// Construct runs here, once the shared base is complete and this class's overrides can be reached.
CT3::CT3(IChartHost& host) : CT3Kind(host, kDescriptor) { Construct(); }

// Files before version 67 kept the width as an i32.
void CT3::UpgradeAppearance(int version, std::vector<uint8_t>& block) { averages::UpgradeIntWidth(version, 67, block, 0); }

// The type goes in as the number of passes, not as an averaging method.
void CT3::Compute() { CalcT3(SeriesInput(), Output(0), m_param.length, m_param.volumeFactor, m_param.type); }

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CT3, kh::CT3::kTypeId);
