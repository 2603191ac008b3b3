#include "indicators/averages/frama.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "chart/model/kinds.h"
#include "core/kit/vectorstate.h"
#include "indicators/averages/blocks.h"

namespace kh {

namespace {

using Quad = float __attribute__((vector_size(16)));
using QuadMask = int __attribute__((vector_size(16)));
constexpr size_t kLanes = 4;

Quad Load(FloatIn line, int64_t at)
{
    Quad v;
    std::memcpy(&v, line.data() + at, sizeof v);
    return v;
}

// std::max(hi, v) and std::min(lo, v) lane by lane: a value that is not a number is passed over.
Quad Higher(Quad hi, Quad v)
{
    const QuadMask m = hi < v;
    return Quad((m & QuadMask(v)) | (~m & QuadMask(hi)));
}

Quad Lower(Quad lo, Quad v)
{
    const QuadMask m = v < lo;
    return Quad((m & QuadMask(v)) | (~m & QuadMask(lo)));
}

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
    // Two passes: the ranges' ratio of each bar, then its constant and the average.
    const size_t from = size_t(warm), bars = size_t(n);
    std::vector<float> a(bars);
    size_t i = from;
    // Four bars side by side, lane by lane the same comparisons in the same order.
    if (t >= 1)
        for (; i + kLanes <= bars; i += kLanes) {
            Quad hi1 = Quad{} - 1e9f, lo1 = Quad{} + 1e9f, hi2 = hi1, lo2 = lo1;
            for (int64_t j = int64_t(i) - t; j <= int64_t(i) - h - 1; ++j) {
                hi1 = Higher(hi1, Load(high, j));
                lo1 = Lower(lo1, Load(low, j));
            }
            for (int64_t j = int64_t(i) - h; j <= int64_t(i) - 1; ++j) {
                hi2 = Higher(hi2, Load(high, j));
                lo2 = Lower(lo2, Load(low, j));
            }
            const Quad r1 = hi1 - lo1, r2 = hi2 - lo2, r = Higher(hi1, hi2) - Lower(lo1, lo2);
            const QuadMask both = (r1 + r2 > 0.0f) & (r > 0.0f);
            const Quad one = Quad{} + 1.0f, ratio = (r1 + r2) / r;
            const Quad chosen = Quad((both & QuadMask(ratio)) | (~both & QuadMask(one)));
            std::memcpy(a.data() + i, &chosen, sizeof chosen);
        }
    for (; i < bars; ++i) {
        float hi1, lo1, hi2, lo2;
        range(int64_t(i) - t, int64_t(i) - h - 1, hi1, lo1);
        range(int64_t(i) - h, int64_t(i) - 1, hi2, lo2);
        const float r1 = hi1 - lo1, r2 = hi2 - lo2;
        const float r = std::max(hi1, hi2) - std::min(lo1, lo2);
        // A ratio of 1 gives D = 1, as the ranges that are not both positive do.
        a[i] = r1 + r2 > 0.0f && r > 0.0f ? (r1 + r2) / r : 1.0f;
    }
    // libm's logarithm and exponential are VEX-encoded: a caller's AVX state made this loop
    // 15 times slower.
    ClearVectorUpperHalves();
    // The average in the same loop: its short chain from bar to bar runs while the next bars'
    // logarithms and exponentials, which do not wait on it, are under way.
    for (i = from; i < bars; ++i) {
        const float d = std::max(std::log2(a[i]) + 1.0f, 1.0f);
        const float ai = float(double(fastConstant) * std::exp(double(d - 1.0f) * lnRatio));
        out[i] = (1.0f - ai) * out[i - 1] + ai * x[i];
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
    return QString::asprintf("T: %d, T1: %1.3f, T2: %1.3f", m_param.period, double(m_param.fast), double(m_param.slow));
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
