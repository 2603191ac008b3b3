/*
 * Smooths an RSI exponentially and trails a stop behind the result. CalcClarity first fills the
 * whole line and its bar-to-bar movements, then averages the movements, and only then walks the
 * stop forward, because each stop needs the previous stop, two line values and the averaged
 * movement.
 */
#include "indicators/oscillators/clarity.h"

#include <cmath>
#include <vector>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
// The offsets 4 and 24 are the `clarity` and `signal` records in sClarityAppearance: one int32
// comes first and each record takes 20 bytes.
constexpr sOutputLine kOutputs[] = {
    {u"Clarity", 4, eWidth::I32, CIndicator::kLine, u"Cla: ", u"Clarity"},
    {u"Signal", 24, eWidth::I32, CIndicator::kLine, u"Cla [Sig]: ", u"Signal"},
};
constexpr sDefaultLevel kLevels[] = {{55.0, 1.0f, 2, 0xC80000}, {45.0, 1.0f, 2, 0x0000C8}};
} // namespace

const sIndicatorDescriptor CClarity::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CClarity",
    .displayName = u"Clarity",
    .catalogue = {kCatalogueOscillators, 5, u"Clarity"},
    .key = u"Clarity",
    .stem = u"Clarity",
    .paramSize = sizeof(sClarityParam),
    .appearanceSize = sizeof(sClarityAppearance),
    .outputs = kOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleClarity",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kLevels,
    .labelBeforeDefaults = true,
    .sheetCaption = u"Clarity Settings",
};

void CalcClarity(std::span<const float> x, std::span<float> clarity, std::span<float> signal, const sClarityParam& p)
{
    const size_t n = std::min({x.size(), clarity.size(), signal.size()});
    if (n == 0 || p.smoothing < 1 || p.rsiLength < 1 || p.volatility < 1)
        return;
    std::vector<float> rsi(n), move(n), volatility(n);
    CalcRSI(x.first(n), rsi, float(p.rsiLength));
    // A smoothing of 3 gives 0.5, so a line at 50 meeting an RSI of 60 moves to 55; a smoothing of
    // 1 gives 1 and the line is the RSI itself.
    const float alpha = 2.0f / float(p.smoothing + 1);
    clarity[0] = rsi[0];
    move[0] = 0.0f;
    for (size_t i = 1; i < n; ++i) {
        clarity[i] = (1.0f - alpha) * clarity[i - 1] + alpha * rsi[i];
        move[i] = float(std::fabs(double(clarity[i]) - double(clarity[i - 1])));
    }
    CalcMovingAverage(move, volatility, float(p.volatility), 1, 0.0f, 0);
    const float k = CClarity::kStopFactor;
    // Starts the stop at 0, so a line above 0 has it underneath from bar 1.
    signal[0] = 0.0f;
    for (size_t i = 1; i < n; ++i) {
        const float s = signal[i - 1], c = clarity[i], band = k * volatility[i];
        // On the same side the stop only moves towards the line; on a cross it jumps to the other
        // side. With a band of 4, a stop at 50 and the line going from 52 to 48, the stop flips to
        // 52; when the line then falls to 45 it tightens to 49. A line exactly on the stop leaves
        // it in place.
        if (s > c)
            signal[i] = s <= clarity[i - 1] ? c + band : std::min(s, c + band);
        else if (s < c)
            signal[i] = clarity[i - 1] <= s ? c - band : std::max(s, c - band);
        else
            signal[i] = s;
    }
}

CClarity::CClarity(IChartHost& host)
    : COscillatorKind(host, kDescriptor, &m_param, &m_appearance, {eCursorLayout::HeadingValues, "\n\n"})
{
    Construct();
}

void CClarity::FixParams(CParamFix& fix) const
{
    sClarityParam& p = fix.Block<sClarityParam>();
    fix.Length(p.smoothing, "Smoothing");
    fix.Length(p.rsiLength, "RSI Length");
    fix.Length(p.volatility, "Volatility Length");
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CClarity, kh::CClarity::kTypeId);
