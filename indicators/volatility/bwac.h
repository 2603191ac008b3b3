#pragma once
// BW Accelerator (kind 26): the Awesome Oscillator less its own simple average, as a histogram in
// a pane of its own.

#include "indicators/volatility/bwhistogram.h"

namespace kh {

struct sBWACParam {
    int32_t series = 0;
    int32_t fast = 5;
    int32_t slow = 34;
    int32_t signal = 5;
};
static_assert(sizeof(sBWACParam) == 16);

class CBWAC final : public CBWHistogram {
public:
    static constexpr uint32_t kTypeId = 26;
    static const sIndicatorDescriptor kDescriptor;

    explicit CBWAC(IChartHost& host);

    const sBWACParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;

protected:
    QString MakeLabel() const override { return LengthsLabel(m_param.fast, m_param.slow); }
    void Compute() override;

private:
    sBWACParam m_param;
    sBWAppearance m_appearance;
};

} // namespace kh
