/*
 * Computes Williams %R on a 0 to 100 scale and registers the kind with its descriptor. Compute
 * feeds the chosen series and the high and low inputs to CalcPercentR, which writes output 0. The
 * window extremes come from CalcHighest and CalcLowest.
 */
#include "indicators/oscillators/percentr.h"

#include <vector>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kOutputs[] = {{u"%R Value", 12, eWidth::I32, CIndicator::kLine, u"%R: ", u""}};
constexpr sDefaultLevel kLevels[] = {{85.0, 1.0f, 2, 0xC80000}, {50.0, 1.0f, 2, 0x323232}, {15.0, 1.0f, 2, 0x0000C8}};
} // namespace

const sIndicatorDescriptor CPercentR::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CPercentR",
    .displayName = u"Williams %R",
    .catalogue = {kCatalogueOscillators, 12, u"Williams %%R", u"WPR"},
    .key = u"Williams %R",
    .stem = u"PercentR",
    .paramSize = sizeof(sPercentRParam),
    .appearanceSize = sizeof(sPercentRAppearance),
    .outputs = kOutputs,
    .ownPane = true,
    .scaleKey = u"Scale100",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kLevels,
    .sheetCaption = u"Wiiliams %R Settings",
};

void CalcPercentR(std::span<const float> close, std::span<const float> high, std::span<const float> low,
                  std::span<float> out, int period)
{
    // The shortest span sets the count, so no index runs past any of them; with no bars or a
    // period below 1 the output stays untouched.
    const size_t n = std::min({close.size(), high.size(), low.size(), out.size()});
    if (n == 0 || period < 1)
        return;
    // The window's own extremes (no fixed starting values, so negative or large prices work).
    std::vector<float> hh(n), ll(n);
    CalcHighest(high.first(n), hh, period);
    CalcLowest(low.first(n), ll, period);
    for (size_t i = 0; i < n; ++i) {
        // A flat range would divide by zero, hence the fixed 50. With period 10, bars 0 to 9 are
        // 50. High 110, low 100 and close 108 give 100 - 2 / 10 * 100 = 80.
        if (i < size_t(period) || hh[i] == ll[i])
            out[i] = 50.0f;
        else
            out[i] = 100.0f - (hh[i] - close[i]) / (hh[i] - ll[i]) * 100.0f;
    }
}

CPercentR::CPercentR(IChartHost& host)
    : COscillatorKind(host, kDescriptor, &m_param, &m_appearance, {eCursorLayout::HeadingValues, "\n"})
{
    // Called in the body, once m_param and m_appearance hold their defaults; the base constructor
    // received their addresses before they were initialised.
    Construct();
}

void CPercentR::FixParams(CParamFix& fix) const
{
    fix.Length(fix.Block<sPercentRParam>().period, "Period");
}

void CPercentR::Compute() { CalcPercentR(SeriesInput(), Input(m_param.high), Input(m_param.low), Output(0), m_param.period); }

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CPercentR, kh::CPercentR::kTypeId);
