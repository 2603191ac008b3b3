#pragma once
// Connors RSI (kind 92): the mean of the RSI of one input series, the RSI of its up/down streak
// and the percent rank of the latest one-bar change, 0..100, on the shared 0-100 scale.

#include <cstdint>

#include "chart/model/kernels.h"
#include "core/kit/vectorwidth.h"
#include "indicators/kit/kitindicator.h"

namespace kh {

struct sConnorsRSIParam {
    int32_t series = 0;
    int32_t rsi = 3;
    int32_t streak = 2;
    int32_t rank = 100;
};
static_assert(sizeof(sConnorsRSIParam) == 16);

// The three parts averaged; see the kind. Periods below 1 write nothing. At the width
// KH_VECTOR_WIDTH leaves, or at most `width`: every width gives the same bits.
void CalcConnorsRSI(FloatIn x, FloatOut out, int rsiLength, int streakLength, int rankLength);
void CalcConnorsRSI(FloatIn x, FloatOut out, int rsiLength, int streakLength, int rankLength, eVectorCap width);

class CConnorsRSI final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 92;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sLineF kAppearanceDefaults{1, 0xF0F0F0, 0, 1.0f, 0xDC0000};

    explicit CConnorsRSI(IChartHost& host);

    const sConnorsRSIParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    bool HasSourceConditions() const override { return false; }

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sConnorsRSIParam m_param;
    sLineF m_appearance = kAppearanceDefaults;
};

} // namespace kh
