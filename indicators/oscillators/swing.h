#pragma once
// Swing Index (kind 46): Wilder's swing index of each bar against the previous one, with an
// optional level line.

#include <cstdint>

#include "indicators/oscillators/oscillatorbase.h"

namespace kh {

struct sSwingParam {
    int32_t close = 0;
    int32_t high = 1;
    int32_t low = 2;
    int32_t open = 0;
    float limit = 5.0f;  // limit move T
};
static_assert(sizeof(sSwingParam) == 20);

struct sSwingAppearance {
    int32_t levelShown = 1;
    sLineI line{1, 0xF0F0F0, 0, 1, 0xDC0000};
    sLineI level{0, 0, 2, 1, 0x646464};
    float levelValue = 0.0f;
};
static_assert(sizeof(sSwingAppearance) == 48);

// Bar 0 is 0; a limit that is not positive writes nothing.
void CalcSwing(std::span<const float> open, std::span<const float> high, std::span<const float> low,
               std::span<const float> close, std::span<float> out, float limit);

class CSwing final : public COscillatorKind {
public:
    static constexpr uint32_t kTypeId = 46;
    static const sIndicatorDescriptor kDescriptor;

    explicit CSwing(IChartHost& host);

    const sSwingParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sSwingParam m_param{};
    sSwingAppearance m_appearance{};
};

} // namespace kh
