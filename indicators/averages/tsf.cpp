#include "indicators/averages/tsf.h"

#include <algorithm>

#include "chart/model/kinds.h"

namespace kh {

void CalcTSF(FloatIn x, FloatOut out, int n)
{
    const int64_t bars = int64_t(std::min(x.size(), out.size()));
    const int64_t len = std::max(n, 1);
    for (int64_t i = 0; i < std::min(len, bars); ++i)
        out[size_t(i)] = x[size_t(i)];
    if (len < 2)
        for (int64_t i = len; i < bars; ++i)
            out[size_t(i)] = x[size_t(i)];
    if (len < 2 || len >= bars)
        return;
    // The abscissa sums are the same for every window.
    float sa = 0.0f, saa = 0.0f;
    for (int64_t k = 0; k < len; ++k) {
        const float a = float(len - k);
        sa += a;
        saa += a * a;
    }
    const float fn = float(len);
    const float d = fn * saa - sa * sa;
    for (int64_t i = len; i < bars; ++i) {
        float sy = 0.0f, say = 0.0f;
        for (int64_t k = 0; k < len; ++k) {
            const float y = x[size_t(i - k)];
            sy += y;
            say += float(len - k) * y;
        }
        out[size_t(i)] = (fn * say - sy * sa) / d * fn + (saa * sy - sa * say) / d;
    }
}

namespace {
constexpr sOutputLine kTSFOutputs[] = {{u"TSF Value", 0, eWidth::I32, CIndicator::kLine, u"TSF: ", u"Value"}};
} // namespace

const sIndicatorDescriptor CTSF::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CTSF",
    .displayName = u"TSF (Time Series Forecast)",
    .catalogue = {kCatalogueTrend, 25, u"TSF (Time Series Forecast)"},
    .key = u"TSF (Time Series Forecast)",
    .stem = u"TSF",
    .paramSize = sizeof(sLengthParam),
    .appearanceSize = sizeof(sLineI),
    .outputs = kTSFOutputs,
    .valueChange = false,
    .sheetCaption = u"TSF (Time Series Forecast) Settings",
};

CTSF::CTSF(IChartHost& host) : CLengthKind(host, kDescriptor, kParamDefaults, &kAppearanceDefaults, {"Len: ", 1, 0})
{
    Construct();
}

void CTSF::Compute() { CalcTSF(SeriesInput(), Output(0), m_param.length); }

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CTSF, kh::CTSF::kTypeId);
