#include "indicators/macd/kamabinary.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chart/model/kinds.h"
#include "chart/model/signal.h"
#include "indicators/averages/kamacalc.h"

namespace kh {

namespace {
constexpr sOutputLine kKAMABinaryOutputs[] = {
    {u"Value", offsetof(sKAMABinaryAppearance, line), eWidth::F32, CIndicator::kLine, u"KAMA Binary Wave: ", u"Value"}};
constexpr sDefaultLevel kKAMABinaryLevels[] = {{0.0, 1.0f, 2, 0x323232}};
} // namespace

const sIndicatorDescriptor CKAMABinary::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CKAMABinary",
    .displayName = u"KAMA Binary Wave",
    .catalogue = {kCatalogueTrend, 12, u"KAMA Binary Wave"},
    .key = u"KAMA Binary Wave",
    .stem = u"KAMABinary",
    .paramSize = sizeof(sKAMABinaryParam),
    .appearanceSize = sizeof(sKAMABinaryAppearance),
    .outputs = kKAMABinaryOutputs,
    .ownPane = true,
    .scaleKey = u"Scale100",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kKAMABinaryLevels,
    .valueChange = false,
    .sheetCaption = u"KAMA Binary Wave Settings",
    .nameAtom = u"KAMA",
};

namespace {
// Windows side by side: lane t sums the squared changes of bar i + t in the same order as one
// bar alone would, so a block is whole vector adds and the sums are exactly those of one bar at
// a time. Vectors of four, what the build's SSE2 holds.
using Lanes = float __attribute__((vector_size(16)));
constexpr size_t kLanes = 4, kSumVectors = 4, kSumBlock = kLanes * kSumVectors;

Lanes LoadLanes(const float* at)
{
    Lanes v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
} // namespace

void CalcKAMABinary(std::span<const float> x, std::span<float> wave, int n, double filter)
{
    const size_t bars = std::min(x.size(), wave.size());
    if (n < 1 || bars == 0)
        return;
    std::vector<float> k(bars);
    CalcKAMA(x.first(bars), k, n);
    const size_t warm = std::min(size_t(n), bars), len = size_t(n);
    for (size_t i = 0; i < warm; ++i)
        wave[i] = 0.0f;
    // The squared changes once (the window of bar i is square[i - n + 1 .. i]), then the window
    // sums, then the thresholds in a loop of their own.
    std::vector<float> square(bars + kSumBlock, 0.0f), threshold(bars + kSumBlock);
    for (size_t j = 1; j < bars; ++j) {
        const float d = k[j] - k[j - 1];
        square[j] = d * d;
    }
    for (size_t i = warm; i < bars; i += kSumBlock) {
        Lanes sum[kSumVectors] = {};
        for (size_t j = 0; j < len; ++j) {
            const float* w = square.data() + i - len + 1 + j;
            for (size_t v = 0; v < kSumVectors; ++v)
                sum[v] += LoadLanes(w + v * kLanes);
        }
        std::memcpy(threshold.data() + i, sum, sizeof sum);
    }
    const float length = float(n);
    size_t b = warm;
#if defined(__SSE2__)
    // Four bars at a time: the square root's instruction has no errno path, which would keep
    // the loop at one bar at a time. The same roundings, lane by lane.
    const __m128 lengths = _mm_set1_ps(length);
    const __m128d filters = _mm_set1_pd(filter), hundred = _mm_set1_pd(100.0);
    const auto half = [&](__m128d mean) { return _mm_cvtpd_ps(_mm_div_pd(_mm_mul_pd(_mm_sqrt_pd(mean), filters), hundred)); };
    for (; b + 4 <= bars; b += 4) {
        const __m128 mean = _mm_div_ps(_mm_loadu_ps(threshold.data() + b), lengths);
        const __m128 low = half(_mm_cvtps_pd(mean)), high = half(_mm_cvtps_pd(_mm_movehl_ps(mean, mean)));
        _mm_storeu_ps(threshold.data() + b, _mm_movelh_ps(low, high));
    }
#endif
    for (; b < bars; ++b)
        threshold[b] = float(std::sqrt(double(threshold[b] / length)) * filter / 100.0);
    float low = x[warm - 1], high = x[warm - 1];
    for (size_t i = warm; i < bars; ++i) {
        if (k[i] < k[i - 1])
            low = k[i];
        if (k[i] > k[i - 1])
            high = k[i];
        const float t = threshold[i];
        wave[i] = k[i] - low > t ? 1.0f : high - k[i] > t ? -1.0f : 0.0f;
    }
}

CKAMABinary::CKAMABinary(IChartHost& host) : CSourceGlyphKind(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

// A period of 1..100000 (below 1 the window would reach before bar 0) and a finite filter.
void CKAMABinary::FixParams(CParamFix& fix) const
{
    sKAMABinaryParam& p = fix.Block<sKAMABinaryParam>();
    fix.Length(p.period, "Period");
    fix.Finite(p.filter, "Filter");
}

QString CKAMABinary::MakeLabel() const
{
    return QStringLiteral("Period: %1, Filter: %2 %").arg(m_param.period).arg(m_param.filter, 0, 'f', 2);
}

void CKAMABinary::Compute() { CalcKAMABinary(SeriesInput(), Output(0), m_param.period, m_param.filter); }

// Entries into +1 and −1 and exits from them, on the bar the wave changes state.
void CKAMABinary::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    CKitIndicator::Paint(dc, first, last, view);
    const sKAMABinaryAppearance a = LookOf<sKAMABinaryAppearance>(view);
    PaintSourceGlyphs(dc, a.showSignals ? view : nullptr, 1, [&](int bar, int yHigh, int yLow, std::vector<sGlyph>& glyphs) {
        const std::span<const float> w = OutputValues(0);
        if (size_t(bar) >= w.size())
            return;
        const float now = w[size_t(bar)], before = w[size_t(bar) - 1];
        const bool flat = now > -0.5f && now < 0.5f;
        if (now > 0.5f && before < 0.5f)
            glyphs.push_back({CSignal::kArrowUp, a.buy, false, yLow + 5});
        if (flat && before > 0.5f)
            glyphs.push_back({CSignal::kExitAbove, a.buy, true, yHigh - 5});
        if (now < -0.5f && before > -0.5f)
            glyphs.push_back({CSignal::kArrowDown, a.sell, true, yHigh - 5});
        if (flat && before < -0.5f)
            glyphs.push_back({CSignal::kExitBelow, a.sell, false, yLow + 5});
    });
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CKAMABinary, kh::CKAMABinary::kTypeId);
