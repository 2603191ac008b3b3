/*
 * Generates a symbol's recent ticks on a fixed time grid, condenses them into a day profile or
 * footprint bars and lays those out as messages 84 and 85. RecentTicks asks TickAt for each grid
 * point in session, which takes its price from GridPrice; Profile and Bars then read the resulting
 * vector, oldest tick first. Both place prices on levels through LevelOf, so the same price and
 * step give the same level in either. No ticks are cached between calls.
 */
#include "quoteserver/intraday.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kh::qs {

// 5000 levels make 40124 bytes for a lone bar and 60100 for a profile. The profile is the tighter
// limit: it would allow 5452 levels at most.
static_assert(72 + 52 + 8 * kMaxIntradayLevels <= 65533, "a footprint bar always fits one message 85");
static_assert(100 + 12 * kMaxIntradayLevels <= 65533, "a day profile always fits one message 84");

namespace {

constexpr FILETIME kMinute = 60 * kFileTimePerSecond;
// How far back a day with ticks is looked for (weekends, holidays of the session table).
constexpr int kLookBackDays = 15;

std::optional<int32_t> Level(float price, float step)
{
    // The range is tested while the value is still a double, because casting NaN or a value
    // outside int32_t is undefined. A tiny step can push an ordinary price out of range.
    const double n = LevelOf(price, step);
    if (!std::isfinite(n) || n < double(std::numeric_limits<int32_t>::min())
        || n > double(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return int32_t(n);
}

bool UsableStep(float step)
{
    return std::isfinite(step) && step > 0;
}

void AddVolume(LevelVolume& level, const IntradayTick& t)
{
    (t.side ? level.up : level.down) += t.volume;
}

// The symbol name of a request, sent back as the terminal matches it.
void PutName(RecordWriter& w, std::string_view name)
{
    const size_t n = std::min<size_t>(name.size(), 32);
    w.Bytes(name.data(), n).Zeros(32 - n);
}

} // namespace

double LevelOf(float price, float step)
{
    // The 0.001 makes up for single precision prices that fall just short of a level: 0.7f / 0.1f
    // is about 6.9999998, which would floor to 6 but gives 7 here.
    return std::floor(double(price) / double(step) + 0.001);
}

uint64_t FootprintSlot(FILETIME t, uint32_t period)
{
    const uint64_t weekDay = uint64_t(WeekDay(DayNumber(t)));
    const uint64_t second = t / kFileTimePerSecond % 86400;
    // Sunday is day 0 and so begins at second 86400. Monday 09:30 with a period of 5 gives (2 *
    // 86400 + 34200) / 300 = slot 690. A period of 0 counts as 1, which keeps the divisor above
    // zero.
    return ((weekDay + 1) * 86400 + second) / (uint64_t(std::max<uint32_t>(period, 1)) * 60);
}

int64_t TradingDayNumber(const TradingSession& s, FILETIME t)
{
    int64_t d = DayNumber(t);
    if (s.Wraps() && MinuteOfDay(t) < s.startHour * 60u + s.startMinute)
        --d;
    return d;
}

float IntradayMaker::GridPrice(const Symbol& s, FILETIME t) const
{
    // The curve plus a little noise of its own, so that ticks spread over several levels.
    const uint64_t h = Mix(Mix(Mix(m_model.Seed(), s.id), 0x7469636Bu), t);
    const int64_t base = m_model.Ticks(s, 0, t);
    // The noise is uniform over -j..j ticks and grows with price and volatility: base 10000 at
    // volatility 1 gives j = 3, so seven possible offsets.
    const int64_t j = std::max<int64_t>(1, std::llround(double(base) * 0.0003 * s.volatility));
    const int64_t ticks = std::max<int64_t>(1, base + int64_t(h % uint64_t(2 * j + 1)) - j);
    return s.kind == 1 ? MidPrice(ToPrice(s, ticks), ToPrice(s, ticks + s.spread)) : ToPrice(s, ticks);
}

IntradayTick IntradayMaker::TickAt(const Symbol& s, FILETIME t) const
{
    IntradayTick tick;
    tick.time = t;
    tick.price = GridPrice(s, t);
    if (s.kind == 1) {
        // Quotes: volume 1, up when the mid rose since the grid point before.
        tick.volume = 1;
        // The earlier price is recomputed, not remembered, so the side does not depend on where
        // the series starts. An unchanged mid counts as down.
        tick.side = tick.price > GridPrice(s, t - FILETIME(m_spacing) * kFileTimePerSecond) ? 1 : 0;
    } else {
        // A constant other than the one in GridPrice keeps volume and side on a separate hash from
        // the price noise.
        const uint64_t h = Mix(Mix(Mix(m_model.Seed(), s.id), 0x766F6Cu), t);
        tick.volume = 1 + int32_t(h % 100);
        tick.side = int32_t(h >> 32 & 1);
    }
    return tick;
}

std::vector<IntradayTick> IntradayMaker::RecentTicks(const Symbol& s, FILETIME now, int days) const
{
    const FILETIME spacing = FILETIME(m_spacing) * kFileTimePerSecond;
    const FILETIME start = FILETIME(s.session.startHour * 60u + s.session.startMinute) * kMinute;
    std::vector<std::vector<IntradayTick>> found;
    int64_t d = TradingDayNumber(s.session, now);
    // Walks back from the current trading day and counts only days that yielded ticks, so a
    // weekend does not use up `days`.
    for (int back = 0; back < kLookBackDays && int(found.size()) < days && d >= 0; ++back, --d) {
        const FILETIME lo = FILETIME(d) * kFileTimePerDay + (s.session.Wraps() ? start : 0);
        const FILETIME last = std::min(lo + kFileTimePerDay - 1, now);
        std::vector<IntradayTick> ticks;
        // Rounds lo up to a multiple of the spacing, so the grid is fixed in absolute time and
        // does not move with `now`. The spacing must not be 0, as it divides here.
        for (FILETIME t = (lo + spacing - 1) / spacing * spacing; t <= last; t += spacing)
            if (InSession(s.session, t))
                ticks.push_back(TickAt(s, t));
        if (!ticks.empty())
            found.push_back(std::move(ticks));
    }
    std::vector<IntradayTick> out;
    // The days were gathered newest first; reading them backwards restores the time order that
    // Profile and Bars rely on for open and close.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        out.insert(out.end(), it->begin(), it->end());
    return out;
}

std::optional<DayProfile> IntradayMaker::Profile(const std::vector<IntradayTick>& ticks, float step, size_t maxLevels)
{
    if (ticks.empty() || !UsableStep(step))
        return std::nullopt;
    std::vector<int32_t> levels;
    levels.reserve(ticks.size());
    for (const IntradayTick& t : ticks) {
        const auto n = Level(t.price, step);
        if (!n)
            return std::nullopt;
        levels.push_back(*n);
    }
    const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
    // Checked before the levels are allocated, and in 64 bits because the difference of two
    // int32_t values can overflow.
    if (int64_t(*hi) - *lo + 1 > int64_t(maxLevels))
        return std::nullopt;

    DayProfile p;
    p.time = ticks.front().time;
    p.open = ticks.front().price;
    p.last = ticks.back().price;
    p.low = p.high = p.open;
    p.lowest = *lo;
    p.highest = *hi;
    p.levels.resize(size_t(*hi - *lo + 1));
    int64_t total = 0;
    for (size_t i = 0; i < ticks.size(); ++i) {
        p.low = std::min(p.low, ticks[i].price);
        p.high = std::max(p.high, ticks[i].price);
        AddVolume(p.levels[size_t(levels[i] - p.lowest)], ticks[i]);
        total += ticks[i].volume;
    }
    p.total = float(total);
    int64_t largest = 1;
    for (const LevelVolume& l : p.levels)
        largest = std::max(largest, l.Total());
    p.largest = float(largest);
    p.ranking.resize(p.levels.size());
    // Level volumes of 5, 9, 5 rank as 1, 0, 2.
    std::iota(p.ranking.begin(), p.ranking.end(), 0);
    std::stable_sort(p.ranking.begin(), p.ranking.end(),
                     [&](int32_t a, int32_t b) { return p.levels[size_t(a)].Total() > p.levels[size_t(b)].Total(); });
    return p;
}

std::optional<std::vector<FootprintBar>> IntradayMaker::Bars(const std::vector<IntradayTick>& ticks, uint32_t period,
                                                             float step, uint32_t filter, size_t maxLevels)
{
    if (!UsableStep(step))
        return std::nullopt;
    std::vector<FootprintBar> bars;
    std::optional<uint64_t> slot;
    const FILETIME periodLength = FILETIME(std::max<uint32_t>(period, 1)) * kMinute;
    for (const IntradayTick& t : ticks) {
        // A skipped tick neither opens a bar nor moves its high, low or close. The 64-bit
        // comparison keeps a filter above the int32_t range from turning negative.
        if (int64_t(t.volume) < int64_t(filter))
            continue;
        const auto n = Level(t.price, step);
        if (!n)
            return std::nullopt;
        const uint64_t s = FootprintSlot(t.time, period);
        // A slot comes back every week: a tick a period or more after the bar's first one
        // starts a bar of its own, as the terminal does.
        if (!slot || s != *slot || t.time >= bars.back().time + periodLength) {
            FootprintBar& b = bars.emplace_back();
            b.time = t.time;
            b.lowest = b.highest = *n;
            b.open = b.close = b.low = b.high = t.price;
            b.largest = std::max(t.volume, 1);
            AddVolume(b.levels.emplace_back(), t);
            slot = s;
            continue;
        }
        // levels[k] holds level lowest + k, and the vector has highest - lowest + 1 entries; the
        // growth below must keep both true.
        FootprintBar& b = bars.back();
        if (int64_t(std::max(*n, b.highest)) - std::min(*n, b.lowest) + 1 > int64_t(maxLevels))
            return std::nullopt;
        while (*n > b.highest) {
            ++b.highest;
            b.levels.emplace_back();
        }
        // Growing downwards shifts the existing entries: with lowest 10 and a tick at 7, three
        // empty levels go in front and old index 0 becomes index 3.
        if (*n < b.lowest) {
            b.levels.insert(b.levels.begin(), size_t(b.lowest - *n), LevelVolume{});
            b.lowest = *n;
        }
        b.high = std::max(b.high, t.price);
        b.low = std::min(b.low, t.price);
        b.close = t.price;
        LevelVolume& l = b.levels[size_t(*n - b.lowest)];
        AddVolume(l, t);
        if (l.Total() > b.largest)
            b.largest = int32_t(l.Total());
    }
    return bars;
}

Bytes DayProfileMessage(std::string_view symbol, uint32_t stepBits, const DayProfile& p)
{
    Frame f(84);
    RecordWriter& w = f.W();
    PutName(w, symbol);
    w.U32(stepBits).Zeros(8);
    w.F32(p.total).I32(p.lowest).I32(p.highest).U32(0).U32(0);
    w.F32(p.open).F32(p.last).F32(p.low).F32(p.high).F32(p.largest).U32(0);
    w.U64(p.time).U32(uint32_t(p.levels.size()));
    // ranking[i] only shares the record with level i: it names the position of the level ranked
    // i-th, not the rank of level i.
    for (size_t i = 0; i < p.levels.size(); ++i)
        w.I32(p.levels[i].up).I32(p.levels[i].down).I32(p.ranking[i]);
    return f.Finish();
}

std::vector<Bytes> FootprintMessages(std::string_view symbol, uint32_t period, uint32_t stepBits, uint32_t filter,
                                     const std::vector<FootprintBar>& bars)
{
    // Must match the bytes written below, as must the 52 per bar and 8 per level. Bars of 10
    // levels take 132 bytes, so 495 fit in one message and 1000 bars make three.
    constexpr size_t kHeader = 72;
    constexpr size_t kMaxPayload = 65533;
    std::vector<Bytes> out;
    size_t i = 0;
    do {
        // As many whole bars as one frame takes; the terminal appends them message by message.
        size_t end = i, size = kHeader;
        while (end < bars.size() && size + 52 + 8 * bars[end].levels.size() <= kMaxPayload)
            size += 52 + 8 * bars[end++].levels.size();
        if (end == i && end < bars.size())
            ++end;  // a bar too large for any frame: Finish() stops the server
        Frame f(85);
        RecordWriter& w = f.W();
        PutName(w, symbol);
        w.U32(period).U32(stepBits).Zeros(8).U32(filter).Zeros(16).U32(uint32_t(end - i));
        for (; i < end; ++i) {
            const FootprintBar& b = bars[i];
            int64_t up = 0, down = 0;
            for (const LevelVolume& l : b.levels) {
                up += l.up;
                down += l.down;
            }
            w.I32(b.lowest).I32(b.highest).I32(b.largest).U32(0);
            w.F32(b.open).F32(b.close).F32(b.low).F32(b.high);
            w.F32(float(up + down)).F32(float(up - down));
            w.U64(b.time).U32(uint32_t(b.levels.size()));
            for (const LevelVolume& l : b.levels)
                w.I32(l.up).I32(l.down);
        }
        out.push_back(f.Finish());
    } while (i < bars.size());
    return out;
}

} // namespace kh::qs
