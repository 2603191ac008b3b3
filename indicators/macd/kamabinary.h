#pragma once
// KAMA Binary Wave (kind 93): Kaufman's adaptive average of one input series turned into a wave
// of +1 (risen from its last low by more than a filter), −1 (fallen from its last high by more
// than it) or 0, in a pane of its own on the 0..100 scale; entries into and exits from the ±1
// states are marked on the source's price pane.

#include <cstdint>

#include "indicators/macd/sourceglyphs.h"

namespace kh {

struct sKAMABinaryParam {
    int32_t series = 0;
    int32_t period = 10;
    double filter = 15.0;  // percent
};
static_assert(sizeof(sKAMABinaryParam) == 16);

struct sKAMABinaryAppearance {
    sLineF line{1, 0xF0F0F0, 0, 1.0f, 0xDC0000};
    int32_t showSignals = 1;
    COLORREF buy = 0xC80000;
    COLORREF sell = 0x0000C8;
};
static_assert(sizeof(sKAMABinaryAppearance) == 32);

// The wave over the adaptive average k (CalcKAMA) of period n: 0 for the first n bars; then the
// threshold is the root mean square of the last n changes of k times f %, the low tracker takes
// k on a fall and the high tracker on a rise, and the wave is +1 when k − low > threshold, else
// −1 when high − k > threshold, else 0. A period below 1 writes nothing.
void CalcKAMABinary(std::span<const float> x, std::span<float> wave, int n, double filter);

class CKAMABinary final : public CSourceGlyphKind {
public:
    static constexpr uint32_t kTypeId = 93;
    static const sIndicatorDescriptor kDescriptor;

    explicit CKAMABinary(IChartHost& host);

    const sKAMABinaryParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    bool HasSourceConditions() const override { return false; }
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sKAMABinaryParam m_param;
    sKAMABinaryAppearance m_appearance;
};

} // namespace kh
