#pragma once
// SMI, Stochastic Momentum Index (kind 55): the close's distance from the midpoint of the
// recent range, doubly smoothed, over half the doubly smoothed range, with a signal line.

#include <cstdint>

#include "indicators/oscillators/oscillatorbase.h"
#include "indicators/oscillators/stochblocks.h"

namespace kh {

struct sSMIParam {
    int32_t series = 0;
    int32_t high = 1;
    int32_t low = 2;
    int32_t k = 13;
    int32_t smoothing1 = 25;
    int32_t smoothing2 = 5;
    int32_t d = 5;
    int32_t carried = 0;
};
static_assert(sizeof(sSMIParam) == 32);

class CSMI final : public COscillatorKind {
public:
    static constexpr uint32_t kTypeId = 55;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sStochAppearance kAppearanceDefaults{{1, 1, 1},
                                                          {1, 0xF0F0F0, 0, 1, 0xDC0000},
                                                          {1, 0xF0F0F0, 0, 1, 0x0000DC},
                                                          {{0, 0, 2, 1, 0x0000DC}, {0, 0, 2, 1, 0xFFFFFF}, {0, 0, 2, 1, 0xDC0000}},
                                                          {40.0f, 0.0f, -40.0f}};

    explicit CSMI(IChartHost& host);

    const sSMIParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sSMIParam m_param{};
    sStochAppearance m_appearance = kAppearanceDefaults;
};

} // namespace kh
