#include "indicators/macd/connorsrsi.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kConnorsOutputs[] = {{u"Value", 0, eWidth::F32, CIndicator::kLine, u"ConnorsRSI: ", u"Value"}};
constexpr sDefaultLevel kConnorsLevels[] = {{80.0, 1.0f, 2, 0xC80000}, {50.0, 1.0f, 2, 0x323232}, {20.0, 1.0f, 2, 0x0000C8}};

// Bars ranked side by side: lane t counts the window of bar i + t, so a block's comparisons
// are whole vector compares with no sum across lanes. Written with vectors of four (what the
// build's SSE2 holds): left to itself the compiler vectorises along the window instead and
// keeps 16 sums on the stack.
using Lanes = float __attribute__((vector_size(16)));
using Counts = int __attribute__((vector_size(16)));
constexpr size_t kLanes = 4, kRankVectors = 4, kRankBlock = kLanes * kRankVectors;

Lanes LoadLanes(const float* at)
{
    Lanes v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
} // namespace

// 1. Streak q: 0 before bar max(L2, 1); then one more up (or down) bar of the same direction,
//    restarting at ±1 on a turn, 0 on a flat bar.
// 2. Percent rank: the number of the L3 changes ending at the bar (itself included, so never
//    counted) that the running change r exceeds, over L3, × 100; r keeps its last value where
//    the previous value is 0, and a change against a previous value of 0 is 0.
// 3. (RSI(q, L2) + RSI(x, L1) + rank) / 3.
void CalcConnorsRSI(FloatIn x, FloatOut out, int rsiLength, int streakLength, int rankLength)
{
    const size_t n = std::min(x.size(), out.size());
    if (n == 0 || rsiLength < 1 || streakLength < 1 || rankLength < 1)
        return;
    const size_t len = size_t(rankLength);
    std::vector<float> q(n, 0.0f), s(n + kRankBlock), p(n), u(n);
    // Changes ending at bar k at window[len - 1 + k]; NaN before bar 0 and after the last bar,
    // which nothing exceeds, so a short window at the start needs no test.
    std::vector<float> window(len - 1 + n + kRankBlock, std::numeric_limits<float>::quiet_NaN());
    std::vector<float> running(n + kRankBlock, 0.0f);
    // The streak as the bar's direction times the run of bars in it, the run kept by a mask: a
    // branch on the data would miss about half the time.
    int run = 0, last = 0;
    for (size_t i = size_t(streakLength); i < n; ++i) {
        const int direction = int(x[i] > x[i - 1]) - int(x[i] < x[i - 1]);
        run = (run & -int(direction == last)) + 1;
        last = direction;
        q[i] = float(direction * run);
    }
    float* change = window.data() + (len - 1);
    change[0] = 0.0f;
    for (size_t k = 1; k < n; ++k) {
        // Divides by 1 where the change is not taken, so the loop runs in vector registers.
        const float b = x[k - 1], by = b != 0.0f ? b : 1.0f;
        change[k] = b != 0.0f ? (x[k] - b) / by : 0.0f;
    }
    for (size_t i = 1; i < n; ++i)
        running[i] = x[i - 1] != 0.0f ? change[i] : running[i - 1];
    for (size_t i = 0; i < n; i += kRankBlock) {
        Lanes r[kRankVectors];
        Counts count[kRankVectors] = {};
        for (size_t v = 0; v < kRankVectors; ++v)
            r[v] = LoadLanes(running.data() + i + v * kLanes);
        for (size_t j = 0; j < len; ++j) {
            const float* w = window.data() + i + j;
            // A comparison that holds is -1 in its lane.
            for (size_t v = 0; v < kRankVectors; ++v)
                count[v] -= r[v] > LoadLanes(w + v * kLanes);
        }
        for (size_t t = 0; t < kRankBlock; ++t)
            s[i + t] = float(count[t / kLanes][t % kLanes]) / float(rankLength) * 100.0f;
    }
    CalcRSIPair(x.first(n), q, p, u, float(rsiLength), float(streakLength));
    for (size_t i = 0; i < n; ++i)
        out[i] = (u[i] + p[i] + s[i]) / 3.0f;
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
