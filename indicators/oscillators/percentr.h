#pragma once
// Williams %R (kind 6): where the input lies in the high-low range of the last n bars, 0..100.

#include <cstdint>

#include "indicators/oscillators/oscillatorbase.h"

namespace kh {

struct sPercentRParam {
    int32_t series = 0;
    int32_t high = 1;
    int32_t low = 2;
    int32_t period = 10;
};
static_assert(sizeof(sPercentRParam) == 16);

struct sPercentRAppearance {
    int32_t flags[3] = {1, 1, 1};
    sLineI line{1, 0xF0F0F0, 0, 1, 0xDC0000};
    sLineI level[3] = {{0, 0, 2, 1, 0x0000DC}, {0, 0, 2, 1, 0xFFFFFF}, {0, 0, 2, 1, 0xDC0000}};
    float levelValue[3] = {85.0f, 50.0f, 15.0f};
};
static_assert(sizeof(sPercentRAppearance) == 104);

// Bars before n are 50, as is a flat range.
void CalcPercentR(std::span<const float> close, std::span<const float> high, std::span<const float> low,
                  std::span<float> out, int period);

class CPercentR final : public COscillatorKind {
public:
    static constexpr uint32_t kTypeId = 6;
    static const sIndicatorDescriptor kDescriptor;

    explicit CPercentR(IChartHost& host);

    const sPercentRParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;

protected:
    QString MakeLabel() const override { return QString::number(m_param.period); }
    void Compute() override;

private:
    sPercentRParam m_param{};
    sPercentRAppearance m_appearance{};
};

} // namespace kh
