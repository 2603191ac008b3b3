#pragma once
// Ichimoku Kinkou Hyou (kind 40): Tenkan and Kijun (midpoints of the highest high and lowest low
// over two lengths), the cloud lines Kumo1 and Kumo2 shifted forward with the band between them
// hatched, and the Chikou line (the close shifted back), over the source's prices.

#include <cstdint>

#include "indicators/kit/familykind.h"

namespace kh {

struct sIchimokuParam {
    int32_t close = 0;
    int32_t high = 1;
    int32_t low = 2;
    int32_t tenkan = 9;
    int32_t kijun = 26;
    int32_t kumo1 = 26;  // edited and stored only
    int32_t kumo2 = 52;
    int32_t chiku = 1;   // the label only
    int32_t shift1 = 26; // the cloud's forward shift
    int32_t shift2 = 26; // the Chikou line's backward shift
};
static_assert(sizeof(sIchimokuParam) == 40);

struct sIchimokuAppearance {
    sLineI tenkan{1, 0xF0F0F0, 0, 1, 0x0000FF};
    sLineI kijun{1, 0xF0F0F0, 0, 1, 0xDC0000};
    sLineI kumo1{1, 0x000000, 0, 1, 0x88AEFF};
    sLineI kumo2{1, 0x000000, 0, 1, 0x000080};  // its colour is the cloud colour
    sLineI chikou{1, 0xF0F0F0, 0, 1, 0x008000};
    int32_t reserved[2] = {0, 0};
};
static_assert(sizeof(sIchimokuAppearance) == 108);

struct sIchimokuLines {
    std::span<float> tenkan, kijun, kumo1, kumo2, chikou;
};

// The five lines over bars with these inputs; the cloud lines hold bar count + shift1 values
// (entry shift1 + i from bar i). Fewer bars than shift1 write nothing.
void CalcIchimoku(std::span<const float> high, std::span<const float> low, std::span<const float> close,
                  const sIchimokuParam& p, const sIchimokuLines& out);

class CIchimoku final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 40;
    static const sIndicatorDescriptor kDescriptor;

    explicit CIchimoku(IChartHost& host);

    const sIchimokuParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    int GetSourceSeries(int) const override { return m_param.close; }
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    void AddPriceMarkers(FILETIME, std::vector<sPriceMarker>&) override {}
    COLORREF GetColor() const override { return kNoColor; }

protected:
    QString MakeLabel() const override { return QString::number(m_param.chiku); }
    void Compute() override;
    int OutputShift(int line) const override;

private:
    void FillCloud(Gdi& dc, CChartObjectView& view, const sIchimokuAppearance& a);

    sIchimokuParam m_param;
    sIchimokuAppearance m_appearance;
};

} // namespace kh
