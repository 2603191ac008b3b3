#pragma once
// Aroon Oscillator (kind 49): Aroon Up less Aroon Down (-100..100) with one level line.

#include <vector>

#include "indicators/volatility/aroonkind.h"

namespace kh {

struct sAroonOscAppearance {
    int32_t showLevel = 1;
    int32_t unused4 = 1;
    sLineI line{1, 0xF0F0F0, 0, 1, 0x0000FF};
    sLineI level{0, 0, 2, 1, 0xFFFFFF};    // style, width and colour only
    sLineI unused48{0, 0, 2, 1, 0xDC0000};  // a second level nothing draws
    float levelValue = 0.0f;
    int32_t unused72 = 0;
};
static_assert(sizeof(sAroonOscAppearance) == 76);

class CAroonOsc final : public CAroonKind {
public:
    static constexpr uint32_t kTypeId = 49;
    static const sIndicatorDescriptor kDescriptor;

    explicit CAroonOsc(IChartHost& host);
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());
    COLORREF GetColor() const override { return kNoColor; }

protected:
    void Compute() override;

private:
    sAroonOscAppearance m_appearance;
    std::vector<float> m_down;  // work series of the calculation
};

} // namespace kh
