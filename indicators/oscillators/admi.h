#pragma once
// ADMI / ADX (kind 15): DI+, DI- and ADX, each smoothed with 2/(n + 1); the true range is taken
// against the chosen input at the same bar.

#include <cstdint>

#include "core/kit/vectorwidth.h"
#include "indicators/oscillators/oscillatorbase.h"

namespace kh {

struct sADMIParam {
    int32_t series = 0;  // the "close" of the true range
    int32_t length = 4;
};
static_assert(sizeof(sADMIParam) == 8);

struct sADMIAppearance {
    int32_t unused0 = 0;
    int32_t unused1 = 1;
    sLineI plus{1, 0xF0F0F0, 0, 1, 0xDC0000};
    sLineI minus{1, 0xF0F0F0, 0, 1, 0x0000DC};
    sLineI adx{1, 0xF0F0F0, 0, 1, 0x00DC00};
    sLineI level{0, 0, 2, 1, 0xFFFFFF};
    float unused88 = 0.0f;
};
static_assert(sizeof(sADMIAppearance) == 92);

// DI+, DI- and ADX over high, low and the input; fewer than 3 bars write nothing.
// At the width KH_VECTOR_WIDTH leaves; each width `width` allows gives the same bits.
void CalcADMI(std::span<const float> high, std::span<const float> low, std::span<const float> close,
              std::span<float> plus, std::span<float> minus, std::span<float> adx, int length);
void CalcADMI(std::span<const float> high, std::span<const float> low, std::span<const float> close,
              std::span<float> plus, std::span<float> minus, std::span<float> adx, int length, eVectorCap width);

class CADMI final : public COscillatorKind {
public:
    static constexpr uint32_t kTypeId = 15;
    static const sIndicatorDescriptor kDescriptor;

    explicit CADMI(IChartHost& host);

    const sADMIParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    COLORREF GetColor() const override { return kNoColor; }
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    sPaintLine PaintLineOf(int line, std::span<const uint8_t> appearance) const override;

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sADMIParam m_param{};
    sADMIAppearance m_appearance{};
};

} // namespace kh
