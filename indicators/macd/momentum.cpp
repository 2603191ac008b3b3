/*
 * Describes the Momentum indicator to the chart and constructs it. The class adds only its
 * descriptor, type id and two constructor values to CRatioKind, which supplies the parameters, the
 * calculation and the drawing.
 */
#include "indicators/macd/momentum.h"

#include <cstddef>

#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kMomentumOutputs[] = {
    {u"Momentum Value", offsetof(sRatioAppearance, line), eWidth::I32, CIndicator::kLine, u"Mom: ", nullptr}};
// On a percentage scale 100 means unchanged: 55 against an earlier 50 reads 110, and 45 reads 90.
constexpr sDefaultLevel kMomentumLevels[] = {{100.0, 1.0f, 2, 0x323232}};
} // namespace

// The block sizes must stay those of the sRatio structures, since CMomentum has no blocks of its
// own.
const sIndicatorDescriptor CMomentum::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CMomentum",
    .displayName = u"Momentum",
    .catalogue = {kCatalogueOscillators, 10, u"Momentum"},
    .key = u"Momentum",
    .stem = u"Momentum",
    .paramSize = sizeof(sRatioParam),
    .appearanceSize = sizeof(sRatioAppearance),
    .outputs = kMomentumOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleMomentum",
    .levels = kMomentumLevels,
    .sheetCaption = u"Momentum Settings",
};

// The trailing record's value is the level's height.
CMomentum::CMomentum(IChartHost& host) : CRatioKind(host, kDescriptor, 0.0f, 100.0f)
{
    Construct();
    SetDigits(2);  // until the source's digits are taken over
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CMomentum, kh::CMomentum::kTypeId);
