/*
 * Computes the Schaff Trend Cycle and registers the kind. CalcSTC takes the difference of two
 * exponential averages, then runs Stochastic and HalfSteps on it twice, the second round reading
 * the smoothed result of the first. The first round works in a local buffer; the second writes the
 * output.
 */
#include "indicators/oscillators/stc.h"

#include <vector>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kOutputs[] = {{u"STC Value", 12, eWidth::I32, CIndicator::kLine, u"STC: ", u""}};

// Where each value lies in its window's range, 0..100; a flat window repeats the previous value
// (0 at bar 0).
void Stochastic(std::span<const float> x, std::span<float> out, int cycle)
{
    const size_t n = x.size();
    std::vector<float> lo(n), hi(n);
    CalcLowest(x, lo, cycle);
    CalcHighest(x, hi, cycle);
    for (size_t i = 0; i < n; ++i) {
        const float range = hi[i] - lo[i];
        // The test keeps a flat window from dividing by zero. In a window from 2 to 6, a value of
        // 5 lies at 3 / 4 * 100 = 75.
        out[i] = range > 0.0f ? (x[i] - lo[i]) / range * 100.0f : (i ? out[i - 1] : 0.0f);
    }
}

// Half-step smoothing, seeded with the first value.
void HalfSteps(std::span<float> x)
{
    // Works in place, so x[i - 1] is already smoothed: 0, 100, 100 becomes 0, 50, 75.
    for (size_t i = 1; i < x.size(); ++i)
        x[i] = x[i - 1] + (x[i] - x[i - 1]) * 0.5f;
}
} // namespace

const sIndicatorDescriptor CSTC::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CSTC",
    .displayName = u"STC (Schaff Trend Cycle)",
    .catalogue = {kCatalogueOscillators, 19, u"STC (Schaff Trend Cycle)"},
    .key = u"STC (Schaff Trend Cycle)",
    .stem = u"STC",
    .paramSize = sizeof(sSTCParam),
    .appearanceSize = sizeof(sSTCAppearance),
    .outputs = kOutputs,
    .ownPane = true,
    .scaleKey = u"Scale100",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kQuarterLevels,
    .labelBeforeDefaults = true,
    .helpContext = 118,
    .sheetCaption = u"STC (Schaff Trend Cycle) Settings",
    .nameAtom = u"STC",
};

void CalcSTC(std::span<const float> x, std::span<float> out, const sSTCParam& p)
{
    const size_t n = std::min(x.size(), out.size());
    // An out-of-range length or empty input leaves the output as it was.
    if (n == 0 || !LengthInRange(p.fast) || !LengthInRange(p.slow) || !LengthInRange(p.cycle))
        return;
    std::vector<float> macd(n), k(n);
    const float f1 = float(p.fast + 1), s1 = float(p.slow + 1);
    // Both averages start at the first value, so their difference is 0 at bar 0. A length of 23
    // weighs each new value by 2 / 24, about 0.083.
    float fast = x[0], slow = x[0];
    macd[0] = 0.0f;
    for (size_t i = 1; i < n; ++i) {
        fast = fast * (1.0f - 2.0f / f1) + (x[i] * 2.0f) / f1;
        slow = slow * (1.0f - 2.0f / s1) + (x[i] * 2.0f) / s1;
        macd[i] = fast - slow;
    }
    Stochastic(macd, k, p.cycle);
    HalfSteps(k);
    Stochastic(k, out.first(n), p.cycle);
    HalfSteps(out.first(n));
}

CSTC::CSTC(IChartHost& host)
    : COscillatorKind(host, kDescriptor, &m_param, &m_appearance, {eCursorLayout::HeadingValues, "\n\n"})
{
    Construct();
}

void CSTC::FixParams(CParamFix& fix) const
{
    sSTCParam& p = fix.Block<sSTCParam>();
    fix.Length(p.fast, "Fast Length");
    fix.Length(p.slow, "Slow Length");
    fix.Length(p.cycle, "Cycle");
}

QString CSTC::MakeLabel() const
{
    // Cycle comes first here, unlike in sSTCParam: the defaults give "STC: 10, 23, 50".
    return QStringLiteral("STC: %1, %2, %3").arg(m_param.cycle).arg(m_param.fast).arg(m_param.slow);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CSTC, kh::CSTC::kTypeId);
