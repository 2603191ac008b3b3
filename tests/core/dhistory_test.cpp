// Footprint histories: bars built from a tick recorder, merged with the server's bars, kept in
// ".DHD" files; the recorder's bound.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "core/profiles/dhistory.h"
#include "tests/core/intraday_fixtures.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

constexpr FILETIME kSecond = kFileTimePerSecond;
constexpr FILETIME kMinute = 60 * kSecond;
const FILETIME kTen = UtcTime(2024, 6, 3, 10, 0);  // a Monday

// The span only views the array's bytes, so the array must outlive its use; a temporary such as
// bytes.left(n) lives just long enough when it is passed straight into a call.
std::span<const uint8_t> Span(const QByteArray& b)
{
    return {reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())};
}

// A history of step 0.25 and period 5 on its own recorder.
struct Footprint {
    explicit Footprint(int32_t filter = 0, int32_t period = 5) : history(QStringLiteral("ES"), period, 0.25f, filter)
    {
        history.SetRecorder(&ticks);
    }
    // Records one tick and builds at once, so each call makes the history take in exactly one new
    // point and the tests can look at the bars after every tick.
    void Tick(float price, int32_t volume, int32_t side, FILETIME time)
    {
        ticks.AddTick(price, volume, side, time);
        history.Build();
    }
    // Copies the bars under the lock, so a test can compare them after the lock is gone. It takes
    // the lock itself; callers that need the lock for other reads take it after this returns.
    std::vector<sDHistoryBar> Bars()
    {
        std::lock_guard lock(history.Lock());
        std::vector<sDHistoryBar> out;
        for (int i = 0; const sDHistoryBar* b = history.GetBarAt(i); ++i)
            out.push_back(*b);
        return out;
    }
    // Declared before the history that keeps a pointer to it, so it is destroyed after that
    // history.
    sSymbolTicks ticks{QStringLiteral("ES")};
    CDHistory history;
};

} // namespace

TEST(DHistory, WeeklySlots)
{
    struct Case {
        FILETIME time;
        int32_t period;
        uint64_t slot;
    };
    // A slot is the weekday, with Sunday as 1, times 86400 plus the second of the day, divided by
    // the period in seconds. Monday 10:03 is second 208980, and 208980 / 300 gives slot 696 with
    // the remainder cut off.
    const Case cases[] = {
        {UtcTime(2024, 6, 2), 1, 1440},                                    // Sunday 00:00
        {UtcTime(2024, 6, 3, 10, 3), 5, (2 * 86400 + 36180) / 300},        // Monday 10:03
        {UtcTime(2024, 6, 8, 23, 59, 59), 60, (7 * 86400 + 86399) / 3600}, // Saturday
        {UtcTime(2024, 6, 3, 10, 3), 0, (2 * 86400 + 36180) / 60},         // period 0 counts as 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDHistory::Slot(c.time, c.period), c.slot);
    // The constructor turns a period of 0 into 1 as Slot does, so both agree on such a history.
    EXPECT_EQ(CDHistory(QStringLiteral("ES"), 0, 0.25f, 0).Period(), 1);
}

TEST(DHistory, BarsGrowLevelsAsTicksCome)
{
    Footprint f;
    f.Tick(100.0f, 1, 1, kTen);
    auto bars = f.Bars();
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].levels, (std::vector<sPriceLevelVolume>{{1, 0}}));
    EXPECT_EQ(bars[0].largest, 1) << "a tick of volume 1";
    // Levels are whole steps of price: 100 / 0.25 = 400. A tick of side 1 goes to the first number
    // of its level, side 0 to the second.
    EXPECT_EQ(bars[0].lowest, 400);

    // 100.5 is level 402, so level 401 between it and 400 has to appear too, empty. 99.75 is level
    // 399 and goes in front, which shifts the levels already there by one index.
    f.Tick(100.5f, 3, 0, kTen + 10 * kSecond);  // two levels above
    f.Tick(99.75f, 2, 1, kTen + 20 * kSecond);  // one below
    bars = f.Bars();
    ASSERT_EQ(bars.size(), 1u);
    // Index 0 belongs to the lowest level, here 399, and there is one entry for each level up to
    // the highest: 402 - 399 + 1 = 4.
    EXPECT_EQ(bars[0].levels, (std::vector<sPriceLevelVolume>{{2, 0}, {1, 0}, {0, 0}, {0, 3}}));
    EXPECT_EQ(bars[0].lowest, 399);
    EXPECT_EQ(bars[0].highest, 402);
    EXPECT_EQ(bars[0].largest, 3);
    EXPECT_EQ(bars[0].open, 100.0f);
    EXPECT_EQ(bars[0].high, 100.5f);
    EXPECT_EQ(bars[0].low, 99.75f);
    EXPECT_EQ(bars[0].close, 99.75f);
    // The bar keeps the time of its first tick; the ticks 10 and 20 seconds later do not move it.
    EXPECT_EQ(bars[0].time, kTen);
    EXPECT_EQ(bars[0].reserved, 0u);
    EXPECT_EQ(bars[0].volume, 0.0f);

    // 10:05 is slot 697, while the ticks from 10:00 on were in slot 696, so this one opens a
    // second bar.
    f.Tick(100.25f, 7, 1, kTen + 5 * kMinute);  // the next slot
    bars = f.Bars();
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[1].largest, 7) << "a larger tick";
    EXPECT_EQ(f.history.GetBarCount(), 2);
    EXPECT_EQ(f.history.GetLastBarTime(), kTen + 5 * kMinute);
    std::lock_guard lock(f.history.Lock());
    EXPECT_EQ(f.history.GetLastPrice(), 100.25f);
    EXPECT_EQ(f.history.ProcessedPoints(), 4u);
    EXPECT_EQ(f.history.GetBarAt(0)->lowest, 399);
    EXPECT_EQ(f.history.GetBarAt(0)->highest, 402);
    // An index outside the bars gives null on either side, and the loops that walk the bars rely
    // on this to end.
    EXPECT_EQ(f.history.GetBarAt(2), nullptr);
    EXPECT_EQ(f.history.GetBarAt(-1), nullptr);
}

TEST(DHistory, WhatStartsABarAndWhatIsLeftOut)
{
    struct Case {
        const char* what;
        FILETIME second;
        size_t bars;
    };
    // The first tick comes at 10:01. Slot numbers repeat every week, so the last case has the same
    // slot as the first tick and only the distance in time can tell that a new bar is due.
    const Case cases[] = {
        {"the same slot within the period", kTen + 3 * kMinute, 1},
        {"the next slot", kTen + 5 * kMinute, 2},
        {"the same slot a week later", kTen + 7 * 1440 * kMinute + 2 * kMinute, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Footprint f;
        f.Tick(100, 1, 1, kTen + kMinute);
        f.Tick(100, 1, 1, c.second);
        EXPECT_EQ(f.Bars().size(), c.bars);
    }

    // Below the volume filter: recorded, not counted.
    Footprint filtered(5);
    filtered.Tick(100, 1, 1, kTen);
    filtered.Tick(100, 4, 0, kTen + kSecond);
    // The recorder keeps both ticks, since the filter belongs to the history; other histories may
    // share the recorder with another filter.
    EXPECT_EQ(filtered.ticks.End(), 2u);
    EXPECT_TRUE(filtered.Bars().empty());
    filtered.Tick(100, 5, 0, kTen + 2 * kSecond);
    filtered.Tick(100.25f, 4, 0, kTen + 3 * kSecond);
    const auto bars = filtered.Bars();
    ASSERT_EQ(bars.size(), 1u);
    // A volume equal to the filter counts, as the 5 shows. The 4 at 100.25 is left out entirely
    // and does not even add an empty level.
    EXPECT_EQ(bars[0].levels, (std::vector<sPriceLevelVolume>{{0, 5}}));

    // No level, or too far from the bar's levels: not counted.
    Footprint far;
    far.Tick(100, 1, 1, kTen);
    far.Tick(std::nanf(""), 1, 1, kTen + kSecond);
    // This price is level 400 + kMaxProfileLevels. Together with level 400 the bar would span one
    // level more than the limit, so this is the nearest tick above that must be left out.
    far.Tick(100.0f + 0.25f * float(kMaxProfileLevels), 1, 1, kTen + 2 * kSecond);
    ASSERT_EQ(far.Bars().size(), 1u);
    EXPECT_EQ(far.Bars()[0].levels.size(), 1u);
    EXPECT_EQ(far.ticks.End(), 3u);
    std::lock_guard lock(far.history.Lock());
    // Ticks that are left out do not move the last price either.
    EXPECT_EQ(far.history.GetLastPrice(), 100.0f);
}

TEST(DHistory, TheRecorderKeepsItsNewestPoints)
{
    sSymbolTicks ticks(QStringLiteral("ES"));
    for (size_t i = 0; i < sSymbolTicks::kMaxPoints + 5; ++i)
        ticks.AddTick(100.0f, 1, 1, kTen + i);
    // Indexes count from the first tick ever added, not from the oldest one kept. Five points over
    // the bound push Begin to 5, while index 5 still names the same point, as its time shows.
    EXPECT_EQ(ticks.Begin(), 5u);
    EXPECT_EQ(ticks.End(), sSymbolTicks::kMaxPoints + 5);
    EXPECT_EQ(ticks.GetAt(4), nullptr);
    ASSERT_NE(ticks.GetAt(5), nullptr);
    EXPECT_EQ(ticks.GetAt(5)->time, kTen + 5);
    EXPECT_EQ(ticks.GetAt(ticks.End()), nullptr);

    // A history made now builds from what is kept.
    CDHistory late(QStringLiteral("ES"), 5, 0.25f, 0);
    late.SetRecorder(&ticks);
    late.Build();
    std::lock_guard lock(late.Lock());
    ASSERT_EQ(late.GetBarCount(), 1);
    // The kept ticks share one price, side and slot, and each has volume 1, so the single level's
    // count equals the number of points built from.
    EXPECT_EQ(late.GetBarAt(0)->levels[0].up, int32_t(sSymbolTicks::kMaxPoints));
    // This is a position in the recorder, not a count of ticks used: it ends at kMaxPoints + 5
    // although the first five points were gone before the history was made.
    EXPECT_EQ(late.ProcessedPoints(), ticks.End());
}

TEST(DHistory, ServerBarsReplaceTheLocalOnesFromTheirFirstTime)
{
    Footprint f;
    for (int i = 0; i < 4; ++i)
        f.Tick(100, 1, 1, kTen - 10 * kMinute + FILETIME(i) * 5 * kMinute);  // 9:50 .. 10:05
    ASSERT_EQ(f.Bars().size(), 4u);
    // The server's first bar is at 10:00, so the local bars of 10:00 and 10:05 give way and those
    // of 9:50 and 9:55 stay.
    const std::vector<sDHistoryBar> server = {Bar(kTen, 398, {{4, 1}, {0, 2}}, 99.75f),
                                              Bar(kTen + 5 * kMinute, 401, {{9, 9}}, 100.25f)};
    ASSERT_TRUE(f.history.MergeServerBars(RecorderMessage("ES", 5, 0.25f, 0, server)));
    const auto bars = f.Bars();
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0].time, kTen - 10 * kMinute);
    EXPECT_EQ(bars[1].time, kTen - 5 * kMinute);
    EXPECT_EQ(bars[2], server[0]);
    EXPECT_EQ(bars[3], server[1]);
    EXPECT_EQ(f.history.GetBarCount(), 4);
    {
        std::lock_guard lock(f.history.Lock());
        EXPECT_EQ(f.history.GetLastPrice(), 100.25f);
        // The merge leaves the position in the recorder alone. If it went back, the next Build
        // would add the same ticks again on top of the server's volumes.
        EXPECT_EQ(f.history.ProcessedPoints(), 4u) << "ticks counted once stay counted";
    }
    // The next tick extends the server's last bar.
    f.Tick(100.25f, 2, 0, kTen + 6 * kMinute);
    const auto after = f.Bars();
    ASSERT_EQ(after.size(), 4u);
    // 10:06 falls into the slot of the 10:05 bar, and 100.25 is its level 401. Side 0 adds 2 to
    // the second number, 9 + 2 = 11, and the level's total, which sets the largest, becomes 20.
    EXPECT_EQ(after[3].levels, (std::vector<sPriceLevelVolume>{{9, 11}}));
    EXPECT_EQ(after[3].largest, 20);

    // A merge with no bars changes nothing but the counts and the reset flag.
    CDHistory fresh(QStringLiteral("ES"), 5, 0.25f, 0);
    EXPECT_TRUE(fresh.IsReset());
    ASSERT_TRUE(fresh.MergeServerBars(RecorderMessage("ES", 5, 0.25f, 0, {})));
    EXPECT_FALSE(fresh.IsReset());
    EXPECT_EQ(fresh.GetBarCount(), 0);
    ASSERT_TRUE(f.history.MergeServerBars(RecorderMessage("ES", 5, 0.25f, 0, {})));
    EXPECT_EQ(f.Bars(), after);
}

TEST(DHistory, ServerBarsThatDoNotHoldTogetherAreDropped)
{
    const std::vector<sDHistoryBar> good = {Bar(kTen, 398, {{4, 1}, {0, 2}}, 99.75f), Bar(kTen + 5 * kMinute, 401, {{9, 9}}, 100.25f)};
    // Copies the bytes with memcpy, so the offset needs no alignment.
    auto putU32 = [](std::vector<uint8_t>& m, size_t at, uint32_t v) { std::memcpy(m.data() + at, &v, 4); };
    constexpr size_t kFirst = kRecorderHeaderSize;  // the first bar record
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // The offsets follow the message: the bar count is at 68, and in a bar record the lowest level
    // is at 0, the highest at 4 and the level count at 48. In the case past the limit, range and
    // count agree with each other, so comparing those two alone would not refuse it.
    const Case cases[] = {
        {"shorter than its header", [](auto& m) { m.resize(71); }},
        {"more bars than the message holds", [&](auto& m) { putU32(m, 68, 3); }},
        {"a bar count that would wrap", [&](auto& m) { putU32(m, 68, 0xFFFFFFFF); }},
        {"a level count other than the range", [&](auto& m) { putU32(m, kFirst + 48, 3); }},
        {"a range upside down", [&](auto& m) { putU32(m, kFirst + 4, 397); }},
        {"a level count past the limit", [&](auto& m) {
             putU32(m, kFirst, 0);
             putU32(m, kFirst + 4, uint32_t(kMaxProfileLevels));
             putU32(m, kFirst + 48, uint32_t(kMaxProfileLevels + 1));
         }},
        {"the last level cut", [](auto& m) { m.pop_back(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Footprint f;
        // An older local bar has to survive each refusal. Where only the end is damaged, the first
        // server bar is still whole, yet it must not be merged: a message is taken entirely or not
        // at all.
        f.Tick(100, 1, 1, kTen - 10 * kMinute);
        std::vector<uint8_t> m = RecorderMessage("ES", 5, 0.25f, 0, good);
        c.damage(m);
        QString why;
        EXPECT_FALSE(f.history.MergeServerBars(m, &why));
        EXPECT_FALSE(why.isEmpty());
        const auto bars = f.Bars();
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(bars[0].time, kTen - 10 * kMinute);
    }
}

TEST(DHistory, FilesComeBackWholeAndDamagedOnesAreRefused)
{
    Footprint f;
    f.Tick(100, 1, 1, kTen);
    f.Tick(100.5f, 3, 0, kTen + kSecond);
    f.Tick(101, 2, 1, kTen + 5 * kMinute);
    const QByteArray bytes = f.history.FileBytes();
    // The first bar spans 100 to 100.5, three levels with an empty one between, and the second has
    // one. With a header of 12, a record head of 52 and 8 for each level this makes 12 + 76 + 60 =
    // 148 bytes.
    ASSERT_EQ(bytes.size(), 12 + (52 + 8 * 3) + (52 + 8));

    CDHistory back(QStringLiteral("ES"), 5, 0.25f, 0);
    ASSERT_TRUE(back.LoadBytes(Span(bytes)));
    EXPECT_FALSE(back.IsReset());
    EXPECT_EQ(back.GetBarCount(), 2);
    EXPECT_EQ(back.FileBytes(), bytes);
    {
        std::lock_guard lock(back.Lock());
        EXPECT_EQ(back.GetLastPrice(), 101.0f);
    }

    // Cuts the file at every length, the empty one included. A refused load must leave the history
    // as if new: still reset and without the bars read before the cut.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        CDHistory cut(QStringLiteral("ES"), 5, 0.25f, 0);
        EXPECT_FALSE(cut.LoadBytes(Span(bytes.left(n)))) << n;
        EXPECT_TRUE(cut.IsReset());
        EXPECT_EQ(cut.GetBarCount(), 0);
    }
    // Each pair is an offset and the word put there: the header's last word, then the level count
    // 2 where the range has three levels, then a highest level that is negative as a signed number
    // and so lies under the lowest.
    for (const auto& [at, value] : {std::pair<size_t, uint32_t>{8, 0x7FFFFFFF}, {12 + 48, 2}, {12 + 4, 0x80000000}}) {
        QByteArray bad = bytes;
        std::memcpy(bad.data() + at, &value, 4);
        CDHistory damaged(QStringLiteral("ES"), 5, 0.25f, 0);
        EXPECT_FALSE(damaged.LoadBytes(Span(bad))) << at;
    }

    TempEnv env;
    // 3E800000 is the bit pattern of the step 0.25f in hex; the name also carries symbol, period
    // and filter.
    f.history.SetFilePath(env.Root() + QStringLiteral("/DHistories/ES_5_3E800000_0.DHD"));
    ASSERT_TRUE(f.history.Save());
    CDHistory loaded(QStringLiteral("ES"), 5, 0.25f, 0);
    loaded.SetFilePath(f.history.FilePath());
    EXPECT_EQ(loaded.Load(), CDHistory::LoadResult::Loaded);
    EXPECT_EQ(loaded.FileBytes(), bytes);
    CDHistory missing(QStringLiteral("ES"), 15, 0.25f, 0);
    missing.SetFilePath(env.Root() + QStringLiteral("/DHistories/ES_15_3E800000_0.DHD"));
    EXPECT_EQ(missing.Load(), CDHistory::LoadResult::Missing);
    EXPECT_TRUE(missing.IsReset());
}

TEST(DHistory, AHistoryHoldsNoMoreThanItsFileMayHoldAndDropsTheOldest)
{
    // Bars of the widest span: 1,677 of them fill a file of the real limit, 256 MB; a file of
    // 8 MB here, which 52 fill, so the test stays small. 60 come, from the server in three
    // messages or built from ticks.
    constexpr int kLevels = int(kMaxProfileLevels);
    constexpr size_t kRecord = kBarRecordHeadSize + 8 * size_t(kLevels);
    static_assert((size_t(kMaxIntradayFileSize) - kDHistoryHeaderSize) / kRecord == 1677);
    constexpr size_t kLimit = 8u << 20;
    constexpr int kKept = int((kLimit - kDHistoryHeaderSize) / kRecord);
    constexpr int kCome = 60;
    static_assert(kKept < kCome);
    auto timeOf = [](int i) { return kTen + FILETIME(i) * 5 * kMinute; };
    const struct {
        const char* what;
        std::function<void(Footprint&)> fill;
    } cases[] = {
        {"server bars", [&](Footprint& f) {
             // Bars 0 to 19, 20 to 39 and 40 to 59 come in turn. Each message starts after the
             // last bar held, so it replaces nothing and the history has to grow past the limit
             // unless it is trimmed.
             for (int part = 0; part < 3; ++part) {
                 std::vector<sDHistoryBar> bars;
                 for (int i = part * kCome / 3; i < (part + 1) * kCome / 3; ++i)
                     bars.push_back(Bar(timeOf(i), 400, std::vector<sPriceLevelVolume>(size_t(kLevels), {1, 1}), 100));
                 // An ASSERT that fails here leaves only the lambda, not the test around it.
                 ASSERT_TRUE(f.history.MergeServerBars(RecorderMessage("ES", 5, 0.25f, 0, bars)));
             }
         }},
        {"ticks", [&](Footprint& f) {
             for (int i = 0; i < kCome; ++i) {
                 f.Tick(100, 1, 1, timeOf(i));
                 // With the tick at 100 this spans exactly kLevels levels, the most a bar takes;
                 // one step higher and the tick would be left out.
                 f.Tick(100 + 0.25f * float(kLevels - 1), 1, 0, timeOf(i) + kSecond);
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempEnv env;
        Footprint f;
        f.history.SetFileLimit(kLimit);
        c.fill(f);
        // Checked before Save, so the trimming happens while bars arrive and not only when the
        // file is written.
        ASSERT_EQ(f.history.GetBarCount(), kKept);
        {
            std::lock_guard lock(f.history.Lock());
            // 60 bars come and 52 stay, so bars 0 to 7 are gone and the first one left is number
            // 8, at 10:40.
            EXPECT_EQ(f.history.GetBarAt(0)->time, timeOf(kCome - kKept)) << "the oldest went";
            EXPECT_EQ(f.history.GetBarAt(kKept - 1)->time, timeOf(kCome - 1));
            EXPECT_EQ(f.history.GetBarAt(kKept - 1)->levels.size(), size_t(kLevels));
        }
        f.history.SetFilePath(env.Root() + QStringLiteral("/DHistories/ES_5_3E800000_0.DHD"));
        ASSERT_TRUE(f.history.Save());
        CDHistory loaded(QStringLiteral("ES"), 5, 0.25f, 0);
        loaded.SetFilePath(f.history.FilePath());
        QString why;
        EXPECT_EQ(loaded.Load(&why), CDHistory::LoadResult::Loaded) << why.toStdString();
        EXPECT_EQ(loaded.GetBarCount(), kKept);
    }
}

TEST(DHistory, ReadersUnderTheLockNeverMeetAFreedBar)
{
    // The footprint series reads on a recalculation worker while the UI thread merges.
    Footprint f;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) {
            // The lock is held over the whole walk, not for each call: GetBarAt returns a pointer
            // into the history, and a merge on the other thread may replace the bar behind it.
            std::lock_guard lock(f.history.Lock());
            int64_t sum = 0;
            for (int i = 0; const sDHistoryBar* b = f.history.GetBarAt(i); ++i)
                for (const auto& l : b->levels)
                    sum += l.Volume();
            EXPECT_GE(sum, 0);
        }
    });
    for (int round = 0; round < 300; ++round) {
        std::vector<sDHistoryBar> server;
        for (int i = 0; i < 20; ++i)
            server.push_back(Bar(kTen + FILETIME(i) * 5 * kMinute, 390 + i, {{1, 1}, {2, 2}, {3, round}}, 100));
        ASSERT_TRUE(f.history.MergeServerBars(RecorderMessage("ES", 5, 0.25f, 0, server)));
        // The last server bar starts at 95 minutes, and the round adds at most 299 seconds, less
        // than its five minutes. The tick therefore extends that bar and the count stays at 20.
        f.Tick(100, 1, 1, kTen + 95 * kMinute + FILETIME(round) * kSecond);
    }
    // Must come before join, since the reader's loop ends only on this flag.
    stop = true;
    reader.join();
    EXPECT_EQ(f.history.GetBarCount(), 20);
}
