#include "chart/model/kernels.h"
#include "chart/model/scratch.h"
#include "chart/model/stretches.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace kh {

namespace {

using Index = int64_t;

constexpr float kIntLimit = 2147483648.0f;

// A length counted in whole bars: trunc(length), at least 1 and within an int.
bool WholeLength(float length, int& whole)
{
    if (!(length >= 1.0f) || !(length < kIntLimit))
        return false;
    whole = int(length);
    return true;
}

bool PositiveFinite(float v) { return v > 0.0f && std::isfinite(v); }

Index Bars(FloatIn a) { return Index(a.size()); }
Index Bars(FloatIn a, FloatIn b) { return std::min(Bars(a), Bars(b)); }
Index Bars(FloatIn a, FloatIn b, FloatIn c) { return std::min(Bars(a, b), Bars(c)); }
Index Bars(FloatIn a, FloatIn b, FloatIn c, FloatIn d) { return std::min(Bars(a, b, c), Bars(d)); }

using Temp = Scratch<float>;

// Copies the first values of a full-length result into an output of any length.
void Emit(FloatIn v, FloatOut out)
{
    const size_t m = std::min(v.size(), out.size());
    std::copy_n(v.begin(), m, out.begin());
}

// EMA steps x·2/(L+1) + e·(1 − 2/(L+1)), carried in double.
struct Ema {
    explicit Ema(double length) : alpha(2.0 / (length + 1.0)), keep(1.0 - alpha) {}
    double Step(double prev, double x) const { return x * alpha + prev * keep; }
    double alpha, keep;
};

// Carries a value through each block of `window` bars two ways: forward(carry, i) from the
// block's first bar to its last and backward(carry, i) from its last bar to its first, after
// seed(i, forward) at the block's ends. Two blocks go side by side, each walked from both ends:
// four chains that do not wait for one another.
template <class Carry, class Seed, class Forward, class Backward>
void BlockScans(Index n, Index window, Seed seed, Forward forward, Backward backward)
{
    Index start = 0;
    for (; start + 2 * window <= n; start += 2 * window) {
        const Index a = start, b = start + window;
        Carry f1 = seed(a, true), r1 = seed(b - 1, false), f2 = seed(b, true), r2 = seed(b + window - 1, false);
        for (Index j = 1; j < window; ++j) {
            f1 = forward(f1, a + j);
            r1 = backward(r1, b - 1 - j);
            f2 = forward(f2, b + j);
            r2 = backward(r2, b + window - 1 - j);
        }
    }
    for (; start < n; start += window) {
        const Index end = std::min(n, start + window);
        Carry f = seed(start, true), r = seed(end - 1, false);
        for (Index j = 1; j < end - start; ++j) {
            f = forward(f, start + j);
            r = backward(r, end - 1 - j);
        }
    }
}

// out[i] = the largest (smallest) of x[max(0, i − window + 1) … i] for i < n. Works in blocks of
// `window` bars: the extremes from each block's start and to each block's end, two of which
// cover any window, with no branch on the data. `work` holds n floats.
template <bool Largest>
void SlidingExtremes(FloatIn x, Index n, Index window, float* out, float* work)
{
    auto pick = [](float a, float b) { return Largest ? (b > a ? b : a) : (b < a ? b : a); };
    BlockScans<float>(
        n, window,
        [&](Index i, bool forward) {
            (forward ? out : work)[i] = x[size_t(i)];
            return x[size_t(i)];
        },
        [&](float acc, Index i) { return out[i] = pick(acc, x[size_t(i)]); },
        [&](float acc, Index i) { return work[i] = pick(acc, x[size_t(i)]); });
    for (Index i = window - 1; i < n; ++i)
        out[i] = pick(work[i - window + 1], out[i]);
}

// The same as bar numbers: out[i] = the bar of the largest (smallest) value, the newest bar
// winning a tie. `work` holds n bar numbers.
template <bool Largest>
void SlidingArgExtremes(FloatIn x, Index n, Index window, Index* out, Index* work)
{
    auto better = [](float a, float b) { return Largest ? a > b : a < b; };
    struct Best {
        float v;
        Index at;
    };
    BlockScans<Best>(
        n, window,
        [&](Index i, bool forward) {
            (forward ? out : work)[i] = i;
            return Best{x[size_t(i)], i};
        },
        [&](Best acc, Index i) {
            const float xi = x[size_t(i)];
            const bool keep = better(acc.v, xi);  // a newer bar takes over unless strictly beaten
            const Best b{keep ? acc.v : xi, keep ? acc.at : i};
            out[i] = b.at;
            return b;
        },
        [&](Best acc, Index i) {
            const float xi = x[size_t(i)];
            const bool take = better(xi, acc.v);  // an older bar only when strictly better
            const Best b{take ? xi : acc.v, take ? i : acc.at};
            work[i] = b.at;
            return b;
        });
    for (Index i = window - 1; i < n; ++i) {
        // Which of the two wins follows the data: picked by a mask, not by a branch.
        const Index older = work[i - window + 1], newer = out[i];
        out[i] = newer + ((older - newer) & -Index(better(x[size_t(older)], x[size_t(newer)])));
    }
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A value entering (leaving) a running window: what it adds to (takes from) the sums, as its
// distance from `ref`. Checked, a value that is not finite adds 0 and is counted in `bad`
// instead, so it spoils only the windows that hold it (their result is NaN), never the bars
// after them. The check costs as much as the sums, so only series that need it have it (Tame).
template <bool Checked>
double Enter(float v, Index& bad, double ref = 0.0)
{
    if constexpr (!Checked)
        return double(v) - ref;
    const bool ok = std::isfinite(v);
    bad += !ok;
    return ok ? double(v) - ref : 0.0;
}
template <bool Checked>
double Leave(float v, Index& bad, double ref = 0.0)
{
    if constexpr (!Checked)
        return double(v) - ref;
    const bool ok = std::isfinite(v);
    bad -= !ok;
    return ok ? double(v) - ref : 0.0;
}

// Whether every value is finite and below 1e37 in size, so that nothing worked out from them on
// the way into a window (a difference, a mean, a weighted sum) can overflow: such a series, as
// nearly every one is, goes through the windows without the check on every value.
bool Tame(FloatIn x, Index n)
{
    int wild = 0;  // an int, so the loop runs in vector registers
    for (Index i = 0; i < n; ++i)
        wild |= int(!(std::fabs(x[size_t(i)]) <= 1e37f));
    return wild == 0;
}

// run(checked) with a compile-time flag: checked when a series is not tame.
template <class Run>
void Dispatch(bool tame, Run run)
{
    if (tame)
        run(std::false_type{});
    else
        run(std::true_type{});
}

// The simple average of the last `length` bars (fewer at the start) into `put(bar, value)` for
// bars whose output index (bar + shift) is below `limit`. The window's sum is kept in double: in
// single precision its rounding builds up with the length of the history.
template <bool Checked, class Put>
void SmaRun(FloatIn x, Index n, Index length, Index shift, Index limit, Put put)
{
    const Index end = std::min(n, limit - shift);
    double sum = 0.0;
    Index bad = 0;
    Index j = 0;
    for (; j < std::min(end, length); ++j) {
        sum += Enter<Checked>(x[size_t(j)], bad);
        if (j + shift >= 0)
            put(j, bad ? kNaN : float(sum / double(j + 1)));
    }
    const double inv = 1.0 / double(length);
    for (; j < end; ++j) {
        sum += Enter<Checked>(x[size_t(j)], bad) - Leave<Checked>(x[size_t(j - length)], bad);
        if (j + shift >= 0)
            put(j, bad ? kNaN : float(sum * inv));
    }
}

// Two simple averages in a row, each as SmaRun makes it: `first` of the last l1 values of x,
// then y of the last l2 values of `first` (for the bars y holds), in one pass. The second sum
// does not wait on the first, so the two run side by side.
template <bool Checked>
void SmaOfSmaRun(FloatIn x, Index n, float* first, FloatOut y, Index l1, Index l2)
{
    const Index ny = std::min(n, Index(y.size()));
    const double inv1 = 1.0 / double(l1), inv2 = 1.0 / double(l2);
    double s1 = 0.0, s2 = 0.0;
    Index bad1 = 0, bad2 = 0;
    auto firstAt = [&](Index j) {
        if (j < l1) {
            s1 += Enter<Checked>(x[size_t(j)], bad1);
            return bad1 ? kNaN : float(s1 / double(j + 1));
        }
        s1 += Enter<Checked>(x[size_t(j)], bad1) - Leave<Checked>(x[size_t(j - l1)], bad1);
        return bad1 ? kNaN : float(s1 * inv1);
    };
    auto secondAt = [&](Index j, float f) {
        if (j < l2) {
            s2 += Enter<Checked>(f, bad2);
            return bad2 ? kNaN : float(s2 / double(j + 1));
        }
        s2 += Enter<Checked>(f, bad2) - Leave<Checked>(first[j - l2], bad2);
        return bad2 ? kNaN : float(s2 * inv2);
    };
    // The windows filling up, then both full (the loop that matters), then the first alone.
    const Index warm = std::min(std::max(l1, l2), ny);
    Index j = 0;
    for (; j < warm; ++j) {
        first[j] = firstAt(j);
        y[size_t(j)] = secondAt(j, first[j]);
    }
    for (; j < ny; ++j) {
        s1 += Enter<Checked>(x[size_t(j)], bad1) - Leave<Checked>(x[size_t(j - l1)], bad1);
        const float f = bad1 ? kNaN : float(s1 * inv1);
        first[j] = f;
        s2 += Enter<Checked>(f, bad2) - Leave<Checked>(first[j - l2], bad2);
        y[size_t(j)] = bad2 ? kNaN : float(s2 * inv2);
    }
    for (; j < n; ++j)
        first[j] = firstAt(j);
}

// The last k bars of a series at bar i as s = sum of x[i - j] and t = sum of j x[i - j] over
// j < k, in double, moved one bar at a time; a weighted sum with weights c - j is c s - t.
// Before bar k the bars that are not there count as 0.
template <bool Checked>
struct Window {
    explicit Window(Index bars) : k(bars), dk(double(bars)) {}
    // Bar i comes in with value `in`; `out` is the value of bar i - k (anything before bar k).
    void Move(Index i, float in, float out)
    {
        const double old = i >= k ? Leave<Checked>(out, bad) : 0.0;
        t += s - dk * old;  // every bar in the window ages by one, the oldest leaves with weight k
        s += Enter<Checked>(in, bad) - old;
    }
    Index k;
    double dk, s = 0.0, t = 0.0;
    Index bad = 0;
};

// put(i, value(s, t)) of the window of k bars for k <= i < n, put(i, x[i]) for the bars before
// (all of them when k >= n).
template <bool Checked, class Value, class Put>
void WindowRun(FloatIn x, Index n, Index k, Value value, Put put)
{
    Window<Checked> w(k);
    for (Index i = 0; i < n; ++i) {
        const float v = x[size_t(i)];
        w.Move(i, v, i >= k ? x[size_t(i - k)] : 0.0f);
        put(i, i < k ? v : w.bad ? kNaN : value(w.s, w.t));
    }
}

// Weighted average with weights k - j over the last k bars; the first k bars are passed
// through. A length below 2 passes everything through.
template <bool Checked>
struct Wma {
    explicit Wma(Index bars) : w(bars), inv(1.0 / ((double(bars) + 1.0) * 0.5 * double(bars))) {}
    float Move(Index i, float in, float out)
    {
        if (w.k < 2)
            return in;
        w.Move(i, in, out);
        return i < w.k ? in : w.bad ? kNaN : float((w.dk * w.s - w.t) * inv);
    }
    Window<Checked> w;
    double inv;
};

template <bool Checked, class Put>
void WmaRun(FloatIn x, Index n, Index k, Put put)
{
    Wma<Checked> w(k);
    for (Index i = 0; i < n; ++i)
        put(i, w.Move(i, x[size_t(i)], i >= k ? x[size_t(i - k)] : 0.0f));
}

void AtrRun(FloatIn close, FloatIn high, FloatIn low, Index n, float length, float* out)
{
    std::fill_n(out, std::min<Index>(n, 2), 0.0f);
    const Ema ema(length);
    double prev = 0.0;
    for (Index i = 2; i < n; ++i) {
        const float c1 = close[size_t(i - 1)], h = high[size_t(i)], l = low[size_t(i)];
        const float r = std::max(std::max(std::fabs(c1 - h), std::fabs(h - l)), std::fabs(c1 - l));
        prev = ema.Step(prev, r);
        out[size_t(i)] = float(prev);
    }
}

// Checks the moving-average arguments; method comes back without the 100000 flag.
bool MovingAverageArgs(float length, int& method, bool& additive, int& whole)
{
    if (!(length > 0.0f))
        return false;
    additive = method >= 100000;
    if (additive)
        method -= 100000;
    whole = 0;
    if (method == 1)
        return std::isfinite(length);
    if (method == 0 || (method >= 2 && method <= 4))
        return WholeLength(length, whole);
    return std::isfinite(length);  // other methods: only the shifted-in values
}

// `passes` generalised double EMA steps in a row (1 for GD itself): pass p smooths what pass
// p - 1 gave at the same bar. The passes move together, bar by bar, in double. The averages
// forget where they started, so the bars run as stretches side by side (stretches.h), two to a
// vector register.
template <int Passes, bool Mirror>
struct GdPasses {
    using D2 = double __attribute__((vector_size(16)));
    struct Lane {
        double e1[Passes], e2[Passes];
    };
    struct Lanes {
        D2 e1[Passes], e2[Passes];
    };
    FloatIn x;
    float* out;
    double alpha, keep, f;

    template <class T>
    T Mix(T e1, T e2) const
    {
        return Mirror ? e1 * (1.0 - f) + e2 * f : e1 * (1.0 + f) - e2 * f;
    }
    // The passes' state after a first bar of value v.
    Lane Begin(float v) const
    {
        Lane s;
        double y = v;
        for (int p = 0; p < Passes; ++p) {
            s.e1[p] = s.e2[p] = y;
            y = Mix(y, y);
        }
        return s;
    }
    void Start(Lanes& s, const int64_t* starts, const Lane& first) const
    {
        const Lane guess = Begin(x[size_t(starts[1] - 1)]);
        for (int p = 0; p < Passes; ++p) {
            s.e1[p] = D2{first.e1[p], guess.e1[p]};
            s.e2[p] = D2{first.e2[p], guess.e2[p]};
        }
    }
    void Step(Lanes& s, const int64_t* bars) const
    {
        D2 y = {double(x[size_t(bars[0])]), double(x[size_t(bars[1])])};
        for (int p = 0; p < Passes; ++p) {
            s.e1[p] = y * alpha + s.e1[p] * keep;
            s.e2[p] = s.e1[p] * alpha + s.e2[p] * keep;
            y = Mix(s.e1[p], s.e2[p]);
        }
        out[bars[0]] = float(y[0]);
        out[bars[1]] = float(y[1]);
    }
    Lane Get(const Lanes& s, int lane) const
    {
        Lane l;
        for (int p = 0; p < Passes; ++p) {
            l.e1[p] = s.e1[p][lane];
            l.e2[p] = s.e2[p][lane];
        }
        return l;
    }
    void Serial(Lane& s, int64_t from, int64_t to) const
    {
        for (int64_t i = from; i < to; ++i) {
            double y = x[size_t(i)];
            for (int p = 0; p < Passes; ++p) {
                s.e1[p] = y * alpha + s.e1[p] * keep;
                s.e2[p] = s.e1[p] * alpha + s.e2[p] * keep;
                y = Mix(s.e1[p], s.e2[p]);
            }
            out[i] = float(y);
        }
    }
};

template <int Passes, bool Mirror>
void GdRun(FloatIn x, size_t count, float* out, const Ema& ema, double f)
{
    const GdPasses<Passes, Mirror> k{x, out, ema.alpha, ema.keep, f};
    double y = x[0];
    for (int p = 0; p < Passes; ++p)
        y = k.Mix(y, y);
    out[0] = float(y);
    // A guess within the bars' range is forgotten to the last bit of a double within about
    // 40 / -ln(keep) bars per pass; a kept fraction at or above 1 forgets nothing.
    const double forget = -std::log(ema.keep);
    const int64_t warm = forget > 0.0 && forget < 1e9 ? int64_t(std::ceil(Passes * 60.0 / forget)) + 64 : -1;
    RunStretches<2>(k, 1, int64_t(count), warm, k.Begin(x[0]));
}

template <int Passes>
void GdRun(FloatIn x, size_t count, float* out, const Ema& ema, double f, bool mirror)
{
    if (mirror)
        GdRun<Passes, true>(x, count, out, ema, f);
    else
        GdRun<Passes, false>(x, count, out, ema, f);
}

void GdRun(FloatIn x, size_t count, float* out, float length, float v, bool mirror, int passes)
{
    if (count == 0)
        return;
    const Ema ema(length);
    const double f = v;
    switch (passes) {
    case 1: GdRun<1>(x, count, out, ema, f, mirror); break;
    case 2: GdRun<2>(x, count, out, ema, f, mirror); break;
    case 3: GdRun<3>(x, count, out, ema, f, mirror); break;
    case 4: GdRun<4>(x, count, out, ema, f, mirror); break;
    case 5: GdRun<5>(x, count, out, ema, f, mirror); break;
    case 6: GdRun<6>(x, count, out, ema, f, mirror); break;
    default: break;
    }
}

void T3Run(FloatIn x, FloatOut out, float length, float v, int passes, bool mirror)
{
    if (passes < 1 || passes > 6 || !PositiveFinite(length))
        return;
    GdRun(x, std::min(x.size(), out.size()), out.data(), length, v, mirror, passes);
}

} // namespace

void CalcSMA(FloatIn x, FloatOut y, int length, int shift)
{
    const Index n = Bars(x);
    if (n == 0 || length < 1 || shift >= n)
        return;
    const Index ny = Index(y.size());
    for (Index j = 0; j < std::min<Index>(shift, ny); ++j)
        y[size_t(j)] = x[0];
    auto put = [&](Index j, float v) { y[size_t(j + shift)] = v; };
    Dispatch(Tame(x, n), [&](auto checked) { SmaRun<decltype(checked)::value>(x, n, length, shift, ny, put); });
}

void CalcMovingAverages(std::span<const FloatIn> x, std::span<const FloatOut> y, float length, int method)
{
    const size_t k = std::min(x.size(), y.size());
    bool alike = k > 0 && k <= 8;
    for (size_t j = 0; j < k && alike; ++j)
        alike = x[j].size() == x[0].size() && y[j].size() == y[0].size();
    bool additive = false;
    int L = 0;
    int m = method;
    if (!alike || method != 2 || x[0].empty() || !MovingAverageArgs(length, m, additive, L)) {
        for (size_t j = 0; j < k; ++j)
            CalcMovingAverage(x[j], y[j], length, method, 0.0f, 0);
        return;
    }
    // The smoothed average of every series in one pass, each as CalcMovingAverage makes it: the
    // running sums wait on their own bar before only, so they run side by side.
    const Index n = Index(x[0].size()), end = std::min(n, Index(y[0].size()));
    const double len = length, inv = 1.0 / len;
    double sum[8] = {}, prev[8] = {};
    const Index warm = std::min<Index>(L, n);
    for (Index i = 0; i < warm && i < end; ++i)
        for (size_t j = 0; j < k; ++j) {
            sum[j] += double(x[j][size_t(i)]);
            prev[j] = i < L - 1 ? double(x[j][size_t(i)]) : sum[j] / len;
            y[j][size_t(i)] = float(prev[j]);
        }
    for (Index i = L; i < end; ++i)
        for (size_t j = 0; j < k; ++j) {
            sum[j] = sum[j] - prev[j] + double(x[j][size_t(i)]);
            prev[j] = sum[j] * inv;
            y[j][size_t(i)] = float(prev[j]);
        }
}

void CalcSMAOfSMA(FloatIn x, FloatOut first, FloatOut y, int length1, int length2)
{
    const Index n = Bars(x);
    if (n == 0 || length1 < 1 || length2 < 1 || Index(first.size()) != n) {
        CalcMovingAverage(x, first, float(length1), 0, 0.0f, 0);
        CalcMovingAverage(first, y, float(length2), 0, 0.0f, 0);
        return;
    }
    // A series whose every value is finite goes through both sums the same way checked or not;
    // the first average of a tame series is finite.
    Dispatch(Tame(x, n), [&](auto checked) {
        SmaOfSmaRun<decltype(checked)::value>(x, n, first.data(), y, length1, length2);
    });
}

void CalcMovingAverage(FloatIn x, FloatOut y, float length, int method, float vshift, int shift)
{
    const Index n = Bars(x);
    bool additive = false;
    int L = 0;
    if (n == 0 || !MovingAverageArgs(length, method, additive, L))
        return;
    const Index s = shift, ny = Index(y.size());
    for (Index j = 0; j < std::min(s, ny); ++j)
        y[size_t(j)] = x[0];
    if (method < 0 || method > 4)
        return;

    const float factor = vshift / 100.0f + 1.0f;
    auto adjust = [&](float v) {
        if (vshift == 0.0f)
            return v;
        return additive ? v + vshift : factor * v;
    };
    // p[i] = y[i + shift], only where that is inside the output.
    auto put = [&](Index i, float v) {
        const Index o = i + s;
        if (o >= 0 && o < ny)
            y[size_t(o)] = adjust(v);
    };
    // Bars whose output lands inside y; recurrences still run from bar 0.
    const Index first = std::max<Index>(0, -s), end = std::min(n, ny - s);

    // Whether the windowed methods may leave out the check on every value.
    const bool tame = (method == 0 || method == 3 || method == 4) && Tame(x, n);
    switch (method) {
    case 0:
        if (s < n)
            Dispatch(tame, [&](auto checked) { SmaRun<decltype(checked)::value>(x, n, L, s, ny, put); });
        break;
    case 1: {
        // The carried average is kept in double; only the outputs are single.
        const Ema ema(length);
        double prev = x[0];
        const Index o0 = std::max<Index>(s, 0);
        if (o0 < ny)
            y[size_t(o0)] = adjust(float(prev));
        for (Index i = std::max<Index>(1, 1 - s); i < end; ++i) {
            prev = ema.Step(prev, x[size_t(i)]);
            y[size_t(i + s)] = adjust(float(prev));
        }
        break;
    }
    case 2: {
        // Running sum less the previous average, both in double.
        const double len = length, inv = 1.0 / len;
        double sum = 0.0, prev = 0.0;
        const Index warm = std::min<Index>(L, n);
        for (Index i = 0; i < warm && i < end; ++i) {
            sum += double(x[size_t(i)]);
            prev = i < L - 1 ? double(x[size_t(i)]) : sum / len;
            put(i, float(prev));
        }
        for (Index i = L; i < end; ++i) {
            sum = sum - prev + double(x[size_t(i)]);
            prev = sum * inv;
            put(i, float(prev));
        }
        break;
    }
    case 3:
        Dispatch(tame, [&](auto checked) { WmaRun<decltype(checked)::value>(x, end, L, put); });
        break;
    case 4: {
        if (end <= L) {
            // No bar has a whole window: the sums over the length would be work for nothing.
            for (Index i = first; i < end; ++i)
                put(i, x[size_t(i)]);
            break;
        }
        // The least-squares line through the L points (length - j, x[i - j]), j < L, read at
        // length. The point count in its equations is L: with a fractional length in its place
        // the line missed the points (a length of 4.5 put the end point above all four of them).
        const double len = length, count = double(L);
        double scc = 0.0, sc = 0.0;
        for (int j = 0; j < L; ++j) {
            const double c = len - double(j);
            scc += c * c;
            sc += c;
        }
        const double d = scc * count - sc * sc;
        if (!(d > 0.0)) {
            // A one-bar line: the bar's own value.
            for (Index i = first; i < end; ++i)
                put(i, x[size_t(i)]);
            break;
        }
        const double invD = 1.0 / d;
        auto value = [&](double sb, double t) {
            const double sbc = len * sb - t;
            return float((sbc * count - sb * sc) * invD * len + (scc * sb - sc * sbc) * invD);
        };
        Dispatch(tame, [&](auto checked) { WindowRun<decltype(checked)::value>(x, end, L, value, put); });
        break;
    }
    }
    // A backward shift leaves the last |shift| bars without an average of their own: they repeat
    // the line's last value, which the last-value label and the texts read there.
    if (s < 0 && n + s > 0 && n + s - 1 < ny)
        for (Index j = n + s; j < std::min(n, ny); ++j)
            y[size_t(j)] = y[size_t(n + s - 1)];
}

namespace {

// Bollinger's middle line from middle(i), called for the bars in order, and the bands around
// it. The sum of (x - m[i])^2 over the last k bars comes from the running sums of y = x - ref
// and y^2: s2 - 2 c s1 + k c^2 with c = m[i] - ref. The sums start afresh around a recent value
// every k bars, so their rounding does not build up and the squares stay near the spread they
// measure. The middle line and the sums move in one loop, so their chains run side by side.
template <bool Checked, class Middle>
void Bands(FloatIn x, FloatOut upper, FloatOut lower, Index end, Index k, double len, float deviations, Middle middle)
{
    Temp m(end), w(end);
    Scratch<double> dev(end);
    float* mp = m.data();
    double* dp = dev.data();
    double ref = 0.0, s1 = 0.0, s2 = 0.0;
    Index bad = 0, fresh = k;
    for (Index i = 0; i < end; ++i) {
        const float mi = middle(i);
        mp[i] = mi;
        if (i < k) {
            dp[i] = 0.0;
            continue;
        }
        if (i == fresh) {
            if (std::isfinite(x[size_t(i)]))
                ref = x[size_t(i)];
            s1 = s2 = 0.0;
            bad = 0;
            for (Index j = i - k + 1; j <= i; ++j) {
                const double y = Enter<Checked>(x[size_t(j)], bad, ref);
                s1 += y;
                s2 += y * y;
            }
            fresh = i + k;
        } else {
            const double out = Leave<Checked>(x[size_t(i - k)], bad, ref), in = Enter<Checked>(x[size_t(i)], bad, ref);
            s1 += in - out;
            s2 += in * in - out * out;
        }
        const double c = double(mi) - ref;
        dp[i] = bad ? double(kNaN) : std::max(0.0, s2 - c * (2.0 * s1 - double(k) * c));
    }
    // The bands, in loops that run in vector registers.
    const double inv = 1.0 / len;
    float* wp = w.data();
    for (Index i = 0; i < end; ++i)
        wp[i] = float(std::sqrt(dp[i] * inv)) * deviations;
    const Index nu = std::min<Index>(end, Index(upper.size())), nl = std::min<Index>(end, Index(lower.size()));
    for (Index i = 0; i < nu; ++i)
        upper[size_t(i)] = mp[i] + wp[i];
    for (Index i = 0; i < nl; ++i)
        lower[size_t(i)] = mp[i] - wp[i];
}

} // namespace

void CalcBollinger(FloatIn x, FloatOut upper, FloatOut lower, float length, float deviations, int method)
{
    const Index n = Bars(x);
    if (n == 0 || !PositiveFinite(length) || method < 0 || method > 3)
        return;
    int whole = 0;
    if (method == 0 && !WholeLength(length, whole))
        return;
    const double len = length;
    // Bars in a whole window: the deviations (and the weighted middle line) take ceil(length) of them.
    const Index k = len >= double(n) ? n : Index(std::ceil(len));
    const Index end = std::min<Index>(n, Index(std::max(upper.size(), lower.size())));
    Dispatch(Tame(x, end), [&](auto checked) {
        constexpr bool C = decltype(checked)::value;
        auto bands = [&](auto middle) { Bands<C>(x, upper, lower, end, k, len, deviations, middle); };
        switch (method) {
        case 0: {
            // The simple average of the last trunc(length) bars, fewer at the start.
            const Index L = whole;
            const double inv = 1.0 / double(L);
            double sum = 0.0;
            Index bad = 0;
            bands([&](Index i) {
                sum += Enter<C>(x[size_t(i)], bad) - (i >= L ? Leave<C>(x[size_t(i - L)], bad) : 0.0);
                return bad ? kNaN : float(i < L ? sum / double(i + 1) : sum * inv);
            });
            break;
        }
        case 1: {
            const Ema ema(len);
            double e = x[0];
            bands([&](Index i) {
                e = i == 0 ? e : ema.Step(e, x[size_t(i)]);
                return float(e);
            });
            break;
        }
        case 2: {
            // Running sum less the previous average; the first trunc(length - 1) bars pass through.
            const double passThrough = std::trunc(double(length - 1.0f)), inv = 1.0 / len;
            double sum = 0.0, prev = 0.0;
            bands([&](Index i) {
                const double v = x[size_t(i)];
                if (double(i) < len) {
                    sum += v;
                    prev = double(i) < passThrough ? v : sum / len;
                } else {
                    sum = sum - prev + v;
                    prev = sum * inv;
                }
                return float(prev);
            });
            break;
        }
        case 3: {
            // Weights length - j over the last k bars; the first k bars pass through.
            const double inv = 1.0 / ((len + 1.0) * 0.5 * len);
            Window<C> win(k);
            bands([&](Index i) {
                const float v = x[size_t(i)];
                win.Move(i, v, i >= k ? x[size_t(i - k)] : 0.0f);
                return i < k ? v : win.bad ? kNaN : float((len * win.s - win.t) * inv);
            });
            break;
        }
        }
    });
}

void CalcKeltner(FloatIn close, FloatIn high, FloatIn low, FloatOut middle, FloatOut upper, FloatOut lower, float length,
                 int method, float percent)
{
    const Index n = Bars(close, high, low);
    bool additive = false;
    int whole = 0, plain = method;
    if (n == 0 || !MovingAverageArgs(length, plain, additive, whole) || plain < 0 || plain > 4)
        return;
    Temp mid(n), atr(n);
    CalcMovingAverage(close.first(size_t(n)), mid, length, method, 0.0f, 0);
    AtrRun(close, high, low, n, length, atr.data());
    Emit(mid, middle);
    // Loops without a test on the output size, so they run in vector registers.
    const float* m = mid.data();
    const float* a = atr.data();
    const Index nu = std::min<Index>(n, Index(upper.size())), nl = std::min<Index>(n, Index(lower.size()));
    for (Index i = 0; i < nu; ++i)
        upper[size_t(i)] = m[i] + a[i] * percent / 100.0f;
    for (Index i = 0; i < nl; ++i)
        lower[size_t(i)] = m[i] - a[i] * percent / 100.0f;
}

void CalcATR(FloatIn close, FloatIn high, FloatIn low, FloatOut out, float length)
{
    const Index n = std::min<Index>(Bars(close, high, low), Index(out.size()));
    if (n == 0 || !PositiveFinite(length))
        return;
    AtrRun(close, high, low, n, length, out.data());
}

namespace {
// K RSIs side by side: one loop over the bars carries every recurrence, so their serial
// divisions overlap. Each output is exactly what it would be alone. Lengths are checked.
template <size_t K>
void RsiRun(const FloatIn (&x)[K], const FloatOut (&out)[K], const float (&length)[K], Index n)
{
    float len[K], keep[K], rise[K], fall[K], prev[K];
    for (size_t k = 0; k < K; ++k) {
        len[k] = length[k];
        keep[k] = length[k] - 1.0f;
        rise[k] = 0.0f;
        fall[k] = 0.00001f;
        prev[k] = x[k][0];
        out[k][0] = 0.0f;
    }
    for (Index i = 1; i < n; ++i) {
        for (size_t k = 0; k < K; ++k) {
            // Single precision in this order, as charts have always shown it. The side that did not
            // move gets 0 added and taken away, which leaves it as it was. The side is chosen by a
            // mask, not a condition, which the compiler would turn back into a branch on the data.
            const float c = x[k][size_t(i)], p = prev[k];
            const uint32_t up = 0u - uint32_t(c > p);
            const auto only = [](float v, uint32_t mask) { return std::bit_cast<float>(std::bit_cast<uint32_t>(v) & mask); };
            rise[k] = (rise[k] * keep[k] + only(c, up) - only(p, up)) / len[k];
            fall[k] = (fall[k] * keep[k] + only(p, ~up) - only(c, ~up)) / len[k];
            prev[k] = c;
            // No fall at all (length 1, or a long rise): 100 when something rose, 0 when nothing moved.
            const float f = fall[k], r = rise[k];
            out[k][size_t(i)] = f == 0.0f ? (r > 0.0f ? 100.0f : 0.0f) : 100.0f - 100.0f / (r / f + 1.0f);
        }
    }
}

bool RsiLength(float length) { return length >= 0.0f && std::isfinite(length); }
} // namespace

void CalcRSI(FloatIn x, FloatOut out, float length)
{
    const Index n = std::min<Index>(Bars(x), Index(out.size()));
    if (n == 0 || !RsiLength(length))
        return;
    if (length == 0.0f) {
        std::fill_n(out.begin(), size_t(n), 0.0f);
        return;
    }
    RsiRun<1>({x}, {out}, {length}, n);
}

void CalcStochastic(FloatIn high, FloatIn low, FloatIn close, FloatOut k, FloatOut d, int length, int dLength,
                    int kSmooth, int dMethod, bool smoothK)
{
    const Index n = Bars(high, low, close);
    if (n == 0 || length < 1 || dLength < (dMethod == 1 ? 0 : 1) || (smoothK && kSmooth < 1))
        return;
    Temp raw(n), s(n), dd(n), hi(n), lo(n), work(n);
    const Index warm = std::min<Index>(n, length);
    std::fill_n(raw.data(), warm, 50.0f);
    std::fill_n(s.data(), warm, 50.0f);
    std::fill_n(dd.data(), warm, 50.0f);
    // The window's own extremes (no starting sentinels, so any price range works).
    SlidingExtremes<true>(high, n, length, hi.data(), work.data());
    SlidingExtremes<false>(low, n, length, lo.data(), work.data());
    for (Index i = warm; i < n; ++i) {
        const float h = hi[size_t(i)], l = lo[size_t(i)];
        raw[size_t(i)] = h == l ? 50.0f : (close[size_t(i)] - l) / (h - l) * 100.0f;
    }
    // The warm-up 50s take part in both averages; each divides by its full length. The window
    // sums are kept in double and moved one bar at a time, both in one loop.
    if (!smoothK)
        std::copy_n(raw.data() + warm, n - warm, s.data() + warm);
    // %D follows the smoothed %K exponentially with method 1: prev + (s - prev) / D, carried in
    // double as prev (1 - 1 / D) + s / D, in the same loop.
    const bool simpleD = dMethod != 1;
    const double inv = dLength != 0 ? 1.0 / double(dLength) : 1.0, keep = 1.0 - inv;
    Dispatch(Tame(raw, n), [&](auto checked) {
        // The smoothed %K of a tame %K is tame too.
        constexpr bool C = decltype(checked)::value;
        const double invK = 1.0 / double(std::max(kSmooth, 1)), invD = 1.0 / double(std::max(dLength, 1));
        float* r = raw.data();
        float* sp = s.data();
        float* dp = dd.data();
        double sumK = 0.0, sumD = 0.0, prev = 50.0;
        Index badK = 0, badD = 0;
        for (Index i = 0; i < n; ++i) {
            if (smoothK) {
                sumK += Enter<C>(r[i], badK) - (i >= kSmooth ? Leave<C>(r[i - kSmooth], badK) : 0.0);
                if (i >= warm)
                    sp[i] = badK ? kNaN : float(sumK * invK);
            }
            if (simpleD) {
                sumD += Enter<C>(sp[i], badD) - (i >= dLength ? Leave<C>(sp[i - dLength], badD) : 0.0);
                if (i >= warm)
                    dp[i] = badD ? kNaN : float(sumD * invD);
            } else if (i >= warm) {
                prev = prev * keep + double(sp[i]) * inv;
                dp[i] = float(prev);
            }
        }
    });
    Emit(smoothK ? s : raw, k);
    Emit(dd, d);
}

void CalcSMI(FloatIn high, FloatIn low, FloatIn close, FloatOut smi, FloatOut signal, int length, int firstSmoothing,
             int secondSmoothing, int signalLength)
{
    const Index n = Bars(high, low, close);
    if (n == 0 || length < 1 || firstSmoothing < 1 || secondSmoothing < 1 || signalLength < 1)
        return;
    const Ema first(firstSmoothing), second(secondSmoothing), signalEma(signalLength);
    const Index end = std::min<Index>(n, Index(std::max(smi.size(), signal.size())));
    Temp hi(end), lo(end), work(end);
    SlidingExtremes<true>(high, end, length, hi.data(), work.data());
    SlidingExtremes<false>(low, end, length, lo.data(), work.data());
    double e1 = 0.0, e2 = 0.0, r1 = 0.0, r2 = 0.0, sig = 0.0;
    if (!smi.empty())
        smi[0] = 0.0f;
    if (!signal.empty())
        signal[0] = 0.0f;
    for (Index i = 1; i < end; ++i) {
        const float h = hi[size_t(i)], l = lo[size_t(i)];
        const float rel = close[size_t(i)] - (l + h) * 0.5f;
        e1 = first.Step(e1, rel);
        e2 = second.Step(e2, e1);
        r1 = first.Step(r1, h - l);
        r2 = second.Step(r2, r1);
        const float v = r2 == 0.0 ? 0.0f : float(e2 / (r2 * 0.5) * 100.0);
        sig = signalEma.Step(sig, v);
        if (size_t(i) < smi.size())
            smi[size_t(i)] = v;
        if (size_t(i) < signal.size())
            signal[size_t(i)] = float(sig);
    }
}

namespace {

template <bool Largest>
void ExtremeRun(FloatIn x, FloatOut out, int length)
{
    const Index n = std::min<Index>(Bars(x), Index(out.size()));
    if (length <= 1) {
        std::copy_n(x.begin(), size_t(n), out.begin());
        return;
    }
    Temp work(n);
    SlidingExtremes<Largest>(x, n, length, out.data(), work.data());
}

} // namespace

void CalcHighest(FloatIn x, FloatOut out, int length) { ExtremeRun<true>(x, out, length); }

void CalcLowest(FloatIn x, FloatOut out, int length) { ExtremeRun<false>(x, out, length); }

void CalcAroon(FloatIn high, FloatIn low, FloatOut up, FloatOut down, int length)
{
    const Index n = std::min<Index>(Bars(high, low), Index(std::max(up.size(), down.size())));
    if (n == 0 || length < 1)
        return;
    const float len = float(length);
    Scratch<Index> hi(n), lo(n), work(n);
    SlidingArgExtremes<true>(high, n, Index(length) + 1, hi.data(), work.data());
    SlidingArgExtremes<false>(low, n, Index(length) + 1, lo.data(), work.data());
    // (1 - a / length) 100 for every age a a bar can have (at most the length and below the bar
    // count), worked out once and looked up.
    const Index ages = std::min<Index>(length, n - 1) + 1;
    Temp value(ages);
    for (Index a = 0; a < ages; ++a)
        value[size_t(a)] = (1.0f - float(a) / len) * 100.0f;
    const Index nu = std::min<Index>(n, Index(up.size())), nd = std::min<Index>(n, Index(down.size()));
    for (Index i = 0; i < nu; ++i)
        up[size_t(i)] = value[size_t(i - hi[size_t(i)])];
    for (Index i = 0; i < nd; ++i)
        down[size_t(i)] = value[size_t(i - lo[size_t(i)])];
}

namespace {

template <bool Checked>
void AwesomeRun(FloatIn x, Index n, Index fast, Index slow, float* out)
{
    const Index zeroUpTo = std::min<Index>(n, std::max(fast, slow) + 1);
    const double invFast = 1.0 / double(fast), invSlow = 1.0 / double(slow);
    double sf = 0.0, ss = 0.0;
    Index bf = 0, bs = 0;
    for (Index i = 0; i < n; ++i) {
        const float v = x[size_t(i)];
        sf += Enter<Checked>(v, bf) - (i >= fast ? Leave<Checked>(x[size_t(i - fast)], bf) : 0.0);
        ss += Enter<Checked>(v, bs) - (i >= slow ? Leave<Checked>(x[size_t(i - slow)], bs) : 0.0);
        out[i] = i < zeroUpTo ? 0.0f : (bf | bs) ? kNaN : float(sf * invFast - ss * invSlow);
    }
}

} // namespace

void CalcAwesome(FloatIn x, FloatOut out, int fastLength, int slowLength)
{
    const Index n = std::min<Index>(Bars(x), Index(out.size()));
    if (n == 0 || fastLength < 1 || slowLength < 1)
        return;
    Dispatch(Tame(x, n), [&](auto checked) {
        AwesomeRun<decltype(checked)::value>(x, n, fastLength, slowLength, out.data());
    });
}

void CalcAccelerator(FloatIn x, FloatOut out, int fastLength, int slowLength, int length)
{
    const Index n = std::min<Index>(Bars(x), Index(out.size()));
    if (n == 0 || fastLength < 1 || slowLength < 1 || length < 1)
        return;
    Temp a(n);
    // The Awesome values of a tame series are tame too.
    const bool tame = Tame(x, n);
    Dispatch(tame, [&](auto checked) { AwesomeRun<decltype(checked)::value>(x, n, fastLength, slowLength, a.data()); });
    // The zeroed values up to bar `length` take part in the early averages.
    const Index zeroUpTo = std::min<Index>(n, Index(length) + 1);
    std::fill_n(a.data(), zeroUpTo, 0.0f);
    std::fill_n(out.begin(), zeroUpTo, 0.0f);
    const double inv = 1.0 / double(length);
    Dispatch(tame, [&](auto checked) {
        constexpr bool C = decltype(checked)::value;
        double sum = 0.0;
        Index bad = 0;
        for (Index i = 0; i < n; ++i) {
            sum += Enter<C>(a[size_t(i)], bad) - (i >= length ? Leave<C>(a[size_t(i - length)], bad) : 0.0);
            if (i >= zeroUpTo)
                out[size_t(i)] = bad ? kNaN : float(double(a[size_t(i)]) - sum * inv);
        }
    });
}

void CalcMarketFacilitation(FloatIn volume, FloatIn high, FloatIn low, FloatOut out, float factor)
{
    const Index n = std::min<Index>(Bars(volume, high, low), Index(out.size()));
    for (Index i = 0; i < n; ++i) {
        // Worked out for every bar and then dropped for a small volume, so the loop runs in
        // vector registers (a volume of 0 gives an infinity that is never kept).
        const float v = volume[size_t(i)];
        const float r = (high[size_t(i)] - low[size_t(i)]) / v * factor;
        out[size_t(i)] = v < 5.0f ? 0.0f : r;
    }
}

void CalcDynamicRange(FloatIn high, FloatIn low, FloatIn close, FloatOut upper, FloatOut middle, FloatOut lower,
                      int rangeLength, int averageLength, int levelLength)
{
    const Index n = Bars(high, low, close);
    if (n == 0 || rangeLength < 1 || averageLength < 1 || levelLength < 1)
        return;
    Temp t(n), h2(n), l2(n), avg(n), hiA(n), loA(n), work(n);
    SlidingExtremes<true>(high, n, rangeLength, hiA.data(), work.data());
    SlidingExtremes<false>(low, n, rangeLength, loA.data(), work.data());
    SlidingExtremes<true>(high, n, levelLength, h2.data(), work.data());
    SlidingExtremes<false>(low, n, levelLength, l2.data(), work.data());
    for (Index i = 0; i < n; ++i)
        t[size_t(i)] = (loA[size_t(i)] + hiA[size_t(i)] + close[size_t(i)]) / 3.0f;
    const double inv = 1.0 / double(averageLength);
    Dispatch(Tame(t, n), [&](auto checked) {
        constexpr bool C = decltype(checked)::value;
        double sum = 0.0;
        Index bad = 0;
        for (Index i = 0; i < n; ++i) {
            const double out = i >= averageLength ? Leave<C>(t[size_t(i - averageLength)], bad) : 0.0;
            sum += Enter<C>(t[size_t(i)], bad) - out;
            avg[size_t(i)] = i < averageLength ? t[size_t(i)] : bad ? kNaN : float(sum * inv);
        }
    });
    // The levels move where the typical price falls to or below its average; selects, no
    // branch on the data. They go to the outputs in loops that run in vector registers.
    float* up = h2.data();
    float* lo = l2.data();
    bool above = false;  // avg < t at the bar before
    float u = up[0], l = lo[0];
    for (Index i = 0; i < n; ++i) {
        const float a = avg[size_t(i)], ti = t[size_t(i)];
        const bool reset = above & (a >= ti);
        u = reset ? up[i] : u;
        l = reset ? lo[i] : l;
        up[i] = u;
        lo[i] = l;
        above = a < ti;
    }
    std::copy_n(up, std::min<Index>(n, Index(upper.size())), upper.begin());
    std::copy_n(lo, std::min<Index>(n, Index(lower.size())), lower.begin());
    for (Index i = 0; i < std::min<Index>(n, Index(middle.size())); ++i)
        middle[size_t(i)] = (up[i] + lo[i]) * 0.5f;
}

void CalcGannHiLo(FloatIn close, FloatIn high, FloatIn low, FloatOut out, int length)
{
    const Index n = std::min<Index>(Bars(close, high, low), Index(out.size()));
    if (n == 0 || length < 1)
        return;
    Temp h(n), m(n);
    Dispatch(Tame(high, n), [&](auto checked) {
        SmaRun<decltype(checked)::value>(high, n, length, 0, n, [&](Index j, float v) { h[size_t(j)] = v; });
    });
    Dispatch(Tame(low, n), [&](auto checked) {
        SmaRun<decltype(checked)::value>(low, n, length, 0, n, [&](Index j, float v) { m[size_t(j)] = v; });
    });
    // The state starts neutral, turns up above the average high and down below the average low;
    // only "down" shows the average high. Selects, no branches.
    bool down = false;
    for (Index i = 0; i < n; ++i) {
        const float c = close[size_t(i)];
        const float shown[2] = {m[size_t(i)], h[size_t(i)]};
        const bool notAbove = !(c > shown[1]);
        down = notAbove & ((c < shown[0]) | down);
        out[size_t(i)] = shown[down];
    }
}

void CalcHullMA(FloatIn x, FloatOut out, int length)
{
    const Index n = std::min<Index>(Bars(x), Index(out.size()));
    if (n == 0 || length < 1)
        return;
    // The half-length average takes whole weights K − j over K (K + 1) / 2, so an odd length
    // keeps a constant series constant. The three averages move together, bar by bar.
    const Index h = length / 2, q = Index(std::sqrt(double(length)));
    // 2 A - B of a tame series is tame too.
    Temp z(n);
    Dispatch(Tame(x, n), [&](auto checked) {
        constexpr bool C = decltype(checked)::value;
        Wma<C> half(h), whole(length), last(q);
        for (Index i = 0; i < n; ++i) {
            const float v = x[size_t(i)];
            const float a = half.Move(i, v, i >= h ? x[size_t(i - h)] : 0.0f);
            const float b = whole.Move(i, v, i >= length ? x[size_t(i - length)] : 0.0f);
            const float zi = 2.0f * a - b;
            z[size_t(i)] = zi;
            out[size_t(i)] = last.Move(i, zi, i >= q ? z[size_t(i - q)] : 0.0f);
        }
    });
}

namespace {
using Pair = double __attribute__((vector_size(16)));
using FloatPair = float __attribute__((vector_size(8)));

// Wma<false> for two series of the same length in the lanes of a vector: lane by lane the same
// steps, half the instructions.
struct WmaPair {
    explicit WmaPair(Index bars) : k(bars), dk(double(bars)), inv(1.0 / ((double(bars) + 1.0) * 0.5 * double(bars))) {}
    FloatPair Move(Index i, FloatPair in, FloatPair out)
    {
        if (k < 2)
            return in;
        const Pair old = i >= k ? __builtin_convertvector(out, Pair) : Pair{};
        t += s - dk * old;
        s += __builtin_convertvector(in, Pair) - old;
        return i < k ? in : __builtin_convertvector((dk * s - t) * inv, FloatPair);
    }
    Index k;
    double dk, inv;
    Pair s{}, t{};
};
} // namespace

void CalcHullMAPair(FloatIn x1, FloatOut out1, FloatIn x2, FloatOut out2, int length)
{
    const Index n = std::min<Index>(Bars(x1), Index(out1.size()));
    if (n == 0 || length < 1 || n != std::min<Index>(Bars(x2), Index(out2.size())) || !Tame(x1, n) || !Tame(x2, n)) {
        CalcHullMA(x1, out1, length);
        CalcHullMA(x2, out2, length);
        return;
    }
    const Index h = length / 2, q = Index(std::sqrt(double(length)));
    Scratch<FloatPair> z(n);
    WmaPair half(h), whole(length), last(q);
    auto at = [&](Index i) { return FloatPair{x1[size_t(i)], x2[size_t(i)]}; };
    for (Index i = 0; i < n; ++i) {
        const FloatPair v = at(i);
        const FloatPair a = half.Move(i, v, i >= h ? at(i - h) : FloatPair{});
        const FloatPair b = whole.Move(i, v, i >= length ? at(i - length) : FloatPair{});
        const FloatPair zi = 2.0f * a - b;
        z[size_t(i)] = zi;
        const FloatPair o = last.Move(i, zi, i >= q ? z[size_t(i - q)] : FloatPair{});
        out1[size_t(i)] = o[0];
        out2[size_t(i)] = o[1];
    }
}

void CalcSwingIndex(FloatIn open, FloatIn high, FloatIn low, FloatIn close, FloatOut out, float limitMove)
{
    const Index n = std::min<Index>(Bars(open, high, low, close), Index(out.size()));
    if (n == 0 || !PositiveFinite(limitMove))
        return;
    double prev = 0.0;  // accumulated over the whole history: in single its rounding would build up
    out[0] = 0.0f;
    for (Index i = 1; i < n; ++i) {
        const float c1 = close[size_t(i - 1)], o1 = open[size_t(i - 1)];
        const float hi = high[size_t(i)], lo = low[size_t(i)], c = close[size_t(i)], o = open[size_t(i)];
        const float a = std::fabs(lo - c1), h = hi - c1, r = hi - lo, q = std::fabs(c1 - o1) * 0.25f;
        const float k = std::max(a, h);
        // The cases follow the data, which no branch predictor guesses: all are worked out and
        // picked by index.
        const float ranges[3] = {h - a * 0.5f + q, a - h * 0.5f + q, r + q};
        const int first = (a <= h) & (h >= r), second = (a >= h) & (a >= r);
        const float range = ranges[(1 - first) * (2 - second)];
        // Wilder's step divides by R; a bar whose R is 0 adds nothing.
        const float divisors[2] = {1.0f, range};
        const float n50 = ((c - o) * 0.5f + (c - c1) + (c1 - o1) * 0.25f) * 50.0f;
        const float steps[2] = {0.0f, n50 / divisors[range != 0.0f] * k / limitMove};
        prev = double(steps[range != 0.0f]) + prev;
        out[size_t(i)] = float(prev);
    }
}

void CalcGDStep(FloatIn x, FloatOut out, float length, float volumeFactor)
{
    if (!PositiveFinite(length))
        return;
    GdRun(x, std::min(x.size(), out.size()), out.data(), length, volumeFactor, false, 1);
}

void CalcGDStepX(FloatIn x, FloatOut out, float length, float volumeFactor)
{
    if (!PositiveFinite(length))
        return;
    GdRun(x, std::min(x.size(), out.size()), out.data(), length, volumeFactor, true, 1);
}

void CalcT3(FloatIn x, FloatOut out, float length, float volumeFactor, int passes)
{
    T3Run(x, out, length, volumeFactor, passes, false);
}

void CalcT3X(FloatIn x, FloatOut out, float length, float volumeFactor, int passes)
{
    T3Run(x, out, length, volumeFactor, passes, true);
}

} // namespace kh
