#include "indicators/macd/connorsrsi.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "chart/model/kinds.h"
#include "core/kit/vectorwidth.h"

namespace kh {

namespace {
constexpr sOutputLine kConnorsOutputs[] = {{u"Value", 0, eWidth::F32, CIndicator::kLine, u"ConnorsRSI: ", u"Value"}};
constexpr sDefaultLevel kConnorsLevels[] = {{80.0, 1.0f, 2, 0xC80000}, {50.0, 1.0f, 2, 0x323232}, {20.0, 1.0f, 2, 0x0000C8}};

// The ranks in blocks of bars side by side: lane t counts the window of bar i + t, so a block's
// comparisons are whole vector compares with no sum across lanes (a rank is a count, so any
// grouping gives the same value). Written with explicit vectors: left to itself the compiler
// vectorises along the window instead and keeps the sums on the stack. Vectors of four are
// what the build's SSE2 holds; where the processor has AVX2 or AVX-512 the same loop runs with
// vectors of eight or sixteen, a half or a quarter of the instructions per bar.
template <size_t kLanes>
struct sRankVectors;
template <>
struct sRankVectors<4> {
    using Lanes = float __attribute__((vector_size(16)));
    using Counts = int __attribute__((vector_size(16)));
};
template <>
struct sRankVectors<8> {
    using Lanes = float __attribute__((vector_size(32)));
    using Counts = int __attribute__((vector_size(32)));
};
template <>
struct sRankVectors<16> {
    using Lanes = float __attribute__((vector_size(64)));
    using Counts = int __attribute__((vector_size(64)));
};
constexpr size_t kRankVectors = 4, kRankBlock = 16 * kRankVectors;

// The counts of bars 0..n-1: `window` holds the change ending at bar k at [len - 1 + k], NaN
// before bar 0 and for a block past the last bar; `running` and `count` reach a block past it.
template <size_t kLanes>
[[gnu::always_inline]] inline void RankBlocks(const float* running, const float* window, float* count, size_t n,
                                              size_t len)
{
    using Lanes = typename sRankVectors<kLanes>::Lanes;
    using Counts = typename sRankVectors<kLanes>::Counts;
    for (size_t i = 0; i < n; i += kLanes * kRankVectors) {
        // Loaded one vector at a time: a block copied whole goes through the stack.
        Lanes r[kRankVectors];
        Counts counts[kRankVectors] = {};
        for (size_t v = 0; v < kRankVectors; ++v)
            std::memcpy(&r[v], running + i + v * kLanes, sizeof r[v]);
        for (size_t j = 0; j < len; ++j) {
            for (size_t v = 0; v < kRankVectors; ++v) {
                Lanes w;
                std::memcpy(&w, window + i + j + v * kLanes, sizeof w);
                // A comparison that holds is -1 in its lane.
                counts[v] -= r[v] > w;
            }
        }
        for (size_t v = 0; v < kRankVectors; ++v)
            for (size_t t = 0; t < kLanes; ++t)
                count[i + v * kLanes + t] = float(counts[v][t]);
    }
}

void RankBlocks4(const float* running, const float* window, float* count, size_t n, size_t len)
{
    RankBlocks<4>(running, window, count, n, len);
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void RankBlocks8(const float* running, const float* window, float* count, size_t n, size_t len)
{
    RankBlocks<8>(running, window, count, n, len);
}

[[gnu::target("avx512f")]] void RankBlocks16(const float* running, const float* window, float* count, size_t n,
                                             size_t len)
{
    RankBlocks<16>(running, window, count, n, len);
}

void RankAll(const float* running, const float* window, float* count, size_t n, size_t len)
{
    static const auto blocks = UseAvx512() ? RankBlocks16 : UseAvx2() ? RankBlocks8 : RankBlocks4;
    blocks(running, window, count, n, len);
}
#else
void RankAll(const float* running, const float* window, float* count, size_t n, size_t len)
{
    RankBlocks4(running, window, count, n, len);
}
#endif

// The two RSIs carry four recurrences (rise and fall of each) whose divisions are serial: side
// by side in one vector they cost one division a bar instead of four. Their values follow in a
// loop over four bars at a time.
using Quad = float __attribute__((vector_size(16)));
using QuadMask = int __attribute__((vector_size(16)));

// The rise and fall of the series' RSI and of the streak's for each bar; bar 0 has no RSI: 0,
// which a rise of 0 over a fall of 1 gives.
void RsiParts(const float* x, size_t n, int rsiLength, int streakLength, float* rise1, float* fall1, float* rise2,
              float* fall2)
{
    const float l1 = float(rsiLength), l2 = float(streakLength);
    const Quad keep = {l1 - 1.0f, l1 - 1.0f, l2 - 1.0f, l2 - 1.0f}, length = {l1, l1, l2, l2};
    Quad carried = {0.0f, 0.00001f, 0.0f, 0.00001f};
    rise1[0] = rise2[0] = 0.0f;
    fall1[0] = fall2[0] = 1.0f;
    float prevQ = 0.0f;
    int run = 0, last = 0;
    for (size_t i = 1; i < n; ++i) {
        // The streak: the bar's direction times the run of bars in it, the run kept by a mask
        // (a branch on the data would miss about half the time).
        const float c = x[i], p = x[i - 1];
        float q = 0.0f;
        if (i >= size_t(streakLength)) {
            const int direction = int(c > p) - int(c < p);
            run = (run & -int(direction == last)) + 1;
            last = direction;
            q = float(direction * run);
        }
        // Single precision in the order charts have always shown: the side that did not move
        // gets 0 added and taken away, which leaves it as it was.
        const int up1 = -int(c > p), up2 = -int(q > prevQ);
        const QuadMask side = {up1, ~up1, up2, ~up2};
        const Quad now = {c, p, q, prevQ}, before = {p, c, prevQ, q};
        carried = (carried * keep + Quad(QuadMask(now) & side) - Quad(QuadMask(before) & side)) / length;
        prevQ = q;
        rise1[i] = carried[0];
        fall1[i] = carried[1];
        rise2[i] = carried[2];
        fall2[i] = carried[3];
    }
}

// 100 − 100 / (rise / fall + 1) of four bars; with no fall at all (length 1, a long rise) 100
// when something rose and 0 when nothing moved.
Quad RsiOf(const float* rise, const float* fall)
{
    Quad r, f;
    std::memcpy(&r, rise, sizeof r);
    std::memcpy(&f, fall, sizeof f);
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
void CalcConnorsRSI(FloatIn x, FloatOut out, int rsiLength, int streakLength, int rankLength)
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
    // Six lines, each a block past the last bar (0 there): the running change, the counts, the
    // RSIs' parts.
    const size_t stride = n + kRankBlock;
    const auto store = std::make_unique_for_overwrite<float[]>(6 * stride);
    for (size_t line = 0; line < 6; ++line)
        std::fill_n(store.get() + line * stride + n, kRankBlock, 0.0f);
    float* running = store.get();
    float* count = running + stride;
    float* change = window.get() + (len - 1);
    change[0] = 0.0f;
    for (size_t k = 1; k < n; ++k) {
        // Divides by 1 where the change is not taken, so the loop runs in vector registers.
        const float b = x[k - 1], by = b != 0.0f ? b : 1.0f;
        change[k] = b != 0.0f ? (x[k] - b) / by : 0.0f;
    }
    // Where the previous value is 0 the running change keeps its last value.
    std::copy_n(change, n, running);
    for (size_t i = 1; i < n; ++i)
        if (x[i - 1] == 0.0f)
            running[i] = running[i - 1];
    RankAll(running, window.get(), count, n, len);
    float* rise1 = count + stride;
    float* fall1 = rise1 + stride;
    float* rise2 = fall1 + stride;
    float* fall2 = rise2 + stride;
    RsiParts(x.data(), n, rsiLength, streakLength, rise1, fall1, rise2, fall2);
    const float rankLengthF = float(rankLength);
    for (size_t i = 0; i < n; i += 4) {
        Quad counted;
        std::memcpy(&counted, count + i, sizeof counted);
        const Quad all =
            (RsiOf(rise2 + i, fall2 + i) + RsiOf(rise1 + i, fall1 + i) + counted / rankLengthF * 100.0f) / 3.0f;
        for (size_t t = 0; t < 4 && i + t < n; ++t)
            out[i + t] = all[t];
    }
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
