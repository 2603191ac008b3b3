/*
 * Describes and registers the track of swing highs; the values come from CSDSwingKind, which the
 * constructor reaches through CSDPeakKind with series 1 and the high side chosen.
 */
#include "indicators/signals/sdhipeak.h"

#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kOutputs[] = {{u"HiPeak Value", 0, eWidth::F32, CIndicator::kLine, u"HiPeak: ", nullptr}};
} // namespace

const sIndicatorDescriptor CSDHiPeak::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CSDHiPeak",
    .displayName = u"HiPeak Tracks",
    .catalogue = {kCatalogueBrisko, 4, u"HiPeak Tracks"},
    .key = u"HiPeak Tracks",
    .stem = u"SDHiPeak",
    .paramSize = sizeof(sSDParam),
    .appearanceSize = sizeof(sLineF),
    .outputs = kOutputs,
    .valueChange = false,
    .ui = eUi::Editor,
    .helpContext = 132,
    .sheetCaption = u"HiPeak Tracks Properties",
};

// A COLORREF keeps red in its low byte, so 0x0000C8 is a red of 200.
CSDHiPeak::CSDHiPeak(IChartHost& host) : CSDPeakKind(host, kDescriptor, 1, true, 0x0000C8)
{
    Construct();
    SetDigits(4);  // until the source's digits are taken over
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CSDHiPeak, kh::CSDHiPeak::kTypeId);
