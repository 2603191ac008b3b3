#include "platform/filetime.h"

#include <atomic>
#include <chrono>
#include <limits>

namespace kh {

namespace {

constexpr int64_t kMsPerDay = 86'400'000;

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 to y-m-d (proleptic Gregorian), after Howard Hinnant's algorithm.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = int(yy + (m <= 2));
}

} // namespace

FILETIME FileTimeNow()
{
    using namespace std::chrono;
    int64_t us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return FILETIME((us + kUnixEpochSeconds * 1'000'000) * 10);
}

FILETIME FileTimeFromUnixMs(int64_t ms)
{
    return FILETIME((ms + kUnixEpochSeconds * 1000) * 10'000);
}

int64_t FileTimeToUnixMs(FILETIME ft)
{
    return int64_t(ft / 10'000) - kUnixEpochSeconds * 1000;
}

FILETIME FileTimeFromDateTime(const QDateTime& dt)
{
    return FileTimeFromUnixMs(dt.toMSecsSinceEpoch());
}

QDateTime FileTimeToDateTime(FILETIME ft)
{
    return QDateTime::fromMSecsSinceEpoch(FileTimeToUnixMs(ft), Qt::UTC);
}

SYSTEMTIME FileTimeToSystemTime(FILETIME ft)
{
    int64_t totalMs = int64_t(ft / 10'000);
    int64_t days = totalMs / kMsPerDay - kUnixEpochSeconds / 86'400;
    int64_t msOfDay = totalMs % kMsPerDay;
    int y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    SYSTEMTIME st;
    st.wYear = uint16_t(y);
    st.wMonth = uint16_t(m);
    st.wDay = uint16_t(d);
    // 1970-01-01 was a Thursday.
    st.wDayOfWeek = uint16_t(((days % 7) + 7 + 4) % 7);
    st.wHour = uint16_t(msOfDay / 3'600'000);
    st.wMinute = uint16_t(msOfDay / 60'000 % 60);
    st.wSecond = uint16_t(msOfDay / 1000 % 60);
    st.wMilliseconds = uint16_t(msOfDay % 1000);
    return st;
}

std::optional<FILETIME> SystemTimeToFileTime(const SYSTEMTIME& st)
{
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
        st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
        st.wMilliseconds > 999)
        return std::nullopt;
    int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kUnixEpochSeconds / 86'400;
    int64_t ms = days * kMsPerDay + int64_t(st.wHour) * 3'600'000 + int64_t(st.wMinute) * 60'000 +
                 int64_t(st.wSecond) * 1000 + st.wMilliseconds;
    return FILETIME(ms) * 10'000;
}

namespace {

std::atomic<uint64_t> g_zoneIds{0};

// A thread's last span between two of a zone's transitions and the offset over it. A chart's
// paint converts hundreds of neighbouring bar times, and the zone's rules cost microseconds a
// look-up; the span is the thread's own, as the recalculation pool converts too.
struct sOffsetSpan {
    uint64_t zone = 0;
    FILETIME from = 0, to = 0;  // `to` left out
    int64_t offset = 0;         // in FILETIME units
};
thread_local sOffsetSpan t_span;

} // namespace

LocalTimeZone::LocalTimeZone() : LocalTimeZone(QTimeZone::systemTimeZone()) {}
LocalTimeZone::LocalTimeZone(QTimeZone zone) : m_zone(std::move(zone)), m_id(++g_zoneIds) {}

FILETIME LocalTimeZone::UtcToLocal(FILETIME utc) const
{
    sOffsetSpan& span = t_span;
    if (span.zone != m_id || utc < span.from || utc >= span.to) {
        const QDateTime dt = FileTimeToDateTime(utc);
        const int64_t offset = int64_t(m_zone.offsetFromUtc(dt)) * int64_t(kFileTimePerSecond);
        span = {};
        // Only a zone that lists its transitions says how far the offset holds; any other is
        // asked at every call.
        if (m_zone.hasTransitions()) {
            // The last transition at or before the instant, and the first after it; a transition
            // before 1601 starts the span at 0.
            const QTimeZone::OffsetData before = m_zone.previousTransition(dt.addMSecs(1));
            const QTimeZone::OffsetData after = m_zone.nextTransition(dt);
            const int64_t earliestMs = -kUnixEpochSeconds * 1000;
            const bool holds = (!before.atUtc.isValid() || before.atUtc <= dt) && (!after.atUtc.isValid() || after.atUtc > dt);
            if (holds) {
                span.zone = m_id;
                span.from = before.atUtc.isValid() && before.atUtc.toMSecsSinceEpoch() > earliestMs
                                ? FileTimeFromDateTime(before.atUtc)
                                : 0;
                span.to = after.atUtc.isValid() ? FileTimeFromDateTime(after.atUtc) : std::numeric_limits<FILETIME>::max();
            }
        }
        span.offset = offset;
        return FILETIME(int64_t(utc) + offset);
    }
    return FILETIME(int64_t(utc) + span.offset);
}

FILETIME LocalTimeZone::LocalToUtc(FILETIME local) const
{
    // The local wall time read in the zone; ambiguous times take the first occurrence.
    QDateTime wall = FileTimeToDateTime(local);
    QDateTime inZone(wall.date(), wall.time(), m_zone);
    return FileTimeFromDateTime(inZone) + (local % 10'000);
}

} // namespace kh
