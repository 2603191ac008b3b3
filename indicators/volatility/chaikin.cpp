#include "indicators/volatility/chaikin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/model/kinds.h"
#include "chart/model/scratch.h"
#include "chart/model/stretches.h"
#include "core/kit/helpers.h"
#include "core/kit/vectorwidth.h"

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

namespace {

using F4 = float __attribute__((vector_size(16)));

F4 Load4(const float* p)
{
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Lanes in groups of four: a group's doubles fill one AVX register (two SSE ones).
constexpr int kGroups = 4, kChaikinLanes = 4 * kGroups;

// The two averages of the accumulation line as stretches side by side (chart/model/stretches.h):
// each lane's state is its slow and fast average; the lanes in vector registers. An average whose
// length + 1 is a power of two takes its share of the line by a multiplication, which is exact
// there as the division is.
template <bool SlowScales, bool FastScales>
struct ChaikinLanes {
    using D4 = double __attribute__((vector_size(32)));
    struct Lane {
        float s, f;
    };
    struct Lanes {
        F4 s[kGroups], f[kGroups];
    };
    const float* a;  // the accumulation line
    float* out;
    double ks, kf, slow, fast;

    void Start(Lanes& l, const int64_t* starts, const Lane& first) const
    {
        for (int i = 0; i < kChaikinLanes; ++i) {
            // Both averages of a line that stood still are the line.
            const float guess = a[starts[i] - 1];
            l.s[i / 4][i % 4] = i == 0 ? first.s : guess;
            l.f[i / 4][i % 4] = i == 0 ? first.f : guess;
        }
    }
    [[gnu::always_inline]] void Step(Lanes& l, const int64_t* bars) const
    {
        for (int g = 0; g < kGroups; ++g) {
            const int64_t* b = bars + 4 * g;
            const D4 ad = {a[b[0]], a[b[1]], a[b[2]], a[b[3]]};
            const D4 slowShare = SlowScales ? ad * (2.0 / (slow + 1.0)) : 2.0 * ad / (slow + 1.0);
            const D4 fastShare = FastScales ? ad * (2.0 / (fast + 1.0)) : 2.0 * ad / (fast + 1.0);
            l.s[g] = __builtin_convertvector(ks * __builtin_convertvector(l.s[g], D4) + slowShare, F4);
            l.f[g] = __builtin_convertvector(kf * __builtin_convertvector(l.f[g], D4) + fastShare, F4);
            const F4 o = l.f[g] - l.s[g];
            for (int i = 0; i < 4; ++i)
                out[b[i]] = o[i];
        }
    }
    Lane Get(const Lanes& l, int i) const { return {l.s[i / 4][i % 4], l.f[i / 4][i % 4]}; }
    void Serial(Lane& l, int64_t from, int64_t to) const
    {
        for (int64_t i = from; i < to; ++i) {
            const double ad = a[i];
            const double slowShare = SlowScales ? ad * (2.0 / (slow + 1.0)) : 2.0 * ad / (slow + 1.0);
            const double fastShare = FastScales ? ad * (2.0 / (fast + 1.0)) : 2.0 * ad / (fast + 1.0);
            l.s = float(ks * double(l.s) + slowShare);
            l.f = float(kf * double(l.f) + fastShare);
            out[i] = l.f - l.s;
        }
    }
};

// The lanes with their run inlined, so that a build for wider registers carries them.
template <class K>
[[gnu::always_inline]] inline void RunChaikinLanes(const K& k, int64_t n, int64_t warm)
{
    RunStretches<kChaikinLanes>(k, 1, n, warm, {0.0f, 0.0f});
}

#if defined(__x86_64__) && defined(__GNUC__)
template <class K>
__attribute__((target("avx"))) void RunChaikinLanesAvx(const K& k, int64_t n, int64_t warm)
{
    RunChaikinLanes(k, n, warm);
}
#endif

template <bool SlowScales, bool FastScales>
void ChaikinAverages(const float* a, float* out, int64_t n, double slow, double fast)
{
    const double ks = 1.0 - 2.0 / (slow + 1.0), kf = 1.0 - 2.0 / (fast + 1.0);
    const ChaikinLanes<SlowScales, FastScales> k{a, out, ks, kf, slow, fast};
    // A guessed start is forgotten to the last bit of a float well within 60 / -ln(keep) bars.
    const double forget = -std::log(std::max(std::fabs(ks), std::fabs(kf)));
    const int64_t warm = forget > 0.0 ? int64_t(std::min(60.0 / forget, 1e9)) + 64 : -1;
#if defined(__x86_64__) && defined(__GNUC__)
    if (UseAvx()) {
        RunChaikinLanesAvx(k, n, warm);
        return;
    }
#endif
    RunChaikinLanes(k, n, warm);
}

// Whether 2 a / (length + 1) is a times 2 / (length + 1) for every float a: length + 1 a power of
// two, within a range where neither quotient leaves the normal doubles.
bool ShareScales(double length)
{
    int e = 0;
    return std::frexp(length + 1.0, &e) == 0.5 && e >= 1 && e <= 64;
}

} // namespace

void CalcChaikin(std::span<const float> price, std::span<const float> high, std::span<const float> low,
                 std::span<const float> volume, std::span<float> out, double fast, double slow)
{
    const size_t n = std::min({price.size(), high.size(), low.size(), volume.size(), out.size()});
    if (n == 0)
        return;
    // The accumulation line in single precision first (a bar without a range adds nothing: 0,
    // which leaves the line as it was, for it is never -0), each block's steps side by side before
    // the sum that waits on the bar before; then both averages in double from its float values,
    // each stored as a float, as stretches side by side.
    Scratch<float> a{int64_t(n)};
    a[0] = 0;
    float sum = 0;
    constexpr size_t kBlock = 64;
    float steps[kBlock];
    for (size_t b = 1; b < n; b += kBlock) {
        const size_t m = std::min(kBlock, n - b);
        size_t j = 0;
        for (; j + 4 <= m; j += 4) {
            const F4 h = Load4(&high[b + j]), l = Load4(&low[b + j]), c = Load4(&price[b + j]);
            const F4 step = ((c - l) - (h - c)) / (h - l) * Load4(&volume[b + j]);
            const F4 kept = h == l ? F4{} : step;
            std::memcpy(steps + j, &kept, sizeof kept);
        }
        for (; j < m; ++j) {
            const float h = high[b + j], l = low[b + j], c = price[b + j];
            const float step = ((c - l) - (h - c)) / (h - l) * volume[b + j];
            steps[j] = h == l ? 0.0f : step;
        }
        for (size_t j = 0; j < m; ++j) {
            sum = steps[j] + sum;
            a[b + j] = sum;
        }
    }
    out[0] = 0;
    const bool slowScales = ShareScales(slow), fastScales = ShareScales(fast);
    if (slowScales && fastScales)
        ChaikinAverages<true, true>(a.data(), out.data(), int64_t(n), slow, fast);
    else if (slowScales)
        ChaikinAverages<true, false>(a.data(), out.data(), int64_t(n), slow, fast);
    else if (fastScales)
        ChaikinAverages<false, true>(a.data(), out.data(), int64_t(n), slow, fast);
    else
        ChaikinAverages<false, false>(a.data(), out.data(), int64_t(n), slow, fast);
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

QString CChaikin::MakeLabel() const { return QString::asprintf("%1.1f, %1.1f", m_param.fast, m_param.slow); }

void CChaikin::Compute()
{
    CalcChaikin(SeriesInput(), Input(m_param.high), Input(m_param.low), Input(m_param.volume), Output(0), m_param.fast,
                m_param.slow);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CChaikin, kh::CChaikin::kTypeId);
