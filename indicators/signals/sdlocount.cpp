/*
 * Describes and registers the count of bars since a swing low; CSDCountKind, set here to series 2
 * and the low side, supplies the values and the level line.
 */
#include "indicators/signals/sdlocount.h"

#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kOutputs[] = {{u"LoCount Value", 0, eWidth::F32, CIndicator::kLine, u"LoCnt: ", nullptr}};
} // namespace

// Counts are whole numbers, so the digits stay at 0 and do not follow the source's. appearanceSize
// must match the block CSDCountKind hands to its base.
const sIndicatorDescriptor CSDLowCount::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CSDLowCount",
    .displayName = u"LoCount",
    .catalogue = {kCatalogueBrisko, 1, u"LoCount"},
    .key = u"LoCount",
    .stem = u"SDLoCount",
    .paramSize = sizeof(sSDParam),
    .appearanceSize = sizeof(sSDCountLook),
    .outputs = kOutputs,
    .ownPane = true,
    .scaleKey = u"SDCount",
    .digitsFromSource = false,
    .digits = 0,
    .valueChange = false,
    .ui = eUi::Editor,
    .helpContext = 133,
    .sheetCaption = u"LoCount Properties",
};

CSDLowCount::CSDLowCount(IChartHost& host) : CSDCountKind(host, kDescriptor, 2, false)
{
    Construct();
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CSDLowCount, kh::CSDLowCount::kTypeId);
