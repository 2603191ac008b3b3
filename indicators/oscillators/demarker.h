#pragma once
// DeMarker (kind 57): exponentially smoothed up and down moves of two input lines as a 0..100
// oscillator, three optional level lines of its own, and a mark on the M-th bar in a row beyond
// the upper or lower level.

#include <cstdint>
#include <vector>

#include "indicators/oscillators/oscillatorbase.h"

namespace kh {

struct sDeMarkerParam {
    int32_t upSeries = 1;
    int32_t downSeries = 2;
    float length = 21.0f;
    int32_t calculate = 1;  // 0: only bar 0 is worked out
    int32_t duration = 6;   // bars beyond a level before a mark
};
static_assert(sizeof(sDeMarkerParam) == 20);

struct sDeMarkerAppearance {
    int32_t showLevel[3] = {1, 1, 1};
    sLineF line{1, 0xF0F0F0, 0, 1.0f, 0x006400};
    sLineF level[3] = {{0, 0, 2, 1.0f, 0x0000DC}, {0, 0, 2, 1.0f, 0xFFFFFF}, {0, 0, 2, 1.0f, 0xDC0000}};
    float levelValue[3] = {70.0f, 50.0f, 30.0f};
    int32_t unused104 = 1;
    COLORREF secondColour = 0x00FF00;
    float unused112 = 25.0f;
    float unused116 = 75.0f;
};
static_assert(sizeof(sDeMarkerAppearance) == 120);

// DeMarker and its marks (1 above `upper`, 2 below `lower`, 0 elsewhere). Bar 0 is 50; so is a
// bar whose smoothed moves have both decayed to 0.
void CalcDeMarker(std::span<const float> high, std::span<const float> low, std::span<float> out, std::span<float> marks,
                  const sDeMarkerParam& p, float upper, float lower);

class CDeMarker final : public COscillatorKind {
public:
    static constexpr uint32_t kTypeId = 57;
    // Pixels between a mark above the upper level and its value.
    static constexpr int kMarkRaise = 12;
    static const sIndicatorDescriptor kDescriptor;

    explicit CDeMarker(IChartHost& host);

    const sDeMarkerParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    // The source only: both series indices stay as the block has them.
    void SetSource(CChartObject* source, int inputSeries) override;
    int GetSourceSeries(int index) const override { return index ? m_param.downSeries : m_param.upSeries; }
    QString GetValueText(int line, int bar, int withPrefix) const override
    {
        return CKitIndicator::GetValueText(line, bar, withPrefix);
    }
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());
    std::span<const float> Marks() const { return m_marks; }

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sDeMarkerParam m_param{};
    sDeMarkerAppearance m_appearance{};
    std::vector<float> m_marks;
};

} // namespace kh
