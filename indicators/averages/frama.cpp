#include "indicators/averages/frama.h"

#include <algorithm>
#include <cmath>

#include "chart/model/kinds.h"
#include "core/kit/helpers.h"
#include "indicators/averages/blocks.h"

namespace kh {

namespace {

// libm's logarithm and exponential are VEX-encoded on AVX machines; when a caller left the upper
// halves of the AVX registers in use, every SSE instruction between those calls pays a state
// transition, which made this loop 15 times slower. Clearing them once before the loop costs
// nothing.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx"))) void ClearUpperHalves() { __builtin_ia32_vzeroupper(); }
void BeforeLibmLoop()
{
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        ClearUpperHalves();
}
#else
void BeforeLibmLoop() {}
#endif

} // namespace

void CalcFRAMA(FloatIn x, FloatIn high, FloatIn low, FloatOut out, int period, float fast, float slow)
{
    if (!(fast > -1.0f) || !(slow > -1.0f) || !std::isfinite(fast) || !std::isfinite(slow))
        return;
    const int64_t n = int64_t(std::min({x.size(), high.size(), low.size(), out.size()}));
    const int64_t t = period, h = period / 2;
    const int64_t warm = std::min(std::max<int64_t>(t, 1), n);
    for (int64_t i = 0; i < warm; ++i)
        out[size_t(i)] = x[size_t(i)];
    const float fastConstant = 2.0f / (fast + 1.0f);
    // ratio^(D − 1) as exp((D − 1)·ln ratio), in f64: the logarithm once instead of per bar.
    const double lnRatio = std::log(double((fast + 1.0f) / (slow + 1.0f)));
    auto range = [&](int64_t from, int64_t to, float& hi, float& lo) {
        hi = -1e9f;
        lo = 1e9f;
        for (int64_t j = from; j <= to; ++j) {
            hi = std::max(hi, high[size_t(j)]);
            lo = std::min(lo, low[size_t(j)]);
        }
    };
    BeforeLibmLoop();
    for (int64_t i = warm; i < n; ++i) {
        float hi1, lo1, hi2, lo2;
        range(i - t, i - h - 1, hi1, lo1);
        range(i - h, i - 1, hi2, lo2);
        const float r1 = hi1 - lo1, r2 = hi2 - lo2;
        const float r = std::max(hi1, hi2) - std::min(lo1, lo2);
        float d = 1.0f;
        if (r1 + r2 > 0.0f && r > 0.0f)
            d = std::max(std::log2((r1 + r2) / r) + 1.0f, 1.0f);
        const float a = float(double(fastConstant) * std::exp(double(d - 1.0f) * lnRatio));
        out[size_t(i)] = (1.0f - a) * out[size_t(i - 1)] + a * x[size_t(i)];
    }
}

namespace {
constexpr sOutputLine kFRAMAOutputs[] = {{u"Value", 0, eWidth::F32, CIndicator::kLine, u"FRAMA: ", u"MA Value"}};
} // namespace

const sIndicatorDescriptor CFRAMA::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CFRAMA",
    .displayName = u"Fractal Adaptive Moving Average",
    .catalogue = {kCatalogueTrend, 9, u"FRAMA (Fractal Adaptive MA)"},
    .key = u"FRAMA",
    .stem = u"FRAMA",
    .paramSize = sizeof(sFRAMAParam),
    .appearanceSize = sizeof(sLineF),
    .outputs = kFRAMAOutputs,
    .widthAtLeastOne = false,
    .valueChange = false,
    .sheetCaption = u"FRAMA (Fractal Adaptive MA) Settings",
};

CFRAMA::CFRAMA(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

// The ranges are searched over T bars at every bar; T of 0 or below means empty halves and the
// fast constant throughout.
void CFRAMA::FixParams(CParamFix& fix) const
{
    sFRAMAParam& p = fix.Block<sFRAMAParam>();
    fix.Length(p.period, "Period", INT32_MIN);
    fix.Finite(p.fast, "Fast");
    fix.Finite(p.slow, "Slow");
}

QString CFRAMA::MakeLabel() const
{
    return QString::asprintf("T: %d, T1: ", m_param.period) + LengthText(m_param.fast, 3) + QLatin1String(", T2: ") +
           LengthText(m_param.slow, 3);
}

void CFRAMA::Compute()
{
    const std::span<const float> x = SeriesInput(), h = Input(m_param.high), l = Input(m_param.low);
    if (x.empty() || h.empty() || l.empty())
        return;
    CalcFRAMA(x, h, l, Output(0), m_param.period, m_param.fast, m_param.slow);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CFRAMA, kh::CFRAMA::kTypeId);
