#include "indicators/macd/connorsrsi.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "chart/model/kinds.h"
#include "core/kit/vectorlanes.h"
#include "core/kit/vectorwidth.h"

namespace kh {

namespace {
constexpr sOutputLine kConnorsOutputs[] = {{u"Value", 0, eWidth::F32, CIndicator::kLine, u"ConnorsRSI: ", u"Value"}};
constexpr sDefaultLevel kConnorsLevels[] = {{80.0, 1.0f, 2, 0xC80000}, {50.0, 1.0f, 2, 0x323232}, {20.0, 1.0f, 2, 0x0000C8}};

// The two RSIs carry four recurrences (rise and fall of each) whose divisions are serial: side
// by side in one vector they cost one division a bar instead of four. The chain from bar to bar
// is a multiplication, an addition, a subtraction and the division; everything else a bar needs
// is read from one load, so the loop is as short as that chain.
using Quad = FloatLanes<4>;
using QuadMask = IntLanes<4>;

// The streak of bars [from, to), `pairs` holding the series and the streak side by side
// ({x[i], q[i]} at 2(i - from)): 0 before bar max(streakLength, 1), then the bar's direction
// times the run of bars in it, the run kept by a mask (a branch on the data would miss about half
// the time). The run and its direction carry from one call to the next.
struct sStreak {
    int run = 0, last = 0;
};
void StreakPairs(const float* x, size_t from, size_t to, int streakLength, sStreak& streak, float* pairs)
{
    int run = streak.run, last = streak.last;
    size_t i = from;
    if (i == 0 && i < to) {
        pairs[0] = x[0];
        pairs[1] = 0.0f;
        ++i;
    }
    for (; i < to; ++i) {
        const float c = x[i], p = x[i - 1];
        float q = 0.0f;
        if (i >= size_t(streakLength)) {
            const int direction = int(c > p) - int(c < p);
            run = (run & -int(direction == last)) + 1;
            last = direction;
            q = float(direction * run);
        }
        pairs[2 * (i - from)] = c;
        pairs[2 * (i - from) + 1] = q;
    }
    streak = {run, last};
}

// The rise and fall of the series' RSI and of the streak's, bar by bar, as {rise, fall, streak
// rise, streak fall} at parts[4i]; bar 0 has no RSI: 0, which a rise of 0 over a fall of 1 gives.
// The bars go by in chunks: `first` is the bar at parts[0], and `pairs` starts with the bar
// before it.
struct sRsiChain {
    const float* pairs = nullptr;
    float* parts = nullptr;
    size_t first = 0, n;
    Quad keep, length;
    Quad carried = {0.0f, 0.00001f, 0.0f, 0.00001f};

    sRsiChain(size_t n, int rsiLength, int streakLength) : n(n)
    {
        const float l1 = float(rsiLength), l2 = float(streakLength);
        keep = Quad{l1 - 1.0f, l1 - 1.0f, l2 - 1.0f, l2 - 1.0f};
        length = Quad{l1, l1, l2, l2};
    }

    // Bar first + i, after the bar before; bar 0 and bars past the last are left.
    [[gnu::always_inline]] void Step(size_t i)
    {
        if (first + i - 1 >= n - 1)
            return;
        // {previous, previous streak, value, streak}.
        Quad w;
        std::memcpy(&w, pairs + 2 * i, sizeof w);
        const Quad now = __builtin_shufflevector(w, w, 2, 0, 3, 1), before = __builtin_shufflevector(w, w, 0, 2, 1, 3);
        // The rising lanes take the value that rose, the falling ones the one it fell from.
        const QuadMask falls = {0, -1, 0, -1};
        const QuadMask side = (__builtin_shufflevector(w, w, 2, 2, 3, 3) > __builtin_shufflevector(w, w, 0, 0, 1, 1)) ^ falls;
        // Single precision in the order charts have always shown: the side that did not move
        // gets 0 added and taken away, which leaves it as it was.
        carried = (carried * keep + Quad(QuadMask(now) & side) - Quad(QuadMask(before) & side)) / length;
        std::memcpy(parts + 4 * i, &carried, sizeof carried);
    }
};

// The ranks in blocks of bars side by side: lane t counts the window of bar i + t, so a block's
// comparisons are whole vector compares with no sum across lanes (a rank is a count, so any
// grouping gives the same value). Written with explicit vectors: left to itself the compiler
// vectorises along the window instead and keeps the sums on the stack. Vectors of four are
// what the build's SSE2 holds; where the processor has AVX2 or AVX-512 the same loop runs with
// vectors of eight or sixteen, a half or a quarter of the instructions per bar.
constexpr size_t kRankVectors = 4, kRankBlock = 16 * kRankVectors;
// Bars a chunk: a whole number of the widest blocks, so that only the last chunk has a block
// reaching past its bars.
constexpr size_t kConnorsChunk = 32 * kRankBlock;

// The counts of bars 0..n-1: `window` holds the change ending at bar k at [len - 1 + k], NaN
// before bar 0 and for a block past the last bar; `running` and `count` reach a block past it.
// The RSIs' chain waits on its divisions while the counts keep the adders busy: its steps for
// the block's bars are spread over the block's rows of comparisons, so the two overlap.
template <size_t kLanes>
[[gnu::always_inline]] inline void RankBlocks(const float* running, const float* window, float* count, size_t n,
                                              size_t len, sRsiChain& chain)
{
    using Lanes = FloatLanes<kLanes>;
    using Counts = IntLanes<kLanes>;
    constexpr size_t kBlock = kLanes * kRankVectors;
    // Kept in registers for the whole loop.
    sRsiChain c = chain;
    const size_t rowsPerStep = len / kBlock;
    for (size_t i = 0; i < n; i += kBlock) {
        // Loaded one vector at a time: a block copied whole goes through the stack.
        Lanes r[kRankVectors];
        Counts counts[kRankVectors] = {};
        for (size_t v = 0; v < kRankVectors; ++v)
            std::memcpy(&r[v], running + i + v * kLanes, sizeof r[v]);
        auto row = [&](size_t j) {
            for (size_t v = 0; v < kRankVectors; ++v) {
                Lanes w;
                std::memcpy(&w, window + i + j + v * kLanes, sizeof w);
                // A comparison that holds is -1 in its lane.
                counts[v] -= r[v] > w;
            }
        };
        size_t j = 0;
        for (size_t b = 0; b < kBlock; ++b) {
            for (size_t t = 0; t < rowsPerStep; ++t, ++j)
                row(j);
            c.Step(i + b);
        }
        for (; j < len; ++j)
            row(j);
        for (size_t v = 0; v < kRankVectors; ++v)
            for (size_t t = 0; t < kLanes; ++t)
                count[i + v * kLanes + t] = float(counts[v][t]);
    }
    chain = c;
}

void RankBlocks4(const float* running, const float* window, float* count, size_t n, size_t len, sRsiChain& chain)
{
    RankBlocks<4>(running, window, count, n, len, chain);
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void RankBlocks8(const float* running, const float* window, float* count, size_t n, size_t len,
                                         sRsiChain& chain)
{
    RankBlocks<8>(running, window, count, n, len, chain);
}

[[gnu::target("avx512f")]] void RankBlocks16(const float* running, const float* window, float* count, size_t n,
                                             size_t len, sRsiChain& chain)
{
    RankBlocks<16>(running, window, count, n, len, chain);
}
#endif

void RankAll(const float* running, const float* window, float* count, size_t n, size_t len, sRsiChain& chain,
             eVectorCap width)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (width == eVectorCap::Avx512 && ProcessorVectorUnits().avx512f)
        return RankBlocks16(running, window, count, n, len, chain);
    if (width != eVectorCap::Plain && ProcessorVectorUnits().avx2)
        return RankBlocks8(running, window, count, n, len, chain);
#endif
    RankBlocks4(running, window, count, n, len, chain);
}

// The change of bars [from, to) (from ≥ 1) against the bar before, 0 where that was 0, a vector
// of bars at a time: the division divides by 1 where the change is not taken.
template <size_t kLanes>
[[gnu::always_inline]] inline void ChangesOver(const float* x, size_t from, size_t to, float* change)
{
    using Lanes = FloatLanes<kLanes>;
    using Mask = IntLanes<kLanes>;
    size_t k = from;
    for (; k + kLanes <= to; k += kLanes) {
        Lanes b, c;
        std::memcpy(&b, x + k - 1, sizeof b);
        std::memcpy(&c, x + k, sizeof c);
        const Mask taken = b != 0.0f;
        const Lanes one = Lanes{} + 1.0f;
        const Lanes by = Lanes((taken & Mask(b)) | (~taken & Mask(one)));
        const Lanes q = Lanes(taken & Mask((c - b) / by));
        std::memcpy(change + k, &q, sizeof q);
    }
    for (; k < to; ++k) {
        const float b = x[k - 1], by = b != 0.0f ? b : 1.0f;
        change[k] = b != 0.0f ? (x[k] - b) / by : 0.0f;
    }
}

void ChangesOver4(const float* x, size_t from, size_t to, float* change) { ChangesOver<4>(x, from, to, change); }
#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void ChangesOver8(const float* x, size_t from, size_t to, float* change)
{
    ChangesOver<8>(x, from, to, change);
}
[[gnu::target("avx512f")]] void ChangesOver16(const float* x, size_t from, size_t to, float* change)
{
    ChangesOver<16>(x, from, to, change);
}
#endif

using ChangesOverFn = void (*)(const float*, size_t, size_t, float*);
ChangesOverFn ChangesOverFor(eVectorCap width)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (width == eVectorCap::Avx512 && ProcessorVectorUnits().avx512f)
        return ChangesOver16;
    if (width != eVectorCap::Plain && ProcessorVectorUnits().avx2)
        return ChangesOver8;
#endif
    return ChangesOver4;
}

// 100 − 100 / (rise / fall + 1) of four bars; with no fall at all (length 1, a long rise) 100
// when something rose and 0 when nothing moved.
Quad RsiOf(Quad r, Quad f)
{
    const Quad hundred = {100.0f, 100.0f, 100.0f, 100.0f};
    const Quad rsi = 100.0f - 100.0f / (r / f + 1.0f);
    const QuadMask flat = f == 0.0f, rose = r > 0.0f;
    return Quad((flat & rose & QuadMask(hundred)) | (~flat & QuadMask(rsi)));
}
} // namespace

// 1. Streak q: 0 before bar max(L2, 1); then one more up (or down) bar of the same direction,
//    restarting at ±1 on a turn, 0 on a flat bar.
// 2. Percent rank: the number of the L3 changes ending at the bar (itself included, so never
//    counted) that the running change r exceeds, over L3, × 100; r keeps its last value where
//    the previous value is 0, and a change against a previous value of 0 is 0.
// 3. (RSI(q, L2) + RSI(x, L1) + rank) / 3, each RSI as CalcRSI computes it.
void CalcConnorsRSI(FloatIn x, FloatOut out, int rsiLength, int streakLength, int rankLength, eVectorCap width)
{
    const size_t n = std::min(x.size(), out.size());
    if (n == 0 || rsiLength < 1 || streakLength < 1 || rankLength < 1)
        return;
    const size_t len = size_t(rankLength);
    // Changes ending at bar k at window[len - 1 + k]; NaN before bar 0 and after the last bar,
    // which nothing exceeds, so a short window at the start needs no test.
    // Only the ends are filled: every bar's slot is written below, and clearing megabytes cost
    // a third of the carried pass over the bars.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto window = std::make_unique_for_overwrite<float[]>(len - 1 + n + kRankBlock);
    std::fill_n(window.get(), len - 1, nan);
    std::fill_n(window.get() + len - 1 + n, kRankBlock, nan);
    float* change = window.get() + (len - 1);
    // The other lines are a chunk's: they stay in the cache from the pass that writes them to
    // the one that reads them (the whole series' lines took megabytes). Each reaches a block past
    // the chunk: the running change, the counts, the series and streak side by side from the bar
    // before the chunk (two), the RSIs' parts side by side (four).
    const size_t stride = kConnorsChunk + kRankBlock;
    std::vector<float> store(8 * stride + 2, 0.0f);
    float* running = store.data();
    float* count = running + stride;
    float* pairs = count + stride;
    float* parts = pairs + 2 * stride + 2;
    sStreak streak;
    sRsiChain chain(n, rsiLength, streakLength);
    const ChangesOverFn changesOver = ChangesOverFor(width);
    const Quad firstParts = {0.0f, 1.0f, 0.0f, 1.0f};
    const float rankLengthF = float(rankLength);
    float lastRunning = 0.0f;
    for (size_t from = 0; from < n; from += kConnorsChunk) {
        const size_t bars = std::min(kConnorsChunk, n - from), to = from + bars;
        if (from == 0)
            change[0] = 0.0f;
        changesOver(x.data(), std::max<size_t>(from, 1), to, change);
        // Where the previous value is 0 the running change keeps its last value.
        float r = lastRunning;
        for (size_t k = from; k < to; ++k) {
            r = k > 0 && x[k - 1] == 0.0f ? r : change[k];
            running[k - from] = r;
        }
        lastRunning = r;
        if (from > 0)
            std::copy_n(pairs + 2 * kConnorsChunk, 2, pairs);
        StreakPairs(x.data(), from, to, streakLength, streak, pairs + 2);
        chain.pairs = pairs;
        chain.parts = parts;
        chain.first = from;
        if (from == 0)
            std::memcpy(parts, &firstParts, sizeof firstParts);
        RankAll(running, window.get() + from, count, bars, len, chain, width);
        for (size_t i = 0; i < bars; i += 4) {
            // Four bars' parts turned into one vector of each part.
            Quad b[4];
            std::memcpy(b, parts + 4 * i, sizeof b);
            const Quad t0 = __builtin_shufflevector(b[0], b[1], 0, 4, 1, 5), t1 = __builtin_shufflevector(b[2], b[3], 0, 4, 1, 5);
            const Quad t2 = __builtin_shufflevector(b[0], b[1], 2, 6, 3, 7), t3 = __builtin_shufflevector(b[2], b[3], 2, 6, 3, 7);
            const Quad rise1 = __builtin_shufflevector(t0, t1, 0, 1, 4, 5), fall1 = __builtin_shufflevector(t0, t1, 2, 3, 6, 7);
            const Quad rise2 = __builtin_shufflevector(t2, t3, 0, 1, 4, 5), fall2 = __builtin_shufflevector(t2, t3, 2, 3, 6, 7);
            Quad counted;
            std::memcpy(&counted, count + i, sizeof counted);
            const Quad all = (RsiOf(rise2, fall2) + RsiOf(rise1, fall1) + counted / rankLengthF * 100.0f) / 3.0f;
            for (size_t t = 0; t < 4 && i + t < bars; ++t)
                out[from + i + t] = all[t];
        }
    }
}

void CalcConnorsRSI(FloatIn x, FloatOut out, int rsiLength, int streakLength, int rankLength)
{
    CalcConnorsRSI(x, out, rsiLength, streakLength, rankLength,
                   UseAvx512() ? eVectorCap::Avx512 : UseAvx2() ? eVectorCap::Avx2 : eVectorCap::Plain);
}

const sIndicatorDescriptor CConnorsRSI::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CConnorsRSI",
    .displayName = u"Connors RSI",
    .catalogue = {kCatalogueOscillators, 6, u"Connors RSI"},
    .key = u"ConnorsRSI",
    .stem = u"ConnorsRSI",
    .paramSize = sizeof(sConnorsRSIParam),
    .appearanceSize = sizeof(sLineF),
    .outputs = kConnorsOutputs,
    .ownPane = true,
    .scaleKey = u"Scale100",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kConnorsLevels,
    .valueChange = false,
    .helpContext = 119,
    .sheetCaption = u"Connors RSI",
};

CConnorsRSI::CConnorsRSI(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

// Each period 1..100000 (a rank length of 0 would divide by zero).
void CConnorsRSI::FixParams(CParamFix& fix) const
{
    sConnorsRSIParam& p = fix.Block<sConnorsRSIParam>();
    fix.Length(p.rsi, "RSI Length");
    fix.Length(p.streak, "Streak Length");
    fix.Length(p.rank, "Rank Length");
}

QString CConnorsRSI::MakeLabel() const
{
    return QStringLiteral("Periods: %1, %2, %3").arg(m_param.rsi).arg(m_param.streak).arg(m_param.rank);
}

void CConnorsRSI::Compute() { CalcConnorsRSI(SeriesInput(), Output(0), m_param.rsi, m_param.streak, m_param.rank); }

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CConnorsRSI, kh::CConnorsRSI::kTypeId);
