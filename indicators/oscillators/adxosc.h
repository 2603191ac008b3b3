#pragma once
// ADX Oscillator (kind 91): Wilder-style smoothed directional movement and true range over the
// DM period, their directional index, smoothed over the MA period, on a 0..100 scale.

#include <cstdint>

#include "indicators/oscillators/oscillatorbase.h"

namespace kh {

struct sADXoscParam {
    int32_t series = 0;  // the previous close of the true range
    int32_t maPeriod = 14;
    int32_t dmPeriod = 14;
    int32_t maType = 2;  // kept, not used
};
static_assert(sizeof(sADXoscParam) == 16);

struct sADXoscAppearance {
    uint32_t reserved = 0;
    sLineI line{1, 0xF0F0F0, 0, 1, 0x0000DC};
};
static_assert(sizeof(sADXoscAppearance) == 24);

// Fewer than 3 bars write nothing; bars 0..2 are 50.
void CalcADXosc(std::span<const float> high, std::span<const float> low, std::span<const float> close,
                std::span<float> out, int maPeriod, int dmPeriod);

class CADXosc final : public COscillatorKind {
public:
    static constexpr uint32_t kTypeId = 91;
    static const sIndicatorDescriptor kDescriptor;

    explicit CADXosc(IChartHost& host);

    const sADXoscParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    QString GetValueText(int line, int bar, int) const override { return COscillatorKind::GetValueText(line, bar, 1); }

protected:
    QString MakeLabel() const override { return QStringLiteral("Len: %1").arg(m_param.maPeriod); }
    void Compute() override;

private:
    sADXoscParam m_param{};
    sADXoscAppearance m_appearance{};
};

} // namespace kh
