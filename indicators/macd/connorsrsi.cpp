#include "indicators/macd/connorsrsi.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "chart/model/kinds.h"
#include "indicators/macd/rsicalc.h"

namespace kh {

namespace {
constexpr sOutputLine kConnorsOutputs[] = {{u"Value", 0, eWidth::F32, CIndicator::kLine, u"ConnorsRSI: ", u"Value"}};
constexpr sDefaultLevel kConnorsLevels[] = {{80.0, 1.0f, 2, 0xC80000}, {50.0, 1.0f, 2, 0x323232}, {20.0, 1.0f, 2, 0x0000C8}};

// The one-bar change at k; 0 at bar 0 and against a previous value of 0.
float Change(FloatIn x, size_t k) { return k > 0 && x[k - 1] != 0.0f ? (x[k] - x[k - 1]) / x[k - 1] : 0.0f; }
} // namespace

// 1. Streak q: 0 before bar max(L2, 1); then one more up (or down) bar of the same direction,
//    restarting at ±1 on a turn, 0 on a flat bar.
// 2. Percent rank: the number of the L3 changes ending at the bar (itself included, so never
//    counted) that the running change r exceeds, over L3, × 100; r keeps its last value where
//    the previous value is 0.
// 3. (RSI(q, L2) + RSI(x, L1) + rank) / 3.
void CalcConnorsRSI(FloatIn x, FloatOut out, int rsiLength, int streakLength, int rankLength)
{
    const size_t n = std::min(x.size(), out.size());
    if (n == 0 || rsiLength < 1 || streakLength < 1 || rankLength < 1)
        return;
    std::vector<float> q(n, 0.0f), s(n), p(n), u(n);
    for (size_t i = size_t(std::max(streakLength, 1)); i < n; ++i) {
        if (x[i] > x[i - 1])
            q[i] = q[i - 1] >= 0 ? q[i - 1] + 1 : 1;
        else if (x[i] < x[i - 1])
            q[i] = q[i - 1] <= 0 ? q[i - 1] - 1 : -1;
    }
    // The changes once, then only comparisons in the window.
    std::vector<float> change(n);
    for (size_t k = 0; k < n; ++k)
        change[k] = Change(x, k);
    float r = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && x[i - 1] != 0.0f)
            r = change[i];
        int count = 0;
        const size_t from = i + 1 - std::min(size_t(rankLength), i + 1);
        for (size_t k = from; k <= i; ++k)
            count += r > change[k] ? 1 : 0;
        s[i] = float(count) / float(rankLength) * 100.0f;
    }
    CalcRSIValues(x.first(n), p, float(rsiLength));
    CalcRSIValues(q, u, float(streakLength));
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
