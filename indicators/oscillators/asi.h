#pragma once
// ASI, Accumulation Swing Index (kind 32): Wilder's swing index of the source's open, high, low
// and close, accumulated from bar 0.

#include <cstdint>

#include "indicators/oscillators/oscillatorbase.h"

namespace kh {

struct sASIParam {
    int32_t series = 0;  // stored, not used: the inputs are the source's lines 0..3
    float limit = 5.0f;  // limit move T
};
static_assert(sizeof(sASIParam) == 8);

struct sASIAppearance {
    int32_t unused0 = 1;
    sLineI line{1, 0xF0F0F0, 0, 1, 0xDC0000};
    sLineI level{0, 0, 2, 1, 0xFFFFFF};
    float unused44 = 0.0f;
};
static_assert(sizeof(sASIAppearance) == 48);

// ASI[0] = 0; each later bar adds its swing index. A limit that is not positive writes nothing.
void CalcASI(std::span<const float> open, std::span<const float> high, std::span<const float> low,
             std::span<const float> close, std::span<float> out, float limit);

class CASI final : public COscillatorKind {
public:
    static constexpr uint32_t kTypeId = 32;
    static const sIndicatorDescriptor kDescriptor;

    explicit CASI(IChartHost& host);

    const sASIParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sASIParam m_param{};
    sASIAppearance m_appearance{};
};

} // namespace kh
