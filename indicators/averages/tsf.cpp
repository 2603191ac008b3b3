#include "indicators/averages/tsf.h"

#include <algorithm>
#include <cstring>

#include "chart/model/kinds.h"
#include "core/kit/vectorlanes.h"
#include "core/kit/vectorwidth.h"

namespace kh {

namespace {

// Many bars' windows side by side: lane t sums the window of bar i + t in the order one bar's
// loop takes (newest back), so every bar gets the same additions in the same order and the same
// bits, while a bar's additions no longer wait on each other. Vectors of four are what the
// build's SSE2 holds; AVX2 and AVX-512 run the same loop with eight and sixteen.

// Four blocks at once: enough independent additions to keep the adders busy.
constexpr int64_t kTsfVectors = 4;

struct sTsfLine {
    float sa, saa, fn, d;
};

inline float TsfAt(const float* x, int64_t i, int64_t len, const sTsfLine& l)
{
    float sy = 0.0f, say = 0.0f;
    for (int64_t k = 0; k < len; ++k) {
        const float y = x[i - k];
        sy += y;
        say += float(len - k) * y;
    }
    return (l.fn * say - sy * l.sa) / l.d * l.fn + (l.saa * sy - l.sa * say) / l.d;
}

// The bars from `i` on, in whole blocks; returns the first bar left.
template <size_t kLanes>
[[gnu::always_inline]] inline int64_t TsfBlocks(const float* x, float* out, int64_t i, int64_t bars, int64_t len,
                                                const sTsfLine& l)
{
    using V = FloatLanes<kLanes>;
    constexpr int64_t kBlock = int64_t(kLanes) * kTsfVectors;
    for (; i + kBlock <= bars; i += kBlock) {
        V sy[kTsfVectors] = {}, say[kTsfVectors] = {};
        for (int64_t k = 0; k < len; ++k) {
            const float a = float(len - k);
            for (int64_t v = 0; v < kTsfVectors; ++v) {
                V y;
                std::memcpy(&y, x + i + v * int64_t(kLanes) - k, sizeof y);
                sy[v] += y;
                say[v] += a * y;
            }
        }
        for (int64_t v = 0; v < kTsfVectors; ++v) {
            const V r = (l.fn * say[v] - sy[v] * l.sa) / l.d * l.fn + (l.saa * sy[v] - l.sa * say[v]) / l.d;
            std::memcpy(out + i + v * int64_t(kLanes), &r, sizeof r);
        }
    }
    return i;
}

int64_t TsfBlocks4(const float* x, float* out, int64_t i, int64_t bars, int64_t len, const sTsfLine& l)
{
    return TsfBlocks<4>(x, out, i, bars, len, l);
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] int64_t TsfBlocks8(const float* x, float* out, int64_t i, int64_t bars, int64_t len,
                                           const sTsfLine& l)
{
    return TsfBlocks<8>(x, out, i, bars, len, l);
}

[[gnu::target("avx512f")]] int64_t TsfBlocks16(const float* x, float* out, int64_t i, int64_t bars, int64_t len,
                                               const sTsfLine& l)
{
    return TsfBlocks<16>(x, out, i, bars, len, l);
}
#endif

} // namespace

void CalcTSF(FloatIn x, FloatOut out, int n, eVectorCap width)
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
    const sTsfLine line{sa, saa, fn, fn * saa - sa * sa};
    int64_t i = len;
#if defined(__x86_64__) && defined(__GNUC__)
    if (width == eVectorCap::Avx512 && ProcessorVectorUnits().avx512f)
        i = TsfBlocks16(x.data(), out.data(), i, bars, len, line);
    else if (width != eVectorCap::Plain && ProcessorVectorUnits().avx2)
        i = TsfBlocks8(x.data(), out.data(), i, bars, len, line);
#endif
    i = TsfBlocks4(x.data(), out.data(), i, bars, len, line);
    for (; i < bars; ++i)
        out[size_t(i)] = TsfAt(x.data(), i, len, line);
}

void CalcTSF(FloatIn x, FloatOut out, int n)
{
    CalcTSF(x, out, n, UseAvx512() ? eVectorCap::Avx512 : UseAvx2() ? eVectorCap::Avx2 : eVectorCap::Plain);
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
