// The tickers pool of the core: lookups by id and by name, proxies shared per symbol, the
// subscription requests of tickers around the login, and what goes when the last proxy goes.

#include <gtest/gtest.h>

#include <thread>

#include "core/tickers/tickerspool.h"
#include "tests/core/ticker_fixtures.h"
#include "tests/support/core_host.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;
using Sent = std::vector<std::string>;

namespace {

class TickersPoolTest : public testing::Test {
protected:
    void Dispatch(uint16_t type, const std::vector<uint8_t>& payload)
    {
        std::vector<uint8_t> body{uint8_t(type), uint8_t(type >> 8)};
        body.insert(body.end(), payload.begin(), payload.end());
        frame.Feed().DispatchMessage(body.data(), body.size());
    }
    void LogIn()
    {
        RecordWriter w;
        w.U32(0);
        Dispatch(16, w.Data());
    }

    TempEnv env;
    TickerRequests requests;
    CoreOnFolder frame{env.DataHome() + "/KavelHalvora", &requests};
    CTickersPoolPtr pool = frame.core.Tickers();
};

} // namespace

TEST_F(TickersPoolTest, ALookupByNameIsExactAndOneByIdIgnoresTheName)
{
    CTickerPtr upper = pool->SubscribeTicker("EURUSD");
    CTickerPtr lower = pool->SubscribeTicker("eurusd");
    ASSERT_NE(upper, lower);
    EXPECT_EQ(pool->SubscribeTicker("EURUSD"), upper);
    EXPECT_EQ(pool->FindTicker("EURUSD", 0), upper);
    EXPECT_EQ(pool->FindTicker("eurusd", 0), lower);
    EXPECT_EQ(pool->FindTicker("EURUSD ", 0), nullptr);
    EXPECT_EQ(pool->FindTicker("", 0), nullptr);
    // Until its record comes a ticker has no id to be found by.
    EXPECT_EQ(pool->FindTicker("EURUSD", 9), nullptr);
    Dispatch(5, SymbolInfoMessage(SymbolDef{.id = 9, .code = "EURUSD"}));
    EXPECT_EQ(pool->FindTicker("anything", 9), upper);
    EXPECT_EQ(pool->FindTicker("EURUSD", 10), nullptr);
    EXPECT_EQ(lower->GetId(), 0u) << "the record names EURUSD exactly";
}

TEST_F(TickersPoolTest, WindowsOfOneSymbolShareOneProxyThatRemembersTheFirstOnly)
{
    auto first = std::make_shared<Window>();
    auto second = std::make_shared<Window>();
    CTickerProxyPtr a = pool->SubscribeProxy("EURUSD", first);
    CTickerProxyPtr b = pool->SubscribeProxy("EURUSD", second);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->Ticker(), pool->FindTicker("EURUSD", 0));
    EXPECT_NE(pool->SubscribeProxy("GBPUSD", second), a);
    EXPECT_EQ(a->Requester(), first);
    // The proxy does not keep its first window alive: windows hold their proxies.
    std::weak_ptr<Window> gone = first;
    first.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(a->Requester(), nullptr);
    EXPECT_EQ(a->GetSymbolName(), "EURUSD");
}

TEST_F(TickersPoolTest, ATickerAsksForItsSymbolAtOnceWhenLoggedInAndAtTheLoginOtherwise)
{
    CTickerPtr before = pool->SubscribeTicker("AAA");
    auto window = std::make_shared<Window>();
    CTickerProxyPtr early = pool->SubscribeProxy("BBB", window);
    EXPECT_TRUE(requests.Take().empty()) << "no request before a login";
    LogIn();
    EXPECT_EQ(requests.Take(), (Sent{"2:AAA", "2:BBB"}));
    EXPECT_TRUE(pool->IsLoggedIn());

    CTickerPtr after = pool->SubscribeTicker("CCC");
    EXPECT_EQ(requests.Take(), (Sent{"2:CCC"}));
    CTickerProxyPtr proxy = pool->SubscribeProxy("DDD", window);
    EXPECT_EQ(requests.Take(), (Sent{"2:DDD"}));
    // Found, not made: nothing more to ask.
    pool->SubscribeProxy("DDD", window);
    pool->SubscribeTicker("AAA");
    EXPECT_TRUE(requests.Take().empty());
    // Every login asks again.
    LogIn();
    EXPECT_EQ(requests.Take(), (Sent{"2:AAA", "2:BBB", "2:CCC", "2:DDD"}));
}

TEST_F(TickersPoolTest, TheLastProxyGoneEndsTheTickerUnsubscribesAndEmptiesThePool)
{
    auto w1 = std::make_shared<Window>();
    auto w2 = std::make_shared<Window>();
    CTickerProxyPtr p1 = pool->SubscribeProxy("EURUSD", w1);
    CTickerProxyPtr p2 = pool->SubscribeProxy("EURUSD", w2);
    std::weak_ptr<CTicker> ticker = p1->Ticker();
    EXPECT_EQ(pool->SubscriptionCount(), 2u) << "the ticker and the proxy";
    p1.reset();
    EXPECT_FALSE(ticker.expired()) << "the second window still holds the proxy";
    EXPECT_TRUE(requests.Take().empty());
    p2.reset();
    EXPECT_TRUE(ticker.expired());
    EXPECT_EQ(requests.Take(), (Sent{"225:EURUSD"}));
    EXPECT_EQ(pool->SubscriptionCount(), 0u);
    EXPECT_EQ(pool->FindTicker("EURUSD", 0), nullptr);

    // A ticker held directly goes the same way.
    CTickerPtr direct = pool->SubscribeTicker("GBPUSD");
    direct.reset();
    EXPECT_EQ(requests.Take(), (Sent{"225:GBPUSD"}));
    EXPECT_EQ(pool->SubscriptionCount(), 0u);
}

TEST_F(TickersPoolTest, ASymbolTheProgramKeepsElsewhereStaysSubscribed)
{
    // A chart's or a history's symbol stays subscribed for the run: its prices must not stop
    // because a quote window closed.
    ASSERT_TRUE(frame.core.FindOrCreateSymbol("EURUSD"));
    requests.Take();
    CTickerProxyPtr p = pool->SubscribeProxy("EURUSD", std::make_shared<Window>());
    p.reset();
    EXPECT_TRUE(requests.Take().empty());
    EXPECT_EQ(pool->SubscriptionCount(), 0u);
}

TEST_F(TickersPoolTest, AProxyReleasedOnAnotherThreadEndsItsTickerThere)
{
    auto window = std::make_shared<Window>();
    CTickerProxyPtr proxy = pool->SubscribeProxy("EURUSD", window);
    Dispatch(5, SymbolInfoMessage(SymbolDef{.id = 9, .code = "EURUSD"}));
    Dispatch(2, QuoteMessage(9, 1.1f, 1.1002f, UtcTime(2024, 3, 4)));  // the highlight timer runs
    ASSERT_TRUE(proxy->IsHighlighted());
    std::weak_ptr<CTicker> ticker = proxy->Ticker();
    std::thread([p = std::move(proxy)]() mutable { p.reset(); }).join();
    EXPECT_TRUE(ticker.expired());
    EXPECT_EQ(requests.Take(), (Sent{"225:EURUSD"}));
    EXPECT_EQ(pool->SubscriptionCount(), 0u);
    // The timer goes on its own thread, later; no highlight end comes from it.
    window->Take();
    EXPECT_FALSE(WaitFor([&] { return !window->Events().empty(); }, 100));
}

TEST_F(TickersPoolTest, LookupsFollowTheIdsRecordsGiveAndTheTickersThatGo)
{
    // The lookups go through an index, not through the tickers: it must follow every change.
    CTickerPtr a = pool->SubscribeTicker("AAA");
    CTickerPtr b = pool->SubscribeTicker("BBB");
    auto find = [&](const char* name, uint32_t id) { return pool->FindTicker(name, id); };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<uint32_t, const char*>> byId;  // id -> the name of the ticker found ("": none)
    };
    const Step steps[] = {
        {"AAA's record", [&] { Dispatch(5, SymbolInfoMessage(SymbolDef{.id = 7, .code = "AAA"})); }, {{7, "AAA"}}},
        {"AAA's record again with another id", [&] { Dispatch(5, SymbolInfoMessage(SymbolDef{.id = 8, .code = "AAA"})); },
         {{7, ""}, {8, "AAA"}}},
        {"BBB takes the same id: the older answers", [&] { Dispatch(5, SymbolInfoMessage(SymbolDef{.id = 8, .code = "BBB"})); },
         {{7, ""}, {8, "AAA"}}},
        {"AAA goes: BBB answers", [&] { a.reset(); }, {{8, "BBB"}}},
        {"a new AAA has no id yet", [&] { a = pool->SubscribeTicker("AAA"); }, {{7, ""}, {8, "BBB"}}},
        {"its record", [&] { Dispatch(5, SymbolInfoMessage(SymbolDef{.id = 7, .code = "AAA"})); }, {{7, "AAA"}, {8, "BBB"}}},
        {"BBB goes", [&] { b.reset(); }, {{7, "AAA"}, {8, ""}}},
    };
    for (const Step& s : steps) {
        s.act();
        for (const auto& [id, name] : s.byId) {
            const CTicker* expected = QString(name) == "AAA" ? a.get() : QString(name) == "BBB" ? b.get() : nullptr;
            EXPECT_EQ(find("", id).get(), expected) << s.what << ", id " << id;
        }
        EXPECT_EQ(find("AAA", 0), a) << s.what;
        EXPECT_EQ(find("BBB", 0), b) << s.what;
    }
    // Prices follow the index: a quote of id 7 reaches the new AAA.
    Dispatch(2, QuoteMessage(7, 1.5f, 1.5f, UtcTime(2024, 3, 4)));
    EXPECT_DOUBLE_EQ(a->GetLast(), 1.5);
    EXPECT_EQ(pool->SubscriptionCount(), 1u);
}

TEST_F(TickersPoolTest, ADispatchTurnAppliesEveryPriceAndWakesEachWindowOnceAtItsEnd)
{
    // Two windows on two symbols; the core's turn hooks are what the feed calls around a turn.
    auto euro = std::make_shared<Window>(), pound = std::make_shared<Window>();
    CTickerProxyPtr eurusd = pool->SubscribeProxy("EURUSD", euro);
    CTickerProxyPtr gbpusd = pool->SubscribeProxy("GBPUSD", pound);
    eurusd->Subscribe(euro, ev::kRatesOnProxyLo, ev::kRatesOnProxyHi);
    gbpusd->Subscribe(pound, ev::kRatesOnProxyLo, ev::kRatesOnProxyHi);
    Dispatch(5, SymbolInfoMessage(SymbolDef{.id = 9, .code = "EURUSD", .decimals = 4}));
    Dispatch(5, SymbolInfoMessage(SymbolDef{.id = 10, .code = "GBPUSD", .decimals = 4}));
    euro->Take();
    pound->Take();
    const FILETIME t = UtcTime(2024, 3, 4);
    struct Case {
        const char* what;
        std::vector<std::pair<uint16_t, std::vector<uint8_t>>> messages;
        std::vector<std::string> euroSees, poundSees;  // at the turn's end, nothing before it
        double last, high, low;                         // EURUSD's afterwards
        uint64_t volume;
    };
    const Case cases[] = {
        {"one quote", {{2, QuoteMessage(9, 1.1000f, 1.1002f, t)}}, {"Last", "Bid", "Ask"}, {}, 1.1001, 1.1001, 1.1001, 1},
        {"a new high, then a new low: the window reads the second, the ticker kept both",
         {{2, QuoteMessage(9, 1.2000f, 1.2002f, t + 1)}, {2, QuoteMessage(9, 1.0000f, 1.0002f, t + 2)}},
         {"Last", "Bid", "Ask", "High", "Low"}, {}, 1.0001, 1.2001, 1.0001, 3},
        {"prices and sides of two symbols in between",
         {{2, QuoteMessage(9, 1.1500f, 1.1502f, t + 3)}, {100, SideMessage(10, 1.3f, 5, 0)},
          {8, TradeMessage(9, 1.1600f, 4, t + 4)}, {101, SideMessage(10, 1.4f, 6, 0)}},
         {"Last", "Bid", "Ask"}, {"Bid", "Ask"}, 1.16, 1.2001, 1.0001, 8},
    };
    for (const Case& c : cases) {
        frame.core.OnDispatchBegin();
        for (const auto& [type, payload] : c.messages)
            Dispatch(type, payload);
        EXPECT_TRUE(euro->Events().empty() && pound->Events().empty()) << c.what << ": held until the turn ends";
        frame.core.OnDispatchEnd();
        EXPECT_EQ(euro->Take(), c.euroSees) << c.what;
        EXPECT_EQ(pound->Take(), c.poundSees) << c.what;
        const CTickerPtr& ticker = eurusd->Ticker();
        EXPECT_NEAR(ticker->GetLast(), c.last, 1e-6) << c.what;
        EXPECT_EQ(ticker->GetLastText(), QString::number(c.last, 'f', 4)) << c.what;
        EXPECT_NEAR(ticker->GetHigh(), c.high, 1e-6) << c.what;
        EXPECT_NEAR(ticker->GetLow(), c.low, 1e-6) << c.what;
        EXPECT_EQ(ticker->GetVolume(), c.volume) << c.what;
    }
    // Out of a turn (a message handed on by itself) a price wakes its window at once.
    Dispatch(2, QuoteMessage(9, 1.1700f, 1.1702f, t + 5));
    EXPECT_EQ(euro->Take(), (std::vector<std::string>{"Last", "Bid", "Ask"}));
    // An empty turn raises nothing.
    frame.core.OnDispatchBegin();
    frame.core.OnDispatchEnd();
    EXPECT_TRUE(euro->Events().empty());
}

TEST_F(TickersPoolTest, AfterShutdownAGoingTickerAsksNothing)
{
    CTickerProxyPtr p = pool->SubscribeProxy("EURUSD", std::make_shared<Window>());
    frame.core.Shutdown();
    p.reset();
    EXPECT_TRUE(requests.Take().empty());
}
