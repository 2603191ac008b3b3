#pragma once
// Bill Williams' Market Facilitation Index (kind 48): the bar's range per unit of volume, as a
// histogram whose bars take one of four colours by how the index and the volume moved.

#include <cstdint>

#include "indicators/kit/familykind.h"

namespace kh {

struct sMFIParam {
    int32_t volume = 4;
    int32_t high = 1;
    int32_t low = 2;
};
static_assert(sizeof(sMFIParam) == 12);

struct sMFIAppearance {
    // Index and volume rose (and bar 0); neither rose; only the index rose; only the volume rose.
    COLORREF colours[4] = {0x00C800, 0xC80000, 0x0000C8, 0x646464};
    int32_t showMarker = 1;
    COLORREF markerTextColour = 0xF0F0F0;
    int32_t unused24 = 0;
    COLORREF unused28 = 0xF0F0F0;
    int32_t unused32 = 0;
    int32_t unused36 = 1;
    COLORREF unused40 = 0xF0F0F0;
};
static_assert(sizeof(sMFIAppearance) == 44);

// The colour class of bar i: 0 when i is 0 or both rose, 3 when only the volume rose, 1 when
// neither rose, 2 when only the index rose.
int MFIColourClass(std::span<const float> volume, std::span<const float> index, size_t i);

class CMFI final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 48;
    static const sIndicatorDescriptor kDescriptor;

    explicit CMFI(IChartHost& host);

    const sMFIParam& Param() const { return m_param; }
    float Factor() const { return m_factor; }
    // Reads the source's volume whatever series is asked.
    void SetSource(CChartObject* source, int inputSeries) override;
    void SyncWithSource() override;
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    COLORREF GetColor() const override { return kNoColor; }
    int GetPlotStyle(int, CChartObjectView*) const override { return kHistogram; }

protected:
    QString MakeLabel() const override { return {}; }
    void Compute() override;

private:
    sMFIParam m_param;
    sMFIAppearance m_appearance;
    float m_factor = 1.0f;  // 10 to the source's digits
};

} // namespace kh
