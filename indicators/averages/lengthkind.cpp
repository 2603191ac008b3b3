/*
 * Carries the shared behaviour of kinds set by a series and a whole-number length. The shape given
 * to the constructor later steers the length check, the label and the width upgrade.
 */
#include "indicators/averages/lengthkind.h"

#include <cstring>

#include "indicators/averages/blocks.h"

namespace kh {

CLengthKind::CLengthKind(IChartHost& host, const sIndicatorDescriptor& descriptor, sLengthParam param,
                         const void* line, sShape shape)
    : CKitIndicator(host, descriptor, &m_param, m_appearance), m_param(param), m_shape(shape)
{
    // Exactly 20 bytes are read, whatever the record's type. The copy waits for the body because
    // the array is zeroed after the base constructor has run.
    std::memcpy(m_appearance, line, sizeof m_appearance);
}

void CLengthKind::FixParams(CParamFix& fix) const
{
    fix.Length(fix.Block<sLengthParam>().length, "Length", m_shape.minLength);
}

void CLengthKind::UpgradeAppearance(int version, std::vector<uint8_t>& block)
{
    if (m_shape.intWidthBefore > 0)
        averages::UpgradeIntWidth(version, m_shape.intWidthBefore, block, 0);
}

QString CLengthKind::MakeLabel() const { return QLatin1String(m_shape.labelPrefix) + QString::number(m_param.length); }

} // namespace kh
