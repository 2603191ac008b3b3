/*
 * Reduces highs, lows and a close-like input to one directional line that rests at 50 while there
 * is no direction to measure. CalcADXosc checks the input, sets the opening bars and works out a
 * warm-up length, then hands an ADXLanes to RunStretches. Its Step advances four distant bars at
 * once and Serial one bar after another. Both must keep the same arithmetic, because their results
 * end up in the same output line.
 */
#include "indicators/oscillators/adxosc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "chart/model/kinds.h"
#include "chart/model/stretches.h"
#include "indicators/oscillators/dmcalc.h"
#include "core/kit/vectorwidth.h"

namespace kh {

namespace {
// The offset 4 is where the line block starts in sADXoscAppearance, after its four reserved bytes.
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

namespace {

// Lanes in groups of four: a group's doubles fill one AVX register (two SSE ones).
constexpr int kGroups = 1, kLanes = 4 * kGroups;

using F4 = float __attribute__((vector_size(16)));
using D4 = double __attribute__((vector_size(32)));

// std::fabs lane by lane: the sign bit cleared.
F4 Abs(F4 v)
{
    using I4 = int32_t __attribute__((vector_size(16)));
    I4 bits;
    std::memcpy(&bits, &v, sizeof v);
    bits &= 0x7FFFFFFF;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The directional sums and the average as stretches side by side (chart/model/stretches.h):
// every division of a bar runs in vector lanes, none waiting on the bar before.
struct ADXLanes {
    // All that one bar passes on to the next: the smoothed up move, down move and true range, and
    // the average so far.
    struct Lane {
        float plus, minus, range, adx;
    };
    struct Lanes {
        F4 plus[kGroups], minus[kGroups], range[kGroups], adx[kGroups];
    };
    const float *high, *low, *close;
    float* out;
    // p is the period of the three sums and m that of the final average. They are doubles so that
    // the divisions run in double precision; both must be at least 1.
    double p, m;

    void Start(Lanes& l, const int64_t*, const Lane& first) const
    {
        // Sums from nothing and the middle reading, as the first bar starts them.
        for (int g = 0; g < kGroups; ++g) {
            l.plus[g] = l.minus[g] = l.range[g] = F4{};
            l.adx[g] = F4{} + 50.0f;
        }
        // Lane 0 carries on from the real state. The other lanes start from the guess above, which
        // their warm-up bars have to wear off.
        l.plus[0][0] = first.plus;
        l.minus[0][0] = first.minus;
        l.range[0][0] = first.range;
        l.adx[0][0] = first.adx;
    }
    [[gnu::always_inline]] F4 Sum(F4 x, F4 s) const
    {
        // With p = 14, an old sum of 2 and a new value of 16 this gives 16/14 + 2 × 13/14 = 3. The
        // work is in double and rounded to float once per bar, in the same order of operations as
        // Serial; another order could change the last bits.
        return __builtin_convertvector(__builtin_convertvector(x, D4) / p + __builtin_convertvector(s, D4) * (p - 1) / p, F4);
    }
    [[gnu::always_inline]] void Step(Lanes& l, const int64_t* bars) const
    {
        for (int g = 0; g < kGroups; ++g) {
            // Each entry is the bar its lane has reached. The bar before it is read too, so no
            // entry may be 0.
            const int64_t* b = bars + 4 * g;
            const F4 h = {high[b[0]], high[b[1]], high[b[2]], high[b[3]]};
            const F4 h1 = {high[b[0] - 1], high[b[1] - 1], high[b[2] - 1], high[b[3] - 1]};
            const F4 lo = {low[b[0]], low[b[1]], low[b[2]], low[b[3]]};
            const F4 lo1 = {low[b[0] - 1], low[b[1] - 1], low[b[2] - 1], low[b[3] - 1]};
            const F4 c1 = {close[b[0] - 1], close[b[1] - 1], close[b[2] - 1], close[b[3] - 1]};
            // DirectionalMove and the true range, lane by lane.
            F4 up = h - h1, down = lo1 - lo;
            up = up < 0.0f ? F4{} : up;
            down = down < 0.0f ? F4{} : down;
            // Moves of 3 up and 1 down keep only the 3; equal moves keep neither. A bar inside the
            // previous one has both moves cut to 0 above, so it counts as equal.
            const auto same = up == down, less = up < down;
            const F4 keptUp = same || less ? F4{} : up;
            const F4 keptDown = same ? F4{} : less ? down : F4{};
            // With a high of 12, a low of 10 and a previous close of 9 the candidates are 1, 3 and
            // 2, so the range is 3. The order and the direction of the comparisons follow std::max
            // in Serial.
            const F4 x = Abs(lo - c1), y = Abs(h - c1), z = Abs(h - lo);
            F4 tr = x;
            tr = tr < y ? y : tr;
            tr = tr < z ? z : tr;
            l.plus[g] = Sum(keptUp, l.plus[g]);
            l.minus[g] = Sum(keptDown, l.minus[g]);
            l.range[g] = Sum(tr, l.range[g]);
            // A vector choice evaluates both sides, so a lane with no range does divide by zero;
            // the mask then discards that result. Such a lane gets 0 for both indexes and so 50
            // for dx. Indexes of 0.4 and 0.1 give 0.3 / 0.5 × 100 = 60.
            const auto some = l.range[g] != 0.0f;
            const F4 plusDI = some ? l.plus[g] / l.range[g] : F4{};
            const F4 minusDI = some ? l.minus[g] / l.range[g] : F4{};
            const F4 both = plusDI + minusDI;
            const F4 dx = both != 0.0f ? Abs(plusDI - minusDI) / both * 100.0f : F4{} + 50.0f;
            // With m = 14, an average of 50 and a dx of 64 the new average is 50 × 13/14 + 64/14 =
            // 51.
            l.adx[g] = __builtin_convertvector(
                __builtin_convertvector(l.adx[g], D4) * (m - 1) / m + __builtin_convertvector(dx, D4) / m, F4);
            for (int i = 0; i < 4; ++i)
                out[b[i]] = l.adx[g][i];
        }
    }
    Lane Get(const Lanes& l, int i) const
    {
        return {l.plus[i / 4][i % 4], l.minus[i / 4][i % 4], l.range[i / 4][i % 4], l.adx[i / 4][i % 4]};
    }
    // Runs the bars from `from` up to but not including `to`, leaving the state in l so that a
    // later call can go on from there. It reads bar i - 1, so `from` must be at least 1.
    void Serial(Lane& l, int64_t from, int64_t to) const
    {
        for (int64_t i = from; i < to; ++i) {
            const auto [up, down] = DirectionalMove(high[i], high[i - 1], low[i], low[i - 1]);
            const float tr = std::max({std::fabs(low[i] - close[i - 1]), std::fabs(high[i] - close[i - 1]),
                                       std::fabs(high[i] - low[i])});
            // Rounding to float at every bar matches what the lanes store; carrying doubles here
            // would make the two paths drift apart.
            l.plus = float(up / p + l.plus * (p - 1) / p);
            l.minus = float(down / p + l.minus * (p - 1) / p);
            l.range = float(tr / p + l.range * (p - 1) / p);
            const float plusDI = l.range != 0.0f ? l.plus / l.range : 0.0f;
            const float minusDI = l.range != 0.0f ? l.minus / l.range : 0.0f;
            const float dx = plusDI + minusDI != 0.0f ? std::fabs(plusDI - minusDI) / (plusDI + minusDI) * 100.0f : 50.0f;
            l.adx = float(l.adx * (m - 1) / m + dx / m);
            out[i] = l.adx;
        }
    }
};

// The lanes with their run inlined, so that a build for wider registers carries them.
[[gnu::always_inline]] inline void RunADXLanes(const ADXLanes& k, int64_t n, int64_t warm)
{
    // The starting values follow the field order of Lane: three empty sums and an average of 50.
    RunStretches<kLanes>(k, 2, n, warm, {0.0f, 0.0f, 0.0f, 50.0f});
}

#if defined(__x86_64__) && defined(__GNUC__)
// Call this only once UseAvx() has agreed, as a processor without AVX cannot execute it.
__attribute__((target("avx"))) void RunADXLanesAvx(const ADXLanes& k, int64_t n, int64_t warm) { RunADXLanes(k, n, warm); }
#endif

} // namespace

void CalcADXosc(std::span<const float> high, std::span<const float> low, std::span<const float> close,
                std::span<float> out, int maPeriod, int dmPeriod)
{
    const size_t n = std::min({high.size(), low.size(), close.size(), out.size()});
    if (n <= 2 || maPeriod < 1 || dmPeriod < 1)
        return;
    // The check above guarantees three bars, so index 2 exists.
    out[0] = out[1] = out[2] = 50.0f;
    const ADXLanes k{high.data(), low.data(), close.data(), out.data(), double(dmPeriod), double(maPeriod)};
    // The sums forget a guessed start to the last bit of a float well within 60 / -ln(keep) bars,
    // the average once they have.
    auto bars = [](double period) { return period > 1.0 ? 60.0 / std::log(period / (period - 1.0)) : 0.0; };
    // For two periods of 14 each part is 60 / ln(14/13), about 809.6 bars, so warm is 1619 + 64 =
    // 1683. After 60 / -ln(keep) bars a starting error has shrunk by e^-60. A period of 1 keeps
    // nothing of the past and needs no bars, which also avoids dividing by zero.
    const int64_t warm = int64_t(std::min(bars(k.p) + bars(k.m), 1e9)) + 64;
#if defined(__x86_64__) && defined(__GNUC__)
    if (UseAvx()) {
        RunADXLanesAvx(k, int64_t(n), warm);
        return;
    }
#endif
    RunADXLanes(k, int64_t(n), warm);
}

// Source conditions are offered, as for any indicator that does not say otherwise.
CADXosc::CADXosc(IChartHost& host) : COscillatorKind(host, kDescriptor, &m_param, &m_appearance, {}, true) { Construct(); }

// The lower bound matters to the calculation: CalcADXosc writes nothing when a period is below 1.
void CADXosc::FixParams(CParamFix& fix) const
{
    sADXoscParam& p = fix.Block<sADXoscParam>();
    fix.Length(p.maPeriod, "MA Period");
    fix.Length(p.dmPeriod, "DM Period");
}

void CADXosc::Compute()
{
    // The chosen series stands in for the close and is read one bar back, as the previous close of
    // the true range.
    CalcADXosc(Input(1), Input(2), SeriesInput(), Output(0), m_param.maPeriod, m_param.dmPeriod);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CADXosc, kh::CADXosc::kTypeId);
