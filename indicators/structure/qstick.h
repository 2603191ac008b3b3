#pragma once
// QStick (kind 66): the moving average of the bar bodies, the difference of two series of the
// source (close minus open by default), in a pane of its own with a level at 0.

#include <cstdint>

#include "indicators/kit/familykind.h"

namespace kh {

struct sQStickParam {
    int32_t first = 3;   // minuend (close)
    int32_t second = 0;  // subtrahend (open)
    float length = 14.0f;
    int32_t type = 0;    // moving-average method, no page edits it
};
static_assert(sizeof(sQStickParam) == 16);

struct sQStickAppearance {
    int32_t flag1 = 0;
    int32_t flag2 = 1;
    sLineF line{1, 0xF0F0F0, 0, 1.0f, 0x006400};
    sLineF second{0, 0, 2, 1.0f, 0x808080};  // carried, never drawn
    int32_t zoneFlag1 = 0;
    int32_t zoneFlag2 = 1;
    COLORREF zoneColour = 0x00FF00;
    float zoneLow = -25.0f;
    float zoneHigh = 25.0f;
};
static_assert(sizeof(sQStickAppearance) == 68);

// first - second over the bars both have, averaged by `CalcMovingAverage`.
void CalcQStick(std::span<const float> first, std::span<const float> second, std::span<float> out, float length,
                int type);

class CQStick final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 66;
    static const sIndicatorDescriptor kDescriptor;

    explicit CQStick(IChartHost& host);

    const sQStickParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    int GetSourceSeries(int index) const override { return index == 0 ? m_param.first : m_param.second; }
    void SetSource(CChartObject* source, int) override { m_source = source; }
    bool HasSourceConditions() const override { return false; }

protected:
    QString MakeLabel() const override { return FormatNumber(m_param.length, 3); }
    void Compute() override;

private:
    sQStickParam m_param;
    sQStickAppearance m_appearance;
};

} // namespace kh
