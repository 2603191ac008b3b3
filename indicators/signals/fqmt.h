#pragma once
// FQMT Indicator (kind 87): a centre-of-gravity oscillator and its one-bar-late signal line in a
// pane of their own, with buy and sell arrows on the source's price pane where the main line
// turns beyond the thresholds of the first two levels (hit-testable).

#include <cstdint>
#include <vector>

#include "indicators/kit/kitindicator.h"
#include "indicators/signals/glyphhits.h"

namespace kh {

struct sCoGParam {
    int32_t series = 0;
    int32_t high = 1;
    int32_t low = 2;
    int32_t length = 10;
    int32_t reserved[2] = {0, 0};
};
static_assert(sizeof(sCoGParam) == 24);

struct sCoGLook {
    sLineI main{1, 0xF0F0F0, 0, 1, 0xDC0000};
    sLineI signal{1, 0xF0F0F0, 0, 1, 0x0000DC};
    COLORREF buy = 0xFF0000;
    COLORREF sell = 0x0000FF;
    int32_t showSignals = 1;
};
static_assert(sizeof(sCoGLook) == 52);

struct sCoGOut {
    std::span<float> main, signal, buy, sell;
};
// main = −Σ(j+1)·x[i−j] / Σx[i−j] over N bars (0 before N bars and where the window sums to 0),
// signal = main one bar earlier; buy where main turns up from below `lower`, sell where it
// turns down from above `upper`.
void CalcCoG(std::span<const float> x, const sCoGOut& out, int length, float upper, float lower);

class CCoG final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 87;
    static const sIndicatorDescriptor kDescriptor;

    explicit CCoG(IChartHost& host);

    const sCoGParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    // Line 1 the signal line, any other the main line.
    QString GetValueText(int line, int bar, int withPrefix) const override
    {
        return CKitIndicator::GetValueText(line == 1 ? 1 : 0, bar, withPrefix);
    }
    COLORREF GetColor() const override { return kNoColor; }
    // Its values are no prices: its alerts offer no comparison with the source.
    bool HasSourceConditions() const override { return false; }

protected:
    QString MakeLabel() const override { return {}; }
    void Compute() override;

private:
    sCoGParam m_param;
    sCoGLook m_appearance;
    CGlyphHits m_hits;  // made by every paint
};

} // namespace kh
