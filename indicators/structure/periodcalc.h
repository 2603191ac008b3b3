#pragma once
// The trading periods the Camarilla and Grid overlays take their levels from: the key of a bar's
// day (a day that starts at an hour of its own, across midnight when it ends earlier), week or
// month, and the bars of the period before the last bar's.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "platform/filetime.h"

namespace kh {

enum class ePeriodKind : int32_t { Day = 1, Week = 2, Month = 3 };

struct sTradingHours {
    uint16_t startHour = 0, startMinute = 0, endHour = 0;
};

namespace periodcalc {
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kSecondsPerDay = 86400;

// Year, month (1-12) and day of year (0-based) of a day counted from 1601-01-01.
struct sCivil {
    int64_t year;
    int month;
    int dayOfYear;
};
inline sCivil CivilOfDay(int64_t days1601)
{
    // Days from 0000-03-01, then the era arithmetic of the proleptic Gregorian calendar.
    const int64_t z = days1601 + 584694;  // 1601-01-01 counted from 0000-03-01
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // Day of year from 1 January: March 1 is day 59 (60 in a leap year).
    const int dayOfYear = int(mp < 10 ? doy + 59 + (leap ? 1 : 0) : doy - 306);
    return {year, month, dayOfYear};
}
} // namespace periodcalc

// Whole days since 1601 of a bar time; a day that starts later than it ends (across midnight)
// owns the hours from its start, so earlier hours belong to the day before.
inline int64_t TradingDayKey(FILETIME t, const sTradingHours& h)
{
    using namespace periodcalc;
    const int64_t seconds = int64_t(t / uint64_t(kTicksPerSecond));
    const int64_t d = seconds / kSecondsPerDay;
    if (h.startHour <= h.endHour)
        return d;
    const int hour = int(seconds % kSecondsPerDay / 3600), minute = int(seconds % 3600 / 60);
    if (hour != h.startHour)
        return hour > h.startHour ? d : d - 1;
    return minute >= h.startMinute ? d : d - 1;
}

inline int64_t PeriodKey(FILETIME t, ePeriodKind kind, const sTradingHours& h)
{
    using namespace periodcalc;
    if (kind == ePeriodKind::Day)
        return TradingDayKey(t, h);
    const int64_t d = int64_t(t / uint64_t(kTicksPerSecond)) / kSecondsPerDay;
    const sCivil c = CivilOfDay(d);
    if (kind == ePeriodKind::Month)
        return c.month;
    // Weeks from the Sunday on or before 1 January (1601-01-01 was a Monday).
    const int64_t jan1 = d - c.dayOfYear;
    const int weekdayJan1 = int((jan1 + 1) % 7);
    return (c.dayOfYear + weekdayJan1) / 7 + 1;
}

// The bars [start, end] of the period before the last bar's: from the last bar back, the first
// bar of another key ends it; a bar of yet another key starts it, except that, unless the day
// starts at 20:00, a bar two keys below it is counted in and the walk goes on. Nothing when the
// walk reaches bar 0 without an end.
struct sPeriodRange {
    size_t start = 0, end = 0;
};
inline std::optional<sPeriodRange> PreviousPeriod(std::span<const FILETIME> times, ePeriodKind kind,
                                                  const sTradingHours& h)
{
    const size_t n = times.size();
    if (n == 0)
        return std::nullopt;
    const int64_t last = PeriodKey(times[n - 1], kind, h);
    std::optional<size_t> end;
    int64_t previous = 0;
    for (size_t i = n; i-- > 0;) {
        const int64_t key = PeriodKey(times[i], kind, h);
        if (!end) {
            if (key != last) {
                end = i;
                previous = key;
            }
            continue;
        }
        if (key == previous || (h.startHour != 20 && key == previous - 2))
            continue;
        return sPeriodRange{i + 1, *end};
    }
    return std::nullopt;
}

} // namespace kh
