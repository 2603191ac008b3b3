#pragma once
// VWAP (kind 96): the volume-weighted average price of its source over a rolling window, or with
// the period 0 over a window anchored to the trading day, calendar month or year by the chart's
// period, with bands at a number of standard deviations. Overlays its source.

#include <vector>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sVWAPParam {
    int32_t price = 3;
    int32_t volume = 4;
    int32_t period = 14;   // 0: anchored
    int32_t reserved = 0;  // keeps the multiplier on an 8-byte boundary; written as 0
    double deviations = 2.0;
};
static_assert(sizeof(sVWAPParam) == 24);

struct sVWAPLook {
    sLineI main{1, 0xF0F0F0, 0, 2, 0x000096};
    sLineI channel{1, 0xF0F0F0, 0, 1, 0x960000};
};
static_assert(sizeof(sVWAPLook) == 40);

class CVWAP final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 96;
    static constexpr int32_t kMaxPeriod = 100000;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sVWAPParam kParamDefaults{};
    static constexpr sVWAPLook kAppearanceDefaults{};

    explicit CVWAP(IChartHost& host);

    const sVWAPParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    QString GetValueText(int line, int bar, int withPrefix) const override;
    // "Per. 14, Dev. 2.00".
    static QString MakeLabel(const sVWAPParam& p);
    // The anchored window's key of each bar time on a chart of `period` minutes: the trading day
    // below a day, the month on daily and weekly charts, the year above; empty for other periods.
    template <class DayOf>
    static std::vector<int64_t> AnchorKeys(std::span<const FILETIME> times, int period, DayOf tradingDay);

protected:
    QString MakeLabel() const override { return MakeLabel(m_param); }
    void Compute() override;

private:
    sVWAPParam m_param = kParamDefaults;
    sVWAPLook m_appearance = kAppearanceDefaults;
};

} // namespace kh

#include "platform/filetime.h"

namespace kh {

template <class DayOf>
std::vector<int64_t> CVWAP::AnchorKeys(std::span<const FILETIME> times, int period, DayOf tradingDay)
{
    std::vector<int64_t> keys;
    if (period > 1440 && period < 10080)
        return keys;
    keys.reserve(times.size());
    for (const FILETIME t : times) {
        if (period < 1440) {
            keys.push_back(tradingDay(t));
            continue;
        }
        const SYSTEMTIME st = FileTimeToSystemTime(t);
        // Daily and weekly charts restart at each change of the month number alone.
        keys.push_back(period <= 10080 ? int64_t(st.wMonth) : int64_t(st.wYear));
    }
    return keys;
}

} // namespace kh
