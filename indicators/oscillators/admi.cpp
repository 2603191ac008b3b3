#include "indicators/oscillators/admi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "chart/model/kinds.h"
#include "core/kit/vectorlanes.h"
#include "core/kit/vectorwidth.h"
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

namespace {

// A bar's directional terms, w × (move / true range × 100), depend on no other bar's output:
// they are made in vector lanes first, so the loop that carries the lines from bar to bar has
// only its own multiplications and additions left (and ADX's division, which it does not wait
// on). Each lane makes the same operations as one bar's code, the same bits; SSE2 holds four
// lanes, AVX2 eight and AVX-512 sixteen.

struct sAdmiInputs {
    const float* high;
    const float* low;
    const float* close;
    float* plus;   // takes w × the up term
    float* minus;  // takes w × the down term
    size_t n;
    float w;
};

inline void AdmiTermsAt(const sAdmiInputs& in, size_t i)
{
    const auto [up, down] = DirectionalMove(in.high[i], in.high[i - 1], in.low[i], in.low[i - 1]);
    const float h = in.high[i], l = in.low[i], c = in.close[i];
    const float tr = std::max({std::fabs(h - c), std::fabs(l - c), std::fabs(h - l)});
    in.plus[i] = in.w * (tr == 0.0f ? 0.0f : up / tr * 100.0f);
    in.minus[i] = in.w * (tr == 0.0f ? 0.0f : down / tr * 100.0f);
}

// The terms of bars `i` on in whole vectors; returns the first bar left.
template <size_t kLanes>
[[gnu::always_inline]] inline size_t AdmiTerms(const sAdmiInputs& in, size_t i)
{
    using V = FloatLanes<kLanes>;
    using M = IntLanes<kLanes>;
    auto load = [](const float* p) {
        V v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    auto abs = [](V v) { return V(M(v) & 0x7fffffff); };
    // std::max(a, b): b where a < b, else a (a NaN kept).
    auto max = [](V a, V b) { return a < b ? b : a; };
    const V zero = {};
    for (; i + kLanes <= in.n; i += kLanes) {
        const V h = load(in.high + i), l = load(in.low + i), c = load(in.close + i);
        V up = max(h - load(in.high + i - 1), zero), down = max(load(in.low + i - 1) - l, zero);
        // Equal moves count for neither side, otherwise the larger only.
        const M equal = up == down, less = up < down;
        up = (equal | less) ? zero : up;
        down = less ? down : zero;
        const V tr = max(max(abs(h - c), abs(l - c)), abs(h - l));
        const M flat = tr == zero;
        const V p = in.w * (flat ? zero : up / tr * 100.0f), m = in.w * (flat ? zero : down / tr * 100.0f);
        std::memcpy(in.plus + i, &p, sizeof p);
        std::memcpy(in.minus + i, &m, sizeof m);
    }
    return i;
}

size_t AdmiTerms4(const sAdmiInputs& in, size_t i) { return AdmiTerms<4>(in, i); }

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] size_t AdmiTerms8(const sAdmiInputs& in, size_t i) { return AdmiTerms<8>(in, i); }
[[gnu::target("avx512f")]] size_t AdmiTerms16(const sAdmiInputs& in, size_t i) { return AdmiTerms<16>(in, i); }
#endif

} // namespace

void CalcADMI(std::span<const float> high, std::span<const float> low, std::span<const float> close,
              std::span<float> plus, std::span<float> minus, std::span<float> adx, int length, eVectorCap width)
{
    const size_t n = std::min({high.size(), low.size(), close.size(), plus.size(), minus.size(), adx.size()});
    if (n < 3 || length < 1)
        return;
    const float w = 2.0f / float(length + 1);
    for (size_t i = 0; i < 3; ++i)
        plus[i] = minus[i] = adx[i] = 0.0f;
    const sAdmiInputs in{high.data(), low.data(), close.data(), plus.data(), minus.data(), n, w};
    size_t i = 2;
#if defined(__x86_64__) && defined(__GNUC__)
    if (width == eVectorCap::Avx512 && ProcessorVectorUnits().avx512f)
        i = AdmiTerms16(in, i);
    else if (width != eVectorCap::Plain && ProcessorVectorUnits().avx2)
        i = AdmiTerms8(in, i);
#endif
    i = AdmiTerms4(in, i);
    for (; i < n; ++i)
        AdmiTermsAt(in, i);
    const float keep = 1.0f - w;
    float p = 0.0f, m = 0.0f, a = 0.0f;
    for (i = 2; i < n; ++i) {
        p = keep * p + plus[i];
        m = keep * m + minus[i];
        plus[i] = p;
        minus[i] = m;
        const float s = std::fabs(p + m);
        a = s < 0.00001f ? 0.0f : w * (std::fabs(p - m) / s * 100.0f) + keep * a;
        adx[i] = a;
    }
}

void CalcADMI(std::span<const float> high, std::span<const float> low, std::span<const float> close,
              std::span<float> plus, std::span<float> minus, std::span<float> adx, int length)
{
    CalcADMI(high, low, close, plus, minus, adx, length,
             UseAvx512() ? eVectorCap::Avx512 : UseAvx2() ? eVectorCap::Avx2 : eVectorCap::Plain);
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
