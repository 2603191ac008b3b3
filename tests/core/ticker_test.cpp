// Tickers behind the feed's real dispatcher and the real tickers pool of the core: what symbol
// records, quotes, trades and the side messages do to a ticker's numbers and texts, the events a
// window on its proxy sees, the session minutes and the highlight.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>

#include <QElapsedTimer>
#include <QThread>
#include <QTimeZone>

#include "core/tickers/tickerspool.h"
#include "tests/core/ticker_fixtures.h"
#include "tests/support/core_host.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;
using namespace std::chrono_literals;
using Events = std::vector<std::string>;

namespace {

constexpr int kHighlightMs = 50;

class TickerTest : public testing::Test {
protected:
    TickerTest() { pool->SetHighlightDelay(std::chrono::milliseconds(kHighlightMs)); }

    void Dispatch(uint16_t type, const std::vector<uint8_t>& payload)
    {
        std::vector<uint8_t> body{uint8_t(type), uint8_t(type >> 8)};
        body.insert(body.end(), payload.begin(), payload.end());
        frame.Feed().DispatchMessage(body.data(), body.size());
    }
    // A window of its own on the proxy of `name`, taking every event.
    std::pair<CTickerProxyPtr, std::shared_ptr<Window>> Watch(const QString& name)
    {
        auto window = std::make_shared<Window>();
        CTickerProxyPtr proxy = pool->SubscribeProxy(name, window);
        proxy->Subscribe(window, ~0u, ~0u);
        return {proxy, window};
    }

    TempEnv env;
    TickerRequests requests;
    // Time texts in the host's zone, three hours ahead of UTC, whatever the machine's zone.
    CoreOnFolder frame{env.DataHome() + "/KavelHalvora", &requests, LocalTimeZone(QTimeZone(3 * 3600))};
    CTickersPoolPtr pool = frame.core.Tickers();
};

const SymbolDef kEur{.id = 9, .code = "EURX", .decimals = 4, .kind = 1};
const SymbolDef kShare{.id = 12, .code = "SBX", .decimals = 2, .kind = 2};
const FILETIME kDay = Utc(2024, 3, 4);

// The mid a ticker takes from a quote: the sum in single precision, halved in double.
double Mid(float bid, float ask)
{
    return double(bid + ask) * 0.5;
}

} // namespace

TEST_F(TickerTest, EachUpdateReachesAWindowOnTheProxyAsItsEventsInOrder)
{
    auto [proxy, window] = Watch("EURX");
    Dispatch(5, SymbolInfoMessage(kEur, {.dayStart = kDay, .open1 = 1.1f, .high1 = 1.2f, .low1 = 1.0f, .last1 = 1.15f,
                                         .open2 = 1.1f, .high2 = 1.2f, .low2 = 1.0f, .last2 = 1.15f}));
    // The snapshot and the previous close are not relayed.
    EXPECT_EQ(window->Take(), (Events{"Bid", "Ask", "Description", "Last", "High", "Low"}));

    struct Step {
        const char* what;
        uint16_t type;
        std::vector<uint8_t> payload;
        Events events;
    };
    const Step steps[] = {
        {"quote within the day's range", 2, QuoteMessage(9, 1.15f, 1.1502f, kDay + 600'000'000), {"Last", "Bid", "Ask"}},
        {"quote above the high", 2, QuoteMessage(9, 1.3f, 1.3002f, kDay + 1'200'000'000), {"Last", "Bid", "Ask", "High"}},
        {"quote below the low", 2, QuoteMessage(9, 0.9f, 0.9002f, kDay + 1'800'000'000), {"Last", "Bid", "Ask", "Low"}},
        {"trade", 8, TradeMessage(9, 0.95f, 3, kDay + 2'400'000'000), {"Last", "Bid", "Ask"}},
        {"message 100", 100, SideMessage(9, 0.94f, 5, 0), {"Bid"}},
        {"message 101", 101, SideMessage(9, 0.96f, 6, 0), {"Ask"}},
        {"a quote of another symbol", 2, QuoteMessage(77, 2, 2, kDay + 3'000'000'000), {}},
    };
    // Started before the last step that moved the price (its events hold "Last"): the delay
    // runs from a moment after it, so the end is at least the delay on this clock however
    // slowly the steps ran. No event is processed until the wait below, so the highlight
    // cannot end before it.
    QElapsedTimer sinceLastPrice;
    for (const Step& s : steps) {
        QElapsedTimer beforeStep;
        beforeStep.start();
        Dispatch(s.type, s.payload);
        const Events got = window->Take();
        EXPECT_EQ(got, s.events) << s.what;
        if (std::find(got.begin(), got.end(), "Last") != got.end())
            sinceLastPrice = beforeStep;
    }
    EXPECT_FALSE(window->withArguments) << "relayed events carry no arguments";

    // The highlight ends once, the delay after the last price, on the UI thread.
    ASSERT_TRUE(sinceLastPrice.isValid());
    EXPECT_TRUE(proxy->IsHighlighted());
    ASSERT_TRUE(WaitFor([&window = window] { return window->Count("HighlightEnd") > 0; }));
    EXPECT_GE(sinceLastPrice.elapsed(), kHighlightMs);
    EXPECT_FALSE(proxy->IsHighlighted());
    EXPECT_FALSE(WaitFor([&window = window] { return window->Count("HighlightEnd") > 1; }, 3 * kHighlightMs));
    EXPECT_EQ(window->Take(), (Events{"HighlightEnd"}));
    EXPECT_FALSE(window->offUiThread);
    EXPECT_FALSE(window->withArguments);
}

TEST_F(TickerTest, SubscriptionsAHandlerChangesDuringAPriceApplyFromItsNextField)
{
    // Windows on one proxy, each seeing a price's fields in the ticker's order; one of them
    // changes the subscriptions when it gets a field. What every window sees of that price
    // and of the next one.
    struct Recorder : CKVObject {
        std::string name;
        std::vector<std::string>* log = nullptr;
        std::function<void(const std::string&)> act;
        void OnNotify(CKVObjectPtr, uint32_t lo, uint32_t hi, uintptr_t, uintptr_t) override
        {
            const std::string field = EventName(lo, hi);
            log->push_back(name + ":" + field);
            if (act)
                act(field);
        }
    };
    constexpr uint32_t kFields = ev::evTickerLast | ev::evTickerBid | ev::evTickerAsk | ev::evTickerHigh;
    struct Case {
        const char* what;
        // On its field `on`, A does `change` to the window at `target` (0 = A, 1 = B, 2 = C);
        // a released window has no other owner.
        const char* on;
        enum { Unsubscribe, Subscribe, Widen, Release } change;
        int target;
        Events a, b, c, nextA, nextB, nextC;
    };
    const Events all{"Last", "Bid", "Ask", "High"};
    const Case cases[] = {
        {"A unsubscribes itself", "Last", Case::Unsubscribe, 0, {"Last"}, all, {}, {}, {"Last", "Bid", "Ask"}, {}},
        {"A unsubscribes B, after it", "Bid", Case::Unsubscribe, 1, all, {"Last", "Bid"}, {}, {"Last", "Bid", "Ask"}, {}, {}},
        {"A subscribes C", "Bid", Case::Subscribe, 2, all, all, {"Ask", "High"}, {"Last", "Bid", "Ask"},
         {"Last", "Bid", "Ask"}, {"Last", "Bid", "Ask"}},
        {"A, on Last only, widens its own mask", "Last", Case::Widen, 0, all, all, {}, {"Last", "Bid", "Ask"},
         {"Last", "Bid", "Ask"}, {}},
        {"A lets go of itself, the last to hold it", "Last", Case::Release, 0, {"Last"}, all, {}, {}, {"Last", "Bid", "Ask"},
         {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto [proxy, window] = Watch("EURX");
        Dispatch(5, SymbolInfoMessage(kEur, {.dayStart = kDay, .open1 = 1.1f, .high1 = 1.2f, .low1 = 1.0f, .last1 = 1.15f,
                                             .open2 = 1.1f, .high2 = 1.2f, .low2 = 1.0f, .last2 = 1.15f}));
        std::vector<std::string> log;
        std::shared_ptr<Recorder> r[3];
        for (int i = 0; i < 3; ++i) {
            r[i] = std::make_shared<Recorder>();
            r[i]->name = std::string(1, char('A' + i));
            r[i]->log = &log;
        }
        const bool widen = k.change == Case::Widen;
        proxy->Subscribe(r[0], widen ? ev::evTickerLast : kFields, 0);
        proxy->Subscribe(r[1], kFields, 0);
        bool changed = false;
        r[0]->act = [&, p = proxy](const std::string& field) {
            if (changed || field != k.on)
                return;
            changed = true;
            if (k.change == Case::Unsubscribe)
                p->Unsubscribe(r[k.target]);
            else if (k.change == Case::Release)
                r[k.target].reset();
            else
                p->Subscribe(r[k.target], kFields, 0);
        };
        auto take = [&log](char who) {
            Events seen;
            for (const std::string& e : log)
                if (e[0] == who)
                    seen.push_back(e.substr(2));
            return seen;
        };
        // Above the day's high: last, bid, ask and high.
        Dispatch(2, QuoteMessage(9, 1.3f, 1.3002f, kDay + 600'000'000));
        EXPECT_EQ(take('A'), k.a);
        EXPECT_EQ(take('B'), k.b);
        EXPECT_EQ(take('C'), k.c);
        log.clear();
        Dispatch(2, QuoteMessage(9, 1.25f, 1.2502f, kDay + 1'200'000'000));
        EXPECT_EQ(take('A'), k.nextA);
        EXPECT_EQ(take('B'), k.nextB);
        EXPECT_EQ(take('C'), k.nextC);
    }
}

TEST_F(TickerTest, AHighlightLastsTheDelayAfterTheLatestPrice)
{
    auto [proxy, window] = Watch("EURX");
    Dispatch(5, SymbolInfoMessage(kEur, {.dayStart = kDay}));
    QElapsedTimer sinceFirstPrice;
    sinceFirstPrice.start();
    Dispatch(2, QuoteMessage(9, 1.1f, 1.1002f, kDay + 1));
    // Another price before the first expiry (its timer runs on this thread, and no event is
    // processed in between) starts the delay again: the timer finds the end moved on and waits
    // the rest, however long the two prices were apart. They are half the delay apart at least,
    // so an end that stayed with the first price shows.
    while (sinceFirstPrice.elapsed() < kHighlightMs / 2)
        QThread::usleep(500);
    QElapsedTimer sinceLastPrice;
    sinceLastPrice.start();
    Dispatch(2, QuoteMessage(9, 1.1f, 1.1002f, kDay + 2));
    ASSERT_TRUE(WaitFor([&window = window] { return window->Count("HighlightEnd") > 0; }));
    EXPECT_GE(sinceLastPrice.elapsed(), kHighlightMs);
    EXPECT_EQ(window->Count("HighlightEnd"), 1u);
}

TEST_F(TickerTest, PricesKeepComingWhileAWindowHoldsANestedEventLoop)
{
    // A window whose price event runs a nested event loop (a box, a dialog): the prices that
    // come meanwhile are applied as they come, not queued behind the handler.
    auto [watched, window] = Watch("EURX");
    const CTickerProxyPtr proxy = watched;
    Dispatch(5, SymbolInfoMessage(kEur, {.dayStart = kDay}));
    window->Take();
    struct Modal : CKVObject {
        std::function<void()> loop;
        void OnNotify(CKVObjectPtr, uint32_t lo, uint32_t, uintptr_t, uintptr_t) override
        {
            if (lo == ev::evTickerLast && loop)
                std::exchange(loop, {})();
        }
    };
    auto modal = std::make_shared<Modal>();
    proxy->Subscribe(modal, ev::evTickerLast, 0);
    constexpr int kInside = 300;
    std::vector<double> seen;
    modal->loop = [&] {
        for (int i = 1; i <= kInside; ++i) {
            Dispatch(2, QuoteMessage(9, 1.0f + float(i) * 0.001f, 1.0f + float(i) * 0.001f, kDay + FILETIME(i)));
            seen.push_back(proxy->GetLast());
        }
    };
    Dispatch(2, QuoteMessage(9, 1.0f, 1.0f, kDay));
    ASSERT_EQ(seen.size(), size_t(kInside));
    for (int i = 1; i <= kInside; ++i)
        ASSERT_DOUBLE_EQ(seen[size_t(i - 1)], Mid(1.0f + float(i) * 0.001f, 1.0f + float(i) * 0.001f)) << i;
    EXPECT_LE(proxy->Ticker()->QueuePeak(), 1u);
    EXPECT_EQ(proxy->Ticker()->GetVolume(), uint64_t(kInside + 1)) << "every price counted once";
    EXPECT_EQ(window->Count("Last"), size_t(kInside + 1));
}

TEST_F(TickerTest, ASnapshotSetsTheDayFromTheRecordRoundedToTheDecimals)
{
    struct Case {
        const char* what;
        SymbolDef def;
        DayDef day;
        double open, high, low, last, prevClose;
        const char *lastText, *changeText, *percentText;
    };
    const DayDef pairs{.ref1 = 1.0990f, .ref2 = 1.0992f, .dayStart = kDay,
                       .open1 = 1.1000f, .high1 = 1.1200f, .low1 = 1.0900f, .last1 = 1.1050f,
                       .open2 = 1.1002f, .high2 = 1.1202f, .low2 = 1.0902f, .last2 = 1.1052f,
                       .count = 1234, .lastSize = 7.9f, .highest = 1.2f, .lowest = 1.0f};
    const Case cases[] = {
        {"bid and ask: the mids", kEur, pairs, 1.1001, 1.1201, 1.0901, 1.1051, 1.0991, "1.1051", "+0.0060", "+0.55"},
        {"one price: the first set only", SymbolDef{.id = 12, .code = "SBX", .decimals = 2, .kind = 2}, pairs,
         1.10, 1.12, 1.09, 1.10, 1.09, "1.10", "+0.01", "+0.92"},
        {"decimals out of range: every rounded price 0", SymbolDef{.id = 13, .code = "TENX", .decimals = 10, .kind = 1},
         pairs, 0, 0, 0, 0, 0, "0.0000000000", "0.0000000000", "0.00"},
    };
    std::vector<CTickerPtr> held;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromLatin1(c.def.code.data(), qsizetype(c.def.code.size()));
        CTickerPtr t = held.emplace_back(pool->SubscribeTicker(name));
        Dispatch(5, SymbolInfoMessage(c.def, c.day));
        EXPECT_EQ(t->GetId(), c.def.id);
        EXPECT_EQ(t->GetQuoteKind(), c.def.kind);
        EXPECT_NEAR(t->GetOpen(), c.open, 1e-9);
        EXPECT_NEAR(t->GetHigh(), c.high, 1e-9);
        EXPECT_NEAR(t->GetLow(), c.low, 1e-9);
        EXPECT_NEAR(t->GetLast(), c.last, 1e-9);
        EXPECT_NEAR(t->GetPrevClose(), c.prevClose, 1e-9);
        EXPECT_EQ(t->GetLastText(), c.lastText);
        // The change text follows the previous close that came after the last.
        EXPECT_EQ(t->GetChangeText(), c.changeText);
        EXPECT_EQ(t->GetChangePercentText(2), c.percentText);
        EXPECT_EQ(t->GetVolume(), 1234u);
        EXPECT_EQ(t->GetVolumeText(), "1234");
        EXPECT_EQ(t->GetLastSizeText(), "7");
        EXPECT_EQ(t->GetDayNumberOfLastUpdate(), DayNumber(kDay));
        // The snapshot leaves what only prices set.
        EXPECT_EQ(t->GetTickDirection(), CTicker::kNoTickDirection);
        EXPECT_FALSE(t->IsHighlighted());
        EXPECT_EQ(t->GetBidText(), "");
    }
    CTickerPtr eur = pool->FindTicker("EURX", 0);
    ASSERT_TRUE(eur);
    EXPECT_EQ(eur->GetHighExText(), "1.2000");
    EXPECT_EQ(eur->GetLowExText(), "1.0000");
    EXPECT_EQ(eur->GetOpenText(), "1.1001");
}

TEST_F(TickerTest, DescriptionsAreReadInCodePage1251)
{
    CTickerPtr t = pool->SubscribeTicker("SBX");
    SymbolDef def = kShare;
    def.description = "\xD1\xE1\xE5\xF0\xE1\xE0\xED\xEA";  // "Сбербанк" in code page 1251
    Dispatch(5, SymbolInfoMessage(def));
    EXPECT_EQ(t->GetDescriptionText(), QString::fromUtf8("Сбербанк"));
}

TEST_F(TickerTest, PricesMoveTheDayTheVolumeAndTheTexts)
{
    CTickerPtr t = pool->SubscribeTicker("EURX");
    Dispatch(5, SymbolInfoMessage(kEur, {.ref1 = 1.0f, .ref2 = 1.0f, .dayStart = kDay, .open1 = 1.1f, .high1 = 1.12f,
                                         .low1 = 1.09f, .last1 = 1.1051f, .open2 = 1.1f, .high2 = 1.12f, .low2 = 1.09f,
                                         .last2 = 1.1051f, .count = 500}));
    const double before = t->GetLast();

    // The first quote of the next day starts it at its mid; the last price closes the old day.
    const FILETIME next = kDay + kFileTimePerDay + (10 * 3600 + 15 * 60 + 30) * kFileTimePerSecond;
    Dispatch(2, QuoteMessage(9, 1.2000f, 1.2002f, next));
    const double mid = Mid(1.2000f, 1.2002f);
    EXPECT_EQ(t->GetOpen(), mid);
    EXPECT_EQ(t->GetHigh(), mid);
    EXPECT_EQ(t->GetLow(), mid);
    EXPECT_EQ(t->GetPrevClose(), before);
    EXPECT_EQ(t->GetVolume(), 1u);
    EXPECT_EQ(t->GetChange(), mid - before);
    EXPECT_EQ(t->GetTickDirection(), 1);
    EXPECT_EQ(t->GetDayNumberOfLastUpdate(), DayNumber(next));
    // The texts of the new day's open, high and low are the new day's too.
    EXPECT_EQ(t->GetOpenText(), "1.2001");
    EXPECT_EQ(t->GetHighText(), "1.2001");
    EXPECT_EQ(t->GetLowText(), "1.2001");
    EXPECT_EQ(t->GetLastText(), "1.2001");
    EXPECT_EQ(t->GetBidText(), "1.2000");
    EXPECT_EQ(t->GetAskText(), "1.2002");
    EXPECT_EQ(t->GetChangeText(), "+0.0950");
    EXPECT_EQ(t->GetVolumeText(), "1");
    EXPECT_EQ(t->GetLastSizeText(), "0");
    EXPECT_EQ(t->GetTimeText(), "13:15:30") << "UTC+3";
    EXPECT_EQ(t->GetLastTime(), next);
    EXPECT_NE(t->GetReceiveTime(), 0u);
    EXPECT_TRUE(t->IsHighlighted());

    // The same mid again: no tick direction, one more tick of volume.
    Dispatch(2, QuoteMessage(9, 1.2000f, 1.2002f, next + 1));
    EXPECT_EQ(t->GetTickDirection(), 0);
    EXPECT_EQ(t->GetVolume(), 2u);
    Dispatch(2, QuoteMessage(9, 1.1990f, 1.1992f, next + 2));
    EXPECT_EQ(t->GetTickDirection(), 2);
    EXPECT_EQ(t->GetLow(), Mid(1.1990f, 1.1992f));
    EXPECT_EQ(t->GetLowText(), "1.1991");

    // The sides: size, and the last size only when one is given.
    Dispatch(100, SideMessage(9, 1.1980f, 40, 9));
    EXPECT_EQ(t->GetBidText(), "1.1980");
    EXPECT_EQ(t->GetBidSize(), 40u);
    EXPECT_EQ(t->GetLastSize(), 9);
    Dispatch(101, SideMessage(9, 1.1995f, 50, 0));
    EXPECT_EQ(t->GetAskText(), "1.1995");
    EXPECT_EQ(t->GetAskSize(), 50u);
    EXPECT_EQ(t->GetLastSize(), 9);
    EXPECT_EQ(t->GetLastSizeText(), "9");
    Dispatch(100, SideMessage(9, 1.1981f, 41, -3));
    EXPECT_EQ(t->GetLastSize(), -3);

    // A trade: its price, its volume without the side flag; bid and ask stay.
    Dispatch(8, TradeMessage(9, 1.2500f, 0x80000005u, next + 3));
    EXPECT_EQ(t->GetLast(), double(1.2500f));
    EXPECT_EQ(t->GetVolume(), 3u + 5u);
    EXPECT_EQ(t->GetLastSize(), 0);
    EXPECT_EQ(t->GetBidText(), "1.1981");
    EXPECT_EQ(t->GetBidSize(), 41u);
    EXPECT_EQ(t->GetAskText(), "1.1995");
    EXPECT_EQ(t->GetHigh(), double(1.2500f));
    EXPECT_EQ(t->GetHighText(), "1.2500");
}

TEST_F(TickerTest, APreviousCloseOfZeroGivesNoPercentAndTheWholeLastAsChange)
{
    CTickerPtr t = pool->SubscribeTicker("SBX");
    Dispatch(5, SymbolInfoMessage(kShare, {.dayStart = kDay, .last1 = 250.5f}));
    Dispatch(8, TradeMessage(12, 251.25f, 10, kDay + 1));
    EXPECT_EQ(t->GetPrevClose(), 0);
    EXPECT_EQ(t->GetChange(), t->GetLast());
    EXPECT_EQ(t->GetChangePercent(), 0);
    EXPECT_EQ(t->GetChangePercentText(2), "0.00");
    EXPECT_EQ(t->GetChangeText(), "+251.25");
}

TEST(Ticker, RoundPriceAddsAFiftiethOfTheLastPlaceAndTruncates)
{
    struct Case {
        int32_t decimals;
        float x;
        double expected;
    };
    const Case cases[] = {
        {2, 1.2394f, 1.23},
        {2, 1.2396f, 1.24},
        {0, 7.96f, 8},
        {0, 7.94f, 7},
        {4, -1.23456f, -1.2345},
        {9, 0.5f, 0.5},
        {10, 1.5f, 0},
        {-1, 1.5f, 0},
        // prices no whole number holds
        {2, std::numeric_limits<float>::quiet_NaN(), 0},
        {2, std::numeric_limits<float>::infinity(), 0},
        {9, 3e38f, 0},
    };
    auto t = std::make_shared<CTicker>("X");
    for (const Case& c : cases) {
        t->SetDigits(c.decimals);
        EXPECT_NEAR(t->RoundPrice(c.x), c.expected, 1e-12) << c.decimals << " " << c.x;
    }
}

TEST_F(TickerTest, SessionMinutesAndMinuteValuesFollowTheSession)
{
    struct Probe {
        int hour, minute;
        int32_t sessionMinute;
    };
    struct Case {
        const char* what;
        uint16_t start[2], end[2];
        int32_t length, offset;
        std::vector<Probe> probes;
        int32_t firstValueMinute;  // minute of the day shown as session minute 0
    };
    const Case cases[] = {
        {"09:00-17:30", {9, 0}, {17, 30}, 511, 0, {{9, 0, 1}, {17, 30, 511}, {8, 59, 0}, {12, 0, 181}}, 540},
        {"22:00-06:00 over midnight", {22, 0}, {6, 0}, 1440, 120, {{22, 0, 0}, {5, 59, 479}, {0, 0, 120}, {21, 59, 1439}},
         1320},
        {"22:30-06:00 starting off the hour", {22, 30}, {6, 0}, 1440, 90, {{22, 30, 0}, {0, 0, 90}}, 1350},
        // a start before the end in the same hour stays within the day
        {"09:00-09:30", {9, 0}, {9, 30}, 31, 0, {{9, 0, 1}, {9, 30, 31}}, 540},
    };
    std::vector<float> values(CTicker::kMinutes);
    for (int m = 0; m < CTicker::kMinutes; ++m)
        values[size_t(m)] = float(m + 1);
    uint32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        const std::string code = "S" + std::to_string(id);
        CTickerPtr t = pool->SubscribeTicker(QString::fromStdString(code));
        SymbolDef def{.id = id, .code = code, .decimals = 2, .kind = 2};
        def.start[0] = c.start[0];
        def.start[1] = c.start[1];
        def.end[0] = c.end[0];
        def.end[1] = c.end[1];
        Dispatch(5, SymbolInfoMessage(def, {.dayStart = kDay}));
        Dispatch(63, TickerRecordMessage(id, values));
        EXPECT_EQ(t->GetSessionLength(), c.length);
        EXPECT_EQ(t->GetWrapOffset(), c.offset);
        for (const Probe& p : c.probes) {
            Dispatch(8, TradeMessage(id, 10, 1, kDay + FILETIME(p.hour * 60 + p.minute) * 600'000'000));
            EXPECT_EQ(t->GetSessionMinute(), p.sessionMinute) << p.hour << ":" << p.minute;
        }
        EXPECT_EQ(t->GetMinuteValue(0), c.firstValueMinute + 1);
        EXPECT_EQ(t->GetMinuteValue(c.length - 1), (c.firstValueMinute + c.length - 1) % 1440 + 1);
        EXPECT_EQ(t->GetMinuteValue(-1 - c.firstValueMinute), 0) << "before the day";
        EXPECT_EQ(t->GetMinuteValue(1440), c.offset ? c.firstValueMinute + 1 : 0);
        EXPECT_EQ(t->GetMinuteValues()[0], 1);
    }
}

TEST_F(TickerTest, ASessionOverMidnightNumbersItsDayFromItsStart)
{
    CTickerPtr t = pool->SubscribeTicker("FXN");
    SymbolDef def{.id = 31, .code = "FXN", .kind = 1};
    def.start[0] = 22;
    def.end[0] = 6;
    Dispatch(5, SymbolInfoMessage(def, {.dayStart = kDay}));
    const int32_t d = int32_t(DayNumber(kDay));
    EXPECT_EQ(t->GetDayNumber(kDay + 22 * 3600 * kFileTimePerSecond), d);
    EXPECT_EQ(t->GetDayNumber(kDay + kFileTimePerDay + (21 * 3600 + 59 * 60) * kFileTimePerSecond), d);
    EXPECT_EQ(t->GetDayNumber(kDay + kFileTimePerDay + 22 * 3600 * kFileTimePerSecond), d + 1);
    EXPECT_EQ(t->GetDayNumber(kDay + 21 * 3600 * kFileTimePerSecond), d - 1);
}

TEST_F(TickerTest, ATickerWithoutItsRecordGetsNoPricesAndNoHighlight)
{
    auto [proxy, window] = Watch("NOREC");
    Dispatch(2, QuoteMessage(0, 1, 2, kDay));  // id 0: the id of every ticker still waiting
    Dispatch(8, TradeMessage(0, 1, 2, kDay));
    Dispatch(100, SideMessage(0, 1, 2, 3));
    Dispatch(63, TickerRecordMessage(0, std::vector<float>(1440, 5.0f)));
    EXPECT_EQ(proxy->Ticker()->GetId(), 0u);
    EXPECT_EQ(proxy->GetLast(), 0);
    EXPECT_EQ(proxy->GetMinuteValues()[0], 0);
    EXPECT_EQ(proxy->GetTickDirection(), CTicker::kNoTickDirection);
    EXPECT_FALSE(proxy->IsHighlighted());
    EXPECT_TRUE(window->Events().empty());
}

TEST_F(TickerTest, ASymbolRecordAgainSetsIdDecimalsAndSnapshotAgain)
{
    CTickerPtr t = pool->SubscribeTicker("EURX");
    Dispatch(5, SymbolInfoMessage(kEur, {.dayStart = kDay, .last1 = 1.23456f, .last2 = 1.23456f}));
    EXPECT_EQ(t->GetLastText(), "1.2345");
    SymbolDef again = kEur;
    again.id = 10;
    again.decimals = 2;
    Dispatch(5, SymbolInfoMessage(again, {.dayStart = kDay, .last1 = 1.5f, .last2 = 1.5f}));
    EXPECT_EQ(t->GetId(), 10u);
    EXPECT_EQ(t->GetDigits(), 2);
    EXPECT_EQ(t->GetLastText(), "1.50");
    // Prices follow the new id only.
    Dispatch(2, QuoteMessage(9, 3, 3, kDay + 1));
    EXPECT_EQ(t->GetLast(), 1.5);
    Dispatch(2, QuoteMessage(10, 2, 2, kDay + 1));
    EXPECT_EQ(t->GetLast(), 2);
}

TEST_F(TickerTest, HostileRecordsAndPricesLeaveTheTickerSound)
{
    CTickerPtr t = pool->SubscribeTicker("BAD");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SymbolDef def{.id = 66, .code = "BAD", .decimals = 0xFFFFFFFFu, .kind = 0xFFFFFFFFu};
    def.start[0] = 0xFFFF;
    def.start[1] = 0xFFFF;
    Dispatch(5, SymbolInfoMessage(def, {.ref1 = nan, .dayStart = ~FILETIME(0), .last1 = 3e38f, .count = 0xFFFFFFFFu,
                                        .lastSize = nan, .highest = nan}));
    EXPECT_EQ(t->GetId(), 66u);
    EXPECT_EQ(t->GetLast(), 0) << "no decimals to round to";
    EXPECT_EQ(t->GetLastSize(), 0) << "no whole size in NaN";
    EXPECT_EQ(t->GetVolumeText(), "4294967295");
    EXPECT_EQ(t->GetLastText(), "0") << "texts of negative decimals have none";
    EXPECT_EQ(t->GetHighExText(), "nan");
    // A session no day has maps no session minute into the day's values.
    Dispatch(63, TickerRecordMessage(66, std::vector<float>(1440, 1.0f)));
    for (int i : {-100000, -1, 0, 1439, 1440, 100000})
        EXPECT_EQ(t->GetMinuteValue(i), 0) << i;

    // Decimals far beyond what a double shows: the texts stop at fifteen places.
    def.decimals = 1u << 30;
    Dispatch(5, SymbolInfoMessage(def, {.last1 = 1.5f}));
    Dispatch(2, QuoteMessage(66, nan, 1e38f, ~FILETIME(0)));
    EXPECT_EQ(t->GetBidText(), "nan");
    EXPECT_EQ(t->GetAskText().size(), 38 + 1 + 15);
    Dispatch(8, TradeMessage(66, -std::numeric_limits<float>::infinity(), 0xFFFFFFFFu, 0));
    EXPECT_EQ(t->GetLastText(), "-inf");
    EXPECT_EQ(t->GetChangePercentText(-5), "nan") << "the close before was no price either";
}
