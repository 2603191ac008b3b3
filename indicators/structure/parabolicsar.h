#pragma once
// Parabolic SAR (kind 8): the stop-and-reverse level of the source's highs and lows, drawn as
// dots over the source. It starts short at the first high and reverses to the extreme found.

#include <cstdint>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sParSARParam {
    int32_t high = 1;
    int32_t low = 2;
    float start = 0.02f;
    float step = 0.02f;
    float stop = 0.2f;
    int32_t type = 1;  // 0 on the current bar, 1 on the next bar
};
static_assert(sizeof(sParSARParam) == 24);

struct sParSARAppearance {
    COLORREF dotColour = 0xFF0000;
    int32_t showMarker = 0;
    COLORREF markerTextColour = 0xF0F0F0;
};
static_assert(sizeof(sParSARAppearance) == 12);

// The SAR of bars high/low into `out` (single precision as it is drawn); type 1 shows bar i's
// level at bar i + 1. Fewer than two bars write nothing.
void CalcParabolicSAR(std::span<const float> high, std::span<const float> low, std::span<float> out, float start,
                      float step, float stop, int type);

class CParabolicSAR final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 8;
    static const sIndicatorDescriptor kDescriptor;

    explicit CParabolicSAR(IChartHost& host);

    const sParSARParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    // The inputs are the source's high and low (series 1 and 2) whatever the block says.
    void SetSource(CChartObject* source, int) override;
    int GetSourceSeries(int) const override { return m_param.high; }
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;

    COLORREF GetColor() const override;

protected:
    QString MakeLabel() const override;
    void Compute() override;
    // The dots' colour (the appearance has no line record).
    COLORREF MarkerColour(int) const override { return m_appearance.dotColour; }

private:
    sParSARParam m_param;
    sParSARAppearance m_appearance;
};

} // namespace kh
