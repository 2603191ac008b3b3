#pragma once
// Heiken Ashi MA (kind 62): Heikin Ashi candles built from averaged opens, highs, lows and
// closes, with small changes below a step in points held flat, drawn over the source.

#include <cstdint>
#include <vector>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sHeikenAshiMAParam {
    int32_t close = 3;
    int32_t open = 0;
    int32_t high = 1;
    int32_t low = 2;
    int32_t type = 2;  // 0 simple … 4 least squares
    int32_t step = 0;  // in points; 0 or less: no filter
    float length = 10.0f;
};
static_assert(sizeof(sHeikenAshiMAParam) == 28);

struct sHeikenAshiMALook {
    COLORREF up = 0x009600;
    COLORREF down = 0x0000DC;
    float width = 1.0f;
};
static_assert(sizeof(sHeikenAshiMALook) == 12);

// The candles: open and close, and the wick's ends ordered by direction (`end1` the low end of a
// rising candle, else the high end). `point` is the price of one point for the step filter.
struct sHeikenAshiOut {
    std::span<float> open, end1, end2, close;
};
void CalcHeikenAshiMA(std::span<const float> o, std::span<const float> h, std::span<const float> l,
                      std::span<const float> c, const sHeikenAshiOut& out, const sHeikenAshiMAParam& p, int digits);

class CHeikenAshiMA final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 62;
    static const sIndicatorDescriptor kDescriptor;

    explicit CHeikenAshiMA(IChartHost& host);

    const sHeikenAshiMAParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    const float* GetSeries(int line) const override;
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    QString GetValueText(int, int, int) const override { return {}; }
    COLORREF GetColor() const override;

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sHeikenAshiMAParam m_param;
    sHeikenAshiMALook m_appearance;
};

} // namespace kh
