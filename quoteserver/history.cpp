/*
 * Computes the bars of the demo market on request and stores none of them. HistoryMaker::Series
 * finds the bar starts of a symbol and period up to `now`, BucketKey groups them into blocks, and
 * MakeBar fills each bar from the price model and a hash. Range walks back from the newest bar and
 * BucketBars works outward from a given time; both rely on the same three parts, so for the same
 * `now` they agree on a bucket's bars. The checksum, the zero-run coding and message 24 are
 * separate helpers.
 */
#include "quoteserver/history.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kh::qs {

uint32_t Crc32(const void* data, size_t size)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // The low byte of the running value and the input byte pick an entry that replaces eight
    // one-bit steps. Empty input gives 0, since the two inversions cancel.
    for (size_t i = 0; i < size; ++i)
        crc = (crc >> 8) ^ table[(crc ^ p[i]) & 0xFF];
    return crc ^ 0xFFFFFFFFu;
}

// The bytes 7 0 0 0 9 become 7 0 3 9. A lone zero grows to two bytes, so the output can be longer
// than the input.
Bytes ZeroRunEncode(const uint8_t* data, size_t size)
{
    Bytes out;
    out.reserve(size);
    for (size_t i = 0; i < size;) {
        if (data[i] != 0) {
            out.push_back(data[i++]);
            continue;
        }
        size_t run = 0;
        // The count must fit one byte, so longer runs are split: 300 zeros become 0 255 0 45.
        while (i < size && data[i] == 0 && run < 255) {
            ++run;
            ++i;
        }
        out.push_back(0);
        out.push_back(uint8_t(run));
    }
    return out;
}

Bytes HistorySnapshotMessage(const Symbol& s, int32_t period, uint32_t count, const Bar& last, uint32_t source)
{
    Frame f(24);
    RecordWriter& w = f.W();
    const auto record = s.Record();
    w.Bytes(record.data(), record.size()).I32(period).U32(count).Raw(last);
    PutText(w, s.code, 16);
    PutText(w, s.exchange, 16);
    w.U32(source);
    return f.Finish();
}

namespace {

int WeekOfYear(const SYSTEMTIME& st)
{
    // Weeks begin on Sunday; week 1 holds 1 January.
    const FILETIME jan1 = *SystemTimeToFileTime({st.wYear, 1, 0, 1, 0, 0, 0, 0});
    const FILETIME day = *SystemTimeToFileTime({st.wYear, st.wMonth, 0, st.wDay, 0, 0, 0, 0});
    const int64_t d = DayNumber(day) - DayNumber(jan1);
    // Adding the weekday of 1 January makes the number step up on Sundays. If the year starts on a
    // Wednesday (3), Saturday the 4th gives (3 + 3) / 7 + 1 = 1 and Sunday the 5th gives (4 + 3) /
    // 7 + 1 = 2.
    return int((d + WeekDay(DayNumber(jan1))) / 7 + 1);
}

constexpr FILETIME kMinute = 60 * kFileTimePerSecond;
constexpr FILETIME kHour = 60 * kMinute;

} // namespace

std::optional<uint64_t> BucketKey(int32_t period, FILETIME t)
{
    const SYSTEMTIME st = FileTimeToSystemTime(t);
    const uint64_t date = uint64_t(st.wYear) * 10000 + st.wMonth * 100u + st.wDay;
    // The key holds no date, so the same hour of two days would collide; the lower limit that
    // Series sets for tick bars prevents that.
    if (period < 0)
        return st.wHour;
    // Six blocks of four hours a day: 13:00 on 14 March 2025 gives 202503143.
    if (period >= 1 && period <= 3)
        return date * 10 + st.wHour / 4u;
    if (period >= 4 && period <= 240)
        return date;
    if (period >= 241 && period <= 1439)
        return uint64_t(st.wYear) * 100 + st.wMonth;
    switch (period) {
    case 1440: return uint64_t(st.wYear) * 10 + st.wMonth / 4u;
    case 10080: return st.wYear;
    case 40320: return st.wYear / 4u;
    case 120960: return st.wYear / 10u;
    case 483840: return st.wYear / 20u;
    default: return std::nullopt;
    }
}

// The bar starts of one symbol and period: intraday bars on a fixed grid inside the session,
// day bars at each trading day's session start, longer bars at the first trading day of their
// week, month, quarter or year.
class HistoryMaker::Series {
public:
    Series(const Symbol& s, int32_t period, FILETIME now) : m_s(s), m_period(period), m_now(now)
    {
        const bool anyDay = std::any_of(s.session.days.begin(), s.session.days.end(), [](uint8_t d) { return d; });
        // Both conditions protect the loops below: DayNext would never stop without an active day,
        // and period 0 would leave a step of zero to divide by.
        m_valid = anyDay && BucketKey(period, now).has_value();
        static const FILETIME k1995 = *SystemTimeToFileTime({1995, 1, 0, 1, 0, 0, 0, 0});
        // A negative period is a bar length in seconds, held between 10 and 120: -5 gives 10, -600
        // gives 120.
        if (period < 0) {
            // Tick buckets compare only the hour of day: keep the range within one day.
            m_step = FILETIME(std::clamp(-int64_t(period), int64_t(10), int64_t(120))) * kFileTimePerSecond;
            // At 14:35 the range starts at 18:00 the day before, so the 21 hours it touches all
            // have different keys.
            m_lower = now / kHour * kHour - 20 * kHour;
        } else if (period < 1440) {
            m_step = FILETIME(period) * kMinute;
            m_lower = now - std::min<FILETIME>(now, 370 * kFileTimePerDay);
        } else {
            m_lower = k1995;
        }
    }
    bool Valid() const { return m_valid; }

    // Finds the latest bar start at or before `t`. Intraday starts are whole multiples of the step
    // since time zero, tried backwards until one touches the session or the lower limit is passed.
    std::optional<FILETIME> Floor(FILETIME t) const
    {
        if (!m_valid || t < m_lower)
            return std::nullopt;
        if (m_period < 1440) {
            for (FILETIME c = t / m_step * m_step; c >= m_lower; c -= m_step)
                if (Included(c))
                    return c;
            return std::nullopt;
        }
        auto f = DayFloor(t);
        if (!f || m_period == 1440)
            return f;
        // From the last trading day the walk goes back while the group stays the same. A month
        // whose 1st is a Sunday thus starts on the 2nd for a Monday-to-Friday session.
        const uint64_t key = GroupKey(*f);
        while (*f > 0) {
            auto p = DayFloor(*f - 1);
            if (!p || GroupKey(*p) != key)
                break;
            f = p;
        }
        return f;
    }

    std::optional<FILETIME> Next(FILETIME b) const
    {
        if (m_period < 1440) {
            for (FILETIME c = b + m_step; c <= m_now; c += m_step)
                if (Included(c))
                    return c;
            return std::nullopt;
        }
        auto d = DayNext(b);
        if (m_period == 1440)
            return d;
        const uint64_t key = GroupKey(b);
        while (d && GroupKey(*d) == key)
            d = DayNext(*d);
        return d;
    }

    std::optional<FILETIME> Prev(FILETIME b) const { return b > 0 ? Floor(b - 1) : std::nullopt; }

    FILETIME NominalEnd(FILETIME b) const
    {
        if (m_period < 1440)
            return b + m_step;
        const TradingSession& se = m_s.session;
        const int64_t start = se.startHour * 60 + se.startMinute, end = se.endHour * 60 + se.endMinute;
        // The last minute is included: 14:30 to 21:00 is 1260 - 870 + 1 = 391. A session from
        // 22:00 to 21:59 wraps and gives 1440 - 1320 + 1319 + 1 = 1440, and equal times count as a
        // full day.
        const int64_t dayMinutes = end > start ? end - start + 1 : end < start ? 1440 - start + end + 1 : 1440;
        switch (m_period) {
        case 1440: return b + FILETIME(dayMinutes) * kMinute;
        case 10080: return b + 7 * kFileTimePerDay;
        case 40320: return b + 31 * kFileTimePerDay;
        case 120960: return b + 92 * kFileTimePerDay;
        default: return b + 366 * kFileTimePerDay;
        }
    }

private:
    FILETIME DayStartOf(int64_t d) const
    {
        return FILETIME(d) * kFileTimePerDay + FILETIME(m_s.session.startHour * 60 + m_s.session.startMinute) * kMinute;
    }
    bool Active(int64_t d) const { return m_s.session.days[WeekDay(d)] != 0; }

    std::optional<FILETIME> DayFloor(FILETIME t) const
    {
        int64_t d = DayNumber(t);
        // Before the day's opening, the session of the day before still counts: with a 22:00
        // opening, Monday 10:00 goes to Sunday.
        if (DayStartOf(d) > t)
            --d;
        while (d >= 0 && !Active(d))
            --d;
        if (d < 0 || DayStartOf(d) < m_lower)
            return std::nullopt;
        return DayStartOf(d);
    }
    std::optional<FILETIME> DayNext(FILETIME b) const
    {
        int64_t d = DayNumber(b) + 1;
        while (!Active(d))
            ++d;
        if (DayStartOf(d) > m_now)
            return std::nullopt;
        return DayStartOf(d);
    }
    // Groups the days that make up one bar, while BucketKey groups bars into blocks. The year is
    // in the key, so a week across New Year becomes two bars.
    uint64_t GroupKey(FILETIME dayStart) const
    {
        const SYSTEMTIME st = FileTimeToSystemTime(dayStart);
        switch (m_period) {
        case 10080: return uint64_t(st.wYear) * 100 + WeekOfYear(st);
        case 40320: return uint64_t(st.wYear) * 100 + st.wMonth;
        case 120960: return uint64_t(st.wYear) * 100 + (st.wMonth - 1) / 3u;
        default: return st.wYear;
        }
    }
    // An intraday bar exists when some part of it lies in the session.
    bool Included(FILETIME c) const
    {
        if (InSession(m_s.session, c))
            return true;
        if (m_period < 0)
            return false;
        if (InSession(m_s.session, c + m_step - kMinute))
            return true;
        // Catches a session that lies wholly inside the bar: for 720 minutes from 12:00, both ends
        // miss a session of 14:30 to 21:00.
        for (int64_t d = DayNumber(c); d <= DayNumber(c + m_step - kMinute); ++d) {
            const FILETIME open = DayStartOf(d);
            if (open >= c && open < c + m_step && InSession(m_s.session, open))
                return true;
        }
        return false;
    }

    const Symbol& m_s;
    int32_t m_period;
    FILETIME m_now;
    FILETIME m_step = 0;
    FILETIME m_lower = 0;
    bool m_valid = false;
};

namespace {

uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

Bar MakeBar(const PriceModel& model, const Symbol& s, int32_t period, uint32_t source, FILETIME start,
            FILETIME nominalEnd, FILETIME now, uint32_t variant)
{
    const FILETIME end = std::max(start, std::min(nominalEnd, now));
    const SampledRange r = SampleRange(model, s, source, start, end, 8);
    int64_t open = r.open, high = r.high, low = r.low, close = r.close;
    const FILETIME highAt = r.highAt, lowAt = r.lowAt;
    // The hash depends only on seed, symbol, start, period and source, so a bar gets the same
    // extras on each request. Going through uint32_t keeps a negative period from filling the
    // upper bits.
    const uint64_t h = Mix(Mix(Mix(model.Seed(), s.id), start), uint64_t(uint32_t(period)) << 8 | source);
    high += int64_t(h % 3);
    // Both extremes move outward by 0 to 2 steps, so they still enclose the sampled range; the low
    // stops at 1.
    low = std::max<int64_t>(1, low - int64_t(h >> 8 & 3) % 3);
    if (variant) {
        // The changed bucket of --history-variant: every price a few steps higher.
        open += variant;
        high += variant;
        low += variant;
        close += variant;
    }
    Bar b{};
    b.time = start;
    b.open = ToPrice(s, open);
    b.high = ToPrice(s, high);
    b.low = ToPrice(s, low);
    b.close = ToPrice(s, close);
    const uint32_t times = TimeWord(highAt) << 16 | TimeWord(lowAt);
    b.firstTimes = times;
    if (s.kind == 1) {
        const int64_t sp = s.spread;
        b.w24 = FloatBits(ToPrice(s, open + sp));
        b.w28 = FloatBits(ToPrice(s, high + sp));
        b.w32 = FloatBits(ToPrice(s, low + sp));
        b.w36 = FloatBits(ToPrice(s, close + sp));
        b.volume = b.ticks = 1 + uint32_t(h >> 16 & 0xFFFF) % 300;
        b.secondTimes = times;
    } else {
        b.w24 = 1 + uint32_t(h >> 20 & 0xFFFF) % 5000;
        b.w28 = 1 + uint32_t(h >> 36 & 0xFFFF) % 5000;
        b.w32 = 1 + b.w24 / 25;
        b.w36 = 1 + b.w28 / 25;
        b.volume = b.w24 + b.w28;
        b.ticks = b.w32 + b.w36;
        // Trade bars carry what messages 100 and 101 leave in them: the open interest (an f32)
        // and the total bid and offer volumes in place of the price times.
        // A slow rise and fall over about eight days, so neighbouring bars stay close.
        const uint64_t hour = start / (3600 * kFileTimePerSecond) % 194;
        // Hours 50 and 144 of the cycle both give 22000 and the peak at hour 97 gives 23880,
        // before the hash adds 0 to 24.
        b.carried = FloatBits(float(20000 + 40 * (hour < 97 ? hour : 194 - hour) + h % 25));
        b.firstTimes = 200 + uint32_t(h >> 40 & 0xFFFF) % 800;
        b.secondTimes = 200 + uint32_t(h >> 48 & 0xFFFF) % 800;
    }
    b.flags = 1;
    return b;
}

} // namespace

std::vector<HistoryMaker::Bucket> HistoryMaker::Range(const Symbol& s, int32_t period, uint32_t source,
                                                      uint32_t count, FILETIME now) const
{
    std::vector<Bucket> out;
    const Series series(s, period, now);
    if (!series.Valid())
        return out;
    count = std::clamp<uint32_t>(count, 1, 5000);
    std::vector<FILETIME> starts;
    auto b = series.Floor(now);
    while (b && starts.size() < count) {
        starts.push_back(*b);
        b = series.Prev(*b);
    }
    // Whole buckets: the oldest one is completed backwards.
    if (!starts.empty()) {
        // `b` still holds the next older start. With hourly bars around the clock at 01:30 and a
        // count of 3, the first loop takes 01:00, 00:00 and 23:00, and this one adds the other 23
        // hours of that day: 26 bars in two buckets.
        const auto oldestKey = BucketKey(period, starts.back());
        while (b && BucketKey(period, *b) == oldestKey) {
            starts.push_back(*b);
            b = series.Prev(*b);
        }
    }
    std::reverse(starts.begin(), starts.end());
    std::optional<uint64_t> key;
    for (FILETIME t : starts) {
        const auto k = BucketKey(period, t);
        if (out.empty() || k != key)
            out.emplace_back();
        key = k;
        out.back().bars.push_back(MakeBar(m_model, s, period, source, t, series.NominalEnd(t), now, 0));
    }
    if (m_variant && out.size() >= 2) {
        for (Bar& bar : out[out.size() - 2].bars)
            bar = MakeBar(m_model, s, period, source, bar.time, series.NominalEnd(bar.time), now, m_variant);
    }
    return out;
}

std::vector<Bar> HistoryMaker::BucketBars(const Symbol& s, int32_t period, uint32_t source, FILETIME t,
                                          FILETIME now) const
{
    std::vector<Bar> out;
    if (t > now)
        return out;
    const Series series(s, period, now);
    const auto key = BucketKey(period, t);
    if (!series.Valid() || !key)
        return out;
    // The bucket that --history-variant changes: the one before the newest.
    std::optional<uint64_t> variantKey;
    if (m_variant) {
        auto b = series.Floor(now);
        const auto newest = b ? BucketKey(period, *b) : std::nullopt;
        // Starts from the newest bar of the series, not from `t`, because the changed bucket is
        // defined by its distance from the newest one.
        while (b && BucketKey(period, *b) == newest)
            b = series.Prev(*b);
        if (b)
            variantKey = BucketKey(period, *b);
    }
    std::vector<FILETIME> starts;
    // `t` need not be a bar start. Bars are collected backwards from the floor, reversed, and the
    // later ones appended, which keeps the result in time order.
    auto floor = series.Floor(t);
    for (auto b = floor; b && BucketKey(period, *b) == key; b = series.Prev(*b))
        starts.push_back(*b);
    std::reverse(starts.begin(), starts.end());
    // When t lies before the bucket's first bar, the floor is in the bucket before.
    for (auto b = floor ? series.Next(*floor) : std::nullopt; b && BucketKey(period, *b) == key; b = series.Next(*b))
        starts.push_back(*b);
    // `key` is known to be set here, so an empty variantKey never equals it.
    const uint32_t variant = variantKey == key ? m_variant : 0;
    for (FILETIME start : starts)
        out.push_back(MakeBar(m_model, s, period, source, start, series.NominalEnd(start), now, variant));
    return out;
}

} // namespace kh::qs
