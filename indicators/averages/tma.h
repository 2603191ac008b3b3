#pragma once
// TMA, Triangular Moving Average (kind 79): an average of an average whose lengths split the
// period in halves, over the source's pane.

#include <cstdint>
#include <vector>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sTMAParam {
    int32_t series = 0;
    int32_t period = 12;
    int32_t method = 0;  // of both averages, as the moving average numbers them
};
static_assert(sizeof(sTMAParam) == 12);

class CTMA final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 79;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sLineF kAppearanceDefaults{1, 0xF0F0F0, 0, 1.0f, 0xDC0000};

    explicit CTMA(IChartHost& host);

    const sTMAParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;

protected:
    QString MakeLabel() const override { return QStringLiteral("Length: %1").arg(m_param.period); }
    void Compute() override;

private:
    sTMAParam m_param;
    sLineF m_appearance = kAppearanceDefaults;
    std::vector<float> m_first;  // the first average, kept between calculations
};

} // namespace kh
