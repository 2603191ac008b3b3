/*
 * Charts an average that adapts to how directly its input moves: the constructor sets a lowest
 * period of 1 through CLengthKind, and Compute passes the lines to CalcKAMA.
 */
#include "indicators/averages/kama.h"

#include "chart/model/kinds.h"
#include "indicators/averages/kamacalc.h"

namespace kh {

namespace {
constexpr sOutputLine kKamaOutputs[] = {{u"Value", 0, eWidth::F32, CIndicator::kLine, u"KAMA: ", u"MA Value"}};
} // namespace

const sIndicatorDescriptor CKAMA::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CKAMA",
    .displayName = u"KAMA (Kaufman Adaptive Moving Average)",
    .catalogue = {kCatalogueTrend, 11, u"KAMA (Kaufman Adaptive MA)"},
    .key = u"KAMA",
    .stem = u"KAMA",
    .paramSize = sizeof(sLengthParam),
    .appearanceSize = sizeof(sLineF),
    .outputs = kKamaOutputs,
    .widthAtLeastOne = false,
    .valueChange = false,
    .sheetCaption = u"KAMA (Kaufman Adaptive MA) Settings",
};

// A period below 1 would reach before the first bar and past the last: refused.
CKAMA::CKAMA(IChartHost& host)
    : CLengthKind(host, kDescriptor, kParamDefaults, &kAppearanceDefaults, {"Period: ", 1, 0})
{
    Construct();
}

// With the default period of 10, bars 0 to 9 copy the input and bar 10 is the first smoothed one,
// comparing x[10] with x[0].
void CKAMA::Compute() { CalcKAMA(SeriesInput(), Output(0), m_param.length); }

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CKAMA, kh::CKAMA::kTypeId);
