/*
 * Calculates and labels the stochastic oscillator over a 36-byte block, in which the slow flag
 * sits behind the 32 bytes of sStochParam. That split shapes the rest: the flag has its own stored
 * default, older page records stop before it, and both the label and the calculation depend on it.
 * Whatever changes the flag outside Construct therefore has to rebuild the label.
 */
#include "indicators/oscillators/stochastic.h"

#include <QIODevice>

#include "chart/model/charthost.h"
#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
// The order is the output index: Compute writes %K to Output(0) and %D to Output(1).
constexpr sOutputLine kOutputs[] = {
    {u"%K value", 12, eWidth::I32, CIndicator::kLine, u"Stoch [%K]: ", u"%K"},
    {u"%D value", 32, eWidth::I32, CIndicator::kLine, u"Stoch [%D]: ", u"%D"},
};
} // namespace

const sIndicatorDescriptor CStochastic::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CStochastic",
    .displayName = u"Stochastic",
    .catalogue = {kCatalogueOscillators, 20, u"Stochastic (Fast/Slow)"},
    .key = u"Stochastic",
    .stem = u"Stoch",
    .paramSize = sizeof(sStochBlock),
    .appearanceSize = sizeof(sStochAppearance),
    .outputs = kOutputs,
    .ownPane = true,
    .scaleKey = u"Scale100",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kQuarterLevels,
    .sheetCaption = u"Stochastic (Fast/Slow) Settings",
};

CStochastic::CStochastic(IChartHost& host) : COscillatorKind(host, kDescriptor, &m_block, &m_appearance, {})
{
    // Construct is called here because m_block and m_appearance get their initial values only
    // after the base constructor has returned.
    Construct();
    int32_t slow = m_block.slow;
    // The flag changes only when a stored default was read, and the label is rebuilt afterwards
    // because it shows the slowing only in the slow form.
    if (ReadDefaultLeading(host, QStringLiteral("StochParamSlow"), &slow, sizeof slow))
        m_block.slow = slow;
    RebuildLabel();
}

void CStochastic::SetSlow(bool slow)
{
    m_block.slow = slow ? 1 : 0;
    RebuildLabel();
}

void CStochastic::FixParams(CParamFix& fix) const
{
    sStochParam& p = fix.Block<sStochParam>();
    fix.Length(p.k, "%K Periods");
    fix.Length(p.d, "%D Periods");
    fix.Length(p.slowing, "Slowing");
}

QString CStochastic::GetDisplayName() const
{
    return (m_block.slow ? QStringLiteral("Slow Stochastic / ") : QStringLiteral("Fast Stochastic / ")) + GetTitle();
}

QString CStochastic::MakeLabel() const
{
    const sStochParam& p = m_block.param;
    QString label = p.calculation == 1 ? QStringLiteral("Modif: ") : QStringLiteral("Simple: ");
    // With the initial parameters this gives "Simple: 8, 3", and "Simple: 8, 3, 3" once slow is
    // set.
    label += QStringLiteral("%1, %2").arg(p.k).arg(p.d);
    if (m_block.slow)
        label += QStringLiteral(", %1").arg(p.slowing);
    return label;
}

void CStochastic::Compute()
{
    const sStochParam& p = m_block.param;
    // The slowing is passed in the fast form too; the last argument tells the kernel which form is
    // wanted.
    CalcStochastic(Input(p.high), Input(p.low), SeriesInput(), Output(0), Output(1), p.k, p.d, p.slowing, p.calculation,
                   m_block.slow != 0);
}

bool CStochastic::ReadParamRecord(QIODevice& file, int version, std::span<uint8_t> block)
{
    if (version >= kSlowFlagVersion)
        return CKitIndicator::ReadParamRecord(file, version, block);
    // Older records end before the slow flag, which keeps its value.
    return CKitIndicator::ReadParamRecord(file, version, block.first(sizeof(sStochParam)));
}

void CStochastic::WriteParamDefault(std::span<const uint8_t> block) const
{
    // The two parts are stored apart, so the constructor can read the flag by its own name.
    const sStochBlock b = BlockOf<sStochBlock>(block);
    Host().WriteDefaultValue(QStringLiteral("StochParam"), &b.param, sizeof b.param);
    Host().WriteDefaultValue(QStringLiteral("StochParamSlow"), &b.slow, sizeof b.slow);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CStochastic, kh::CStochastic::kTypeId);
