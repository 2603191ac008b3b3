// Price and time alerts: when they fire, what they show, their records, and the legacy alert
// records of trend lines and KPaint fibers.

#include "alerts/alertsstore.h"
#include "alerts/basealert.h"
#include "alerts/legacyalert.h"
#include "core/symbols/symbolrecord.h"
#include "platform/record.h"
#include "tests/alerts/recording_services.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cstring>

using namespace kh;
using namespace kh::alerts;
using kh::alerts::test::RecordingServices;

namespace {

// Starts from the symbol's own record, so whatever SetFromFeed takes from it stays as it was,
// except the decimals and the quote kind set here.
void SetDecimals(CSymbol& s, uint32_t decimals)
{
    sSymbolInfoHead h{};
    h.record = s.GetRecord();
    h.record.decimals = decimals;
    h.record.quoteKind = 1;
    s.SetFromFeed(h);
}

// A failed write marks the test as failed but does not stop it; the caller then gets whatever
// bytes reached the buffer.
QByteArray Written(const kh::CBaseAlert& a)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(a.Write(b));
    return b.data();
}

// Hands back the result of Read instead of asserting it, because some tests expect a short record
// to be refused. The target alert should be a fresh one, so that values found in it afterwards can
// have come only from the bytes.
bool ReadFrom(kh::CBaseAlert& a, const QByteArray& bytes, int version = 93)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return a.Read(b, version);
}

} // namespace

// An enabled alert on EURUSD with four decimals and a level of 1.2. The condition is left at its
// default, which the tests rely on to be kAbove. The services are declared before the alert, so
// they are built first and destroyed after it.
class PriceAlertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        alert.SetSymbol(QStringLiteral("EURUSD"));
        symbol = alert.Symbol();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // symbol pointer without a check.
        ASSERT_TRUE(symbol);
        SetDecimals(*symbol, 4);
        alert.value = 1.2f;
    }
    // The ask is kept 0.0002 above the bid. A bid of 1.2050 gives an ask of 1.2052 and a middle of
    // 1.2051, so a test can tell from the number which price a text shows.
    void Quote(float bid) { symbol->OnQuote(bid, bid + 0.0002f, services.now); }

    RecordingServices services;
    CPriceAlert alert{services};
    CSymbol* symbol = nullptr;
};

TEST_F(PriceAlertTest, ChecksTheBidAgainstTheLevel)
{
    struct Case {
        uint32_t condition;
        float bid;  // 0: no quote yet
        bool enabled;
        int onlyEnabled;
        int result;
    };
    // The second row sets the bid equal to the level: kAbove includes the level itself. The two
    // rows with enabled false differ only in onlyEnabled, which decides whether a disabled alert
    // is still evaluated: 1 gives 0, 0 gives 1. Condition 7 is neither kAbove nor kBelow and never
    // holds.
    const Case cases[] = {
        {CPriceAlert::kAbove, 1.2050f, true, 1, 1},  {CPriceAlert::kAbove, 1.2f, true, 1, 1},
        {CPriceAlert::kAbove, 1.1990f, true, 1, 0},  {CPriceAlert::kBelow, 1.1990f, true, 1, 1},
        {CPriceAlert::kBelow, 1.2050f, true, 1, 0},  {CPriceAlert::kAbove, 1.2050f, false, 1, 0},
        {CPriceAlert::kAbove, 1.2050f, false, 0, 1}, {7, 1.2050f, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.condition << " " << c.bid << " " << c.enabled);
        // The same alert serves all rows, so each row sets condition, enabled state and bid again;
        // nothing is carried over from the row before.
        alert.condition = c.condition;
        alert.SetEnabled(c.enabled);
        Quote(c.bid);
        EXPECT_EQ(alert.Check(c.onlyEnabled), c.result);
    }
}

TEST_F(PriceAlertTest, NothingIsBelowASymbolWithoutQuotes)
{
    // A missing quote must not be compared as a price of zero: 0 is below 1.2 and would fire this
    // alert as soon as it is made.
    alert.condition = CPriceAlert::kBelow;
    EXPECT_EQ(alert.Check(1), 0);
    // An alert that was never given a symbol must cope as well. Check(0) ignores the enabled
    // state, so the 0 here comes from the missing symbol and not from a disabled alert.
    CPriceAlert none(services);
    EXPECT_EQ(none.Check(0), 0);
    EXPECT_TRUE(none.GetValueText().isEmpty());
    EXPECT_TRUE(none.GetMessageText().isEmpty());
}

TEST_F(PriceAlertTest, TextsUseTheSymbolsDecimals)
{
    alert.SetComment(QStringLiteral("Buy now"));
    Quote(1.2050f);
    // Without a name of its own the alert goes by its symbol's name; SetName below overrides that.
    EXPECT_EQ(alert.GetName(), QStringLiteral("EURUSD"));
    alert.SetName(QStringLiteral("Mine"));
    EXPECT_EQ(alert.GetName(), QStringLiteral("Mine"));
    EXPECT_EQ(alert.GetConditionText(), QStringLiteral("Price > 1.2000"));
    // The texts show 1.2051, the middle of bid 1.2050 and ask 1.2052, although Check compares the
    // bid. Near the level the price shown and the price tested can therefore lie on different
    // sides of it.
    EXPECT_EQ(alert.GetValueText(), QStringLiteral("1.2051"));
    EXPECT_EQ(alert.GetMessageText(), QStringLiteral("Current price [1.2051] is Above than 1.2000\r\n\r\nBuy now"));
    alert.condition = CPriceAlert::kBelow;
    EXPECT_EQ(alert.GetConditionText(), QStringLiteral("Price < 1.2000"));
    EXPECT_TRUE(alert.GetMessageText().contains(QStringLiteral("] is Below than ")));
}

TEST_F(PriceAlertTest, FiringDisablesAndRunsTheActions)
{
    Quote(1.2050f);
    ASSERT_EQ(alert.Check(1), 1);
    alert.Fire();
    EXPECT_FALSE(alert.IsEnabled());
    EXPECT_EQ(alert.Check(1), 0);
    // At least three effects, not exactly three: others may come between "front" and the popup,
    // which has to be last. The assert also guards the indexing below.
    ASSERT_GE(services.effects.size(), 3u);
    EXPECT_EQ(services.effects[0], QStringLiteral("redraw"));
    EXPECT_EQ(services.effects[1], QStringLiteral("front"));
    EXPECT_TRUE(services.effects.back().startsWith(QStringLiteral("popup Alert executed\r\n\r\nCurrent price [")));
    // Re-armed by its schedule when AUTO is set.
    alert.TryRearm(services.now);
    EXPECT_FALSE(alert.IsEnabled());
    // The flag is added to those already set, so the other actions stay. The two TryRearm calls
    // get the same time, which leaves kActionAuto as the only difference between staying off and
    // coming back on.
    alert.Actions().SetFlags(alert.Actions().Flags() | kActionAuto);
    alert.TryRearm(services.now);
    EXPECT_TRUE(alert.IsEnabled());
}

TEST_F(PriceAlertTest, RecordRoundTripsAndBindsTheSymbolByName)
{
    alert.SetName(QStringLiteral("N"));
    alert.SetComment(QStringLiteral("C"));
    alert.condition = CPriceAlert::kBelow;
    alert.SetEnabled(false);
    const QByteArray bytes = Written(alert);
    // The enabled word, 1024 bytes of name, 2048 of comment, the action block, then 72 bytes that
    // belong to the price alert. The text fields have a fixed size, so the one-letter name and
    // comment used here do not shorten the record.
    EXPECT_EQ(bytes.size(), 4 + 1024 + 2048 + int(kActionRecordSize) + 4 + 4 + 64);
    CPriceAlert back(services);
    ASSERT_TRUE(ReadFrom(back, bytes));
    // The very same symbol object, not an equal one: the record can carry only the name, and
    // reading looks the symbol up by it.
    EXPECT_EQ(back.Symbol(), symbol);
    EXPECT_EQ(back.GetName(), QStringLiteral("N"));
    EXPECT_EQ(back.GetComment(), QStringLiteral("C"));
    EXPECT_FALSE(back.IsEnabled());
    EXPECT_EQ(Written(back), bytes);
    // A name or comment beginning with U+FFFE or U+FEFF is text, not a byte-order mark: it
    // reads back unchanged (not byte-swapped or cut) and writes the same bytes.
    for (const QString& text : {QString::fromUtf16(u"x\uFFFE\uFFBB\u55FF").mid(1), QString::fromUtf16(u"x\uFEFFname").mid(1)}) {
        // The texts are built behind an "x" that mid(1) then removes, because QString::fromUtf16
        // would itself take a leading U+FEFF or U+FFFE as a byte-order mark and the test would
        // start from the wrong string.
        alert.SetName(text);
        alert.SetComment(text);
        const QByteArray odd = Written(alert);
        CPriceAlert read(services);
        ASSERT_TRUE(ReadFrom(read, odd));
        EXPECT_EQ(read.GetName(), text);
        EXPECT_EQ(read.GetComment(), text);
        EXPECT_EQ(Written(read), odd);
    }
    // A record ending inside the comment, or anywhere short, fails.
    for (int cut : {2, 1028 + 100, int(bytes.size()) - 1}) {
        // The cuts end inside the enabled word (2), 100 bytes into the comment, which starts at 4
        // + 1024 = 1028, and one byte before the end of the record.
        CPriceAlert cutShort(services);
        EXPECT_FALSE(ReadFrom(cutShort, bytes.left(cut))) << cut;
    }
}

class TimeAlertTest : public ::testing::Test {
protected:
    // A target in local time of the services' zone.
    void Target(int y, int mo, int d, int h, int mi, int s)
    {
        // The clock is moved only to turn the wall time into a file time, and it stays at the
        // target afterwards. A test has to set the time again before its first check, as CheckAt
        // does.
        services.SetLocal(y, mo, d, h, mi, s);
        alert.SetTargetTime(services.now);
    }
    // One check at a local wall time.
    int CheckAt(int y, int mo, int d, int h, int mi, int s)
    {
        services.SetLocal(y, mo, d, h, mi, s);
        // Runs the check alone and never Fire, so a change of the enabled state seen after CheckAt
        // was made by Check itself.
        return alert.Check(1);
    }

    RecordingServices services;
    CTimeAlert alert{services};
};

TEST_F(TimeAlertTest, NoRepeatFiresOnceWhenTheChecksPassTheTarget)
{
    Target(2026, 3, 2, 10, 0, 0);
    // This check comes before the target and gives the next one its starting point. The alert
    // fires when the target lies after the previous check and not after the current one: 09:59:59
    // < 10:00:00 <= 10:00:00.
    EXPECT_EQ(CheckAt(2026, 3, 2, 9, 59, 59), 0);
    EXPECT_EQ(CheckAt(2026, 3, 2, 10, 0, 0), 1);
    EXPECT_FALSE(alert.IsEnabled());
    // Switching it on again does not repeat the alert: the previous check was at 10:00:00, so the
    // target no longer lies between two checks.
    alert.ToggleEnabled();
    EXPECT_EQ(CheckAt(2026, 3, 2, 10, 0, 1), 0);
    // Skipped past while asleep: only the order of the two checks counts.
    CTimeAlert late(services);
    services.SetLocal(2026, 3, 2, 10, 0, 0);
    late.SetTargetTime(services.now);
    services.SetLocal(2026, 3, 2, 9, 0, 0);
    EXPECT_EQ(late.Check(1), 0);
    // 08:00 is an earlier time of day than the target's 10:00, but it is the next day. The
    // comparison has to use full times, or this check would miss the alert.
    services.SetLocal(2026, 3, 3, 8, 0, 0);
    EXPECT_EQ(late.Check(1), 1);
}

TEST_F(TimeAlertTest, RepeatModesFireOnTheirDays)
{
    // 2026-03-06 is a Friday, 03-07 Saturday, 03-09 Monday, 03-10 Tuesday, 03-13 Friday.
    struct Case {
        uint32_t repeat;
        int day;   // of March 2026 on which two checks pass 09:30
        int fires;
    };
    // The target is Tuesday 6 January at 09:30, so kEachWeek fires on Tuesday the 10th but not on
    // the 9th or 13th, and kEachMonth on the 6th but not on the 13th or 31st. kWorkDays skips the
    // weekend of the 7th and 8th. Repeat 9 is no known mode and does not fire even on the 6th.
    const Case cases[] = {
        {CTimeAlert::kWorkDays, 6, 1},  {CTimeAlert::kWorkDays, 7, 0}, {CTimeAlert::kWorkDays, 8, 0},
        {CTimeAlert::kWorkDays, 9, 1},  {CTimeAlert::kEachDay, 7, 1},  {CTimeAlert::kEachWeek, 9, 0},
        {CTimeAlert::kEachWeek, 10, 1}, {CTimeAlert::kEachWeek, 13, 0}, {CTimeAlert::kEachMonth, 13, 0}, {CTimeAlert::kEachMonth, 31, 0},
        {CTimeAlert::kEachMonth, 6, 1}, {9, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "repeat " << c.repeat << " day " << c.day);
        // Each row needs a new alert, because the time of the last check and the switching off
        // after a fire would otherwise reach into the next row.
        RecordingServices s;
        CTimeAlert a(s);
        s.SetLocal(2026, 1, 6, 9, 30, 0);  // a Tuesday, the 6th
        a.SetTargetTime(s.now);
        a.repeat = c.repeat;
        s.SetLocal(2026, 3, c.day, 9, 29, 59);
        // Called only to leave 09:29:59 as the previous check. Without it the next check would
        // have no earlier one in March to measure from.
        a.Check(1);
        s.SetLocal(2026, 3, c.day, 9, 30, 0);
        EXPECT_EQ(a.Check(1), c.fires);
    }
}

TEST_F(TimeAlertTest, RepeatingAlertComesBackAtTheNextCheckUntilSwitchedOff)
{
    Target(2026, 3, 2, 10, 0, 0);
    alert.repeat = CTimeAlert::kEachDay;
    EXPECT_EQ(CheckAt(2026, 3, 2, 9, 59, 59), 0);
    EXPECT_EQ(CheckAt(2026, 3, 2, 10, 0, 0), 1);
    EXPECT_FALSE(alert.IsEnabled());
    // This check does not fire but switches the alert on again. A repeating alert is thus off
    // between its firing and the following check, and that state must not be mistaken for the
    // user's choice.
    EXPECT_EQ(CheckAt(2026, 3, 2, 10, 0, 1), 0);
    EXPECT_TRUE(alert.IsEnabled());
    EXPECT_EQ(CheckAt(2026, 3, 3, 9, 59, 59), 0);
    EXPECT_EQ(CheckAt(2026, 3, 3, 10, 0, 0), 1) << "the next day";
    // The user switches it off: it stays off.
    alert.SetEnabled(true);
    // Firing at 10:00:00 had left the alert off, so it is enabled first; the toggle then really
    // switches it off. The next check must tell this from the pause after firing and leave it
    // alone.
    alert.ToggleEnabled();
    EXPECT_EQ(CheckAt(2026, 3, 3, 10, 0, 1), 0);
    EXPECT_FALSE(alert.IsEnabled());
}

TEST_F(TimeAlertTest, RepeatingTargetAtMidnightFiresAcrossTheDayChange)
{
    Target(2026, 3, 2, 0, 0, 0);
    alert.repeat = CTimeAlert::kEachDay;
    // One second before midnight belongs to 2 March, while the time of day 00:00:00 is next met on
    // 3 March. Comparing times of day alone would see 23:59:59 followed by a smaller value and
    // miss it.
    EXPECT_EQ(CheckAt(2026, 3, 2, 23, 59, 59), 0);
    EXPECT_EQ(CheckAt(2026, 3, 3, 0, 0, 0), 1);
    // A busy minute spanning midnight still fires a target at 23:59:59.
    Target(2026, 3, 2, 23, 59, 59);
    // The firing at midnight switched the alert off. In the two checks below the target time
    // belongs to 3 March although the second check already runs on the 4th, so the day before the
    // check has to be considered too.
    alert.SetEnabled(true);
    EXPECT_EQ(CheckAt(2026, 3, 3, 23, 59, 30), 0);
    EXPECT_EQ(CheckAt(2026, 3, 4, 0, 0, 30), 1);
}

TEST(TimeAlertClock, RepeatingAlertFiresOncePerDayWhenTheClocksGoBack)
{
    // The checks run every few seconds over spans of the real clock (UTC); a span that starts
    // before the previous one ended is the clock stepped back.
    struct Span {
        QDateTime from, to;
    };
    struct Case {
        const char* what;
        const char* zone;
        uint32_t repeat;
        QDateTime target;  // local, in the zone
        std::vector<Span> spans;
        int fires;
    };
    const auto utc = [](int mo, int d, int h, int mi, int y = 2025) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
    };
    const QTimeZone berlin("Europe/Berlin"), newYork("America/New_York");
    const auto local = [](const QTimeZone& z, int mo, int d, int h, int mi, int y = 2025) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), z);
    };
    // Berlin goes back from 03:00 CEST to 02:00 CET on 2025-10-26 (01:00 UTC), New York from
    // 02:00 EDT to 01:00 EST on 2025-11-02 (06:00 UTC); Berlin skips 02:00-03:00 on 2026-03-29.
    const Case cases[] = {
        {"Berlin, each day at 02:00", "Europe/Berlin", CTimeAlert::kEachDay, local(berlin, 10, 20, 2, 0),
         {{utc(10, 25, 22, 0), utc(10, 26, 3, 0)}}, 1},
        {"Berlin, each day at 02:30", "Europe/Berlin", CTimeAlert::kEachDay, local(berlin, 10, 20, 2, 30),
         {{utc(10, 25, 22, 0), utc(10, 26, 3, 0)}}, 1},
        {"Berlin, Sundays at 02:30", "Europe/Berlin", CTimeAlert::kEachWeek, local(berlin, 10, 19, 2, 30),
         {{utc(10, 25, 22, 0), utc(10, 26, 3, 0)}}, 1},
        {"New York, each day at 01:30", "America/New_York", CTimeAlert::kEachDay, local(newYork, 10, 20, 1, 30),
         {{utc(11, 2, 3, 0), utc(11, 2, 8, 0)}}, 1},
        {"Berlin, 02:30 in the hour that is skipped", "Europe/Berlin", CTimeAlert::kEachDay,
         local(berlin, 3, 20, 2, 30, 2026), {{utc(3, 28, 23, 0, 2026), utc(3, 29, 3, 0, 2026)}}, 1},
        {"the clock set back ten minutes after the alert", "Europe/Berlin", CTimeAlert::kEachDay,
         local(berlin, 3, 2, 10, 0), {{utc(3, 3, 8, 55), utc(3, 3, 9, 5)}, {utc(3, 3, 8, 55), utc(3, 3, 9, 10)}}, 1},
        {"the clock set back over midnight after a midnight alert", "Europe/Berlin", CTimeAlert::kEachDay,
         local(berlin, 3, 2, 0, 0), {{utc(3, 3, 22, 55), utc(3, 3, 23, 5)}, {utc(3, 3, 22, 50), utc(3, 3, 23, 10)}},
         1},
        {"set back, then the next day", "Europe/Berlin", CTimeAlert::kEachDay, local(berlin, 3, 2, 10, 0),
         {{utc(3, 3, 8, 55), utc(3, 3, 9, 5)}, {utc(3, 3, 8, 0), utc(3, 4, 9, 5)}}, 2},
    };
    for (const Case& c : cases) {
        // For Berlin at 02:30, the span meets that wall time at 00:30 and 01:30 UTC and must count
        // it once. On 29 March 2026 the clock never shows 02:30, yet one firing is due. In the
        // last row 10:00 is 09:00 UTC: it is passed twice on 3 March, counted once, and passed
        // again on the 4th, which makes 2.
        SCOPED_TRACE(c.what);
        RecordingServices services;
        services.zone = LocalTimeZone(QTimeZone(c.zone));
        CTimeAlert alert(services);
        alert.SetTargetTime(FileTimeFromDateTime(c.target));
        alert.repeat = c.repeat;
        int fires = 0;
        for (const Span& span : c.spans)
            for (QDateTime t = span.from; t <= span.to; t = t.addSecs(5)) {
                // The clock steps in UTC, so it runs evenly through a change of summer time; the
                // wall time is left to the alert and its zone. Five hours make 3601 checks, both
                // ends included.
                services.now = FileTimeFromDateTime(t);
                if (alert.Check(1)) {
                    ++fires;
                    alert.Fire();
                }
            }
        EXPECT_EQ(fires, c.fires);
    }
}

// Berlin goes back from 03:00 CEST to 02:00 CET on 2025-10-26 at 01:00 UTC, so an alert each day
// at 02:30 meets its time at 00:30 UTC and again at 01:30 UTC; it writes an order when it fires.
// The program is restarted in that hour from a store saved as it fired or a check later: the
// alert comes back armed and knowing it fired that day, so it fires once on the 26th, and again
// on the 27th.
TEST(TimeAlertClock, ARestartInTheRepeatedHourNeitherFiresAgainNorLeavesItOff)
{
    const auto utc = [](int d, int h, int mi, int s = 0) {
        return FileTimeFromDateTime(QDateTime(QDate(2025, 10, d), QTime(h, mi, s), QTimeZone::utc()));
    };
    struct Case {
        const char* what;
        FILETIME saved;
        FILETIME restart;
    };
    const Case cases[] = {
        {"saved as it fired, restarted at 02:40 summer time", utc(26, 0, 30), utc(26, 0, 40)},
        {"saved as it fired, restarted at 02:10 winter time", utc(26, 0, 30), utc(26, 1, 10)},
        {"saved a check later, restarted at 02:10 winter time", utc(26, 0, 30, 5), utc(26, 1, 10)},
        {"saved a check later, restarted at 02:40 summer time", utc(26, 0, 30, 5), utc(26, 0, 40)},
    };
    // The step is also the distance between the two kinds of saving: from 23:00 UTC the checks hit
    // 00:30:00 exactly, after 1080 steps, and the next one is at 00:30:05.
    constexpr FILETIME kStep = 5 * kFileTimePerSecond;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingServices services;
        services.zone = LocalTimeZone(QTimeZone(QByteArrayLiteral("Europe/Berlin")));
        // Moves the shared clock itself and includes both ends. Afterwards services.now is one
        // step past the end, so the restart below sets it anew.
        const auto checks = [&](alerts::CBaseAlert& alert, FILETIME from, FILETIME to) {
            for (services.now = from; services.now <= to; services.now += kStep)
                if (alert.Check(1))
                    alert.Fire();
        };
        services.now = utc(25, 23, 0);
        // Declared outside the block so that the bytes outlive the first alert, which is gone
        // before the store is read back, as after a restart.
        QByteArray store;
        {
            CTimeAlert alert(services);
            alert.SetTargetTime(
                FileTimeFromDateTime(QDateTime(QDate(2025, 10, 20), QTime(2, 30), QTimeZone("Europe/Berlin"))));
            alert.repeat = CTimeAlert::kEachDay;
            // With the trade action each firing leaves one entry in services.orders, and the test
            // counts firings by that. The list is not cleared at the restart.
            alert.Actions().SetFlags(kActionTrade);
            checks(alert, utc(25, 23, 0), c.saved);
            ASSERT_EQ(services.orders.size(), 1u) << "it fired at 02:30 summer time";
            store = AlertsStoreBytes(kDefaultWidths, {&alert});
        }
        // The day is kept in room the record has: the reserved word of its action block's mail
        // block (after the store's header, the kind, the enabled word, name, comment and flags).
        uint32_t word = 0;
        std::memcpy(&word, store.constData() + 24 + 4 + 4 + 1024 + 2048 + 4, sizeof word);
        // The local day of the firing as year * 10000 + month * 100 + day: 20250000 + 1000 + 26.
        // At 00:30 UTC Berlin is already at 02:30 on the 26th.
        EXPECT_EQ(word, 20251026u);
        services.now = c.restart;
        sAlertsStore read;
        ASSERT_TRUE(ParseAlertsStore(store, services, read));
        ASSERT_EQ(read.alerts.size(), 1u);
        alerts::CBaseAlert& again = *read.alerts.front();
        // In the rows saved at 00:30:00 the alert had just switched itself off and no later check
        // had brought it back. Were that state stored as it was, the alert would return as if the
        // user had switched it off.
        EXPECT_TRUE(again.IsEnabled()) << "stored armed";
        // The run to 02:00 UTC passes 01:30 UTC, the second 02:30 of the day. Only the stored day
        // can hold the alert back here, since the new object never saw the first firing.
        checks(again, c.restart, utc(26, 2, 0));
        EXPECT_EQ(services.orders.size(), 1u) << "02:30 winter time fired it again";
        // On the 27th 02:30 is 01:30 UTC, inside this span. The stored day must block that one day
        // and no more.
        checks(again, utc(27, 0, 0), utc(27, 2, 0));
        EXPECT_EQ(services.orders.size(), 2u) << "the next day";
    }
}

TEST_F(TimeAlertTest, TextsAndRecord)
{
    Target(2026, 3, 6, 9, 30, 0);
    EXPECT_EQ(alert.GetName(), QStringLiteral("-time-"));
    EXPECT_EQ(alert.GetValueText(), QStringLiteral("- Time -"));
    alert.SetComment(QStringLiteral("Call"));
    EXPECT_EQ(alert.GetMessageText(), QStringLiteral("Time is now!\r\n\r\nCall"));
    // The weekday and the day of the month come from the target, Friday 6 March. Repeat 8 is no
    // known mode and gives an empty text.
    const std::pair<uint32_t, const char*> texts[] = {{CTimeAlert::kWorkDays, "at 09:30:00 on Workdays"},
                                                      {CTimeAlert::kEachDay, "at 09:30:00 each Day"},
                                                      {CTimeAlert::kEachWeek, "at 09:30:00 on Fri"},
                                                      {CTimeAlert::kEachMonth, "at 09:30:00 each Month on 6"},
                                                      {8, ""}};
    for (const auto& [repeat, text] : texts) {
        alert.repeat = repeat;
        EXPECT_EQ(alert.GetConditionText(), QString::fromLatin1(text));
    }
    alert.repeat = CTimeAlert::kNoRepeat;
    // Only the beginning is compared; how the text continues after "on" is not fixed by this test.
    EXPECT_TRUE(alert.GetConditionText().startsWith(QStringLiteral("at 09:30:00 on ")));

    alert.repeat = CTimeAlert::kEachWeek;
    const QByteArray bytes = Written(alert);
    // The common part is the same as in a price alert; after it come the target time in 8 bytes
    // and the repeat mode in 4.
    EXPECT_EQ(bytes.size(), 4 + 1024 + 2048 + int(kActionRecordSize) + 8 + 4);
    CTimeAlert back(services);
    ASSERT_TRUE(ReadFrom(back, bytes));
    EXPECT_EQ(back.TargetTime(), alert.TargetTime());
    EXPECT_EQ(back.TargetLocal(), alert.TargetLocal());
    EXPECT_EQ(back.repeat, CTimeAlert::kEachWeek);
    EXPECT_EQ(Written(back), bytes);
    CTimeAlert cut(services);
    EXPECT_FALSE(ReadFrom(cut, bytes.left(bytes.size() - 2)));
}

TEST(LegacyAlert, RecordsOfBothLayoutsReadWholeAndWriteTheNewest)
{
    std::vector<QString> asked;
    // Notes each name asked for and finds nothing, so the alerts have to keep the symbol's name
    // even when no symbol is bound.
    auto find = [&](const QString& name) -> CSymbol* {
        asked.push_back(name);
        return nullptr;
    };
    sMailSettings mail{};
    mail.port = 25;
    mail.reserved = 1;
    // Writes the fields in the order they have in the file. From version 27 on, the record ends
    // with a place-order word and an order; version 26 stops after the mail settings.
    auto record = [](int version) {
        RecordWriter w;
        w.WideField(u"GBPUSD", 32).WideField(u"note", 512).U32(1).WideField(u"Trend", 512).WideField(u"ding.wav", 1024);
        w.U32(7).U32(8).U32(0);
        sMailSettings m{};
        m.reserved = 1;
        m.port = 465;
        w.Raw(m);
        if (version >= 27) {
            OrderRecord o{};
            o.amount = 5;
            o.tradeVia = 1;
            SetFieldText(o.security, QStringLiteral("GBPUSD"));
            w.U32(1).Raw(o);
        }
        return w.ToByteArray();
    };
    for (int version : {26, 30}) {
        SCOPED_TRACE(version);
        const QByteArray bytes = record(version);
        EXPECT_EQ(bytes.size(), version < 27 ? kLegacyRecordSizeBefore27 : kLegacyRecordSize);
        CTrendAlert alert(QStringLiteral("EURUSD"), nullptr, find, &mail);
        // The settings passed in had reserved set to 1, but the new alert starts with 0. A loaded
        // record is different: its own 1 has to survive, or the bytes compared at the end of the
        // loop would not match.
        EXPECT_EQ(alert.mail.reserved, 0u);
        QBuffer in;
        in.setData(bytes + QByteArray("next"));
        in.open(QIODevice::ReadOnly);
        EXPECT_TRUE(alert.Load(in, version));
        EXPECT_EQ(in.read(4), QByteArray("next")) << "the owner's reader goes on after the record";
        EXPECT_EQ(alert.SymbolName(), QStringLiteral("GBPUSD"));
        EXPECT_EQ(alert.comment, QStringLiteral("note"));
        EXPECT_EQ(alert.condition, 1u);
        EXPECT_EQ(alert.reserved2, 8u);
        EXPECT_EQ(alert.mail.port, 465u);
        EXPECT_EQ(alert.placeOrder, version < 27 ? 0u : 1u);
        // Version 26 has no order to read, so the amount keeps its default of 1 while version 30
        // brings 5. The order's security is the record's symbol in both cases.
        EXPECT_EQ(alert.order.amount, version < 27 ? 1.0f : 5.0f);
        EXPECT_EQ(FieldText(alert.order.security), QStringLiteral("GBPUSD"));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // Saving writes the order part whatever version was loaded. That is why only the newer
        // record can be compared byte for byte; the older one grows.
        EXPECT_TRUE(alert.Save(out));
        EXPECT_EQ(out.data().size(), kLegacyRecordSize);
        if (version >= 27)
            EXPECT_EQ(out.data(), bytes);
    }
    EXPECT_EQ(asked.front(), QStringLiteral("EURUSD"));
    EXPECT_EQ(asked.back(), QStringLiteral("GBPUSD"));

    // A short record is taken as read, never a failure.
    CTrendAlert cut(QStringLiteral("EURUSD"), nullptr, find, nullptr);
    QBuffer in;
    in.setData(record(30).left(3000));
    in.open(QIODevice::ReadOnly);
    // 3000 bytes end inside the sound file field: with two-byte characters it starts at 64 + 1024
    // + 4 + 1024 = 2116 and is 2048 long. The name before it is complete and is taken. The sound
    // keeps its default although the letters of "ding.wav" lie before the cut, so a partly read
    // field is dropped whole.
    EXPECT_TRUE(cut.Load(in, 30));
    EXPECT_EQ(cut.name, QStringLiteral("Trend"));
    EXPECT_EQ(FieldText(cut.soundFile), QStringLiteral("tada.wav"));

    // A fiber's alert makes its fiber forget it first.
    bool detached = false;
    { CKPaintAlert k(QStringLiteral("EURUSD"), nullptr, find, nullptr, [&] { detached = true; }); }
    // The scope above has already ended the alert's life, so its callback must have run by now.
    EXPECT_TRUE(detached);
}
