#pragma once
// Oscillator (kind 9): the difference of two moving averages of one input series, each simple or
// exponential, as a line, a histogram or dots in a pane of its own with a level at 0.

#include <cstdint>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sOscillatorParam {
    int32_t series = 0;
    float length1 = 21.0f;
    float length2 = 21.0f;
    int32_t type1 = 1;  // 0 simple, 1 exponential
    int32_t type2 = 0;
};
static_assert(sizeof(sOscillatorParam) == 20);

// The plot type ("Show as:") and the line record are read; the rest is carried.
struct sOscillatorAppearance {
    int32_t plotType = 0;  // 0 line, 1 histogram, 2 dots
    int32_t reserved[3] = {};
    sLineF line{1, 0xF0F0F0, 0, 1.0f, 0xDC0000};
    int32_t trail[18] = {};
};
static_assert(sizeof(sOscillatorAppearance) == 108);

// One average of the Oscillator: type 0 the simple average of trunc(length) bars (a growing window
// first), type 1 the exponential one seeded with x[0]; another type writes nothing.
void CalcOscillatorAverage(std::span<const float> x, std::span<float> out, float length, int type);

class COscillator final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 9;
    // Older files kept the line width as an integer.
    static constexpr int kFloatWidthVersion = 64;
    static const sIndicatorDescriptor kDescriptor;

    explicit COscillator(IChartHost& host);

    const sOscillatorParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    bool HasSourceConditions() const override { return false; }
    // A loaded object is labelled "Simple: 21" / "Exp: 21"; an edited one "Simple, 21".
    bool Load(QIODevice& file, int version) override;
    void UpgradeAppearance(int version, std::vector<uint8_t>& block) override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;

protected:
    QString MakeLabel() const override;
    void Compute() override;
    int PlotStyleOf(int line, std::span<const uint8_t> appearance) const override;
    COLORREF SecondColour(int, const sPaintLine& drawn) const override { return drawn.lineColor; }
    // Drawn as anything but a line, the marker spans from the zero line.
    bool MarkerFromZero(int) const override { return m_appearance.plotType != kLine; }

private:
    sOscillatorParam m_param;
    sOscillatorAppearance m_appearance;
};

} // namespace kh
