#pragma once
// FILETIME (100-ns units since 1601-01-01 UTC), SYSTEMTIME and the local time zone.

#include <cstdint>
#include <optional>

#include <QDateTime>
#include <QTimeZone>

namespace kh {

using FILETIME = uint64_t;

inline constexpr FILETIME kFileTimePerSecond = 10'000'000ull;
inline constexpr FILETIME kFileTimePerDay = 86'400ull * kFileTimePerSecond;
// 1601-01-01 to 1970-01-01 in seconds.
inline constexpr int64_t kUnixEpochSeconds = 11'644'473'600ll;

// Windows' SYSTEMTIME: eight 16-bit fields, 16 bytes on disk and on the wire.
struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;      // 1..12
    uint16_t wDayOfWeek = 0;  // 0 = Sunday
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
    bool operator==(const SYSTEMTIME&) const = default;
};
static_assert(sizeof(SYSTEMTIME) == 16);

FILETIME FileTimeNow();
FILETIME FileTimeFromUnixMs(int64_t ms);
int64_t FileTimeToUnixMs(FILETIME ft);
FILETIME FileTimeFromDateTime(const QDateTime& dt);
QDateTime FileTimeToDateTime(FILETIME ft);  // UTC

SYSTEMTIME FileTimeToSystemTime(FILETIME ft);
// Fails on fields out of range, as Windows does.
std::optional<FILETIME> SystemTimeToFileTime(const SYSTEMTIME& st);

// The time zone every local-time display uses. The conversion goes through the full
// zone rules rather than the simplified Windows record, so historical dates are right.
class LocalTimeZone {
public:
    LocalTimeZone();  // the system zone
    explicit LocalTimeZone(QTimeZone zone);
    const QTimeZone& Zone() const { return m_zone; }
    FILETIME UtcToLocal(FILETIME utc) const;
    FILETIME LocalToUtc(FILETIME local) const;

private:
    QTimeZone m_zone;
    uint64_t m_id;  // whose span a thread remembers: a copy shares it, another zone has its own
};

} // namespace kh
