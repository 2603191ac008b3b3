#include "indicators/volatility/chaikin.h"

#include <cmath>

#include "chart/model/kinds.h"
#include "core/kit/helpers.h"

namespace kh {

namespace {
constexpr sOutputLine kChaikinOutputs[] = {{u"Value", 0, eWidth::F32, CIndicator::kLine, u"Chaikin: ", nullptr}};
constexpr sDefaultLevel kChaikinLevels[] = {
    {100.0, 1.0f, 2, 0xC80000},
    {0.0, 1.0f, 2, 0x323232},
    {-100.0, 1.0f, 2, 0x0000C8},
};
} // namespace

const sIndicatorDescriptor CChaikin::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CChaikin",
    .displayName = u"Chaikin Oscillator",
    .catalogue = {kCatalogueOscillators, 4, u"Chaikin Oscillator"},
    .key = u"Chaikin Oscillator",
    .stem = u"Chaikin",
    .paramSize = sizeof(sChaikinParam),
    .appearanceSize = sizeof(sLineF),
    .outputs = kChaikinOutputs,
    .ownPane = true,
    .scaleKey = u"Chaikin",
    .digitsFromSource = false,
    .digits = 1,
    .levels = kChaikinLevels,
    .sheetCaption = u"Chaikin Oscillator Settings",
};

void CalcChaikin(std::span<const float> price, std::span<const float> high, std::span<const float> low,
                 std::span<const float> volume, std::span<float> out, double fast, double slow)
{
    const size_t n = std::min({price.size(), high.size(), low.size(), volume.size(), out.size()});
    if (n == 0)
        return;
    // One pass: the accumulation line in single precision (a bar without a range adds nothing),
    // both averages in double from its float values and stored as floats.
    const double ks = 1.0 - 2.0 / (slow + 1.0), kf = 1.0 - 2.0 / (fast + 1.0);
    float a = 0, s = 0, f = 0;
    out[0] = 0;
    for (size_t i = 1; i < n; ++i) {
        const float h = high[i], l = low[i], c = price[i];
        a = h == l ? a : ((c - l) - (h - c)) / (h - l) * volume[i] + a;
        s = float(ks * double(s) + 2.0 * double(a) / (slow + 1.0));
        f = float(kf * double(f) + 2.0 * double(a) / (fast + 1.0));
        out[i] = f - s;
    }
}

CChaikin::CChaikin(IChartHost& host) : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::BareOneBreak)
{
    Construct();
    SetShortName(QStringLiteral("Chaikin"));
}

void CChaikin::FixParams(CParamFix& fix) const
{
    // Lengths below 1 weigh the newest value by more than 1 (0) or divide by zero (-1).
    sChaikinParam& p = fix.Block<sChaikinParam>();
    fix.Length(p.fast, "Fast");
    fix.Length(p.slow, "Slow");
}

QString CChaikin::MakeLabel() const
{
    return LengthText(float(m_param.fast), 1) + QLatin1String(", ") + LengthText(float(m_param.slow), 1);
}

void CChaikin::Compute()
{
    CalcChaikin(SeriesInput(), Input(m_param.high), Input(m_param.low), Input(m_param.volume), Output(0), m_param.fast,
                m_param.slow);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CChaikin, kh::CChaikin::kTypeId);
