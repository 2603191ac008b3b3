#pragma once
// Camarilla Equation (kind 89): the pivot (the previous period's close) and five levels above
// (H1-H5) and below (L1-L5) from the previous day's, week's or month's range, or each bar's own
// ("Linear"), drawn as per-bar ticks with their names at the plot's right edge.

#include <cstdint>

#include "indicators/structure/periodcalc.h"
#include "indicators/kit/familykind.h"

namespace kh {

struct sCamarillaParam {
    int32_t high = 1;
    int32_t low = 2;
    int32_t close = 3;
    int32_t reserved = 0;  // the label
    int32_t type = 1;      // 0 Linear, 1 previous day, 2 week, 3 month
    uint16_t startHour = 20;
    uint16_t endHour = 19;
    uint16_t startMinute = 0;
    uint16_t endMinute = 59;
};
static_assert(sizeof(sCamarillaParam) == 28);

struct sCamarillaAppearance {
    sLineI pivot{1, 0xF0F0F0, 0, 1, 0x960000};
    sLineI level1{1, 0xF0F0F0, 2, 1, 0x009600};
    sLineI level2{1, 0xF0F0F0, 2, 1, 0x009600};
    sLineI level3{1, 0xF0F0F0, 0, 1, 0x000096};
    sLineI level45{1, 0xF0F0F0, 2, 1, 0x009600};
};
static_assert(sizeof(sCamarillaAppearance) == 100);

enum eCamarillaLine { kCamPivot, kH5, kH4, kH3, kH2, kH1, kL1, kL2, kL3, kL4, kL5, kCamarillaLines };

struct sCamarillaInput {
    std::span<const FILETIME> times;
    std::span<const float> high, low, close;
    int period = 0;  // minutes
};

// The eleven lines (`out` indexed by eCamarillaLine). Returns false, writing nothing, when the
// period is too coarse for the type or the type is unknown.
bool CalcCamarilla(const sCamarillaInput& in, const sCamarillaParam& p, std::span<const std::span<float>> out);

class CCamarilla final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 89;
    static const sIndicatorDescriptor kDescriptor;

    explicit CCamarilla(IChartHost& host);

    const sCamarillaParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    int GetSourceSeries(int) const override { return m_param.close; }
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    QString GetValueText(int line, int bar, int withPrefix) const override;
    COLORREF GetColor() const override { return kNoColor; }

protected:
    QString MakeLabel() const override { return QString::number(m_param.reserved); }
    void Compute() override;

private:
    sCamarillaParam m_param;
    sCamarillaAppearance m_appearance;
};

} // namespace kh
