#pragma once
// Elliott Wave Oscillator (kind 72): a fast less a slow moving average of one input series, as a
// line, a histogram or dots, with an upper band that averages it exponentially on its positive
// bars and a lower band on the others, in a pane of its own whose scale always holds zero.

#include <cstdint>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sEWOParam {
    int32_t series = 0;
    float fast = 5.0f;
    float slow = 35.0f;
    float band = 38.0f;
    int32_t fastMethod = 0;  // CalcMovingAverage methods 0..4
    int32_t slowMethod = 0;
};
static_assert(sizeof(sEWOParam) == 24);

struct sEWOAppearance {
    int32_t plotType = 1;  // 0 line, 1 histogram, 2 dots
    sLineF ewo{1, 0xF0F0F0, 0, 1.0f, 0x800000};
    sLineF upper{1, 0xF0F0F0, 0, 1.0f, 0x8000FF};
    sLineF lower{1, 0xF0F0F0, 0, 1.0f, 0x8000FF};
    int32_t reserved[4] = {};
};
static_assert(sizeof(sEWOAppearance) == 80);

// ewo = fast − slow; from bar 1, with c = 2/(band + 1), the upper band moves toward a positive
// value (upper = (1 − c)·upper + c·ewo) and the lower band toward a value of 0 or below; the
// other band keeps its value. Both bands start at 0. All in f32.
void CalcEWOLines(std::span<const float> fast, std::span<const float> slow, std::span<float> ewo, std::span<float> upper,
                  std::span<float> lower, float band);

class CEWO final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 72;
    static const sIndicatorDescriptor kDescriptor;

    explicit CEWO(IChartHost& host);

    const sEWOParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    bool HasSourceConditions() const override { return false; }
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    // Only the oscillator is hit: inside its bar as a histogram, near it otherwise.
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    sPaintLine PaintLineOf(int line, std::span<const uint8_t> appearance) const override;

protected:
    QString MakeLabel() const override { return {}; }
    void Compute() override;
    int PlotStyleOf(int line, std::span<const uint8_t> appearance) const override;
    COLORREF SecondColour(int, const sPaintLine& drawn) const override { return drawn.lineColor; }

private:
    sEWOParam m_param;
    sEWOAppearance m_appearance;
};

} // namespace kh
