#include "indicators/structure/qstick.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kQStickOutputs[] = {
    {u"QStick Value", offsetof(sQStickAppearance, line), eWidth::F32, CIndicator::kLine, u"QStick: ", u"Value"}};
constexpr sDefaultLevel kQStickLevels[] = {{0.0, 1.0f, 2, 0x323232}};
} // namespace

const sIndicatorDescriptor CQStick::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CQStick",
    .displayName = u"QStick",
    .catalogue = {kCatalogueOscillators, 14, u"QStick"},
    .key = u"QStick",
    .stem = u"QStick",
    .paramSize = sizeof(sQStickParam),
    .appearanceSize = sizeof(sQStickAppearance),
    .outputs = kQStickOutputs,
    .ownPane = true,
    .scaleKey = u"QStickScale100",
    .levels = kQStickLevels,
    .seriesField = -1,
    .helpContext = 135,
    .sheetCaption = u"QStick Settings",
};

void CalcQStick(std::span<const float> first, std::span<const float> second, std::span<float> out, float length,
                int type)
{
    const size_t n = std::min({first.size(), second.size(), out.size()});
    if (n == 0)
        return;
    std::vector<float> body(n);
    for (size_t i = 0; i < n; ++i)
        body[i] = first[i] - second[i];
    CalcMovingAverage(body, out.first(n), length, type, 0.0f, 0);
}

CQStick::CQStick(IChartHost& host) : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Labelled)
{
    Construct();
    SetDigits(2);  // until the source's digits are taken over
}

void CQStick::FixParams(CParamFix& fix) const
{
    // A length the average cannot take would calculate nothing and leave the old line under the
    // new label: only the exponential average takes a length below 1 (above 0). A window past
    // any chart is not taken either.
    sQStickParam& p = fix.Block<sQStickParam>();
    fix.Choice(p.type, "Type", 0, 4);
    fix.FiniteRange(p.length, "Length", p.type == 1 ? 0.0 : 1.0, kMaxKindLength);
    if (!(p.length > 0.0f))
        fix.Positive(p.length, "Length");
}

void CQStick::Compute()
{
    CalcQStick(Input(m_param.first), Input(m_param.second), Output(0), m_param.length, m_param.type);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CQStick, kh::CQStick::kTypeId);
