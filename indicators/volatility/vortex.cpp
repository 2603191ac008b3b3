#include "indicators/volatility/vortex.h"

#include <cmath>
#include <cstddef>

#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kVortexOutputs[] = {
    {u"VI+Sum/Rge", offsetof(sVortexAppearance, plus), eWidth::I32, CIndicator::kLine, u"VI+Sum/Rge: ", u"%K"},
    {u"VI-Sum/Rge", offsetof(sVortexAppearance, minus), eWidth::I32, CIndicator::kLine, u"VI-Sum/Rge: ", u"%D"},
};
} // namespace

const sIndicatorDescriptor CVortex::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CVortex",
    .displayName = u"Vortex",
    .key = u"Vortex",
    .stem = u"Vortex",
    .paramSize = sizeof(sVortexParam),
    .appearanceSize = sizeof(sVortexAppearance),
    .outputs = kVortexOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleVortex",
    .digitsFromSource = false,
    .digits = 3,
    .sheetCaption = u"Vortex Settings",
};

void CalcVortex(std::span<const float> reference, std::span<const float> high, std::span<const float> low,
                std::span<float> plus, std::span<float> minus, int period, std::vector<float>& work)
{
    const size_t n = std::min({reference.size(), high.size(), low.size(), plus.size(), minus.size()});
    if (n == 0 || period < 0)
        return;
    work.assign(3 * n, 0.0f);
    float* vmp = work.data();
    float* vmm = vmp + n;
    float* tr = vmm + n;
    plus[0] = minus[0] = 0;
    const size_t p = size_t(period);
    float sp = 0, sm = 0, st = 0;
    for (size_t i = 1; i < n; ++i) {
        vmp[i] = std::fabs(high[i] - low[i - 1]);
        vmm[i] = std::fabs(low[i] - high[i - 1]);
        tr[i] = std::max(high[i], reference[i - 1]) - std::min(low[i], reference[i - 1]);
        sp += vmp[i];
        sm += vmm[i];
        st += tr[i];
        if (i >= p) {
            sp -= vmp[i - p];
            sm -= vmm[i - p];
            st -= tr[i - p];
        }
        if (st == 0) {
            plus[i] = minus[i] = 0;
        } else {
            plus[i] = sp / st;
            minus[i] = sm / st;
        }
    }
}

CVortex::CVortex(IChartHost& host) : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Labelled)
{
    Construct();
}

void CVortex::FixParams(CParamFix& fix) const
{
    fix.Length(fix.Block<sVortexParam>().period, "Period", 0);
}

void CVortex::Compute()
{
    CalcVortex(SeriesInput(), Input(m_param.high), Input(m_param.low), Output(0), Output(1), m_param.period, m_work);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CVortex, kh::CVortex::kTypeId);
