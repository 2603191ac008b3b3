#pragma once
// Bill Williams Fractals (kind 29): bars whose high (low) stands above (below) a number of bars
// on each side, marked with small triangles above the high and below the low, hit-testable.

#include <cstdint>
#include <vector>

#include "indicators/kit/kitindicator.h"
#include "indicators/signals/glyphhits.h"

namespace kh {

struct sBWFractalParam {
    int32_t up = 1;  // the highs
    int32_t down = 2;  // the lows
    int32_t before = 2;
    int32_t after = 2;
};
static_assert(sizeof(sBWFractalParam) == 16);

struct sBWFractalLook {
    COLORREF up = 0x008000;
    COLORREF down = 0x0000C8;
};
static_assert(sizeof(sBWFractalLook) == 8);

// Up[c] = 1 where the high has `after` lower highs after it and `before` lower highs before any
// higher one to its left (an equal high restarts that count); Down[c] = -1 likewise on the lows.
void CalcBWFractals(std::span<const float> h, std::span<const float> l, std::span<float> up, std::span<float> down,
                    int before, int after);

class CBWFractal final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 29;
    static const sIndicatorDescriptor kDescriptor;

    explicit CBWFractal(IChartHost& host);

    const sBWFractalParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    int GetSourceSeries(int index) const override { return index ? m_param.down : m_param.up; }
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    QString GetValueText(int line, int bar, int withPrefix) const override;
    COLORREF GetColor() const override { return kNoColor; }

protected:
    QString MakeLabel() const override { return {}; }
    void Compute() override;

private:
    sBWFractalParam m_param;
    sBWFractalLook m_appearance;
    CGlyphHits m_hits;  // made by every paint
};

} // namespace kh
