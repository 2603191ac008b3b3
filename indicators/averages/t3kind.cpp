/*
 * Builds the label and binds the blocks that T3 and T3X share.
 */
#include "indicators/averages/t3kind.h"

#include <cmath>

#include "core/kit/helpers.h"
#include "indicators/averages/blocks.h"

namespace kh {

// Construct is left to the derived constructors, since their overrides cannot be reached from
// here.
CT3Kind::CT3Kind(IChartHost& host, const sIndicatorDescriptor& descriptor)
    : CKitIndicator(host, descriptor, &m_param, &m_appearance)
{
}

QString CT3Kind::MakeLabel(const sT3Param& p)
{
    QString label = averages::MethodLabel(p.type, p.length, 5) + QLatin1String(", ") + FormatNumber(p.volumeFactor, 3);
    if (p.shift != 0)
        label += QStringLiteral(", %1").arg(p.shift);
    return label;
}

} // namespace kh
