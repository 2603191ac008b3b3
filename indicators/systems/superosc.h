#pragma once
// Super Oscillator (kind 101): three lines, Fast, Medium and Slow, each the input's distance from
// its simple moving average over Length 1, 2 and 3 (a detrended oscillator), in a pane of its
// own. Its reference values are none (0), so it draws neither corner numbers nor ticks.

#include <cstdint>
#include <span>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sSuperOscParam {
    int32_t series = 5;  // "Middle (HL/2)"
    int32_t further = 3;  // not read; kept in the record
    int32_t length1 = 25;
    int32_t length2 = 100;
    int32_t length3 = 500;
};
static_assert(sizeof(sSuperOscParam) == 20);

struct sSuperOscAppearance {
    sLineF fast{1, 0xF0F0F0, 0, 1.0f, 0xE16941};
    sLineF medium{1, 0xF0F0F0, 0, 2.0f, 0x3C14DC};
    sLineF slow{1, 0xF0F0F0, 0, 2.0f, 0x008000};
    int32_t reserved[3] = {0, 0, 0};  // not read; travel with the block
};
static_assert(sizeof(sSuperOscAppearance) == 72);

// x[i] − the simple average of the last `length` values of x (fewer at the start); all 0 when
// the length is below 1.
void CalcDetrended(std::span<const float> x, int length, std::span<float> y);

class CSuperOsc final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 101;
    static const sIndicatorDescriptor kDescriptor;

    explicit CSuperOsc(IChartHost& host);

    const sSuperOscParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sSuperOscParam m_param;
    sSuperOscAppearance m_appearance;
};

} // namespace kh
