#pragma once
// STC, Schaff Trend Cycle (kind 41): a fast-minus-slow exponential MACD passed twice through a
// stochastic over the cycle length, each pass smoothed by half steps.

#include <cstdint>

#include "indicators/oscillators/oscillatorbase.h"

namespace kh {

struct sSTCParam {
    int32_t series = 3;
    int32_t fast = 23;
    int32_t slow = 50;
    int32_t cycle = 10;
};
static_assert(sizeof(sSTCParam) == 16);

struct sSTCAppearance {
    int32_t flag0 = 1;
    int32_t carried4 = 0;
    int32_t flag8 = 1;
    sLineI line{1, 0xF0F0F0, 0, 1, 0xDC0000};
    sLineI level[3] = {{0, 0, 2, 1, 0x0000DC}, {0, 0, 2, 1, 0xFFFFFF}, {0, 0, 2, 1, 0xDC0000}};
    float levelValue[3] = {75.0f, 50.0f, 25.0f};
};
static_assert(sizeof(sSTCAppearance) == 104);

void CalcSTC(std::span<const float> x, std::span<float> out, const sSTCParam& p);

class CSTC final : public COscillatorKind {
public:
    static constexpr uint32_t kTypeId = 41;
    static const sIndicatorDescriptor kDescriptor;

    explicit CSTC(IChartHost& host);

    const sSTCParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;

protected:
    QString MakeLabel() const override;
    void Compute() override { CalcSTC(SeriesInput(), Output(0), m_param); }

private:
    sSTCParam m_param{};
    sSTCAppearance m_appearance{};
};

} // namespace kh
