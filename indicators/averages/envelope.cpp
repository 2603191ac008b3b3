#include "indicators/averages/envelope.h"

#include <algorithm>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "indicators/averages/blocks.h"

namespace kh {

namespace {
constexpr sOutputLine kEnvelopeOutputs[] = {
    {u"Upper Line", 0, eWidth::I32, CIndicator::kLine, nullptr, u"Upper"},
    {u"Lower Line", 20, eWidth::I32, CIndicator::kLine, u"Env [L]: ", u"Lower", true, 0},
};
} // namespace

const sIndicatorDescriptor CEnvelope::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CEnvelope",
    .displayName = u"Envelope",
    .catalogue = {kCatalogueTrend, 8, u"Envelope"},
    .key = u"Envelope",
    .stem = u"Envelope",
    .paramSize = sizeof(sEnvelopeParam),
    .appearanceSize = sizeof(sBandsAppearance),
    .outputs = kEnvelopeOutputs,
    .valueChange = false,
    .sheetCaption = u"Envelope Settings",
};

CEnvelope::CEnvelope(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

// The weighted and least-squares averages run over L bars at every bar.
void CEnvelope::FixParams(CParamFix& fix) const
{
    fix.FiniteRange(fix.Block<sEnvelopeParam>().length, "Length", -kMaxKindLength, kMaxKindLength);
}

QString CEnvelope::MakeLabel() const { return averages::MethodLabel(m_param.type, m_param.length, 2); }

void CEnvelope::Compute()
{
    const std::span<const float> x = SeriesInput();
    if (x.empty() || !(m_param.length > 0.0f))
        return;
    std::span<float> upper = Output(0), lower = Output(1);
    // The average is built in the upper line and scaled in place: cleared first, so a method
    // the average does not know gives zeros instead of scaling the last result again.
    std::fill(upper.begin(), upper.end(), 0.0f);
    CalcMovingAverage(x, upper, m_param.length, m_param.type, 0.0f, 0);
    const float k = float(m_param.k) / 1000.0f;
    const size_t n = std::min({x.size(), upper.size(), lower.size()});
    for (size_t i = 0; i < n; ++i) {
        lower[i] = (1.0f - k) * upper[i];
        upper[i] = (1.0f + k) * upper[i];
    }
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CEnvelope, kh::CEnvelope::kTypeId);
