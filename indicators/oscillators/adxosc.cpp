#include "indicators/oscillators/adxosc.h"

#include <cmath>

#include "chart/model/kinds.h"
#include "indicators/oscillators/dmcalc.h"

namespace kh {

namespace {
constexpr sOutputLine kOutputs[] = {{u"ADX value", 4, eWidth::I32, CIndicator::kLine, u"ADX: ", u""}};
constexpr sDefaultLevel kLevels[] = {{50.0, 1.0f, 2, 0x323232}};
} // namespace

const sIndicatorDescriptor CADXosc::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CADXosc",
    .displayName = u"ADX Oscillator",
    .catalogue = {kCatalogueOscillators, 1, u"ADX Oscillator"},
    .key = u"ADX Osc",
    .stem = u"ADX",
    .paramSize = sizeof(sADXoscParam),
    .appearanceSize = sizeof(sADXoscAppearance),
    .outputs = kOutputs,
    .ownPane = true,
    .scaleKey = u"Scale100",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kLevels,
    .helpContext = 105,
    .sheetCaption = u"ADX Oscillator Settings",
    .nameAtom = u"ADX",
};

void CalcADXosc(std::span<const float> high, std::span<const float> low, std::span<const float> close,
                std::span<float> out, int maPeriod, int dmPeriod)
{
    const size_t n = std::min({high.size(), low.size(), close.size(), out.size()});
    if (n <= 2 || maPeriod < 1 || dmPeriod < 1)
        return;
    out[0] = out[1] = out[2] = 50.0f;
    float sPlus = 0.0f, sMinus = 0.0f, sTR = 0.0f;
    const double p = dmPeriod, m = maPeriod;
    for (size_t i = 2; i < n; ++i) {
        const auto [up, down] = DirectionalMove(high[i], high[i - 1], low[i], low[i - 1]);
        const float tr = std::max({std::fabs(low[i] - close[i - 1]), std::fabs(high[i] - close[i - 1]),
                                   std::fabs(high[i] - low[i])});
        sPlus = float(up / p + sPlus * (p - 1) / p);
        sMinus = float(down / p + sMinus * (p - 1) / p);
        sTR = float(tr / p + sTR * (p - 1) / p);
        const float plusDI = sTR != 0.0f ? sPlus / sTR : 0.0f;
        const float minusDI = sTR != 0.0f ? sMinus / sTR : 0.0f;
        const float dx = plusDI + minusDI != 0.0f ? std::fabs(plusDI - minusDI) / (plusDI + minusDI) * 100.0f : 50.0f;
        out[i] = float(out[i - 1] * (m - 1) / m + dx / m);
    }
}

// Source conditions are offered, as for any indicator that does not say otherwise.
CADXosc::CADXosc(IChartHost& host) : COscillatorKind(host, kDescriptor, &m_param, &m_appearance, {}, true) { Construct(); }

void CADXosc::FixParams(CParamFix& fix) const
{
    sADXoscParam& p = fix.Block<sADXoscParam>();
    fix.Length(p.maPeriod, "MA Period");
    fix.Length(p.dmPeriod, "DM Period");
}

void CADXosc::Compute()
{
    CalcADXosc(Input(1), Input(2), SeriesInput(), Output(0), m_param.maPeriod, m_param.dmPeriod);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CADXosc, kh::CADXosc::kTypeId);
