#pragma once
// Murrey Math (kind 78): thirteen horizontal lines, an octave frame from the highest high and
// lowest low of the last `length` bars divided into eighths, from [-2/8] to [+2/8], with their
// names at the plot's right edge and a vertical mark every fourth bar.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "indicators/kit/familykind.h"

namespace kh {

struct sMurreyParam {
    int32_t data = 0;
    int32_t high = 1;
    int32_t low = 2;
    int32_t length = 64;
    int32_t reserved = 0;
};
static_assert(sizeof(sMurreyParam) == 20);

constexpr int kMurreyLines = 13;

struct sMurreyAppearance {
    sLineF lines[kMurreyLines] = {
        {1, 0xF0F0F0, 0, 1.0f, 0x800000}, {1, 0xF0F0F0, 0, 1.0f, 0x800080}, {1, 0xF0F0F0, 0, 1.0f, 0x808000},
        {1, 0xF0F0F0, 0, 1.0f, 0x008080}, {1, 0xF0F0F0, 0, 1.0f, 0x0000FF}, {1, 0xF0F0F0, 0, 1.0f, 0x008000},
        {1, 0xF0F0F0, 0, 1.0f, 0xFF0000}, {1, 0xF0F0F0, 0, 1.0f, 0x008000}, {1, 0xF0F0F0, 0, 1.0f, 0x0000FF},
        {1, 0xF0F0F0, 0, 1.0f, 0x008080}, {1, 0xF0F0F0, 0, 1.0f, 0x808000}, {1, 0xF0F0F0, 0, 1.0f, 0x800080},
        {1, 0xF0F0F0, 0, 1.0f, 0x800000}};
};
static_assert(sizeof(sMurreyAppearance) == 260);

// The thirteen line prices of a highest high and lowest low; none when the range gives no
// octave (no range, or values that are not finite).
std::optional<std::array<float, kMurreyLines>> MurreyLines(float high, float low);

class CMurrey final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 78;
    static const sIndicatorDescriptor kDescriptor;

    explicit CMurrey(IChartHost& host);

    const sMurreyParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    const float* GetSeries(int line) const override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    QString GetValueText(int line, int bar, int withPrefix) const override;
    COLORREF GetColor() const override { return kNoColor; }

protected:
    QString MakeLabel() const override { return QStringLiteral("Length: %1").arg(m_param.length); }
    void Compute() override;

private:
    sMurreyParam m_param;
    sMurreyAppearance m_appearance;
    // False while the range gives no octave: the lines of 0 are then neither drawn, hit nor ranged.
    std::atomic<bool> m_octave{false};
};

} // namespace kh
