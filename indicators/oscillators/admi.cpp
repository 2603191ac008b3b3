#include "indicators/oscillators/admi.h"

#include <cmath>
#include <limits>

#include "chart/model/kinds.h"
#include "indicators/oscillators/dmcalc.h"
#include "chart/model/objectview.h"

namespace kh {

namespace {
constexpr sOutputLine kOutputs[] = {
    {u"DI+", 8, eWidth::I32, CIndicator::kLine, u"DI+: ", u""},
    {u"DI-", 28, eWidth::I32, CIndicator::kLine, u"DI-: ", nullptr},
    {u"ADX", 48, eWidth::I32, CIndicator::kLine, u"ADX: ", nullptr},
};
constexpr sDefaultLevel kLevels[] = {{0.0, 1.0f, 2, 0x323232}};
} // namespace

const sIndicatorDescriptor CADMI::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CADMI",
    .displayName = u"ADMI / ADX",
    .catalogue = {kCatalogueTrend, 1, u"ADMI (ADX)"},
    .key = u"ADMI /ADX",
    .stem = u"ADMI",
    .paramSize = sizeof(sADMIParam),
    .appearanceSize = sizeof(sADMIAppearance),
    .outputs = kOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleADMI",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kLevels,
    .labelBeforeDefaults = true,
    .priceMarkers = 3,
    .helpContext = 105,
    .sheetCaption = u"ADMI/ADX Settings",
    .nameAtom = u"ADMI",
};

void CalcADMI(std::span<const float> high, std::span<const float> low, std::span<const float> close,
              std::span<float> plus, std::span<float> minus, std::span<float> adx, int length)
{
    const size_t n = std::min({high.size(), low.size(), close.size(), plus.size(), minus.size(), adx.size()});
    if (n < 3 || length < 1)
        return;
    const float w = 2.0f / float(length + 1);
    for (size_t i = 0; i < 3; ++i)
        plus[i] = minus[i] = adx[i] = 0.0f;
    for (size_t i = 2; i < n; ++i) {
        const auto [up, down] = DirectionalMove(high[i], high[i - 1], low[i], low[i - 1]);
        const float tr = std::max({std::fabs(high[i] - close[i]), std::fabs(low[i] - close[i]), std::fabs(high[i] - low[i])});
        plus[i] = (1.0f - w) * plus[i - 1] + w * (tr == 0.0f ? 0.0f : up / tr * 100.0f);
        minus[i] = (1.0f - w) * minus[i - 1] + w * (tr == 0.0f ? 0.0f : down / tr * 100.0f);
        const float s = std::fabs(plus[i] + minus[i]);
        adx[i] = s < 0.00001f ? 0.0f : w * (std::fabs(plus[i] - minus[i]) / s * 100.0f) + (1.0f - w) * adx[i - 1];
    }
}

CADMI::CADMI(IChartHost& host) : COscillatorKind(host, kDescriptor, &m_param, &m_appearance, {}) { Construct(); }

void CADMI::FixParams(CParamFix& fix) const { fix.Length(fix.Block<sADMIParam>().length, "Length"); }

QString CADMI::MakeLabel() const { return QStringLiteral("Len: %1").arg(m_param.length); }

void CADMI::Compute()
{
    CalcADMI(Input(1), Input(2), SeriesInput(), Output(0), Output(1), Output(2), m_param.length);
}

void CADMI::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits)
{
    // The values raise the maximum only; the scale always holds 0.
    float lo = std::numeric_limits<float>::max();
    CKitIndicator::GetMinMax(first, last, lo, max, digits);
    if (min > 0)
        min = 0;
}

CKitIndicator::sPaintLine CADMI::PaintLineOf(int line, std::span<const uint8_t> appearance) const
{
    // All three lines are drawn with the DI+ width.
    sPaintLine p = LineOf(line, appearance);
    p.width = LineOf(0, appearance).width;
    return p;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CADMI, kh::CADMI::kTypeId);
