#pragma once
// Current Day High/Low (kind 95): on every bar of the main series, the high and the low of the
// whole trading day the bar belongs to (by the series' own trading-day arithmetic), drawn as a
// dash across each bar, with their midpoint; the day's (H + L + C) / 3 and (O + H + L + C) / 4
// per bar are offered as series 3 and 4 but never drawn.

#include <cstdint>
#include <vector>

#include "indicators/kit/familykind.h"

namespace kh {

class CBaseData;

struct sCurrentDayParam {
    int32_t high = 1;
    int32_t low = 2;
};
static_assert(sizeof(sCurrentDayParam) == 8);

struct sCurrentDayAppearance {
    sLineI line{1, 0xF0F0F0, 0, 2, 0xA00000};
    int32_t drawMiddle = 1;  // no page edits it; drawing reads the object's own block
    int32_t reserved[2] = {0, 0};
};
static_assert(sizeof(sCurrentDayAppearance) == 32);

struct sCurrentDayLines {
    std::span<float> high, low, middle, typical, weighted;
};

// The day lines over bars at `times` with these inputs; a bar whose trading day (`days`'s
// arithmetic) differs from the bar before starts a new day. Writes the bars every input has,
// within each output.
void CalcCurrentDay(const CBaseData& days, std::span<const FILETIME> times, std::span<const float> open,
                    std::span<const float> high, std::span<const float> low, std::span<const float> close,
                    const sCurrentDayLines& out);

class CCurrentDay final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 95;
    static const sIndicatorDescriptor kDescriptor;

    explicit CCurrentDay(IChartHost& host);

    const sCurrentDayParam& Param() const { return m_param; }
    // The low series for line 1, the high series otherwise.
    int GetSourceSeries(int line) const override { return line == 1 ? m_param.low : m_param.high; }
    void SyncWithSource() override;
    const float* GetSeries(int line) const override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;

protected:
    QString MakeLabel() const override { return {}; }
    void Compute() override;
    // Line 2 the middle, line 1 the low, any other the high.
    int ValueLine(int line) const override { return line == 1 || line == 2 ? line : 0; }

private:
    sCurrentDayParam m_param;
    sCurrentDayAppearance m_appearance;
    std::vector<float> m_typical = std::vector<float>(1), m_weighted = std::vector<float>(1);
};

} // namespace kh
