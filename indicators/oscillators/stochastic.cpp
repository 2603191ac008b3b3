#include "indicators/oscillators/stochastic.h"

#include <QIODevice>

#include "chart/model/charthost.h"
#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kOutputs[] = {
    {u"%K value", 12, eWidth::I32, CIndicator::kLine, u"Stoch [%K]: ", u"%K"},
    {u"%D value", 32, eWidth::I32, CIndicator::kLine, u"Stoch [%D]: ", u"%D"},
};
} // namespace

const sIndicatorDescriptor CStochastic::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CStochastic",
    .displayName = u"Stochastic",
    .key = u"Stochastic",
    .stem = u"Stoch",
    .paramSize = sizeof(sStochParam),
    .appearanceSize = sizeof(sStochAppearance),
    .outputs = kOutputs,
    .ownPane = true,
    .scaleKey = u"Scale100",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kQuarterLevels,
    .sheetCaption = u"Stochastic (Fast/Slow) Settings",
};

CStochastic::CStochastic(IChartHost& host) : COscillatorKind(host, kDescriptor, &m_param, &m_appearance, {})
{
    Construct();
    int32_t slow = m_slow;
    if (ReadDefaultLeading(host, QStringLiteral("StochParamSlow"), &slow, sizeof slow))
        m_slow = slow;
    RebuildLabel();
}

void CStochastic::SetSlow(bool slow)
{
    m_slow = slow ? 1 : 0;
    RebuildLabel();
}

bool CStochastic::CheckParams(std::span<const uint8_t> block) const
{
    const sStochParam p = BlockOf<sStochParam>(block);
    return LengthAllowed(p.k) && LengthAllowed(p.d) && LengthAllowed(p.slowing);
}

QString CStochastic::GetDisplayName() const
{
    return (m_slow ? QStringLiteral("Slow Stochastic / ") : QStringLiteral("Fast Stochastic / ")) + GetTitle();
}

QString CStochastic::MakeLabel() const
{
    QString label = m_param.calculation == 1 ? QStringLiteral("Modif: ") : QStringLiteral("Simple: ");
    label += QStringLiteral("%1, %2").arg(m_param.k).arg(m_param.d);
    if (m_slow)
        label += QStringLiteral(", %1").arg(m_param.slowing);
    return label;
}

void CStochastic::Compute()
{
    CalcStochastic(Input(m_param.high), Input(m_param.low), SeriesInput(), Output(0), Output(1), m_param.k, m_param.d,
                   m_param.slowing, m_param.calculation, m_slow != 0);
}

bool CStochastic::Save(QIODevice& file) const
{
    return CKitIndicator::Save(file) &&
           file.write(reinterpret_cast<const char*>(&m_slow), sizeof m_slow) == qint64(sizeof m_slow);
}

bool CStochastic::ReadParamRecord(QIODevice& file, int version, std::span<uint8_t> block)
{
    m_loadedSlow = m_slow;
    if (!CKitIndicator::ReadParamRecord(file, version, block))
        return false;
    if (version < kSlowFlagVersion)
        return true;
    int32_t slow = 0;
    if (file.read(reinterpret_cast<char*>(&slow), sizeof slow) != qint64(sizeof slow))
        return false;
    m_loadedSlow = slow;
    return true;
}

bool CStochastic::Load(QIODevice& file, int version)
{
    if (!CKitIndicator::Load(file, version))
        return false;
    m_slow = m_loadedSlow;
    RebuildLabel();
    return true;
}

void CStochastic::WriteSlowDefault(int32_t slow) const
{
    Host().WriteDefaultValue(QStringLiteral("StochParamSlow"), &slow, sizeof slow);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CStochastic, kh::CStochastic::kTypeId);
