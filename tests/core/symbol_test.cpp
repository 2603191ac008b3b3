/*
 * Feeds hand-made records and quotes to a symbol and checks the state and texts that come out.
 * Most tests build a record with Session, pass it in through Inform as the server's message would,
 * send quotes at fixed times and then read the day state, directions, extremes or formatted
 * prices. The record comes first because its session hours decide which trading day a quote
 * belongs to, and its kind and decimals decide how prices are read and printed. The last tests
 * cover the symbol list, whose lookups must follow each change of a symbol's name or id.
 */
#include "core/symbols/symbol.h"

#include <gtest/gtest.h>

#include "tests/core/catalogue_fixtures.h"

using namespace kh;
using namespace kh::test;

namespace {

// 2024-03-04 is a Monday.
constexpr int Y = 2024, M = 3, MON = 4, TUE = 5;

// An informed symbol with the given record and day state.
void Inform(CSymbol& s, const SymbolDef& def, const sDayState& day = {}, float ref1 = 0, float ref2 = 0)
{
    // The head starts zeroed, so whatever a test does not set reaches the symbol as 0.
    sSymbolInfoHead h{};
    h.record = MakeRecord(def);
    h.reference1 = ref1;
    h.reference2 = ref2;
    h.day = day;
    s.SetFromFeed(h);
}

// Start and end are hour and minute pairs. The defaults give a two-price symbol with four
// decimals.
SymbolDef Session(uint16_t sh, uint16_t sm, uint16_t eh, uint16_t em, uint32_t kind = 1, uint32_t decimals = 4)
{
    SymbolDef s;
    s.start[0] = sh;
    s.start[1] = sm;
    s.end[0] = eh;
    s.end[1] = em;
    s.kind = kind;
    s.decimals = decimals;
    return s;
}

// Packs a time of day with the hour in the high byte: 10:05 becomes 0x0A05. Two such words make
// one hlTimes value, with the time of the high in the upper half and that of the low in the lower
// half.
uint32_t Word(int h, int m)
{
    return uint32_t(h << 8 | m);
}

} // namespace

// A session whose end lies before its start runs over midnight, and a time before the start then
// counts to the previous day. Monday 21:59 in a 22:00-06:00 session belongs to Sunday the 3rd, one
// minute later to Monday. Without a wrap the calendar day stands, even when the time is before the
// opening, so the returned start can be later than the time asked about.
TEST(SymbolTradingDay, DayNumberAndStartFollowTheSession)
{
    struct Case {
        uint16_t sh, sm, eh, em;
        FILETIME t;
        int dayOffset;      // against the calendar day of t
        FILETIME start;
    };
    const Case cases[] = {
        // over midnight: before the start belongs to the day the session opened
        {22, 0, 6, 0, Utc(Y, M, MON, 21, 59), -1, Utc(Y, M, 3, 22, 0)},
        {22, 0, 6, 0, Utc(Y, M, MON, 22, 0), 0, Utc(Y, M, MON, 22, 0)},
        {22, 0, 6, 0, Utc(Y, M, TUE, 5, 0), -1, Utc(Y, M, MON, 22, 0)},
        // the minute decides when the hours are equal
        {17, 30, 17, 0, Utc(Y, M, MON, 17, 15), -1, Utc(Y, M, 3, 17, 30)},
        {17, 30, 17, 0, Utc(Y, M, MON, 17, 30), 0, Utc(Y, M, MON, 17, 30)},
        // no wrap: neither a day session nor start equal to end
        {9, 0, 17, 0, Utc(Y, M, MON, 3, 0), 0, Utc(Y, M, MON, 9, 0)},
        {10, 0, 10, 0, Utc(Y, M, MON, 9, 0), 0, Utc(Y, M, MON, 10, 0)},
    };
    for (const Case& c : cases) {
        CSymbol s("X");
        Inform(s, Session(c.sh, c.sm, c.eh, c.em));
        SCOPED_TRACE(testing::Message() << c.sh << ":" << c.sm << "-" << c.eh << ":" << c.em << " at "
                                        << FileTimeToDateTime(c.t).toString(Qt::ISODate).toStdString());
        EXPECT_EQ(s.GetTradingDay(c.t), DayNumber(c.t) + c.dayOffset);
        // GetTradingDayStart overwrites its argument, so it works on a copy and leaves the case as
        // it is.
        FILETIME t = c.t;
        s.GetTradingDayStart(t);
        EXPECT_EQ(t, c.start);
    }
}

TEST(SymbolDay, QuotesStartMoveAndRollTheTradingDay)
{
    CSymbol s("EURUSD");
    // This session does not wrap, so trading days equal calendar days and start at midnight.
    Inform(s, Session(0, 0, 23, 59));

    // The 30 seconds show that the last quote time is kept in full while the last quote minute is
    // cut to 10:05.
    const FILETIME t1 = Utc(Y, M, MON, 10, 5, 30);
    s.OnQuote(1.10f, 1.20f, t1);
    sDayState d = s.GetDayState();
    EXPECT_EQ(d.dayStart, Utc(Y, M, MON));
    EXPECT_EQ(d.open1, 1.10f);
    EXPECT_EQ(d.high1, 1.10f);
    EXPECT_EQ(d.low1, 1.10f);
    EXPECT_EQ(d.last1, 1.10f);
    EXPECT_EQ(d.open2, 1.20f);
    EXPECT_EQ(d.low2, 1.20f);
    EXPECT_EQ(d.count, 1u);
    EXPECT_EQ(d.hasQuotes, 1u);
    // One quote is both high and low of the day, so both halves hold 10:05 and the value is
    // 0x0A050A05.
    EXPECT_EQ(d.hlTimes1, Word(10, 5) << 16 | Word(10, 5));
    EXPECT_EQ(d.hlTimes2, d.hlTimes1);
    EXPECT_EQ(s.GetLastQuoteTime(), t1);
    EXPECT_EQ(s.GetLastQuoteMinute(), Utc(Y, M, MON, 10, 5));
    EXPECT_EQ(s.GetBidSideRecord().price, 1.10f);
    EXPECT_EQ(s.GetAskSideRecord().price, 1.20f);

    // Same day: a lower first price and a higher second price, each with its time half.
    s.OnQuote(1.05f, 1.30f, Utc(Y, M, MON, 10, 7));
    d = s.GetDayState();
    EXPECT_EQ(d.open1, 1.10f);
    EXPECT_EQ(d.low1, 1.05f);
    EXPECT_EQ(d.high1, 1.10f);
    // Only the low moved, so only the lower half changes: 0x0A050A07. The second price is the
    // mirror case, where the new high changes the upper half.
    EXPECT_EQ(d.hlTimes1, Word(10, 5) << 16 | Word(10, 7));
    EXPECT_EQ(d.high2, 1.30f);
    EXPECT_EQ(d.low2, 1.20f);
    EXPECT_EQ(d.hlTimes2, Word(10, 7) << 16 | Word(10, 5));
    EXPECT_EQ(d.last1, 1.05f);
    EXPECT_EQ(d.last2, 1.30f);
    EXPECT_EQ(d.count, 2u);
    // No trading day has ended yet, so there is no reference.
    EXPECT_EQ(s.GetReference1(), 0.f);

    // The next trading day: yesterday's last prices become the reference.
    s.OnQuote(1.40f, 1.50f, Utc(Y, M, TUE, 0, 1));
    d = s.GetDayState();
    // These are the prices of the 10:07 quote, the last of Monday. The day state itself starts
    // over from the new quote, with a count of 1.
    EXPECT_EQ(s.GetReference1(), 1.05f);
    EXPECT_EQ(s.GetReference2(), 1.30f);
    EXPECT_EQ(d.dayStart, Utc(Y, M, TUE));
    EXPECT_EQ(d.open1, 1.40f);
    EXPECT_EQ(d.low1, 1.40f);
    EXPECT_EQ(d.high2, 1.50f);
    EXPECT_EQ(d.count, 1u);
}

TEST(SymbolDay, MessageFiveDayStateContinuesWithoutRestart)
{
    // The server's day state is today's: the next quote extends it instead of starting over.
    CSymbol s("EURUSD");
    sDayState day{};
    day.dayStart = Utc(Y, M, MON);
    day.open1 = day.high1 = day.low1 = day.last1 = 2.0f;
    day.open2 = day.high2 = day.low2 = day.last2 = 2.1f;
    day.count = 40;
    day.hasQuotes = 1;
    Inform(s, Session(0, 0, 23, 59), day, 1.9f, 2.0f);
    // The day start stands in as the last quote time until a quote arrives. This is what places
    // the next quote in the same trading day.
    EXPECT_EQ(s.GetLastQuoteMinute(), day.dayStart);

    s.OnQuote(2.2f, 2.3f, Utc(Y, M, MON, 12, 0));
    const sDayState d = s.GetDayState();
    // The count goes on from 40, the open stays at 2.0 and only the high moves. The reference
    // stays too, since no day was rolled.
    EXPECT_EQ(d.count, 41u);
    EXPECT_EQ(d.open1, 2.0f);
    EXPECT_EQ(d.high1, 2.2f);
    EXPECT_EQ(s.GetReference1(), 1.9f);
}

TEST(SymbolDay, DirectionsCompareWithThePreviousPrices)
{
    struct Case {
        float p1, p2;  // after a first quote of (1.0, 2.0)
        // 0 is unchanged, 1 is up and 2 is down. dir is the overall direction; dir1 and dir2
        // belong to the two prices.
        uint8_t dir, dir1, dir2;
    };
    const Case cases[] = {
        {1.0f, 2.5f, 1, 0, 1},  // first unchanged: the second decides the direction
        {1.0f, 1.5f, 2, 0, 2},
        {1.0f, 2.0f, 0, 0, 0},
        {0.9f, 2.5f, 2, 2, 1},  // the first price wins over the second
        {1.1f, 1.5f, 1, 1, 2},
    };
    for (const Case& c : cases) {
        CSymbol s("X");
        Inform(s, Session(0, 0, 23, 59));
        // The first quote only sets the prices that the second one is compared with.
        s.OnQuote(1.0f, 2.0f, Utc(Y, M, MON, 10));
        s.OnQuote(c.p1, c.p2, Utc(Y, M, MON, 10, 1));
        SCOPED_TRACE(testing::Message() << c.p1 << "/" << c.p2);
        EXPECT_EQ(s.GetDirection(), c.dir);
        EXPECT_EQ(s.GetFirstDirection(), c.dir1);
        EXPECT_EQ(s.GetSecondDirection(), c.dir2);
    }
}

TEST(SymbolDay, SinglePriceQuotesCountAndFlagNewExtremes)
{
    CSymbol s("DAX");
    Inform(s, Session(0, 0, 23, 59, 2, 1));
    // These limits lie outside the first prices, so the day's high and low can move without
    // touching them until the trades at 61 and 44.
    sSymbolExtras extras{};
    extras.highest = 60;
    extras.lowest = 45;
    s.SetExtras(extras);

    s.OnSinglePriceQuote(50, 3, Utc(Y, M, MON, 9, 0));
    sDayState d = s.GetDayState();
    // The count grows by the number passed with the quote, not by one per call.
    EXPECT_EQ(d.count, 3u);
    EXPECT_EQ(d.open1, 50.f);
    EXPECT_EQ(d.open2, 0.f) << "a single price leaves the second price alone";
    EXPECT_EQ(s.GetLastCount(), 3u);
    // The first quote of a day sets the high and low but does not count as a new extreme.
    EXPECT_FALSE(s.IsNewHighOrLow());

    struct Step {
        float p;
        uint32_t n;
        bool newExtreme;
        uint8_t dir;
    };
    // After 50, the price 51 is a new high and 50.5 lies inside the range. 49 is a new low, but 49
    // again only equals it, so the flag goes off and the direction is 0. The count runs 3, 5, 6,
    // 10, 11.
    const Step steps[] = {{51, 2, true, 1}, {50.5f, 1, false, 2}, {49, 4, true, 2}, {49, 1, false, 0}};
    uint32_t count = 3;
    for (const Step& st : steps) {
        s.OnSinglePriceQuote(st.p, st.n, Utc(Y, M, MON, 9, 30));
        count += st.n;
        SCOPED_TRACE(st.p);
        EXPECT_EQ(s.IsNewHighOrLow(), st.newExtreme);
        EXPECT_EQ(s.GetDirection(), st.dir);
        EXPECT_EQ(s.GetSecondDirection(), 0);
        EXPECT_EQ(s.GetDayState().count, count);
    }
    d = s.GetDayState();
    EXPECT_EQ(d.high1, 51.f);
    EXPECT_EQ(d.low1, 49.f);
    EXPECT_EQ(d.hlTimes1, Word(9, 30) << 16 | Word(9, 30));
    EXPECT_EQ(d.last1, 49.f);

    // Single prices move the highest and lowest price by themselves, not by a mid.
    s.OnSinglePriceQuote(61, 1, Utc(Y, M, MON, 10, 0));
    s.OnSinglePriceQuote(44, 1, Utc(Y, M, MON, 10, 1));
    EXPECT_EQ(s.GetHighest(), 61.f);
    EXPECT_EQ(s.GetLowest(), 44.f);
    EXPECT_TRUE(s.IsNewHighOrLow());

    // A new day starts without touching the new-high-or-low byte.
    s.OnSinglePriceQuote(55, 1, Utc(Y, M, TUE, 9, 0));
    EXPECT_TRUE(s.IsNewHighOrLow());
    // The trade at 44 was Monday's last, so it becomes the reference.
    EXPECT_EQ(s.GetReference1(), 44.f);
    EXPECT_EQ(s.GetDayState().count, 1u);
}

TEST(SymbolDay, TwoPriceQuotesMoveTheExtremesByTheirMid)
{
    CSymbol s("X");
    Inform(s, Session(0, 0, 23, 59));
    sSymbolExtras extras{};
    extras.highest = 1.5f;
    extras.lowest = 1.0f;
    s.SetExtras(extras);
    s.OnQuote(1.0f, 3.0f, Utc(Y, M, MON, 10));  // mid 2
    s.OnQuote(0.5f, 1.0f, Utc(Y, M, MON, 11));  // mid 0.75
    // The mids 2 and 0.75 pass the limits 1.5 and 1.0. The prices 3.0 and 0.5 go further but must
    // not be taken as extremes themselves.
    EXPECT_EQ(s.GetHighest(), 2.0f);
    EXPECT_EQ(s.GetLowest(), 0.75f);
}

TEST(SymbolTexts, BidAskAndMidByQuoteKind)
{
    struct Case {
        uint32_t kind;
        uint32_t decimals;
        float stockBid, stockAsk;
        const char* bid;
        const char* ask;
        const char* mid;
    };
    // Two-price kinds get a quote of (1.2345, 1.2347); single-price kinds a trade of 1.2345.
    const Case cases[] = {
        {1, 4, 0, 0, "1.2345", "1.2347", "1.2346"},
        {0, 4, 0, 0, "1.2345", "1.2347", "1.2346"},  // unknown kinds behave like 1
        {7, 2, 0, 0, "1.23", "1.23", "1.23"},
        {2, 2, 0, 1.25f, "", "1.25", "1.23"},        // no stock bid yet: empty
        {3, 3, 1.2f, 1.3f, "1.200", "1.300", "1.235"},
        {4, 0, 0, 0, "", "", "1"},
    };
    for (const Case& c : cases) {
        CSymbol s("X");
        Inform(s, Session(0, 0, 23, 59, c.kind, c.decimals));
        if (IsSinglePriceKind(c.kind))
            s.OnSinglePriceQuote(1.2345f, 1, Utc(Y, M, MON, 10));
        else
            s.OnQuote(1.2345f, 1.2347f, Utc(Y, M, MON, 10));
        // The stock prices are set for every kind, and the quote kinds must ignore them.
        s.SetStockBid(c.stockBid);
        s.SetStockAsk(c.stockAsk);
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        EXPECT_EQ(s.GetBidText().toStdString(), c.bid);
        EXPECT_EQ(s.GetAskText().toStdString(), c.ask);
        EXPECT_EQ(s.GetMidText().toStdString(), c.mid);
    }
}

TEST(SymbolTexts, HighAndLowByType)
{
    struct Case {
        uint32_t kind;
        int type;
        float high, low;
    };
    // Quotes (1.0, 1.2) then (0.9, 1.5): first 0.9..1.0, second 1.2..1.5. A single-price
    // kind always answers with the first price.
    const Case cases[] = {
        {1, 1, 1.0f, 0.9f}, {1, 2, 1.5f, 1.2f}, {1, 3, 1.5f, 0.9f}, {1, 0, 0, 0}, {1, 4, 0, 0},
        {3, 2, 1.0f, 0.9f}, {3, 0, 1.0f, 0.9f},
    };
    for (const Case& c : cases) {
        CSymbol s("X");
        Inform(s, Session(0, 0, 23, 59, c.kind, 1));
        // This has to run before the first quote; without quotes today the value is 0, still
        // printed with the symbol's decimals.
        EXPECT_EQ(s.GetHigh(c.type), 0.f) << "no quotes today";
        EXPECT_EQ(s.GetHighText(c.type).toStdString(), "0.0");
        s.OnQuote(1.0f, 1.2f, Utc(Y, M, MON, 10));
        s.OnQuote(0.9f, 1.5f, Utc(Y, M, MON, 11));
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " type " << c.type);
        EXPECT_EQ(s.GetHigh(c.type), c.high);
        EXPECT_EQ(s.GetLow(c.type), c.low);
        EXPECT_EQ(s.GetHighText(c.type), QString::number(c.high, 'f', 1));
        EXPECT_EQ(s.GetLowText(c.type), QString::number(c.low, 'f', 1));
    }
}

TEST(SymbolTexts, HighTextSettlesAMissingQuoteKind)
{
    CSymbol s("X");
    Inform(s, Session(0, 0, 23, 59, 0, 2));
    // Asking for the text has a side effect: it turns kind 0 into 1, but only once the symbol has
    // quotes today. The call is made for that effect and its result is dropped.
    s.GetHighText(1);
    EXPECT_EQ(s.GetQuoteKind(), 0u) << "only with quotes today";
    s.OnQuote(1, 2, Utc(Y, M, MON, 10));
    s.GetHighText(1);
    EXPECT_EQ(s.GetQuoteKind(), 1u);
}

TEST(SymbolTexts, PointIsOneUnitOfTheLastDecimal)
{
    // Up to 9 decimals the point is a power of ten. From 10 on, up to the largest 32-bit value, it
    // falls back to 1.
    const std::pair<uint32_t, double> cases[] = {{0, 1}, {1, 0.1}, {4, 0.0001}, {9, 1e-9}, {10, 1}, {0xFFFFFFFFu, 1}};
    for (auto [decimals, point] : cases) {
        CSymbol s("X");
        Inform(s, Session(0, 0, 23, 59, 1, decimals));
        EXPECT_DOUBLE_EQ(s.GetPoint(), point) << decimals;
    }
}

TEST(SymbolTexts, ChangePercentAgainstTheReference)
{
    struct Case {
        float ref1, last1;
        bool quotes;
        float percent;
        const char* text;
    };
    // The change is taken relative to the reference: 80 to 80.5 is 0.5 / 80, or 0.625 percent, and
    // prints as 0.63. A zero reference gives 0 instead of a division by zero.
    const Case cases[] = {
        {100, 105, true, 5, "5.00"},
        {100, 95, true, -5, "-5.00"},
        {80, 80.5f, true, 0.625f, "0.63"},
        {0, 10, true, 0, "0.00"},      // no reference
        {100, 105, false, 0, "0.00"},  // no quotes today
    };
    for (const Case& c : cases) {
        CSymbol s("X");
        sDayState day{};
        day.dayStart = Utc(Y, M, MON);
        day.last1 = c.last1;
        day.hasQuotes = c.quotes;
        Inform(s, Session(0, 0, 23, 59), day, c.ref1);
        SCOPED_TRACE(testing::Message() << c.ref1 << " -> " << c.last1);
        EXPECT_FLOAT_EQ(s.GetChangePercent(), c.percent);
        // On the same trading day a symbol without quotes still prints 0.00; the text is empty
        // only when the day is over.
        EXPECT_EQ(s.GetChangePercentText(Utc(Y, M, MON, 15)).toStdString(), c.text);
        EXPECT_TRUE(s.GetChangePercentText(Utc(Y, M, TUE, 15)).isEmpty()) << "an old trading day";
    }
}

TEST(SymbolTexts, ChangeAndCountStayForTheWholeTradingDay)
{
    // A 22:00-06:00 session opened on Monday: after midnight it is still Monday's day.
    struct Case {
        FILETIME now;
        bool shown;
    };
    // Monday's trading day lasts until the next opening, not until the session closes at 06:00, so
    // Tuesday 21:59 still shows the values and 22:00 does not. Monday 21:00 lies before the
    // opening and belongs to Sunday's day.
    const Case cases[] = {
        {Utc(Y, M, MON, 22, 30), true},
        {Utc(Y, M, TUE, 3, 0), true},
        {Utc(Y, M, TUE, 21, 59), true},
        {Utc(Y, M, TUE, 22, 0), false},
        {Utc(Y, M, MON, 21, 0), false},
    };
    CSymbol s("X");
    sDayState day{};
    day.dayStart = Utc(Y, M, MON, 22, 0);
    day.last1 = 110;
    day.count = 17;
    day.hasQuotes = 1;
    Inform(s, Session(22, 0, 6, 0), day, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(FileTimeToDateTime(c.now).toString(Qt::ISODate).toStdString());
        // The change from 100 to 110 gives the 10.00.
        EXPECT_EQ(s.GetChangePercentText(c.now), c.shown ? QStringLiteral("10.00") : QString());
        EXPECT_EQ(s.GetCountText(c.now), c.shown ? QStringLiteral("17") : QString());
    }
}

TEST(SymbolFeed, RecordNameAndDescriptionComeFromTheMessage)
{
    // A name is cut to 31 characters, whether it comes from the constructor or from the record.
    CSymbol s(QString(40, u'A'));
    EXPECT_EQ(s.GetName(), QString(31, u'A'));
    EXPECT_FALSE(s.IsInfoReceived());

    SymbolDef def;
    def.id = 77;
    // All 32 characters are used here, so reading must stop at the field's end; the last
    // character, 5, is lost to the limit of 31.
    def.code = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";  // fills the field, no terminator
    def.description = "\xC5\xE2\xF0\xEE";            // cp1251
    sSymbolInfoHead h{};
    h.record = MakeRecord(def);
    h.day.dayStart = Utc(Y, M, MON);
    s.SetFromFeed(h);
    EXPECT_TRUE(s.IsInfoReceived());
    EXPECT_EQ(s.GetId(), 77u);
    EXPECT_EQ(s.GetName(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"));
    EXPECT_EQ(s.GetDescription(), QString::fromUtf8("Евро"));
    EXPECT_EQ(s.GetLastQuoteMinute(), Utc(Y, M, MON));
    EXPECT_EQ(s.GetChangeDecimals(), 2u);
}

TEST(SymbolList, LookupsAreExactAndNeverMatchIdZero)
{
    CSymbolList list;
    auto* eur = new CSymbol("EURUSD");
    auto* gbp = new CSymbol("GBPUSD");
    list.Add(eur);
    list.Add(gbp);
    EXPECT_EQ(list.FindByName("EURUSD"), eur);
    EXPECT_EQ(list.FindByName("eurusd"), nullptr);
    EXPECT_EQ(list.FindById(0), nullptr) << "symbols without a record have id 0";

    SymbolDef def;
    def.id = 12;
    def.code = "GBPUSD";
    sSymbolInfoHead h{};
    h.record = MakeRecord(def);
    gbp->SetFromFeed(h);
    EXPECT_EQ(list.FindById(12), gbp);
    // The list holds two symbols, so index 2 is just past the end.
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
}

TEST(SymbolList, NameAndIdIndexesFollowRenamesNewcomersAndNewIds)
{
    // A symbol that names itself, as synthetic symbols do.
    struct OwnNamed : CSymbol {
        using CSymbol::CSymbol;
        using CSymbol::SetOwnName;
    };
    CSymbolList list;
    auto* first = new CSymbol("AAA");
    list.Add(first);
    ASSERT_EQ(list.FindByName("AAA"), first);  // the name index is current from here on
    auto* second = new OwnNamed("BBB");
    // Added after the index was built, the twin must not displace the earlier symbol of the same
    // name.
    auto* twin = new CSymbol("AAA");
    list.Add(second);
    list.Add(twin);
    EXPECT_EQ(list.FindByName("BBB"), second) << "a newcomer joins the index";
    EXPECT_EQ(list.FindByName("AAA"), first) << "of two of a name, the first in the list";

    // Message 5 renames a symbol and gives it an id; an own name renames too.
    SymbolDef def;
    def.id = 5;
    def.code = "CCC";
    sSymbolInfoHead h{};
    h.record = MakeRecord(def);
    first->SetFromFeed(h);
    EXPECT_EQ(list.FindByName("CCC"), first);
    // With the first symbol renamed, the twin is the only AAA left, so the lookup must now find
    // it.
    EXPECT_EQ(list.FindByName("AAA"), twin);
    EXPECT_EQ(list.FindById(5), first);
    second->SetOwnName("DDD");
    EXPECT_EQ(list.FindByName("BBB"), nullptr);
    EXPECT_EQ(list.FindByName("DDD"), second);
    // The code stays CCC, so only the id changes. The old id 5 must stop matching, not merely be
    // joined by 6.
    def.id = 6;
    h.record = MakeRecord(def);
    first->SetFromFeed(h);
    EXPECT_EQ(list.FindById(5), nullptr);
    EXPECT_EQ(list.FindById(6), first);
}
