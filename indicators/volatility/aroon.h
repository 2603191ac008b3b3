#pragma once
// Aroon (kind 33): Aroon Up and Aroon Down, how recent the highest high and the lowest low of
// the last period bars are, on the shared 0..100 scale with two level lines.

#include "indicators/volatility/aroonkind.h"

namespace kh {

struct sAroonAppearance {
    int32_t showLevel1 = 1;
    int32_t showLevel2 = 1;
    sLineI up{1, 0xF0F0F0, 0, 1, 0x0000FF};
    sLineI down{1, 0xF0F0F0, 2, 1, 0x0000FF};
    sLineI level1{0, 0, 2, 1, 0xDC0000};  // style, width and colour only
    sLineI level2{0, 0, 2, 1, 0xFFFFFF};
    float level1Value = 70.0f;
    float level2Value = 30.0f;
};
static_assert(sizeof(sAroonAppearance) == 96);

class CAroon final : public CAroonKind {
public:
    static constexpr uint32_t kTypeId = 33;
    static const sIndicatorDescriptor kDescriptor;

    explicit CAroon(IChartHost& host);
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());

protected:
    void Compute() override;

private:
    sAroonAppearance m_appearance;
};

} // namespace kh
