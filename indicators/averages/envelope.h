#pragma once
// Envelope (kind 14): two lines K per mille above and below a moving average of the input,
// over the source's pane.

#include <cstdint>

#include "indicators/averages/bollinger.h"

namespace kh {

struct sEnvelopeParam {
    int32_t series = 0;
    float length = 21.0f;
    int32_t type = 0;  // averaging method, passed to the moving average as it stands
    int32_t k = 5;     // distance in tenths of a percent
};
static_assert(sizeof(sEnvelopeParam) == 16);

class CEnvelope final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 14;
    static const sIndicatorDescriptor kDescriptor;

    explicit CEnvelope(IChartHost& host);

    const sEnvelopeParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sEnvelopeParam m_param;
    sBandsAppearance m_appearance;
};

} // namespace kh
