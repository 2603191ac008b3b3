/*
 * Supplies the descriptor and registration of a kind whose behaviour comes from CCopiedLine.
 */
#include "indicators/volume/openinterest.h"

#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kOutputs[] = {{u"OI Value", 0, eWidth::F32, CIndicator::kLine, u"OI: "}};
} // namespace

// The preferred source line, 13, is also the series in COpenInt::kParamDefaults; change both
// together. Output offset 0 is where the line look starts in sPlotLook.
const sIndicatorDescriptor COpenInt::kDescriptor = {
    .kindId = kTypeId,
    .className = u"COpenInt",
    .displayName = u"Open Interest",
    .catalogue = {kCataloguePit, 5, u"Open Interest"},
    .key = u"Open Interest",
    .stem = u"OI",
    .paramSize = sizeof(sSeriesParam),
    .appearanceSize = sizeof(sPlotLook),
    .outputs = kOutputs,
    .preferredSourceLine = 13,
    .ownPane = true,
    .scaleKey = u"ScaleOI",
    .digitsFromSource = false,
    .digits = 0,
    .widthAtLeastOne = false,
    .sheetCaption = u"Open Interest Settings",
};

} // namespace kh

KH_CHART_OBJECT_KIND(kh::COpenInt, kh::COpenInt::kTypeId);
