#pragma once
// RVI, the relative vigour index (kind 63): the smoothed bar body summed over a period over the
// smoothed bar range summed likewise, with a smoothed signal line; two lines or one histogram.

#include <cstdint>
#include <span>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sRVIParam {
    int32_t open = 0;
    int32_t high = 1;
    int32_t low = 2;
    int32_t close = 3;  // set by the source setting
    int32_t period = 10;
    int32_t type = 0;  // 0 lines, 1 histogram
    float multiplier = 100.0f;
};
static_assert(sizeof(sRVIParam) == 28);

struct sRVIAppearance {
    int32_t flag = 1;  // not read; kept in place
    sLineF rvi{1, 0xF0F0F0, 0, 1.0f, 0x0000FF};
    sLineF signal{1, 0xF0F0F0, 0, 1.0f, 0xFF0000};
    sLineF third{0, 0, 2, 1.0f, 0xF0F0F0};  // not read; kept in place
    int32_t thirdValue = 0;
};
static_assert(sizeof(sRVIAppearance) == 68);

// RVI and signal over open, high, low, close (single precision, in the order of the formula):
// bars 0..2 are 0; RVI is 0 before bar `period` and where the range sum is 0; the histogram
// type stores RVI − signal in `rvi`.
void CalcRVI(std::span<const float> open, std::span<const float> high, std::span<const float> low,
             std::span<const float> close, int period, int type, float multiplier, std::span<float> rvi,
             std::span<float> signal);

class CRVI final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 63;
    static const sIndicatorDescriptor kDescriptor;

    explicit CRVI(IChartHost& host);

    const sRVIParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    int GetPlotStyle(int line, CChartObjectView* view) const override;
    // Its name alone, and no comparison of its values with the source's in its alerts.
    QString GetDisplayName() const override { return GetName(); }
    bool HasSourceConditions() const override { return false; }

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sRVIParam m_param;
    sRVIAppearance m_appearance;
};

} // namespace kh
