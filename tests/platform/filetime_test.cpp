/*
 * Checks the conversions between FILETIME counts of 100 ns since 1601, calendar fields, Unix
 * milliseconds and the local time of a zone. Fixed instants are converted both ways and impossible
 * dates must be refused. The last test compares LocalTimeZone with the offsets Qt gives for the
 * same zone, visiting the instants in an order meant to expose a stale remembered offset.
 */
#include "platform/filetime.h"
#include "tests/support/temp_env.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

using namespace kh;

TEST(FileTime, KnownInstants)
{
    struct Case {
        FILETIME ft;
        SYSTEMTIME st;
    };
    // The fields run year, month, day of week, day, then the time, with Sunday as 0. The Unix
    // epoch shows the arithmetic: 11,644,473,600 seconds are 134,774 days, which is 3 past a whole
    // number of weeks, so Monday moves on to Thursday, 4.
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
    // The day before the epoch would need a count below zero.
    EXPECT_FALSE(SystemTimeToFileTime({1600, 12, 0, 31, 0, 0, 0, 0}));
    EXPECT_FALSE(SystemTimeToFileTime({2024, 1, 0, 1, 24, 0, 0, 0}));
}

TEST(FileTime, UnixAndNow)
{
    EXPECT_EQ(FileTimeToUnixMs(FileTimeFromUnixMs(1'700'000'000'123)), 1'700'000'000'123);
    int64_t before = QDateTime::currentMSecsSinceEpoch();
    int64_t now = FileTimeToUnixMs(FileTimeNow());
    // The clock is read before the call, so it is a lower bound; the five seconds allow for a slow
    // run.
    EXPECT_LE(before, now);
    EXPECT_LE(now - before, 5000);
}

TEST(FileTime, LocalZoneFollowsDaylightSaving)
{
    test::ScopedTimeZone tz("Europe/Berlin");
    LocalTimeZone zone(QTimeZone("Europe/Berlin"));
    // Noon UTC is 13:00 in Berlin in January, at one hour ahead, and 14:00 in July, at two.
    FILETIME winter = *SystemTimeToFileTime({2024, 1, 0, 15, 12, 0, 0, 0});
    FILETIME summer = *SystemTimeToFileTime({2024, 7, 0, 15, 12, 0, 0, 0});
    EXPECT_EQ(FileTimeToSystemTime(zone.UtcToLocal(winter)).wHour, 13);
    EXPECT_EQ(FileTimeToSystemTime(zone.UtcToLocal(summer)).wHour, 14);
    EXPECT_EQ(zone.LocalToUtc(zone.UtcToLocal(summer)), summer);
}

// Local times near every transition of a zone, in either order and with two zones taking
// turns, are what the zone's rules say for each instant: a remembered offset never outlives
// its transition, even by 100 ns.
TEST(FileTime, LocalTimesAgreeWithTheZoneRulesAroundTransitions)
{
    const char* const names[] = {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata", "UTC"};
    std::vector<LocalTimeZone> zones;
    for (const char* name : names)
        zones.emplace_back(QTimeZone(name));
    const QDateTime from(QDate(1890, 1, 1), QTime(0, 0), Qt::UTC), to(QDate(2045, 1, 1), QTime(0, 0), Qt::UTC);
    for (size_t z = 0; z < zones.size(); ++z) {
        const LocalTimeZone& zone = zones[z];
        // The next zone in the list, with the last one paired with the first.
        const LocalTimeZone& other = zones[(z + 1) % zones.size()];
        ASSERT_TRUE(zone.Zone().isValid()) << names[z];
        std::vector<FILETIME> instants = {0, FileTimeFromDateTime(from), FileTimeFromDateTime(to)};
        for (const QTimeZone::OffsetData& t : zone.Zone().transitions(from, to)) {
            const FILETIME at = FileTimeFromDateTime(t.atUtc);
            // Steps of nothing, 100 ns, 1 ms and one hour to both sides of the transition. The
            // zero step adds the transition itself twice.
            for (FILETIME d : {FILETIME(0), FILETIME(1), FILETIME(10'000), 3600 * kFileTimePerSecond})
                instants.insert(instants.end(), {at - d, at + d});
        }
        // Qt gives the offset in seconds, negative west of Greenwich, hence the signed sum: New
        // York's winter offset of -18,000 s is -180,000,000,000 units.
        auto expected = [](const LocalTimeZone& zone, FILETIME utc) {
            return FILETIME(int64_t(utc) + int64_t(zone.Zone().offsetFromUtc(FileTimeToDateTime(utc))) * int64_t(kFileTimePerSecond));
        };
        for (int pass = 0; pass < 2; ++pass) {
            for (FILETIME utc : instants) {
                EXPECT_EQ(zone.UtcToLocal(utc), expected(zone, utc)) << names[z] << " at " << utc;
                // The other zone in between, on every second instant of the second pass.
                if (pass == 1 && (utc & 1) == 0)
                    EXPECT_EQ(other.UtcToLocal(utc), expected(other, utc)) << names[(z + 1) % zones.size()] << " at " << utc;
            }
            // The second pass runs backwards, so an offset remembered from after a transition
            // meets the instants before it.
            std::reverse(instants.begin(), instants.end());
        }
    }
}
