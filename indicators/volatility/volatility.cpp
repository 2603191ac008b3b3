/*
 * Turns three price series into one smoothed percentage per bar. Compute passes the series to
 * CalcVolatility, which runs once from bar 0 upwards and keeps nothing between calls, so a change
 * of input or period means a full recalculation. FixParams deals with the period beforehand, as
 * CalcVolatility writes nothing for one below 1.
 */
#include "indicators/volatility/volatility.h"

#include <cmath>

#include "chart/model/kinds.h"

namespace kh {

namespace {
// Offset 0, because the whole appearance block is a single sLineF.
constexpr sOutputLine kVolatilityOutputs[] = {{u"Value", 0, eWidth::F32, CIndicator::kLine, u"Vlt: ", u"Value"}};
constexpr sDefaultLevel kVolatilityLevels[] = {{0.0, 1.0f, 2, 0x323232}};
} // namespace

const sIndicatorDescriptor CVolatility::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CVolatility",
    .displayName = u"Volatility",
    .catalogue = {kCatalogueGeneral, 14, u"Volatility"},
    .key = u"Volatility",
    .stem = u"Volatility",
    .paramSize = sizeof(sVolatilityParam),
    .appearanceSize = sizeof(sLineF),
    .outputs = kVolatilityOutputs,
    .ownPane = true,
    .scaleKey = u"Volatility",
    .digitsFromSource = false,
    .digits = 3,
    .levels = kVolatilityLevels,
    .widthAtLeastOne = false,
    .sheetCaption = u"Volatility Settings",
};

void CalcVolatility(std::span<const float> reference, std::span<const float> high, std::span<const float> low,
                    std::span<float> out, int period)
{
    // The shortest span sets the count, so no index below runs past any of the four.
    const size_t n = std::min({reference.size(), high.size(), low.size(), out.size()});
    if (n == 0 || period < 1)
        return;
    const size_t p = size_t(period);
    const float pf = float(period);
    float s = 0;
    for (size_t i = 0; i < n; ++i) {
        // The range and its midpoint: the bar's own, unless a pair with the previous close is
        // wider (strictly, so a tie keeps the earlier pair). Bar 0 has none: 0.
        float raw = 0;
        // Previous close 10, high 13, low 11: the bar's own range is 2 around 12, but close to
        // high is 3, so r = 3 and m = 11.5. Close to low is only 1 and changes nothing, and raw =
        // 3 / 11.5 * 100, about 26.1.
        if (i > 0) {
            const float c = reference[i - 1], h = high[i], l = low[i];
            float r = std::fabs(h - l), m = (h + l) * 0.5f;
            if (std::fabs(c - h) > r) {
                r = std::fabs(c - h);
                m = (c + h) * 0.5f;
            }
            if (std::fabs(c - l) > r) {
                r = std::fabs(c - l);
                m = (c + l) * 0.5f;
            }
            raw = m == 0 ? 0.0f : r / m * 100.0f;
        }
        // The plain average of the first P values, then Wilder's smoothing.
        if (i < p) {
            // Bar 0 adds its 0 yet counts as one of the P values. Until bar P - 1 the output is
            // the unsmoothed value.
            s += raw;
            out[i] = i + 1 < p ? raw : s / pf;
        } else {
            // s stays at P times the last output, so taking off out[i - 1] removes one P-th of it.
            // With P = 10, s = 20 and raw = 5: 20 - 2 + 5 = 23, output 2.3.
            s = s - out[i - 1] + raw;
            out[i] = s / pf;
        }
    }
}

CVolatility::CVolatility(IChartHost& host) : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Labelled)
{
    Construct();
}

void CVolatility::FixParams(CParamFix& fix) const
{
    fix.Length(fix.Block<sVolatilityParam>().period, "Period");
}

void CVolatility::Compute()
{
    // All three inputs have the same type, so a swapped order would still compile: reference,
    // high, low.
    CalcVolatility(SeriesInput(), Input(m_param.high), Input(m_param.low), Output(0), m_param.period);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CVolatility, kh::CVolatility::kTypeId);
