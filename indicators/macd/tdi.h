#pragma once
// TDI (kind 42): the one-bar percentage change of a triple exponential average of one input
// series, in a pane of its own with a level at 0.

#include "indicators/macd/triplekind.h"

namespace kh {

class CTDI final : public CTripleKind {
public:
    static constexpr uint32_t kTypeId = 42;
    static const sIndicatorDescriptor kDescriptor;

    explicit CTDI(IChartHost& host);

protected:
    QString MakeLabel() const override { return QStringLiteral("Len: ") + FormatNumber(m_param.length, 3); }
};

} // namespace kh
