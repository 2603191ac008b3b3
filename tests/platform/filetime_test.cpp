#include "platform/filetime.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

using namespace kh;

TEST(FileTime, KnownInstants)
{
    struct Case {
        FILETIME ft;
        SYSTEMTIME st;
    };
    const Case cases[] = {
        {0, {1601, 1, 1, 1, 0, 0, 0, 0}},                              // a Monday
        {116444736000000000ull, {1970, 1, 4, 1, 0, 0, 0, 0}},         // Unix epoch, Thursday
        {(0ull + 12'772'080'000ull) * 10'000'000ull, {2005, 9, 0, 25, 0, 0, 0, 0}},  // feed epoch, Sunday
        {132539328000000000ull + 12345 * 10'000ull, {2021, 1, 5, 1, 0, 0, 12, 345}}, // Friday
        {13'385'260'799ull * 10'000'000ull, {2025, 2, 5, 28, 23, 59, 59, 0}},
        {13'389'839'999ull * 10'000'000ull, {2025, 4, 2, 22, 23, 59, 59, 0}},
    };
    for (const Case& c : cases) {
        SYSTEMTIME st = FileTimeToSystemTime(c.ft);
        EXPECT_EQ(st, c.st) << c.st.wYear << '-' << c.st.wMonth << '-' << c.st.wDay << " got " << st.wYear << '-'
                            << st.wMonth << '-' << st.wDay << " dow " << st.wDayOfWeek;
        SYSTEMTIME noDow = c.st;
        noDow.wDayOfWeek = 5;  // ignored on the way back
        EXPECT_EQ(SystemTimeToFileTime(noDow), c.ft);
    }
}

TEST(FileTime, InvalidSystemTimesAreRefused)
{
    EXPECT_FALSE(SystemTimeToFileTime({2023, 2, 0, 29, 0, 0, 0, 0}));
    EXPECT_TRUE(SystemTimeToFileTime({2024, 2, 0, 29, 0, 0, 0, 0}));
    EXPECT_FALSE(SystemTimeToFileTime({2024, 13, 0, 1, 0, 0, 0, 0}));
    EXPECT_FALSE(SystemTimeToFileTime({1600, 12, 0, 31, 0, 0, 0, 0}));
    EXPECT_FALSE(SystemTimeToFileTime({2024, 1, 0, 1, 24, 0, 0, 0}));
}

TEST(FileTime, UnixAndNow)
{
    EXPECT_EQ(FileTimeToUnixMs(FileTimeFromUnixMs(1'700'000'000'123)), 1'700'000'000'123);
    int64_t before = QDateTime::currentMSecsSinceEpoch();
    int64_t now = FileTimeToUnixMs(FileTimeNow());
    EXPECT_LE(before, now);
    EXPECT_LE(now - before, 5000);
}

TEST(FileTime, LocalZoneFollowsDaylightSaving)
{
    test::ScopedTimeZone tz("Europe/Berlin");
    LocalTimeZone zone(QTimeZone("Europe/Berlin"));
    FILETIME winter = *SystemTimeToFileTime({2024, 1, 0, 15, 12, 0, 0, 0});
    FILETIME summer = *SystemTimeToFileTime({2024, 7, 0, 15, 12, 0, 0, 0});
    EXPECT_EQ(FileTimeToSystemTime(zone.UtcToLocal(winter)).wHour, 13);
    EXPECT_EQ(FileTimeToSystemTime(zone.UtcToLocal(summer)).wHour, 14);
    EXPECT_EQ(zone.LocalToUtc(zone.UtcToLocal(summer)), summer);
}
