/*
 * Describes and registers the track of swing lows; CSDSwingKind computes it, and the constructor
 * picks series 2, the low side and the line colour through CSDPeakKind.
 */
#include "indicators/signals/sdlopeak.h"

#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kOutputs[] = {{u"LoPeak Value", 0, eWidth::F32, CIndicator::kLine, u"LoPeak: ", nullptr}};
} // namespace

const sIndicatorDescriptor CSDLowPeak::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CSDLowPeak",
    .displayName = u"LoPeak Tracks",
    .catalogue = {kCatalogueBrisko, 3, u"LoPeak Tracks"},
    .key = u"LoPeak Tracks",
    .stem = u"SDLoPeak",
    .paramSize = sizeof(sSDParam),
    .appearanceSize = sizeof(sLineF),
    .outputs = kOutputs,
    .valueChange = false,
    .ui = eUi::Editor,
    .helpContext = 131,
    .sheetCaption = u"LoPeak Tracks Properties",
};

// Blue is the third byte of a COLORREF, so 0x800000 is a blue of 128.
CSDLowPeak::CSDLowPeak(IChartHost& host) : CSDPeakKind(host, kDescriptor, 2, false, 0x800000)
{
    Construct();
    SetDigits(4);  // until the source's digits are taken over
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CSDLowPeak, kh::CSDLowPeak::kTypeId);
