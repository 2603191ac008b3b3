// Day profiles: levels, ranking and value area from ticks; the server's profile; the ".DPD"
// file and what a damaged one or a bad message does.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>

#include "core/profiles/dayprofile.h"
#include "tests/core/intraday_fixtures.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

constexpr FILETIME kProfileMinute = 60 * kFileTimePerSecond;
// The 10:00 matters: the trading-day test counts its hours from here to reach midnight and the
// session's start.
const FILETIME kDay = UtcTime(2024, 6, 3, 10, 0);  // a Monday

// A view without a copy: the array has to live as long as the span is used. A temporary passed
// straight into a call lasts until that call has returned.
std::span<const uint8_t> ProfileSpan(const QByteArray& b)
{
    return {reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())};
}

// A profile of the given level volumes (all up) at levels 100.., ranked largest first, equal
// volumes in level order.
sDayProfileData Levels(const std::vector<int32_t>& volumes, std::vector<int32_t> ranking = {})
{
    sDayProfileData p;
    p.lowest = 100;
    // The highest level is inclusive: five volumes cover 100 to 104.
    p.highest = 100 + int32_t(volumes.size()) - 1;
    for (const int32_t v : volumes) {
        p.levels.push_back({v, 0});
        p.totalVolume += float(v);
        p.largest = std::max(p.largest, float(v));
    }
    // An empty ranking asks for one to be built. Volumes {10, 50, 20, 5, 15} give {1, 2, 4, 0, 3}:
    // the entries are positions in the level list, not level numbers.
    if (ranking.empty()) {
        ranking.resize(volumes.size());
        std::iota(ranking.begin(), ranking.end(), 0);
        // The stable sort keeps equal volumes in level order; a plain sort could put them in any
        // order and make comparisons fail at random.
        std::stable_sort(ranking.begin(), ranking.end(), [&](int32_t a, int32_t b) { return volumes[size_t(a)] > volumes[size_t(b)]; });
    }
    p.ranking = std::move(ranking);
    // These prices are not derived from the levels: at step 0.25 level 100 would be 25.0. A test
    // that checks prices sets its own.
    p.open = p.last = p.low = p.high = 10.0f;
    p.time = kDay;
    return p;
}

std::vector<int64_t> Volumes(const CDayProfile& p)
{
    std::vector<int64_t> v;
    for (const auto& l : p.Levels())
        v.push_back(l.Volume());
    return v;
}

} // namespace

TEST(DayProfile, LevelsStepPatternsAndTolerance)
{
    struct LevelCase {
        float price, step;
        std::optional<int32_t> level;
    };
    // A level is the price divided by the step: 100 / 0.25 is 400, and a negative price gives a
    // negative level. Prices that are not numbers and steps that are zero, negative or infinite
    // give no level. 2.5e9 / 0.0001 is 2.5e13, far beyond 32 bits, and has to be caught before the
    // conversion.
    const LevelCase levels[] = {
        {1.2345f, 0.0001f, 12345},
        {0.3f, 0.1f, 3},  // 2.9999999: the 0.001 lifts it onto its level
        {-0.25f, 0.25f, -1},
        {100.0f, 0.25f, 400},
        {2.5e9f, 0.0001f, std::nullopt},  // no 32-bit level
        {std::nanf(""), 0.25f, std::nullopt},
        {1.0f, 0.0f, std::nullopt},
        {1.0f, -0.25f, std::nullopt},
        {1.0f, std::numeric_limits<float>::infinity(), std::nullopt},
    };
    for (const LevelCase& c : levels)
        EXPECT_EQ(LevelOf(c.price, c.step), c.level) << c.price << " / " << c.step;

    struct PatternCase {
        float step;
        const char* text;
    };
    // The text is the float's bit pattern in hex: 0.25 is a power of two with an empty fraction
    // and gives 3E800000. Such a pattern appears in the file name used by the disk test below.
    for (const PatternCase& c : {PatternCase{0.25f, "3E800000"}, {1.0f, "3F800000"}, {0.01f, "3C23D70A"},
                                 {0.0001f, "38D1B717"}, {100.0f, "42C80000"}})
        EXPECT_EQ(StepPattern(c.step).toStdString(), c.text);

    struct MatchCase {
        const char* name;
        float step;
        bool matches;
    };
    const CDayProfile profile(QStringLiteral("ESM5"), 0.25f);
    // The step may differ by 0.00004 in either direction but not by 0.0001. The name has to agree
    // in full and in case, and a step that is not a number matches nothing.
    const MatchCase matches[] = {
        {"ESM5", 0.25f, true},   {"ESM5", 0.25004f, true}, {"ESM5", 0.24996f, true},
        {"ESM5", 0.2501f, false}, {"ESM5", 0.2499f, false}, {"esm5", 0.25f, false},
        {"ESM", 0.25f, false},   {"ESM5", std::nanf(""), false},
    };
    for (const MatchCase& c : matches)
        EXPECT_EQ(profile.Matches(QString::fromLatin1(c.name), c.step), c.matches) << c.name << " " << c.step;
    // The name is kept to 31 characters.
    const QString longName(40, u'X');
    EXPECT_TRUE(CDayProfile(longName, 1).Matches(longName.left(31), 1));
}

TEST(DayProfile, TheFirstTickOfADayMakesOneLevel)
{
    struct Case {
        int32_t volume, side;
        sPriceLevelVolume level;
        float largest;
    };
    // Side 1 adds to the first count of a level and side 0 to the second. A tick without volume
    // still makes a level, and the largest volume then reads 1, not 0.
    for (const Case& c : {Case{5, 1, {5, 0}, 5.0f}, Case{7, 0, {0, 7}, 7.0f}, Case{0, 1, {0, 0}, 1.0f}}) {
        CDayProfile p(QStringLiteral("ES"), 0.25f);
        EXPECT_TRUE(p.IsReset());
        p.AddTick(100.5f, c.volume, c.side, kDay);
        EXPECT_FALSE(p.IsReset());
        ASSERT_EQ(p.Levels().size(), 1u);
        EXPECT_EQ(p.Levels()[0], c.level);
        EXPECT_EQ(p.Ranking(), std::vector<int32_t>{0});
        // 100.5 / 0.25 = 402, the one level of a profile where lowest and highest meet.
        EXPECT_EQ(p.LowestLevel(), 402);
        EXPECT_EQ(p.HighestLevel(), 402);
        // The value area is given as positions in the level list, so a single level at 402 has the
        // bounds 0 and 0.
        EXPECT_EQ(p.ValueAreaLow(), 0);
        EXPECT_EQ(p.ValueAreaHigh(), 0);
        EXPECT_EQ(p.LargestLevelVolume(), c.largest);
        EXPECT_EQ(p.TotalVolume(), float(c.volume));
        EXPECT_EQ(p.Time(), kDay);
        for (float x : {p.Open(), p.Last(), p.Low(), p.High()})
            EXPECT_EQ(x, 100.5f);
    }
}

TEST(DayProfile, NewLevelsRankLastUntilTheirVolumeMovesThemUp)
{
    // With a step of 1 the price is the level, so the lists below can be read directly.
    CDayProfile p(QStringLiteral("ES"), 1.0f);
    p.AddTick(10, 5, 1, kDay);
    p.AddTick(11, 3, 0, kDay + kProfileMinute);
    EXPECT_EQ(p.Ranking(), (std::vector<int32_t>{0, 1}));

    // Two levels above: appended and ranked last, the traded one moving above the empty one.
    p.AddTick(13, 1, 1, kDay + 2 * kProfileMinute);
    EXPECT_EQ(p.HighestLevel(), 13);
    EXPECT_EQ(Volumes(p), (std::vector<int64_t>{5, 3, 0, 1}));
    EXPECT_EQ(p.Ranking(), (std::vector<int32_t>{0, 1, 3, 2}));

    // Two levels below: inserted at position 0, every ranking entry shifted up by two.
    p.AddTick(8, 2, 0, kDay + 3 * kProfileMinute);
    EXPECT_EQ(p.LowestLevel(), 8);
    EXPECT_EQ(Volumes(p), (std::vector<int64_t>{2, 0, 5, 3, 0, 1}));
    EXPECT_EQ(p.Ranking(), (std::vector<int32_t>{2, 3, 0, 5, 4, 1}));
    EXPECT_EQ(p.Low(), 8.0f);
    EXPECT_EQ(p.High(), 13.0f);
    EXPECT_EQ(p.Last(), 8.0f);
    EXPECT_EQ(p.Open(), 10.0f);

    // Strictly larger than every other level: first at once.
    p.AddTick(11, 3, 1, kDay + 4 * kProfileMinute);
    EXPECT_EQ(p.Ranking(), (std::vector<int32_t>{3, 2, 0, 5, 4, 1}));
    EXPECT_EQ(p.LargestLevelVolume(), 6.0f);
    // Equal volumes: the earlier-ranked level stays first.
    p.AddTick(10, 1, 1, kDay + 5 * kProfileMinute);
    EXPECT_EQ(p.Ranking(), (std::vector<int32_t>{3, 2, 0, 5, 4, 1}));
    EXPECT_EQ(p.TotalVolume(), 15.0f);
    EXPECT_EQ(p.Levels()[3], (sPriceLevelVolume{3, 3}));
}

TEST(DayProfile, TheValueAreaHoldsSixtyEightPercentAroundTheLargestLevel)
{
    struct Case {
        const char* what;
        std::vector<int32_t> volumes;
        std::vector<int32_t> ranking;
        int32_t low, high;
    };
    // The volumes of the first four cases add up to 100, so 68 is the goal. First: 50 + 20 = 70 is
    // enough. Second: from 40 the walk to position 0 takes 5 and 5 on its way and ends at 80.
    // Third: 60 + 9 = 69 stops it before position 4. Fourth: 30 + 26 = 56, and counting position 1
    // again on the way back would end the walk too early, before the 25. Fifth: 20 of 30 is below
    // 20.4, so the third level is needed.
    const Case cases[] = {
        {"the largest level and the next ranked one", {10, 50, 20, 5, 15}, {1, 2, 4, 0, 3}, 1, 2},
        {"levels between two ranked levels count as the walk passes them", {30, 5, 5, 40, 20}, {3, 0, 4, 1, 2}, 0, 3},
        {"the walk stops as soon as 68% are in", {1, 10, 60, 9, 20}, {2, 4, 1, 3, 0}, 2, 3},
        {"a walk back across the band adds only new levels", {26, 30, 25, 0, 19}, {1, 0, 2, 4, 3}, 0, 2},
        {"a profile that needs every level", {10, 10, 10}, {0, 1, 2}, 0, 2},
        {"one level", {7}, {0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDayProfile p(QStringLiteral("ES"), 1.0f);
        // The levels and their ranking go in as file bytes, and loading works out the bounds. This
        // allows a ranking to be chosen freely, without the ticks that would lead to it.
        ASSERT_TRUE(p.LoadBytes(ProfileSpan(DayProfileFileBytes(Levels(c.volumes, c.ranking)))));
        EXPECT_EQ(p.ValueAreaLow(), c.low);
        EXPECT_EQ(p.ValueAreaHigh(), c.high);
    }
}

TEST(DayProfile, ATickOfAnotherTradingDayStartsANewProfile)
{
    // A session from 22:00 to 21:00 UTC: 23:00 belongs to the next trading day.
    CSymbol wrapping(QStringLiteral("EURUSD"));
    Inform(wrapping, 1, 22, 21, 0);
    struct Case {
        const char* what;
        const CSymbol* symbol;
        FILETIME second;
        bool starts;
    };
    // Counted from 10:00, 13 hours later is 23:00 of the same UTC day and 14 hours later is
    // midnight. With the symbol, 11 hours later is 21:00, still the same trading day, whereas
    // 23:00 lies past the start at 22:00. The same 23:00 thus gives opposite answers with and
    // without the symbol.
    const Case cases[] = {
        {"same UTC day, no symbol", nullptr, kDay + 13 * 60 * kProfileMinute, false},
        {"next UTC day, no symbol", nullptr, kDay + 14 * 60 * kProfileMinute, true},
        {"same trading day of the symbol", &wrapping, kDay + 11 * 60 * kProfileMinute, false},
        {"the symbol's next trading day begins at 22:00", &wrapping, kDay + 13 * 60 * kProfileMinute, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDayProfile p(QStringLiteral("EURUSD"), 0.0001f);
        p.SetSymbol(c.symbol);
        p.AddTick(1.1000f, 3, 1, kDay);
        p.AddTick(1.1010f, 2, 0, c.second);
        // From level 11000 to 11010, both ends included, there are 11 levels. A new profile has
        // the second tick's level alone.
        EXPECT_EQ(p.LevelCount(), c.starts ? 1 : 11);
        EXPECT_EQ(p.TotalVolume(), c.starts ? 2.0f : 5.0f);
        EXPECT_EQ(p.Open(), c.starts ? 1.1010f : 1.1000f);
        // The profile's time is that of its first tick; later ticks of the same day do not move
        // it.
        EXPECT_EQ(p.Time(), c.starts ? c.second : kDay);
    }
}

TEST(DayProfile, TicksWithoutALevelOrTooFarAwayAreNotCounted)
{
    CDayProfile p(QStringLiteral("ES"), 0.25f);
    p.AddTick(100, 5, 1, kDay);
    // A price kMaxProfileLevels steps away would need one level more than allowed, since the start
    // level counts too. Upwards and downwards are both tried, as the list grows differently at
    // each end.
    for (const float price : {std::nanf(""), std::numeric_limits<float>::infinity(),
                              100.0f + 0.25f * float(kMaxProfileLevels), 100.0f - 0.25f * float(kMaxProfileLevels)}) {
        p.AddTick(price, 5, 1, kDay + kProfileMinute);
        EXPECT_EQ(p.LevelCount(), 1) << price;
        EXPECT_EQ(p.TotalVolume(), 5.0f);
    }
    // The widest span still taken.
    p.AddTick(100.0f + 0.25f * float(kMaxProfileLevels - 1), 1, 1, kDay + kProfileMinute);
    EXPECT_EQ(p.LevelCount(), kMaxProfileLevels);

    // Volumes hold at the 32-bit limit instead of wrapping.
    CDayProfile big(QStringLiteral("ES"), 0.25f);
    big.AddTick(100, std::numeric_limits<int32_t>::max(), 1, kDay);
    // The second tick would double the largest 32-bit value; wrapped, the volume would turn
    // negative and upset the ranking.
    big.AddTick(100, std::numeric_limits<int32_t>::max(), 1, kDay);
    EXPECT_EQ(big.Levels()[0].up, std::numeric_limits<int32_t>::max());

    // Without a usable step nothing is ever counted.
    CDayProfile none(QStringLiteral("ES"), 0.0f);
    none.AddTick(100, 5, 1, kDay);
    // A tick that finds no level does not start the day either: the profile goes on waiting for
    // its first.
    EXPECT_TRUE(none.IsReset());
    EXPECT_EQ(none.LevelCount(), 0);
}

TEST(DayProfile, TheServersProfileReplacesEverything)
{
    CDayProfile p(QStringLiteral("ES"), 0.25f);
    // Local ticks at other prices come first, so anything left over from them would show in the
    // comparisons below.
    p.AddTick(90, 9, 1, kDay);
    p.AddTick(91, 9, 1, kDay + kProfileMinute);

    sDayProfileData server = Levels({10, 50, 20, 5, 15});
    // Three different values, so a mix-up between the kept fields would show as well as a loss.
    server.kept1 = 0x11111111;
    server.kept2 = 0x22222222;
    server.kept3 = 0x33333333;
    server.open = 25.25f;
    server.last = 25.5f;
    server.low = 25.0f;
    server.high = 26.0f;
    ASSERT_TRUE(p.ApplyServerProfile(DayProfileMessage("ES", 0.25f, server)));
    EXPECT_FALSE(p.IsReset());
    const sDayProfileData& d = p.Data();
    EXPECT_EQ(d.levels, server.levels);
    EXPECT_EQ(d.ranking, server.ranking);
    EXPECT_EQ(d.lowest, 100);
    EXPECT_EQ(d.highest, 104);
    EXPECT_EQ(d.totalVolume, 100.0f);
    EXPECT_EQ(d.largest, 50.0f);
    EXPECT_EQ(d.kept1, 0x11111111u);
    EXPECT_EQ(d.kept2, 0x22222222u);
    EXPECT_EQ(d.kept3, 0x33333333u);
    EXPECT_EQ(d.open, 25.25f);
    EXPECT_EQ(d.last, 25.5f);
    EXPECT_EQ(d.time, kDay);
    // The bounds follow the new levels: 50 + 20 of 100 passes 68%, at positions 1 and 2.
    EXPECT_EQ(p.ValueAreaLow(), 1);
    EXPECT_EQ(p.ValueAreaHigh(), 2);

    // The next tick of the same trading day adds to it.
    p.AddTick(25.75f, 60, 0, kDay + 3 * 60 * kProfileMinute);  // level 103
    EXPECT_EQ(p.TotalVolume(), 160.0f);
    EXPECT_EQ(p.Levels()[3], (sPriceLevelVolume{5, 60}));
    EXPECT_EQ(p.Ranking()[0], 3);
    EXPECT_EQ(p.Last(), 25.75f);
    EXPECT_EQ(p.High(), 26.0f);

    // An empty profile from the server empties this one; the next tick starts it.
    ASSERT_TRUE(p.ApplyServerProfile(DayProfileMessage("ES", 0.25f, sDayProfileData{})));
    EXPECT_EQ(p.LevelCount(), 0);
    EXPECT_TRUE(p.IsReset());
    p.AddTick(30, 4, 1, kDay + 4 * 60 * kProfileMinute);
    EXPECT_EQ(p.LevelCount(), 1);
    EXPECT_EQ(p.TotalVolume(), 4.0f);
}

TEST(DayProfile, ServerProfilesThatDoNotHoldTogetherAreDropped)
{
    // Three levels from 100 to 102 with the ranking {1, 2, 0}. The message is a 100-byte head and
    // three entries of 12 bytes, 136 in all.
    const sDayProfileData good = Levels({10, 50, 20});
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    auto putU32 = [](std::vector<uint8_t>& m, size_t at, uint32_t v) { std::memcpy(m.data() + at, &v, 4); };
    // The offsets follow the message: the count is at 96 and the range's upper end at 52. Each
    // entry from 100 on has 8 bytes of volumes and then its ranking number. The count 0x40000000
    // times 12 is 0 in 32 bits, so a size computed that way would pass. Writing 1 as the second
    // ranking number repeats the first.
    const Case cases[] = {
        {"shorter than its header", [](auto& m) { m.resize(99); }},
        {"a count beyond the message", [&](auto& m) { putU32(m, 96, 4); }},
        {"a count that would wrap", [&](auto& m) { putU32(m, 96, 0x40000000); }},
        {"the last entry cut", [](auto& m) { m.pop_back(); }},
        {"levels that do not fill the range", [&](auto& m) { putU32(m, 52, 103); }},
        {"a range upside down", [&](auto& m) { putU32(m, 52, 98); }},
        {"a ranking entry twice", [&](auto& m) { putU32(m, 100 + 12 + 8, 1); }},
        {"a ranking entry past the levels", [&](auto& m) { putU32(m, 100 + 8, 3); }},
        {"a negative ranking entry", [&](auto& m) { putU32(m, 100 + 8, uint32_t(-1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDayProfile p(QStringLiteral("ES"), 0.25f);
        p.AddTick(90, 9, 1, kDay);
        std::vector<uint8_t> m = DayProfileMessage("ES", 0.25f, good);
        c.damage(m);
        QString why;
        EXPECT_FALSE(p.ApplyServerProfile(m, &why));
        EXPECT_FALSE(why.isEmpty());
        // A refused message leaves the former profile as it was: the checks have to be complete
        // before anything is replaced.
        EXPECT_EQ(p.LevelCount(), 1);
        EXPECT_EQ(p.TotalVolume(), 9.0f);
    }
}

TEST(DayProfile, FilesComeBackWholeAndDamagedOnesAreRefused)
{
    CDayProfile p(QStringLiteral("ES"), 0.25f);
    ASSERT_TRUE(p.ApplyServerProfile(DayProfileMessage("ES", 0.25f, Levels({3, 8, 1, 6}))));
    // 24.75 / 0.25 = 99, one below the server's lowest level. The profile now has five levels, and
    // its ranking has been shifted by an insertion before it is saved.
    p.AddTick(24.75f, 4, 0, kDay + kProfileMinute);  // a level below
    const QByteArray bytes = p.FileBytes();
    // 64 fixed bytes, and for each level 8 bytes of volumes and 4 of ranking.
    ASSERT_EQ(bytes.size(), 64 + 12 * 5);

    CDayProfile back(QStringLiteral("ES"), 0.25f);
    ASSERT_TRUE(back.LoadBytes(ProfileSpan(bytes)));
    EXPECT_FALSE(back.IsReset());
    EXPECT_EQ(back.Data().levels, p.Data().levels);
    EXPECT_EQ(back.Data().ranking, p.Data().ranking);
    // Writing the loaded profile again gives the same bytes, which covers the fields not compared
    // one by one.
    EXPECT_EQ(back.FileBytes(), bytes);
    EXPECT_EQ(back.ValueAreaLow(), p.ValueAreaLow());
    EXPECT_EQ(back.ValueAreaHigh(), p.ValueAreaHigh());

    // Every cut file is refused without reading past its end.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        CDayProfile cut(QStringLiteral("ES"), 0.25f);
        EXPECT_FALSE(cut.LoadBytes(ProfileSpan(bytes.left(n)))) << n;
        EXPECT_TRUE(cut.IsReset());
    }
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // The level count is at 56 and the levels begin at 60. After the five levels, at 60 + 40,
    // comes the ranking's own count, and its entries start four bytes later. The last case copies
    // the second ranking entry over the first, so one level is listed twice and another not at
    // all.
    const Case cases[] = {
        {"a level count the file cannot hold", 56, 0x7FFFFFFF},
        {"a ranking count other than the level count", 60 + 8 * 5, 4},
        {"a range that is not the levels'", 8, 0},
        {"a ranking entry twice", 64 + 8 * 5, uint32_t(p.Ranking()[1])},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bad = bytes;
        std::memcpy(bad.data() + c.at, &c.value, 4);
        CDayProfile damaged(QStringLiteral("ES"), 0.25f);
        QString why;
        EXPECT_FALSE(damaged.LoadBytes(ProfileSpan(bad), &why));
        EXPECT_FALSE(why.isEmpty());
    }

    // A profile saved before its first tick comes back waiting for one.
    CDayProfile empty(QStringLiteral("ES"), 0.25f);
    CDayProfile emptyBack(QStringLiteral("ES"), 0.25f);
    // A file without levels is valid, and the profile it gives must still accept a first tick.
    ASSERT_TRUE(emptyBack.LoadBytes(ProfileSpan(empty.FileBytes())));
    EXPECT_TRUE(emptyBack.IsReset());
    emptyBack.AddTick(25, 2, 1, kDay);
    EXPECT_EQ(emptyBack.LevelCount(), 1);
}

TEST(DayProfile, LoadAndSaveOnDisk)
{
    TempEnv env;
    const QString path = env.Root() + QStringLiteral("/DayProfiles/ES_3E800000.DPD");
    CDayProfile p(QStringLiteral("ES"), 0.25f);
    p.SetFilePath(path);
    // A missing file has a result of its own, so a first start can be told from a file that cannot
    // be used.
    EXPECT_EQ(p.Load(), CDayProfile::LoadResult::Missing);
    EXPECT_TRUE(p.IsReset());
    p.AddTick(25, 2, 1, kDay);
    ASSERT_TRUE(p.Save());  // makes the folder
    EXPECT_EQ(ReadFile(path), p.FileBytes());

    CDayProfile back(QStringLiteral("ES"), 0.25f);
    back.SetFilePath(path);
    EXPECT_EQ(back.Load(), CDayProfile::LoadResult::Loaded);
    EXPECT_EQ(back.FileBytes(), p.FileBytes());

    // A folder where the file should be: unreadable, the profile stays empty.
    CDayProfile folder(QStringLiteral("ES"), 0.25f);
    // This folder exists because the Save above created it; moved ahead of that step, the case
    // would find nothing there.
    folder.SetFilePath(env.Root() + QStringLiteral("/DayProfiles"));
    QString why;
    EXPECT_EQ(folder.Load(&why), CDayProfile::LoadResult::Damaged);
    EXPECT_TRUE(folder.IsReset());
    // Saving reports the failure as well, as a file cannot take the place of the folder.
    EXPECT_FALSE(folder.Save());
}
