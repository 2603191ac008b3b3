// Bars built from live quotes and trades: period edges, sessions across midnight, week and
// month edges, the size limit, and the bank's routing by symbol id.

#include <gtest/gtest.h>

#include <functional>

#include "core/history/historybank.h"
#include "platform/record.h"
#include "tests/core/history_test_util.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

// Start and end of the trading session, in the order Record takes them. An end below the start
// means the session runs across midnight: {17, 0, 16, 0} opens at 17:00 and closes at 16:00 the
// next day.
struct Session {
    int sh, sm, eh, em;
};
// With this session a trading day is the calendar day, so day, week and month bars start at 00:00:
// MonthEdge expects 31 January 00:00 and 1 February 00:00.
constexpr Session kAllDay{0, 0, 23, 59};

// A positive period is a length in minutes, with 1440, 10080 and 40320 for day, week and month; a
// negative one is the number of quotes per bar, so -3 closes a bar after three. A seed bar already
// counts one tick, so a single quote that extends it gives 2 in expected.
struct QuoteCase {
    const char* name;
    int32_t period;
    Session session;
    std::vector<FILETIME> seed;    // the server's bars before the quotes
    std::vector<FILETIME> quotes;
    std::vector<std::pair<FILETIME, uint32_t>> expected;  // bar time, quotes in it
};

// Keeps test names short: cases are listed by name, not by their bytes.
void PrintTo(const QuoteCase& c, std::ostream* os)
{
    *os << c.name;
}

// Minute bars continue from the seed's time rather than from round clock times: from 10:03 the
// edges are 10:08 and 10:13, so a quote at 10:12:30 belongs to 10:08. Periods without quotes get
// no bar. A day bar carries the time its session starts, so with a 17:00 start the quote at 05:00
// on 6 January belongs to 5 January 17:00, and the one at 16:30, in the pause after the close,
// still joins it.
std::vector<QuoteCase> QuoteCases()
{
    // FILETIME counts units of 100 ns, so a millisecond is 10,000 of them. Adding 999 ms to
    // 10:07:59 gives the last millisecond before the edge at 10:08.
    const FILETIME ms = 10'000;
    return {
        {"FiveMinutesKeepThePhaseOfTheFirstBar", 5, kAllDay, {T(2024, 1, 5, 10, 3)}, {T(2024, 1, 5, 10, 12, 30)},
         {{T(2024, 1, 5, 10, 3), 1}, {T(2024, 1, 5, 10, 8), 1}}},
        {"QuoteBeforeTheEndExtends", 5, kAllDay, {T(2024, 1, 5, 10, 3)}, {T(2024, 1, 5, 10, 7, 59) + 999 * ms},
         {{T(2024, 1, 5, 10, 3), 2}}},
        {"QuoteAtTheEndOpensTheNextBar", 5, kAllDay, {T(2024, 1, 5, 10, 3)}, {T(2024, 1, 5, 10, 8)},
         {{T(2024, 1, 5, 10, 3), 1}, {T(2024, 1, 5, 10, 8), 1}}},
        {"OneMinuteFromNoBars", 1, kAllDay, {}, {T(2024, 1, 5, 10, 0, 10), T(2024, 1, 5, 10, 0, 50), T(2024, 1, 5, 10, 1)},
         {{T(2024, 1, 5, 10, 0), 2}, {T(2024, 1, 5, 10, 1), 1}}},
        {"GapOfManyPeriods", 15, kAllDay, {T(2024, 1, 5, 9, 0)}, {T(2024, 1, 8, 13, 20)},
         {{T(2024, 1, 5, 9, 0), 1}, {T(2024, 1, 8, 13, 15), 1}}},
        {"ThreeTicksPerBar", -3, kAllDay, {},
         {T(2024, 1, 5, 10, 0, 1), T(2024, 1, 5, 10, 0, 2), T(2024, 1, 5, 10, 0, 3), T(2024, 1, 5, 10, 0, 4),
          T(2024, 1, 5, 10, 0, 5), T(2024, 1, 5, 10, 0, 6), T(2024, 1, 5, 10, 0, 7)},
         {{T(2024, 1, 5, 10, 0, 1), 3}, {T(2024, 1, 5, 10, 0, 4), 3}, {T(2024, 1, 5, 10, 0, 7), 1}}},
        {"DayInsideOneSession", 1440, {9, 0, 17, 0}, {},
         {T(2024, 1, 5, 10, 0), T(2024, 1, 5, 16, 0), T(2024, 1, 6, 8, 0)},
         {{T(2024, 1, 5, 9, 0), 2}, {T(2024, 1, 6, 9, 0), 1}}},
        {"DaySessionAcrossMidnight", 1440, {17, 0, 16, 0}, {},
         {T(2024, 1, 6, 5, 0), T(2024, 1, 6, 16, 30), T(2024, 1, 6, 18, 0)},
         {{T(2024, 1, 5, 17, 0), 2}, {T(2024, 1, 6, 17, 0), 1}}},
        // Equal hours, the end minute below the start minute: still across midnight.
        {"DaySessionAcrossMidnightByMinutes", 1440, {17, 30, 17, 0}, {},
         {T(2024, 1, 6, 5, 0), T(2024, 1, 6, 17, 15), T(2024, 1, 6, 17, 45)},
         {{T(2024, 1, 5, 17, 30), 2}, {T(2024, 1, 6, 17, 30), 1}}},
        {"DayContinuesTheServersLastBar", 1440, {17, 0, 16, 0}, {T(2024, 1, 5, 17, 0)}, {T(2024, 1, 6, 3, 0)},
         {{T(2024, 1, 5, 17, 0), 2}}},
        // Weeks start on Sunday.
        {"WeekEdge", 10080, kAllDay, {}, {T(2024, 1, 6, 12), T(2024, 1, 7, 12), T(2024, 1, 8, 12)},
         {{T(2024, 1, 6), 1}, {T(2024, 1, 7), 2}}},
        {"WeekOfTradingDaysAcrossMidnight", 10080, {22, 0, 21, 0}, {},
         {T(2024, 1, 6, 12), T(2024, 1, 7, 1), T(2024, 1, 7, 23)},
         {{T(2024, 1, 5, 22), 2}, {T(2024, 1, 7, 22), 1}}},
        {"SameWeekNumberAYearLater", 10080, kAllDay, {}, {T(2023, 3, 1, 12), T(2024, 2, 28, 12)},
         {{T(2023, 3, 1), 1}, {T(2024, 2, 28), 1}}},
        {"MonthEdge", 40320, kAllDay, {}, {T(2024, 1, 31, 23), T(2024, 2, 1, 0, 30)},
         {{T(2024, 1, 31), 1}, {T(2024, 2, 1), 1}}},
        {"MonthOfTradingDaysAcrossMidnight", 40320, {22, 0, 21, 0}, {},
         {T(2024, 1, 31, 12), T(2024, 2, 1, 1), T(2024, 2, 1, 22, 30)},
         {{T(2024, 1, 30, 22), 2}, {T(2024, 2, 1, 22), 1}}},
        {"SameMonthAYearLater", 40320, kAllDay, {}, {T(2023, 5, 10, 12), T(2024, 5, 10, 12)},
         {{T(2023, 5, 10), 1}, {T(2024, 5, 10), 1}}},
    };
}

class QuoteBars : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteBars, BuildTheExpectedBars)
{
    const QuoteCase& c = GetParam();
    CHistory h(QStringLiteral("EURUSD"), c.period, 0, QString());
    const Session& s = c.session;
    // The day, week and month edges come from the session in this record, so it has to be in place
    // before the first quote.
    h.SetSymbolRecord(Record(7, "EURUSD", s.sh, s.sm, s.eh, s.em));
    std::vector<sBar> seed;
    for (FILETIME t : c.seed)
        seed.push_back(Bar(t, 1.0f));
    // A history builds nothing from quotes until it is active, so the seed and the activation come
    // before the loop. Cases with an empty seed start from no bars.
    Activate(h, seed);
    for (FILETIME q : c.quotes)
        h.OnQuote(1.1f, 1.2f, q);
    const std::vector<sBar> bars = h.CopyBars();
    // This has to stop the test on a mismatch, because the loop below indexes expected by the
    // number of bars built.
    ASSERT_EQ(bars.size(), c.expected.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(bars[i].time, c.expected[i].first) << "bar " << i;
        EXPECT_EQ(bars[i].ticks, c.expected[i].second) << "bar " << i;
        EXPECT_EQ(bars[i].flags, kBarValid) << "bar " << i;
    }
}

// The case name becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(History, QuoteBars, ::testing::ValuesIn(QuoteCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// If the two numbers differed, the year-apart case would also pass for code that compares week
// numbers alone, and would no longer show that the year counts too.
TEST(HistoryBars, WeekNumbersOfTheYearApartCaseAreEqual)
{
    // The premise of SameWeekNumberAYearLater.
    EXPECT_EQ(GetWeekOfYear(FileTimeToSystemTime(T(2023, 3, 1))), GetWeekOfYear(FileTimeToSystemTime(T(2024, 2, 28))));
}

// The time left runs from the last quote to the end of its bar, not from the wall clock. The bar
// opened at 10:08 ends at 10:13, which leaves 30 seconds after 10:12:30.
TEST(HistoryBars, SecondsLeftInAMinuteBar)
{
    CHistory h(QStringLiteral("X"), 5, 0, QString());
    Activate(h, {Bar(T(2024, 1, 5, 10, 3), 1.f)});
    h.OnQuote(1.f, 1.f, T(2024, 1, 5, 10, 12, 30));
    EXPECT_EQ(h.SecondsLeft(), 30);
    // This quote is older than the one before but still inside the 10:08 bar: from 10:09:15 to
    // 10:13 is 3 minutes 45 seconds, or 225.
    h.OnQuote(1.f, 1.f, T(2024, 1, 5, 10, 9, 15));
    EXPECT_EQ(h.SecondsLeft(), 225);
}

// OnQuote returns true when it opened a bar and false when it extended the current one. Each price
// keeps its own extremes: the first goes 10, 9, 10.5 and the second 11, 12, 10.5, so their highs
// and lows fall on different quotes. Every quote adds one to both volume and ticks.
TEST(HistoryBars, QuotesExtendBothPricesWithTheirTimes)
{
    CHistory h(QStringLiteral("X"), 60, 0, QString());
    Activate(h);
    EXPECT_TRUE(h.OnQuote(10.f, 11.f, T(2024, 1, 5, 10, 5)));
    EXPECT_FALSE(h.OnQuote(9.f, 12.f, T(2024, 1, 5, 10, 20, 40)));   // first low, second high
    EXPECT_FALSE(h.OnQuote(10.5f, 10.5f, T(2024, 1, 5, 10, 30)));    // second low
    const sBar b = h.CopyBars().back();
    EXPECT_EQ(b.open1, 10.f);
    EXPECT_EQ(b.low1, 9.f);
    EXPECT_EQ(b.high1, 10.5f);
    EXPECT_EQ(b.close1, 10.5f);
    EXPECT_EQ(b.Second(kOpen2), 11.f);
    EXPECT_EQ(b.Second(kHigh2), 12.f);
    EXPECT_EQ(b.Second(kLow2), 10.5f);
    EXPECT_EQ(b.Second(kClose2), 10.5f);
    EXPECT_EQ(b.volume, 3u);
    EXPECT_EQ(b.ticks, 3u);
    // A time of day is packed as hour * 256 + minute, so 10:20 is 2580 and 10:30 is 2590; the 40
    // seconds of the second quote are dropped. In both words the high's time is in the upper 16
    // bits and the low's in the lower 16.
    const uint32_t t1020 = 10 * 256 + 20, t1030 = 10 * 256 + 30;
    EXPECT_EQ(b.times1, (t1030 << 16) | t1020);  // high at 10:30, low at 10:20
    EXPECT_EQ(b.times2 & 0xFFFFu, t1030);        // second-price low at 10:30
    EXPECT_EQ(b.times2 >> 16, t1020);            // second-price high at 10:20
    // The last quote raised the first price from 9 to 10.5, which reads as 1, and lowered the
    // second from 12 to 10.5, which reads as 2.
    EXPECT_EQ(h.Direction(0), 1);
    EXPECT_EQ(h.Direction(1), 2);
}

// A new minute bar copies both time words from the bar before it, whereas a new day bar fills all
// four halves with the opening quote's time, here 13 * 256 + 45 = 3373. The seed's distinct bytes
// would show a swapped or half-copied word.
TEST(HistoryBars, NewBarTimesCarryInMinuteBarsAndResetInDayBars)
{
    sBar seed = Bar(T(2024, 1, 5, 10, 0), 1.f);
    seed.times1 = 0x01020304;
    seed.times2 = 0x05060708;
    CHistory minutes(QStringLiteral("X"), 1, 0, QString());
    Activate(minutes, {seed});
    minutes.OnQuote(1.f, 1.f, T(2024, 1, 5, 10, 7));
    EXPECT_EQ(minutes.CopyBars().back().times1, 0x01020304u);
    EXPECT_EQ(minutes.CopyBars().back().times2, 0x05060708u);

    // The same seed moves to 4 January, so that the quote on the 5th opens a new day bar instead
    // of extending this one.
    seed.time = T(2024, 1, 4);
    CHistory days(QStringLiteral("X"), 1440, 0, QString());
    Activate(days, {seed});
    days.OnQuote(1.f, 1.f, T(2024, 1, 5, 13, 45));
    const uint32_t hhmm = 13 * 256 + 45;
    EXPECT_EQ(days.CopyBars().back().times1, hhmm | (hhmm << 16));
    EXPECT_EQ(days.CopyBars().back().times2, hhmm | (hhmm << 16));
}

// The top bit of the size tells the side and is not part of the volume: 0x80000000 | 50 adds 50 to
// the flagged side. The total is then 100 + 50 = 150, with one trade counted on each side.
TEST(HistoryBars, TradesSplitVolumeBySideAndCarryTheSizes)
{
    TempEnv env;
    CHistoryBank bank(env.Root() + u'/');
    CHistory* h = bank.Open(QStringLiteral("GC"), 1, 0);
    ASSERT_TRUE(h);
    h->SetSymbolRecord(Record(9, "GC"));
    sBar seed = Bar(T(2024, 1, 5, 10, 0), 2000.f);
    // These three values come back unchanged in the bar the first trade opens, which shows they
    // are carried from the previous bar and that trades leave them alone.
    seed.carried = 7;
    seed.times1 = 0x00110022;
    seed.times2 = 0x00330044;
    Activate(*h, {seed});

    bool has = false;
    EXPECT_TRUE(bank.ApplyTrade(9, 2001.f, 100, T(2024, 1, 5, 10, 5, 1), has));              // side bit clear
    EXPECT_FALSE(bank.ApplyTrade(9, 1999.f, 0x80000000u | 50, T(2024, 1, 5, 10, 5, 30), has));  // side bit set
    EXPECT_TRUE(has);
    const sBar b = h->CopyBars().back();
    EXPECT_EQ(b.time, T(2024, 1, 5, 10, 5));
    EXPECT_EQ(b.open1, 2001.f);
    EXPECT_EQ(b.low1, 1999.f);
    EXPECT_EQ(b.close1, 1999.f);
    EXPECT_EQ(b.volume, 150u);
    EXPECT_EQ(b.ticks, 2u);
    EXPECT_EQ(b.second[kVolumeUnflagged], 100u);
    EXPECT_EQ(b.second[kVolumeFlagged], 50u);
    EXPECT_EQ(b.second[kCountUnflagged], 1u);
    EXPECT_EQ(b.second[kCountFlagged], 1u);
    EXPECT_EQ(b.carried, 7u);
    EXPECT_EQ(b.times1, 0x00110022u);
    EXPECT_EQ(b.times2, 0x00330044u);
}

// The bar closes by the number of trades, not by their volume: two trades of 5 and 7 fill the
// first with 12, and the third opens the next with 9. Passing false as the last argument books the
// size on the flagged side.
TEST(HistoryBars, TickBarsOfTradesCountTheirVolume)
{
    CHistory h(QStringLiteral("X"), -2, 0, QString());
    Activate(h);
    h.OnTrade(1.f, 5, T(2024, 1, 5, 10, 0, 1), true);
    h.OnTrade(1.f, 7, T(2024, 1, 5, 10, 0, 2), true);
    h.OnTrade(1.f, 9, T(2024, 1, 5, 10, 0, 3), false);
    const auto bars = h.CopyBars();
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].volume, 12u);
    EXPECT_EQ(bars[0].ticks, 2u);
    EXPECT_EQ(bars[1].volume, 9u);
    EXPECT_EQ(bars[1].second[kVolumeFlagged], 9u);
}

// The history may grow to 5500 bars; the next one cuts it down to 5000 in one go. Of bars 0 to
// 5500 the newest 5000 begin at 5500 - 4999 = 501, and the bar that caused the cut is kept.
TEST(HistoryBars, TheBarAfterTheLimitLeavesTheNewest5000)
{
    CHistory h(QStringLiteral("X"), 1, 0, QString());
    Activate(h);
    const FILETIME start = T(2024, 1, 1);
    const FILETIME minute = 600'000'000;
    for (FILETIME i = 0; i < 5500; ++i)
        h.OnQuote(1.f, 1.f, start + i * minute);
    EXPECT_EQ(h.GetCount(), 5500u);
    h.OnQuote(1.f, 1.f, start + 5500 * minute);
    const auto bars = h.CopyBars();
    ASSERT_EQ(bars.size(), 5000u);
    EXPECT_EQ(bars.front().time, start + 501 * minute);
    EXPECT_EQ(bars.back().time, start + 5500 * minute);
}

TEST(HistoryBars, TimesThatCannotBeBarTimesBuildNothingAtAnyPeriod)
{
    // Quote, trade and trade-batch times come from the wire: far-future ones are refused before
    // any period arithmetic, which they would overflow.
    TempEnv env;
    CHistoryBank bank(env.Root() + u'/');
    const FILETIME seedTime = T(2024, 1, 5, 10);
    // One period of each kind: quotes per bar, minutes, the longest length below a day (1439),
    // then day, week and month, which take their edges from the session.
    const int32_t periods[] = {-3, 1, 5, 240, 1439, kPeriodDay, kPeriodWeek, kPeriodMonth};
    // The limit itself is already refused, so it is exclusive. The next two have the top bit set
    // and would be negative as signed numbers, and the last wraps to a small number as soon as
    // anything is added to it.
    const FILETIME times[] = {kLatestBarTime, 1ull << 63, (1ull << 63) + 600'000'000ull, ~0ull};
    uint32_t id = 1;
    for (int32_t period : periods) {
        CHistory* h = bank.Open(QStringLiteral("S%1").arg(id), period, 0);
        ASSERT_TRUE(h);
        h->SetSymbolRecord(Record(id, "S", 17, 0, 16, 0));
        Activate(*h, {Bar(seedTime, 1.f)});
        bool has = false;
        for (FILETIME t : times) {
            SCOPED_TRACE(testing::Message() << "period " << period << " time " << t);
            EXPECT_FALSE(bank.ApplyQuote(id, 1.f, 2.f, t, has));
            EXPECT_FALSE(bank.ApplyTrade(id, 1.f, 10, t, has));
            EXPECT_FALSE(bank.ApplyTrade(id, 1.f, 10 | kTradeSideFlag, t, has));
            const auto bars = h->CopyBars();
            ASSERT_EQ(bars.size(), 1u);
            EXPECT_TRUE(SameBytes(bars[0], Bar(seedTime, 1.f)));
            // A refused time must not be remembered either, so the previous quote time still has
            // to be the seed's.
            EXPECT_EQ(h->PreviousQuoteTime(), seedTime);
        }
        // The history goes on with ordinary times.
        EXPECT_TRUE(bank.ApplyQuote(id, 1.f, 2.f, T(2024, 3, 5, 10), has)) << period;
        // The bank routes by symbol id, so each period needs its own; a shared id would not tell
        // which history a quote was meant for. Counting starts at 1 because id 0 reaches no
        // history.
        ++id;
    }
}

// The return value says whether a bar was opened, and has says whether a history with that id
// exists. An inactive history gives false and true, an unknown id false and false.
TEST(HistoryBars, InactiveHistoriesAndUnknownIdsBuildNothing)
{
    TempEnv env;
    CHistoryBank bank(env.Root() + u'/');
    CHistory* h = bank.Open(QStringLiteral("X"), 1, 0);
    ASSERT_TRUE(h);
    h->SetSymbolRecord(Record(5, "X"));
    bool has = false;
    EXPECT_FALSE(bank.ApplyQuote(5, 1.f, 1.f, T(2024, 1, 5, 10), has));
    EXPECT_TRUE(has);  // the history exists, it is just not synchronised yet
    EXPECT_EQ(h->GetCount(), 0u);

    Activate(*h);
    EXPECT_FALSE(bank.ApplyQuote(6, 1.f, 1.f, T(2024, 1, 5, 10), has));
    EXPECT_FALSE(has);
    // Id 0 is every symbol whose record has not come yet: it never reaches a history.
    CHistory* unknown = bank.Open(QStringLiteral("Y"), 1, 0);
    Activate(*unknown);
    EXPECT_FALSE(bank.ApplyQuote(0, 1.f, 1.f, T(2024, 1, 5, 10), has));
    EXPECT_FALSE(has);
    EXPECT_EQ(unknown->GetCount(), 0u);

    // The same id, prices and time as the first, refused quote: the activation in between is what
    // lets it open a bar.
    EXPECT_TRUE(bank.ApplyQuote(5, 1.f, 1.f, T(2024, 1, 5, 10), has));
    EXPECT_EQ(h->GetCount(), 1u);
}

TEST(HistoryBars, Messages100And101WriteTheSizesIntoTheValidCurrentBar)
{
    TempEnv env;
    CHistoryBank bank(env.Root() + u'/');
    CHistory* h = bank.Open(QStringLiteral("X"), 1, 0);
    h->SetSymbolRecord(Record(5, "X"));
    // Lays out a record as it comes over the wire: id, price, a zero word, size and last, 20 bytes
    // in all. The fields must stay in this order, since ApplyTotal reads them in place.
    auto payload = [](uint32_t id, uint32_t size, uint32_t last) {
        std::vector<uint8_t> p;
        Put(p, id);
        Put(p, 1.5f);
        Put(p, uint32_t(0));
        Put(p, size);
        Put(p, last);
        return p;
    };
    auto p100 = payload(5, 300, 11);
    bank.ApplyTotal(RecordAt<sTotalRecord>(p100.data()), false);  // no bar yet: nothing to write into
    EXPECT_EQ(h->GetCount(), 0u);

    Activate(*h, {Bar(T(2024, 1, 5, 10), 1.f)});
    // The flag picks the word the size goes to: false writes 300 into times1, true writes 400 into
    // times2. Both overwrite carried, so the 12 of the second message remains.
    bank.ApplyTotal(RecordAt<sTotalRecord>(p100.data()), false);
    auto p101 = payload(5, 400, 12);
    bank.ApplyTotal(RecordAt<sTotalRecord>(p101.data()), true);
    const sBar b = h->CopyBars().back();
    EXPECT_EQ(b.times1, 300u);
    EXPECT_EQ(b.times2, 400u);
    EXPECT_EQ(b.carried, 12u);
}

} // namespace

// A reader with an earlier copy can replace its last bar and append the rest, as long as older
// bars have not changed. The stamp taken with that copy tells the history what the reader has;
// after any of the changes listed below CopyNewestBars returns false.
TEST(HistoryBars, NewestBarsAreCopiedAloneOnlyWhileLivePricesAloneChangedThem)
{
    CHistory h(QStringLiteral("X"), 60, 0, QString());
    Activate(h);
    h.OnQuote(10.f, 11.f, T(2024, 1, 5, 10, 5));
    h.OnQuote(10.f, 11.f, T(2024, 1, 5, 11, 5));
    std::vector<sBar> all;
    sBarsStamp stamp;
    h.CopyBarsInto(all, &stamp);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(stamp.count, 2u);

    // Live quotes: the newest bar of then and whatever came after it.
    h.OnQuote(12.f, 13.f, T(2024, 1, 5, 11, 30));
    h.OnQuote(9.f, 10.f, T(2024, 1, 5, 12, 1));
    std::vector<sBar> newest;
    sBarsStamp now;
    ASSERT_TRUE(h.CopyNewestBars(stamp, newest, now));
    // The stamp saw two bars and there are now three, so 3 - 2 + 1 = 2 are copied: the 11:00 bar,
    // whose high rose to 12, and the new 12:00 bar, which closes at 9.
    ASSERT_EQ(newest.size(), now.count - stamp.count + 1);
    EXPECT_EQ(newest.front().high1, 12.f);
    EXPECT_EQ(newest.back().close1, 9.f);
    EXPECT_EQ(h.Stamp().revision, now.revision);

    // Any other change: a merged bar, or a synchronisation.
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a bar merged", [&] { h.MergeBar(Bar(T(2024, 1, 5, 9), 8.f)); }},
        {"a synchronisation begun", [&] { h.BeginSync(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stamp is taken afresh for every case, because the change of the case before has
        // already made older stamps useless.
        const sBarsStamp before = h.Stamp();
        c.change();
        EXPECT_FALSE(h.CopyNewestBars(before, newest, now));
    }
}
