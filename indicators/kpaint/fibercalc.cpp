/*
 * Folds a stack of condition rows into one float for each bar. A row applies a numbered operator
 * to one or two input lines or a constant, and join codes combine the rows from first to last.
 * EvaluateKPaint counts the rows in use, takes the first four bars through KPaintRowValue and
 * Join, then passes the rows' run flags to EvaluateBlocks for the rest. The operator and join
 * rules thus exist twice, once a bar at a time and once a block at a time: a change to one must be
 * made in the other, or results would shift at bar 4.
 */
#include "indicators/kpaint/fibercalc.h"

#include <algorithm>
#include <cmath>

#include "core/kit/vectorwidth.h"

namespace kh {

bool IsKPaintRowInUse(const sKPaintConditions& c, int row)
{
    if (row < 0 || row >= sKPaintConditions::kRows)
        return false;
    // joins[r - 1] ties row r to the rows before it, so a single 0 ends the block: joins starting
    // 1, 0, 2 leave rows 0 and 1 in use, and row 3 unused despite its own join. For row 0 the loop
    // does not run.
    for (int r = 1; r <= row; ++r)
        if (c.joins[r - 1] == 0)
            return false;
    return true;
}

// Returns how many entries of `slots` were filled; the entries after that are left as they were.
// With two rows in use, the first reading one line and the second two, the slots are 0, 2, 3 and
// the result is 3.
int KPaintSlotsInUse(const sKPaintConditions& c, int (&slots)[2 * sKPaintConditions::kRows])
{
    int n = 0;
    for (int r = 0; r < sKPaintConditions::kRows && IsKPaintRowInUse(c, r); ++r) {
        slots[n++] = 2 * r;
        if (!IsKPaintSingleSource(c.operators[r]))
            slots[n++] = 2 * r + 1;
    }
    return n;
}

void ClearUnusedKPaintParts(sKPaintConditions& c)
{
    // Joins are cleared while later rows are still being tested. That is harmless, as a row
    // reached here is unused through an earlier 0, which keeps the rows after it unused too.
    for (int r = 0; r < sKPaintConditions::kRows; ++r) {
        if (!IsKPaintRowInUse(c, r)) {
            c.First(r) = {};
            c.Second(r) = {};
            // Row 1 needs no clearing: it is unused only when joins[0] is already 0.
            if (r >= 2)
                c.joins[r - 1] = 0;
            continue;
        }
        if (IsKPaintSingleSource(c.operators[r]))
            c.Second(r) = {};
    }
}

float KPaintRowValue(uint32_t op, const float* a, const float* b, float c, int i)
{
    const float x = a[i];
    // A lambda, so that `b` is read only by the operators that call it; for the others the second
    // line is never touched.
    auto y = [&](int k) { return b[k]; };
    switch (op) {
    case 1: return x > c ? 1.0f : 0.0f;
    case 2: return x >= c ? 1.0f : 0.0f;
    case 3: return x < c ? 1.0f : 0.0f;
    case 4: return x <= c ? 1.0f : 0.0f;
    // A crossing: the bar before may sit exactly on the level, this bar must be past it. With c =
    // 50, the values 50, 51 give 1 and 51, 52 give 0. Bar 0 has no bar before it and gives 0.
    case 5: return i >= 1 && a[i - 1] <= c && x > c ? 1.0f : 0.0f;
    case 6: return i >= 1 && a[i - 1] >= c && x < c ? 1.0f : 0.0f;
    case 7: return i >= 1 && x > a[i - 1] ? 1.0f : 0.0f;
    case 8: return i >= 1 && x < a[i - 1] ? 1.0f : 0.0f;
    // A turn upwards, where a flat step counts as not rising: 5, 4, 6 and 4, 4, 6 both give 1 at
    // the last bar.
    case 9: return i >= 2 && a[i - 1] <= a[i - 2] && x > a[i - 1] ? 1.0f : 0.0f;
    case 10: return i >= 2 && a[i - 1] >= a[i - 2] && x < a[i - 1] ? 1.0f : 0.0f;
    case 11: return x > y(i) ? 1.0f : 0.0f;
    case 12: return x >= y(i) ? 1.0f : 0.0f;
    case 13: return x < y(i) ? 1.0f : 0.0f;
    case 14: return x <= y(i) ? 1.0f : 0.0f;
    case 15: return i >= 1 && a[i - 1] <= y(i - 1) && x > y(i) ? 1.0f : 0.0f;
    case 16: return i >= 1 && a[i - 1] >= y(i - 1) && x < y(i) ? 1.0f : 0.0f;
    case 17: return x > y(i) ? 1.0f : x < y(i) ? -1.0f : 0.0f;
    case 18:
    // 22 has the same value as 18 here, and 23 the same as 19; they differ only in the run cutting
    // that the evaluating loops add through IsFirstOnly.
    case 22: return i >= 1 && x > a[i - 1] && y(i) > y(i - 1) ? 1.0f : 0.0f;
    case 19:
    case 23: return i >= 1 && x < a[i - 1] && y(i) < y(i - 1) ? 1.0f : 0.0f;
    // The guard is bar 4 although the furthest read is a[i - 3], so bar 3 gives 0 even on a rising
    // line. kLookBack has to stay at least this large, as the block form has no guard and would
    // give 1 there.
    case 20: return i >= 4 && a[i - 3] < a[i - 2] && a[i - 2] < a[i - 1] && a[i - 1] < x ? 1.0f : 0.0f;
    case 21: return i >= 4 && a[i - 3] > a[i - 2] && a[i - 2] > a[i - 1] && a[i - 1] > x ? 1.0f : 0.0f;
    case 100: return x + c;
    case 101: return x - c;
    case 102: return x * c;
    // A zero divisor gives 0 here, whereas a join by division keeps the value on its left.
    case 103: return c == 0.0f ? 0.0f : x / c;
    case 108: return std::fabs(x);
    case 104: return x + y(i);
    case 105: return x - y(i);
    case 106: return x * y(i);
    case 107: return y(i) == 0.0f ? 0.0f : x / y(i);
    // The order of the comparison matters for NaN: a comparison with NaN is false, so the result
    // is then x. The block form compares in the same order.
    case 109: return y(i) > x ? y(i) : x;
    case 110: return x > y(i) ? y(i) : x;
    case 200: return x > 0 && y(i) > 0 ? 1.0f : 0.0f;
    case 201: return x > 0 || y(i) > 0 ? 1.0f : 0.0f;
    default: return 0.0f;  // 202 "Logical NOT", 203 "Logical XOR" and unknown codes
    }
}

namespace {

bool IsFirstOnly(uint32_t op) { return op == 22 || op == 23; }

// Keeps only the first 1 of each run; `run` is the row's flag.
float FirstOfRun(float v, bool& run)
{
    // Any value but exactly 1 ends the run and passes through unchanged. The values 0, 1, 1, 0, 1
    // become 0, 1, 0, 0, 1.
    if (v != 1.0f) {
        run = false;
        return v;
    }
    if (run)
        return 0.0f;
    run = true;
    return v;
}

// `v` is the result of the rows so far and `g` the new row's value, with no precedence between
// codes: 1 or 1, then and 0, gives 0.
float Join(uint32_t code, float v, float g)
{
    switch (code) {
    case 1: return v > 0 && g > 0 ? 1.0f : 0.0f;
    case 2: return v > 0 || g > 0 ? 1.0f : 0.0f;
    case 3: return v + g;
    case 4: return v - g;
    case 5: return v * g;
    case 6: return g == 0.0f ? v : v / g;
    default: return v;
    }
}

// ---- Past the first bars: a row at a time over a block of bars.
//
// Every operator reads at most four bars back, so from bar 4 on no bar needs the guards of
// KPaintRowValue. A block of bars takes each row's values in one loop per operator (one switch a
// block, not one a bar and row), the rows are joined line by line and the runs are cut after; each
// bar gets the same operations in the same order as the one-bar form, so the same values.
constexpr size_t kLookBack = 4;
constexpr size_t kBlock = 512;

// `from + k` is the bar in the whole line, `k` its place in the block. Forced inlining lets the
// loop be compiled with the instruction set of the function it ends up in.
template <class Value>
[[gnu::always_inline]] inline void Each(float* __restrict g, size_t from, size_t count, Value value)
{
    for (size_t k = 0; k < count; ++k)
        g[k] = value(from + k);
}

[[gnu::always_inline]] inline float Is(bool t) { return t ? 1.0f : 0.0f; }

// KPaintRowValue for the bars from `from` (at least kLookBack) on.
[[gnu::always_inline]] inline void RowValues(uint32_t op, const float* a, const float* b, float c, size_t from,
                                             size_t count, float* __restrict g)
{
    switch (op) {
    case 1: return Each(g, from, count, [=](size_t i) { return Is(a[i] > c); });
    case 2: return Each(g, from, count, [=](size_t i) { return Is(a[i] >= c); });
    case 3: return Each(g, from, count, [=](size_t i) { return Is(a[i] < c); });
    case 4: return Each(g, from, count, [=](size_t i) { return Is(a[i] <= c); });
    // `&` instead of `&&` evaluates both comparisons, which leaves no branch in the loop; reading
    // a[i - 1] without a test is valid because the bars start at kLookBack.
    case 5: return Each(g, from, count, [=](size_t i) { return Is((a[i - 1] <= c) & (a[i] > c)); });
    case 6: return Each(g, from, count, [=](size_t i) { return Is((a[i - 1] >= c) & (a[i] < c)); });
    case 7: return Each(g, from, count, [=](size_t i) { return Is(a[i] > a[i - 1]); });
    case 8: return Each(g, from, count, [=](size_t i) { return Is(a[i] < a[i - 1]); });
    case 9: return Each(g, from, count, [=](size_t i) { return Is((a[i - 1] <= a[i - 2]) & (a[i] > a[i - 1])); });
    case 10: return Each(g, from, count, [=](size_t i) { return Is((a[i - 1] >= a[i - 2]) & (a[i] < a[i - 1])); });
    case 11: return Each(g, from, count, [=](size_t i) { return Is(a[i] > b[i]); });
    case 12: return Each(g, from, count, [=](size_t i) { return Is(a[i] >= b[i]); });
    case 13: return Each(g, from, count, [=](size_t i) { return Is(a[i] < b[i]); });
    case 14: return Each(g, from, count, [=](size_t i) { return Is(a[i] <= b[i]); });
    case 15: return Each(g, from, count, [=](size_t i) { return Is((a[i - 1] <= b[i - 1]) & (a[i] > b[i])); });
    case 16: return Each(g, from, count, [=](size_t i) { return Is((a[i - 1] >= b[i - 1]) & (a[i] < b[i])); });
    case 17:
        return Each(g, from, count, [=](size_t i) { return a[i] > b[i] ? 1.0f : a[i] < b[i] ? -1.0f : 0.0f; });
    case 18:
    case 22: return Each(g, from, count, [=](size_t i) { return Is((a[i] > a[i - 1]) & (b[i] > b[i - 1])); });
    case 19:
    case 23: return Each(g, from, count, [=](size_t i) { return Is((a[i] < a[i - 1]) & (b[i] < b[i - 1])); });
    case 20:
        return Each(g, from, count,
                    [=](size_t i) { return Is((a[i - 3] < a[i - 2]) & (a[i - 2] < a[i - 1]) & (a[i - 1] < a[i])); });
    case 21:
        return Each(g, from, count,
                    [=](size_t i) { return Is((a[i - 3] > a[i - 2]) & (a[i - 2] > a[i - 1]) & (a[i - 1] > a[i])); });
    case 100: return Each(g, from, count, [=](size_t i) { return a[i] + c; });
    case 101: return Each(g, from, count, [=](size_t i) { return a[i] - c; });
    case 102: return Each(g, from, count, [=](size_t i) { return a[i] * c; });
    case 103: return Each(g, from, count, [=](size_t i) { return c == 0.0f ? 0.0f : a[i] / c; });
    case 108: return Each(g, from, count, [=](size_t i) { return std::fabs(a[i]); });
    case 104: return Each(g, from, count, [=](size_t i) { return a[i] + b[i]; });
    case 105: return Each(g, from, count, [=](size_t i) { return a[i] - b[i]; });
    case 106: return Each(g, from, count, [=](size_t i) { return a[i] * b[i]; });
    case 107: return Each(g, from, count, [=](size_t i) { return b[i] == 0.0f ? 0.0f : a[i] / b[i]; });
    case 109: return Each(g, from, count, [=](size_t i) { return b[i] > a[i] ? b[i] : a[i]; });
    case 110: return Each(g, from, count, [=](size_t i) { return a[i] > b[i] ? b[i] : a[i]; });
    case 200: return Each(g, from, count, [=](size_t i) { return Is((a[i] > 0) & (b[i] > 0)); });
    case 201: return Each(g, from, count, [=](size_t i) { return Is((a[i] > 0) | (b[i] > 0)); });
    default: return Each(g, from, count, [](size_t) { return 0.0f; });
    }
}

// FirstOfRun over a block: a row's flag before a bar is whether its value at the bar before was
// 1, so `raw[0]` holds the value before the block (anything but 1 at the start) and the block's
// values follow it.
[[gnu::always_inline]] inline void FirstOfRuns(const float* raw, size_t count, float* __restrict out)
{
    // raw[k + 1] is the bar and raw[k] the one before it. Raw values 1 | 1, 0, 1, 1 give 0, 0, 1,
    // 0. The result must go to another array: cut in place, the second 1 of a run would become 0
    // and let the third one through.
    for (size_t k = 0; k < count; ++k)
        out[k] = ((raw[k + 1] == 1.0f) & (raw[k] == 1.0f)) ? 0.0f : raw[k + 1];
}

// Join for a whole block, with `v` both the left operand and the result. An unlisted code leaves
// `v` as it is.
[[gnu::always_inline]] inline void JoinRow(uint32_t code, float* __restrict v, const float* g, size_t count)
{
    auto each = [&](auto join) {
        for (size_t k = 0; k < count; ++k)
            v[k] = join(v[k], g[k]);
    };
    switch (code) {
    case 1: return each([](float x, float y) { return Is((x > 0) & (y > 0)); });
    case 2: return each([](float x, float y) { return Is((x > 0) | (y > 0)); });
    case 3: return each([](float x, float y) { return x + y; });
    case 4: return each([](float x, float y) { return x - y; });
    case 5: return each([](float x, float y) { return x * y; });
    case 6: return each([](float x, float y) { return y == 0.0f ? x : x / y; });
    default: return;
    }
}

// The bars from `from` (at least kLookBack) to the end of `out`; `run` the rows' flags at `from`.
[[gnu::always_inline]] inline void EvaluateBlocks(const sKPaintConditions& c, int rows,
                                                  const float* const (&lines)[2 * sKPaintConditions::kRows],
                                                  std::span<float> out, size_t from, const bool (&run)[sKPaintConditions::kRows])
{
    // Each raw line keeps the value before its block at [0].
    float v[kBlock + 1], g[kBlock + 1], first[kBlock];
    // Carries each row's last uncut value over a block boundary, starting from the flags of the
    // one-bar loop. If operator 22 holds at bars 3 and 4 in a later row, bar 4 is therefore seen
    // as the second of its run.
    float before[sKPaintConditions::kRows];
    for (int r = 0; r < sKPaintConditions::kRows; ++r)
        before[r] = run[r] ? 1.0f : 0.0f;
    // The last block may be short: 1000 bars from bar 4 go as 512 bars at 4 and 484 at 516.
    for (size_t at = from; at < out.size(); at += kBlock) {
        const size_t count = std::min(kBlock, out.size() - at);
        // Written from v + 1, leaving v[0] free for the value before the block.
        RowValues(c.operators[0], lines[0], lines[1], c.constants[0], at, count, v + 1);
        for (int r = 1; r < rows; ++r) {
            RowValues(c.operators[r], lines[2 * r], lines[2 * r + 1], c.constants[r], at, count, g + 1);
            const float* row = g + 1;
            if (IsFirstOnly(c.operators[r])) {
                // The old value has to be placed in g[0] before `before[r]` is overwritten with
                // this block's last one, which is taken uncut.
                g[0] = before[r];
                before[r] = g[count];
                FirstOfRuns(g, count, first);
                row = first;
            }
            JoinRow(c.joins[r - 1], v + 1, row, count);
        }
        // The first row's operator cuts runs in the joined result, not in its own values, so this
        // has to follow the loop over the other rows. If a join by addition makes the result 2,
        // that is not 1: it passes through and ends the run.
        if (IsFirstOnly(c.operators[0])) {
            v[0] = before[0];
            before[0] = v[count];
            FirstOfRuns(v, count, out.data() + at);
        } else {
            std::copy_n(v + 1, count, out.data() + at);
        }
    }
}

// Compiled for the build's own target, so it also serves processors without AVX2 and other
// platforms.
void EvaluateBlocksSse(const sKPaintConditions& c, int rows, const float* const (&lines)[2 * sKPaintConditions::kRows],
                       std::span<float> out, size_t from, const bool (&run)[sKPaintConditions::kRows])
{
    EvaluateBlocks(c, rows, lines, out, from, run);
}

#if defined(__x86_64__) && defined(__GNUC__)
// May only be called once the processor is known to have AVX2; elsewhere its instructions would
// fault.
__attribute__((target("avx2"))) void EvaluateBlocksAvx2(const sKPaintConditions& c, int rows,
                                                        const float* const (&lines)[2 * sKPaintConditions::kRows],
                                                        std::span<float> out, size_t from,
                                                        const bool (&run)[sKPaintConditions::kRows])
{
    EvaluateBlocks(c, rows, lines, out, from, run);
}
#endif

} // namespace

void EvaluateKPaint(const sKPaintConditions& c, const float* const (&lines)[2 * sKPaintConditions::kRows],
                    std::span<float> out)
{
    EvaluateKPaint(c, lines, out, UseAvx2() ? eVectorCap::Avx2 : eVectorCap::Plain);
}

void EvaluateKPaint(const sKPaintConditions& c, const float* const (&lines)[2 * sKPaintConditions::kRows],
                    std::span<float> out, eVectorCap width)
{
    bool run[sKPaintConditions::kRows] = {};
    int rows = 0;
    // Rows in use have no gaps, so a count describes them, and the first row is always among them.
    while (rows < sKPaintConditions::kRows && IsKPaintRowInUse(c, rows))
        ++rows;
    // The first bars one at a time, as their look-backs are cut short.
    const size_t head = std::min(out.size(), kLookBack);
    for (size_t k = 0; k < head; ++k) {
        const int i = int(k);
        float v = KPaintRowValue(c.operators[0], lines[0], lines[1], c.constants[0], i);
        for (int r = 1; r < rows; ++r) {
            float g = KPaintRowValue(c.operators[r], lines[2 * r], lines[2 * r + 1], c.constants[r], i);
            // Later rows have their runs cut before they are joined, the first row only after all
            // joins; EvaluateBlocks keeps the same order.
            if (IsFirstOnly(c.operators[r]))
                g = FirstOfRun(g, run[r]);
            v = Join(c.joins[r - 1], v, g);
        }
        if (IsFirstOnly(c.operators[0]))
            v = FirstOfRun(v, run[0]);
        // `out` must not share memory with an input line, since later bars look back at values of
        // bars already written.
        out[k] = v;
    }
    // Also the way out for an empty `out`. Past this point `head` is 4, as the block form
    // requires.
    if (head == out.size())
        return;
#if defined(__x86_64__) && defined(__GNUC__)
    // `width` is only an upper limit, so the processor is asked as well. A cap above AVX2 also
    // ends up here, this being the widest form.
    if (width != eVectorCap::Plain && ProcessorVectorUnits().avx2)
        return EvaluateBlocksAvx2(c, rows, lines, out, head, run);
#endif
    EvaluateBlocksSse(c, rows, lines, out, head, run);
}

} // namespace kh
