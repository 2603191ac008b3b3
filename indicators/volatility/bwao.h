#pragma once
// BW Awesome Oscillator (kind 25): a fast less a slow simple average of one input series (by
// default the median price), as a histogram in a pane of its own.

#include "indicators/volatility/bwhistogram.h"

namespace kh {

struct sBWAOParam {
    int32_t series = 0;
    int32_t fast = 5;
    int32_t slow = 34;
};
static_assert(sizeof(sBWAOParam) == 12);

class CBWAO final : public CBWHistogram {
public:
    static constexpr uint32_t kTypeId = 25;
    static const sIndicatorDescriptor kDescriptor;

    explicit CBWAO(IChartHost& host);

    const sBWAOParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;

protected:
    QString MakeLabel() const override { return LengthsLabel(m_param.fast, m_param.slow); }
    void Compute() override;

private:
    sBWAOParam m_param;
    sBWAppearance m_appearance;
};

} // namespace kh
