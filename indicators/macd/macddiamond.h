#pragma once
// MACD Diamond (kind 98): a MACD of one input series with its signal and their difference, and
// buy and sell signals where the difference turns up from a trough below a noise band or down
// from a peak above it, marked with diamonds on the source's price pane.

#include <cstdint>

#include "indicators/macd/sourceglyphs.h"

namespace kh {

struct sMACDDiamondParam {
    int32_t series = 0;
    int32_t fast = 15;
    int32_t slow = 63;
    int32_t signal = 5;
    int32_t type = 1;  // 0 simple, 1 exponential
    int32_t gap = 0;   // alignment; carried as read
    double noiseUp = 0.0001;
    double noiseDown = -0.0001;
    double tripUp = 0.00009;
    double tripDown = -0.00009;
};
static_assert(sizeof(sMACDDiamondParam) == 56);

struct sMACDDiamondAppearance {
    int32_t displayAs = 2;  // 0 lines, 1 lines + difference, 2 histogram
    sLineI macd{1, 0xF0F0F0, 0, 1, 0x0000DC};
    sLineI signal{1, 0xF0F0F0, 0, 1, 0xDC0000};
    COLORREF up = 0xFFC800;
    COLORREF down = 0x800000;
    COLORREF buy = 0x009600;
    COLORREF sell = 0x0000C8;
    int32_t showDiamonds = 1;
};
static_assert(sizeof(sMACDDiamondAppearance) == 64);

struct sDiamondBands {
    double noiseUp, noiseDown, tripUp, tripDown;
};

// Buy and sell marks (1, else 0) from the difference d, compared in double. A buy arms when,
// after a run of d below 0 (reset while d is above the noise-down value), the run's minimum
// (with 0) lies below noise down and d has come back up from it by at least |trip down|; it is
// marked once, then waits until d exceeds its value of five bars before. Sells mirror this.
// Bars 0..2 carry no mark.
void CalcMACDDiamondSignals(std::span<const float> d, std::span<float> buy, std::span<float> sell, const sDiamondBands& b);

class CMACDDiamond final : public CSourceGlyphKind {
public:
    static constexpr uint32_t kTypeId = 98;
    static const sIndicatorDescriptor kDescriptor;

    explicit CMACDDiamond(IChartHost& host);

    const sMACDDiamondParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    bool HasSourceConditions() const override { return false; }
    COLORREF GetColor() const override { return kNoColor; }
    // Line 1 the signal; every other line the MACD.
    QString GetValueText(int line, int bar, int withPrefix) const override
    {
        return CKitIndicator::GetValueText(line == 1 ? 1 : 0, bar, withPrefix);
    }
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sMACDDiamondParam m_param;
    sMACDDiamondAppearance m_appearance;
};

} // namespace kh
