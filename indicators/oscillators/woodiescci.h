#pragma once
// Woodie's CCI (kind 67): a CCI and a turbo CCI of one input (HLC/3 by default), the CCI again
// as a histogram coloured by Woodie's trend rules, and a strip along the zero line coloured by
// where the input lies against its least-squares average.

#include <cstdint>
#include <vector>

#include "core/kit/vectorwidth.h"
#include "indicators/oscillators/oscillatorbase.h"

namespace kh {

struct sWoodiesCCIParam {
    int32_t series = 6;
    int32_t cciPeriod = 14;
    int32_t tcciPeriod = 6;
    int32_t lsmaPeriod = 25;
    int32_t carried = 0;
};
static_assert(sizeof(sWoodiesCCIParam) == 20);

struct sWoodiesCCIAppearance {
    sLineF cci{1, 0xF0F0F0, 0, 1.0f, 0xDC0000};
    sLineF tcci{1, 0xF0F0F0, 0, 1.0f, 0x00EAEA};
    COLORREF trendDown = 0x0000DC;
    COLORREF trendUp = 0x00DC00;
    COLORREF neutral = 0x5A5A5A;
};
static_assert(sizeof(sWoodiesCCIAppearance) == 52);

// CCI over a window of `period` bars, fewer at the start (0 and below: the bar alone); 0 where
// the mean deviation is 0.
void CalcWoodiesCCI(std::span<const float> x, std::span<float> out, int period);
// The same on the vector path of `width` at most; every width gives the same bits.
void CalcWoodiesCCI(std::span<const float> x, std::span<float> out, int period, eVectorCap width);
// Woodie's trend state of each bar from the CCI: -1, 0 or +1.
void CalcWoodiesTrend(std::span<const float> cci, std::span<float> trend);

class CSuperWoodiesCCI final : public COscillatorKind {
public:
    static constexpr uint32_t kTypeId = 67;
    static const sIndicatorDescriptor kDescriptor;

    explicit CSuperWoodiesCCI(IChartHost& host);

    const sWoodiesCCIParam& Param() const { return m_param; }
    std::span<const float> Trend() const { return m_trend; }
    void FixParams(CParamFix& fix) const override;
    QString GetValueText(int, int, int) const override { return {}; }
    // Its defaults are read but never written: "Save as Default" on its pages does nothing.
    void WriteParamDefault(std::span<const uint8_t>) const override {}
    void WriteAppearanceDefault(std::span<const uint8_t>) const override {}
    sPaintLine PaintLineOf(int line, std::span<const uint8_t> appearance) const override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());

protected:
    QString MakeLabel() const override { return QStringLiteral("%1, %2").arg(m_param.cciPeriod).arg(m_param.tcciPeriod); }
    void Compute() override;

private:
    sWoodiesCCIParam m_param{};
    sWoodiesCCIAppearance m_appearance{};
    std::vector<float> m_trend;
    std::vector<float> m_lsma;
    std::vector<float> m_input;  // the input as last calculated, for the strip
};

} // namespace kh
