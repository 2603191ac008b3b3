#pragma once
// SHI Channel (kind 39): a straight channel through the two most recent fractals of one kind
// (swing highs or swing lows, counted back from the last bar), a parallel line through the
// outermost opposite price of the span, their middle, and the object's Fibonacci levels between
// the two channel lines.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "indicators/kit/familykind.h"

namespace kh {

struct sSHIChannelParam {
    int32_t high = 1;
    int32_t low = 2;
    int32_t allBars = 240;     // bars searched and spanned; 0 or more than the bars: all
    int32_t fractalBars = 0;   // the fractal's half-width; 0 or less: by the period
};
static_assert(sizeof(sSHIChannelParam) == 16);

struct sSHIChannelAppearance {
    sLineI up{1, 0xFFFFFF, 0, 1, 0x00C800};
    sLineI down{1, 0xFFFFFF, 0, 1, 0x00C800};
    sLineI middle{1, 0xFFFFFF, 2, 1, 0x00C800};
};
static_assert(sizeof(sSHIChannelAppearance) == 60);

// The older Fibonacci table the record carries (not drawn, not edited).
struct sSHILegacyFibo {
    sLineF lines[16];
    float values[16];
    sSHILegacyFibo();
};
static_assert(sizeof(sSHILegacyFibo) == 384);

// A channel line from its start bar to its end bar.
struct sSHILine {
    int startBar = -1, endBar = -1;
    float startValue = 0, endValue = 0;
    // Linear between the two ends; the start value over a line of one bar.
    float At(int bar) const;
};

struct sSHIChannel {
    sSHILine upper, lower, middle;
    float slope = 0;  // per bar back
};

// The channel of the last bars; none when two fractals of one kind are not found, or no bar
// between the last ones and the second fractal has an opposite price.
std::optional<sSHIChannel> FindSHIChannel(std::span<const float> high, std::span<const float> low,
                                          const sSHIChannelParam& p, int periodMinutes);

class CSHIChannel final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 39;
    static constexpr int kLegacyVersion = 30, kLevelsVersion = 59;
    static const sIndicatorDescriptor kDescriptor;

    explicit CSHIChannel(IChartHost& host);

    const sSHIChannelParam& Param() const { return m_param; }
    const std::optional<sSHIChannel>& Channel() const { return m_channel; }
    void FixParams(CParamFix& fix) const override;
    void SetSource(CChartObject* source, int) override { m_source = source; }
    int GetSourceSeries(int index) const override { return index == 1 ? m_param.low : m_param.high; }
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    COLORREF GetColor() const override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    bool Save(QIODevice& file) const override;
    bool Load(QIODevice& file, int version) override;

protected:
    QString MakeLabel() const override { return {}; }
    void Compute() override;
    bool ReadParamRecord(QIODevice& file, int version, std::span<uint8_t> block) override;

private:
    std::optional<std::array<float, 3>> LinesAt(int bar) const;
    sSHIChannelParam m_param;
    sSHIChannelAppearance m_appearance;
    sSHILegacyFibo m_legacy, m_loadedLegacy;
    std::optional<sSHIChannel> m_channel;
    std::vector<sLevelLine> m_loadedLevels;
    bool m_legacyLoaded = false, m_levelsLoaded = false;
};

} // namespace kh
