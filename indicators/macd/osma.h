#pragma once
// OsMA (kind 35): a MACD line less its signal line, simple or exponential, in a pane of its own
// with a level at 0.

#include <cstdint>

#include "indicators/macd/ratiokind.h"

namespace kh {

struct sOsMAParam {
    int32_t series = 0;
    int32_t fast = 13;
    int32_t slow = 26;
    int32_t signal = 9;
    int32_t type = 0;  // 0 simple, 1 exponential
};
static_assert(sizeof(sOsMAParam) == 20);

// Only the line record is drawn and edited; the rest is carried.
struct sOsMAAppearance {
    int32_t reserved[2] = {1, 1};
    sLineI line{1, 0xF0F0F0, 0, 1, 0xDC0000};
    int32_t trail[4] = {0, 0, 2, 1};
    COLORREF trailColour = 0xDCDCDC;
    int32_t trailValue = 0;
};
static_assert(sizeof(sOsMAAppearance) == 52);

class COsMA final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 35;
    static const sIndicatorDescriptor kDescriptor;

    explicit COsMA(IChartHost& host);

    const sOsMAParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    bool HasSourceConditions() const override { return false; }
    COLORREF GetColor() const override { return kNoColor; }

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sOsMAParam m_param;
    sOsMAAppearance m_appearance;
};

} // namespace kh
