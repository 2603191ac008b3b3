#pragma once
// ATRX, the ATR trailing stop (kind 81): over the price, a long stop below it while long and a
// short stop above it while short, each a factor times the average true range from the price;
// a stop only ratchets with the trade and flips side when the bar's range crosses it. 0 marks
// "no line at this bar".

#include <cstdint>
#include <vector>

#include "indicators/kit/familykind.h"

namespace kh {

struct sATRXParam {
    int32_t close = 0;
    int32_t high = 1;
    int32_t low = 2;
    int32_t triggerPips = 10;  // kept and edited; the stops do not use it
    int32_t barsBack = 1000;   // how many of the last bars run the stops
    int32_t period = 3;
    float factor = 3.0f;
    uint32_t typicalPrice = 0;  // the stops move with (H + L + C) / 3 instead of the close
    uint32_t reserved[2] = {0, 0};
};
static_assert(sizeof(sATRXParam) == 40);

struct sATRXAppearance {
    sLineF longStop{1, 0xF0F0F0, 0, 1.0f, 0x0000DC};
    sLineF shortStop{1, 0xF0F0F0, 0, 1.0f, 0x008000};
};
static_assert(sizeof(sATRXAppearance) == 40);

// The two stop lines over close, high and low (the bars all three have, within the outputs).
// `tr` and `atr` are work arrays the function sizes.
void CalcATRXStops(std::span<const float> close, std::span<const float> high, std::span<const float> low,
                   std::span<float> longStop, std::span<float> shortStop, const sATRXParam& p, std::vector<float>& tr,
                   std::vector<float>& atr);

class CATRX final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 81;
    static const sIndicatorDescriptor kDescriptor;

    explicit CATRX(IChartHost& host);

    const sATRXParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    COLORREF GetColor() const override { return kNoColor; }

protected:
    QString MakeLabel() const override;
    void Compute() override;
    // Line 1 whatever line is asked.
    int ValueLine(int) const override { return 0; }

private:
    sATRXParam m_param;
    sATRXAppearance m_appearance;
    std::vector<float> m_tr, m_atr;
};

} // namespace kh
