#pragma once
// Intraday material of the demo market: the ticks of a trading day, the day profile built
// from them (message 84) and footprint bars (message 85). The ticks are a pure function of
// the seed, the symbol and the time, so every request sees the same day and the profile
// and the bars agree with each other.

#include "quoteserver/market.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kh::qs {

struct IntradayTick {
    FILETIME time = 0;
    float price = 0;
    int32_t volume = 0;
    int32_t side = 0;  // 1 = up (a trade with bit 31 clear, a quote whose mid rose)
};

struct LevelVolume {
    int32_t up = 0;
    int32_t down = 0;
    int64_t Total() const { return int64_t(up) + down; }
};

struct DayProfile {
    FILETIME time = 0;  // the day's first tick
    float open = 0, last = 0, low = 0, high = 0;
    int32_t lowest = 0, highest = 0;
    std::vector<LevelVolume> levels;  // lowest .. highest
    float total = 0;
    float largest = 0;
    std::vector<int32_t> ranking;  // positions, largest volume first, ties by position
};

struct FootprintBar {
    FILETIME time = 0;  // the bar's first tick
    int32_t lowest = 0, highest = 0;
    int32_t largest = 1;
    float open = 0, close = 0, low = 0, high = 0;
    std::vector<LevelVolume> levels;
};

// The level of a price for a step: floor(price / step + 0.001) in double precision.
double LevelOf(float price, float step);
// The weekly slot of a footprint bar: seconds since Saturday 00:00 UTC, in whole periods.
uint64_t FootprintSlot(FILETIME t, uint32_t period);

class IntradayMaker {
public:
    // Ticks fall on a grid of `spacing` seconds inside the symbol's session.
    IntradayMaker(const PriceModel& model, uint32_t spacing) : m_model(model), m_spacing(spacing) {}

    // The ticks of the latest `days` trading days up to `now` that have ticks (at most two
    // weeks back), oldest first.
    std::vector<IntradayTick> RecentTicks(const Symbol& s, FILETIME now, int days) const;

    // The profile of the ticks (which must be one trading day and not empty); nothing when
    // the step is not usable or the levels would be more than `maxLevels`.
    static std::optional<DayProfile> Profile(const std::vector<IntradayTick>& ticks, float step, size_t maxLevels);
    // Footprint bars as the terminal builds them from the same ticks: a new bar whenever the
    // weekly slot changes or a period has passed since the bar's first tick; ticks below the
    // volume filter are left out. Nothing when the step
    // is not usable or a bar would have more than `maxLevels` levels.
    static std::optional<std::vector<FootprintBar>> Bars(const std::vector<IntradayTick>& ticks, uint32_t period,
                                                         float step, uint32_t filter, size_t maxLevels);

private:
    IntradayTick TickAt(const Symbol& s, FILETIME t) const;
    float GridPrice(const Symbol& s, FILETIME t) const;

    const PriceModel& m_model;
    uint32_t m_spacing;
};

// The trading day of a time as the terminal numbers it: the UTC day, or the day before for
// a time before the start of a session that wraps midnight.
int64_t TradingDayNumber(const TradingSession& s, FILETIME t);

// Message 84 for the symbol name and the step bits exactly as requested.
Bytes DayProfileMessage(std::string_view symbol, uint32_t stepBits, const DayProfile& p);
// Message 85 frames for the bars, as many as the bars need (one with no bars when empty).
std::vector<Bytes> FootprintMessages(std::string_view symbol, uint32_t period, uint32_t stepBits, uint32_t filter,
                                     const std::vector<FootprintBar>& bars);

// Largest level count served: a profile of that many levels fits one message 84.
inline constexpr size_t kMaxIntradayLevels = 5000;

} // namespace kh::qs
