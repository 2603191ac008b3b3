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

// Subscribed to the pool with the ticker query bit, it runs `hook` the first time it is asked.
struct Saboteur : CKVObject {
    void OnNotify(CKVObjectPtr, uint32_t lo, uint32_t hi, uintptr_t, uintptr_t) override
    {
        if (lo == 0 && hi == ev::evTickerQuery && hook)
            std::exchange(hook, {})();
    }
    std::function<void()> hook;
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

TEST_F(TickersPoolTest, ATickerThatEndsDuringALookupDoesNotHideTheOthers)
{
    LogIn();
    CTickerPtr a = pool->SubscribeTicker("AAA");
    auto saboteur = std::make_shared<Saboteur>();
    pool->Subscribe(saboteur, 0, ev::evTickerQuery);
    CTickerPtr b = pool->SubscribeTicker("BBB");
    requests.Take();
    // The list is AAA, saboteur, BBB: asked second, the saboteur lets AAA go mid-walk.
    saboteur->hook = [&] { a.reset(); };
    EXPECT_EQ(pool->SubscribeTicker("BBB"), b) << "found, not made a second time";
    // AAA ends after the lookup: its request goes out then, and its entry with it.
    EXPECT_EQ(requests.Take(), (Sent{"225:AAA"}));
    EXPECT_EQ(pool->SubscriptionCount(), 2u);

    // A ticker that ends while a new one of its symbol is being made: the symbol stays subscribed.
    CTickerPtr c = pool->SubscribeTicker("CCC");
    pool->Unsubscribe(saboteur);
    pool->Subscribe(saboteur, 0, ev::evTickerQuery);  // now after CCC
    pool->Unsubscribe(c);
    pool->Subscribe(c, ev::kTickerOnPoolLo, ev::kTickerOnPoolHi);  // and CCC after it again
    requests.Take();
    saboteur->hook = [&] { c.reset(); };
    CTickerPtr again = pool->SubscribeTicker("CCC");
    ASSERT_TRUE(again);
    EXPECT_EQ(requests.Take(), (Sent{"2:CCC"}));
    EXPECT_EQ(pool->FindTicker("CCC", 0), again);
}

TEST_F(TickersPoolTest, AfterShutdownAGoingTickerAsksNothing)
{
    CTickerProxyPtr p = pool->SubscribeProxy("EURUSD", std::make_shared<Window>());
    frame.core.Shutdown();
    p.reset();
    EXPECT_TRUE(requests.Take().empty());
}
