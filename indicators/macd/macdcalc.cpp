/*
 * Computes the MACD line, its signal average and their difference, in a simple and an exponential
 * form, and holds the parameter limits and label text that go with them. CalcMACDLines checks the
 * input and picks the form by type; the exponential one splits its work into chunks, with the
 * divisions done in vectors and the running sums one bar at a time. The signal is an average of
 * the line, so the line must be ready first, and the difference is taken after both.
 */
#include "indicators/macd/macdcalc.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/kit/vectorlanes.h"
#include "indicators/kit/kitindicator.h"

namespace kh {

namespace {
// The exponential lines go through their bars in chunks that stay in the first-level cache.
constexpr size_t kChunk = 512;

// out[i] = 2·x[i] / by. The divisions are what a bar of the carried loop waited on (three a bar,
// one after another); a division's bits do not depend on the lanes it runs in, so they are taken
// here a vector at a time and the chains only add.
template <size_t N>
[[gnu::always_inline]] inline void TwiceOver(const float* x, size_t n, float by, float* out)
{
    using Lanes = FloatLanes<N>;
    size_t i = 0;
    for (; i + N <= n; i += N) {
        Lanes v;
        std::memcpy(&v, x + i, sizeof v);
        // Multiplied first and divided second, as in the scalar tail, so both paths round alike.
        const Lanes q = 2.0f * v / by;
        std::memcpy(out + i, &q, sizeof q);
    }
    // Takes the bars that do not fill a vector: of 511 bars at 16 lanes, 31 vectors cover 496 and
    // 15 are left.
    for (; i < n; ++i)
        out[i] = 2.0f * x[i] / by;
}

void TwiceOver4(const float* x, size_t n, float by, float* out) { TwiceOver<4>(x, n, by, out); }
#if defined(__x86_64__) && defined(__GNUC__)
// The template is forced inline so that its body is compiled with this function's instruction set.
// It may run only on a processor that has it, which TwiceOverFor checks.
[[gnu::target("avx2")]] void TwiceOver8(const float* x, size_t n, float by, float* out) { TwiceOver<8>(x, n, by, out); }
[[gnu::target("avx512f")]] void TwiceOver16(const float* x, size_t n, float by, float* out)
{
    TwiceOver<16>(x, n, by, out);
}
#endif

using TwiceOverFn = void (*)(const float*, size_t, float, float*);
// The cap is an upper limit, not a promise: Avx512 on a processor without it falls to eight lanes
// if AVX2 is there, else to four. Calling a wider one unchecked would stop on an illegal
// instruction.
TwiceOverFn TwiceOverFor(eVectorCap width)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (width == eVectorCap::Avx512 && ProcessorVectorUnits().avx512f)
        return TwiceOver16;
    if (width != eVectorCap::Plain && ProcessorVectorUnits().avx2)
        return TwiceOver8;
#endif
    return TwiceOver4;
}

// The exponential form: the two averages' chains of a chunk run beside the signal's chain of the
// chunk before, whose terms need the line of that whole chunk first.
void ExponentialMACDLines(const float* x, float* line, float* signal, size_t n, int fast, int slow, int signalLength,
                          eVectorCap width)
{
    const TwiceOverFn twiceOver = TwiceOverFor(width);
    const float f = float(fast) + 1.0f, s = float(slow) + 1.0f, g = float(signalLength) + 1.0f;
    // An average moves by 2/(length + 1), split into a kept share and a new term. For length 12, f
    // is 13: the old value keeps 11/13 and the term is 2·x/13.
    const float keepF = 1.0f - 2.0f / f, keepS = 1.0f - 2.0f / s, keepG = 1.0f - 2.0f / g;
    // Both averages start at the first input, so line and signal are 0 on bar 0. This reads x[0],
    // so the caller must have ruled out n = 0.
    float a = x[0], b = x[0], carried = 0.0f;
    line[0] = 0.0f;
    signal[0] = 0.0f;
    float termF[kChunk], termS[kChunk], termG[kChunk];
    size_t before = 1, beforeLength = 0;
    // There is no end condition because the signal runs one chunk late and needs a last round of
    // length 0. For n = 1000 the rounds start at 1, 513 and 1025 with lengths 512, 487 and 0, and
    // the signal is written for 0, 512 and 487 bars.
    for (size_t from = 1;; from += kChunk) {
        const size_t length = from < n ? std::min(kChunk, n - from) : 0;
        twiceOver(x + from, length, f, termF);
        twiceOver(x + from, length, s, termS);
        // Over the shared stretch the three chains advance together; they do not depend on each
        // other there, so the processor can overlap them. The second loop has work only in the
        // first round, when no earlier chunk exists; the third finishes the signal when the new
        // chunk is shorter, 25 bars in the example above.
        const size_t both = std::min(length, beforeLength);
        size_t t = 0;
        for (; t < both; ++t) {
            a = a * keepF + termF[t];
            b = b * keepS + termS[t];
            line[from + t] = a - b;
            carried = keepG * carried + termG[t];
            signal[before + t] = carried;
        }
        for (; t < length; ++t) {
            a = a * keepF + termF[t];
            b = b * keepS + termS[t];
            line[from + t] = a - b;
        }
        for (; t < beforeLength; ++t) {
            carried = keepG * carried + termG[t];
            signal[before + t] = carried;
        }
        if (length == 0)
            return;
        // Must come after the loops: they still read the previous chunk's termG, and this needs
        // the whole new stretch of line.
        twiceOver(line + from, length, g, termG);
        before = from;
        beforeLength = length;
    }
}
} // namespace

void CalcMACDLines(FloatIn x, FloatOut line, FloatOut signal, int fast, int slow, int signalLength, int type,
                   eVectorCap width)
{
    const size_t n = std::min({x.size(), line.size(), signal.size()});
    // On empty input or a length below 1 the outputs keep what they held.
    if (n == 0 || fast < 1 || slow < 1 || signalLength < 1)
        return;
    if (type == 0) {
        std::vector<float> a(n), b(n);
        CalcSMA(x.first(n), a, fast, 0);
        CalcSMA(x.first(n), b, slow, 0);
        // The line stays 0 until both averages have enough bars: with 12 and 26 the first
        // difference is at index 26. The signal average below runs over those leading zeros too.
        const size_t from = size_t(std::max(fast, slow));
        for (size_t i = 0; i < n; ++i)
            line[i] = i >= from ? a[i] - b[i] : 0.0f;
        CalcSMA(line.first(n), signal.first(n), signalLength, 0);
    } else if (type == 1) {
        ExponentialMACDLines(x.data(), line.data(), signal.data(), n, fast, slow, signalLength, width);
    }
}

// Picks the widest vectors the two switches allow; the width matters only to the exponential form.
void CalcMACDLines(FloatIn x, FloatOut line, FloatOut signal, int fast, int slow, int signalLength, int type)
{
    CalcMACDLines(x, line, signal, fast, slow, signalLength, type,
                  UseAvx512() ? eVectorCap::Avx512 : UseAvx2() ? eVectorCap::Avx2 : eVectorCap::Plain);
}

void CalcMACDLinesAndDifference(FloatIn x, FloatOut line, FloatOut signal, FloatOut difference, int fast, int slow,
                                int signalLength, int type)
{
    CalcMACDLines(x, line, signal, fast, slow, signalLength, type);
    const size_t n = std::min({line.size(), signal.size(), difference.size()});
    for (size_t i = 0; i < n; ++i)
        difference[i] = line[i] - signal[i];
}

// The references point into the caller's parameter block, so corrections land there. The type
// range 0..1 matches the two branches of CalcMACDLines.
void FixMACDPeriods(CParamFix& fix, int32_t& fast, int32_t& slow, int32_t& signalLength, int32_t& type)
{
    fix.Length(fast, "Fast EMA");
    fix.Length(slow, "Slow EMA");
    fix.Length(signalLength, "Signal");
    fix.Choice(type, "Type", 0, 1);
}

QString MACDLabel(int32_t type, int fast, int slow, int signalLength, const char* tail)
{
    // Type 1 with 12, 26, 9 and the tail ". " gives "E: 12, 26, 9. ".
    return QLatin1String(type ? "E: " : "S: ") +
           QStringLiteral("%1, %2, %3").arg(fast).arg(slow).arg(signalLength) + QLatin1String(tail);
}

} // namespace kh
