#pragma once
// Grid (kind 86): a base price line with equally spaced lines above and below it, over the
// source's pane; the base is a fixed price or a pivot of the previous day, week or month.

#include <cstdint>
#include <optional>

#include "indicators/structure/periodcalc.h"
#include "indicators/kit/familykind.h"

namespace kh {

struct sGridParam {
    int32_t first = 3;   // the series copied (mode 0) and whose last value of the period counts thrice
    int32_t second = 1;  // its highest value is taken
    int32_t third = 2;   // its lowest value is taken
    int32_t lines = 3;   // on each side of the base
    int32_t mode = 1;    // 0 follow the first series, 1 day, 2 week, 3 month
    int32_t compute = 1; // 1 the base from the previous period, 0 the fixed base
    float step = 0.005f;
    float fixedBase = 0.0f;
    uint16_t startHour = 21;
    uint16_t startMinute = 0;
    uint16_t endHour = 20;
    uint16_t endMinute = 59;
};
static_assert(sizeof(sGridParam) == 40);

struct sGridBase {
    float base = 0;
    size_t start = 0;  // the previous period's first bar
};

// The base line into `out` (zeroed first; mode 0 copies the first series); the base and where it
// starts when the previous period was found.
std::optional<sGridBase> CalcGrid(std::span<const FILETIME> times, std::span<const float> first,
                                  std::span<const float> second, std::span<const float> third, const sGridParam& p,
                                  std::span<float> out);

class CGrid final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 86;
    static constexpr int kMaxLines = 1000;
    static const sIndicatorDescriptor kDescriptor;

    explicit CGrid(IChartHost& host);

    const sGridParam& Param() const { return m_param; }
    float Base() const { return m_base; }
    void FixParams(CParamFix& fix) const override;
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;

protected:
    QString MakeLabel() const override { return {}; }
    void Compute() override;

private:
    sGridParam m_param;
    sLineI m_appearance{1, 0xF0F0F0, 0, 1, 0x960000};
    float m_base = 0;
    FILETIME m_startTime = 0;  // where the drawn lines start; 0: the left edge
};

} // namespace kh
