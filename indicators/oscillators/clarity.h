#pragma once
// Clarity (kind 53): an exponentially smoothed RSI (the "Clarity" line) and a trailing
// volatility stop on it (the "Signal" line) that flips sides when the line crosses it.

#include <cstdint>

#include "indicators/oscillators/oscillatorbase.h"

namespace kh {

struct sClarityParam {
    int32_t series = 0;
    int32_t smoothing = 3;   // L1
    int32_t rsiLength = 14;  // L2
    int32_t volatility = 27; // L3, no control on the pages
};
static_assert(sizeof(sClarityParam) == 16);

struct sClarityAppearance {
    int32_t unused0 = 1;
    sLineI clarity{1, 0xF0F0F0, 0, 2, 0xDC0000};
    sLineI signal{1, 0xF0F0F0, 0, 1, 0x320000};
    sLineI record44{0, 0xF0F0F0, 2, 1, 0x0000DC};
    sLineI record64{0, 0xF0F0F0, 2, 1, 0xDC0000};
    float value84 = 55.0f;
    float value88 = 45.0f;
};
static_assert(sizeof(sClarityAppearance) == 92);

void CalcClarity(std::span<const float> x, std::span<float> clarity, std::span<float> signal, const sClarityParam& p);

class CClarity final : public COscillatorKind {
public:
    static constexpr uint32_t kTypeId = 53;
    // The stop's distance in average movements (4.236 in single precision).
    static constexpr float kStopFactor = 4.236f;
    static const sIndicatorDescriptor kDescriptor;

    explicit CClarity(IChartHost& host);

    const sClarityParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;

protected:
    QString MakeLabel() const override { return QStringLiteral("%1, %2").arg(m_param.smoothing).arg(m_param.rsiLength); }
    void Compute() override { CalcClarity(SeriesInput(), Output(0), Output(1), m_param); }

private:
    sClarityParam m_param{};
    sClarityAppearance m_appearance{};
};

} // namespace kh
