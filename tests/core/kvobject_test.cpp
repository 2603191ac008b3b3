/*
 * Checks how CKVObject hands events made of two 32-bit words to its subscribers: who hears an
 * event, in what order, with which sender, and what a changing list does to a walk in progress.
 * Listener records what arrives, and its hook lets a test change subscriptions from inside a
 * delivery. Pool and Candidate test Query, where p1 carries the address of a record through which
 * a handler answers. The publisher does not keep subscribers alive, so the tests hold them by
 * shared pointers and drop one on purpose where a dead entry is wanted.
 */
#include "core/kit/kvobject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <utility>

using namespace kh;

namespace {

// A subscriber that records what it receives and may run a hook from inside its handler.
struct Listener : CKVObject {
    struct Call {
        CKVObjectPtr sender;
        uint32_t lo, hi;
        uintptr_t p1, p2;
    };
    std::vector<Call> calls;
    std::function<void()> hook;
    // Several listeners may share one vector, so their tags show the order of delivery between
    // them. Null means the order is not recorded.
    std::vector<int>* order = nullptr;
    int tag = 0;

    void OnNotify(CKVObjectPtr sender, uint32_t lo, uint32_t hi, uintptr_t p1, uintptr_t p2) override
    {
        calls.push_back({std::move(sender), lo, hi, p1, p2});
        if (order)
            order->push_back(tag);
        // Runs after the call is recorded, so a hook that unsubscribes this listener or notifies
        // again finds the current event already in calls and order.
        if (hook)
            hook();
    }
};

std::shared_ptr<Listener> MakeListener(std::vector<int>* order = nullptr, int tag = 0)
{
    auto l = std::make_shared<Listener>();
    l->order = order;
    l->tag = tag;
    return l;
}

} // namespace

// The three calls leave one entry listening to evLoggedIn and evTickerLast in the low word and
// evTickerQuery in the high word. Three of the four events below meet it; evTickerDescription is
// in neither mask.
TEST(KVObject, SecondSubscribeUnionsTheMasksInOneEntry)
{
    auto pub = std::make_shared<CKVObject>();
    auto sub = MakeListener();
    pub->Subscribe(sub, ev::evLoggedIn, 0);
    pub->Subscribe(sub, ev::evTickerLast, ev::evTickerQuery);
    pub->Subscribe(sub, 0, 0);  // never clears bits
    EXPECT_EQ(pub->SubscriptionCount(), 1u);

    pub->Notify(ev::evLoggedIn, 0);
    pub->Notify(ev::evTickerLast, 0);
    pub->Notify(0, ev::evTickerQuery);
    pub->Notify(ev::evTickerDescription, 0);
    EXPECT_EQ(sub->calls.size(), 3u);
}

TEST(KVObject, EachWordIsTestedAgainstItsOwnMask)
{
    struct Case {
        uint32_t maskLo, maskHi, lo, hi;
        bool delivered;
    };
    // An event is delivered when lo shares a bit with maskLo or hi shares one with maskHi. Mask
    // {0x10, 0} against event {0, 0x10} misses, because the words are never compared crosswise,
    // and two empty masks miss even an event with all bits set.
    const Case cases[] = {
        {0, ev::evFeedQuote, 0, ev::evFeedQuote, true},        // high word only, maskLo 0
        {0x10, 0, 0, 0x10, false},                             // same bit, other word
        {0, 0x10, 0x10, 0, false},
        {ev::kProxyOnTickerLo, ev::kProxyOnTickerHi, ev::evTickerSnapshot | ev::evTickerLast, 0, true},
        {ev::kProxyOnTickerLo, ev::kProxyOnTickerHi, ev::evLoggedIn, 0, false},
        {ev::kProxyOnTickerLo, ev::kProxyOnTickerHi, 0, ev::evTickerHighlightEnd, true},
        {0, 0, 0xFFFFFFFF, 0xFFFFFFFF, false},
    };
    for (const Case& c : cases) {
        // A new pair for each case, since subscribing the same listener again would add to its
        // earlier masks and let later cases pass wrongly.
        auto pub = std::make_shared<CKVObject>();
        auto sub = MakeListener();
        pub->Subscribe(sub, c.maskLo, c.maskHi);
        pub->Notify(c.lo, c.hi, 0x1234, 20);
        ASSERT_EQ(sub->calls.size(), c.delivered ? 1u : 0u) << std::hex << c.maskLo << ' ' << c.maskHi << ' ' << c.lo
                                                            << ' ' << c.hi;
        if (c.delivered) {
            // The whole event and its arguments arrive unchanged, not masked.
            EXPECT_EQ(sub->calls[0].lo, c.lo);
            EXPECT_EQ(sub->calls[0].hi, c.hi);
            EXPECT_EQ(sub->calls[0].p1, 0x1234u);
            EXPECT_EQ(sub->calls[0].p2, 20u);
        }
    }
}

TEST(KVObject, UnsubscribeRemovesOneEntryAndKeepsTheOrder)
{
    std::vector<int> order;
    auto pub = std::make_shared<CKVObject>();
    auto a = MakeListener(&order, 1), b = MakeListener(&order, 2), c = MakeListener(&order, 3);
    for (auto& l : {a, b, c})
        pub->Subscribe(l, 1, 0);

    // Removing a stranger or null must leave the list as it is, so the count stays at 3.
    pub->Unsubscribe(MakeListener());  // never subscribed
    pub->Unsubscribe(nullptr);
    EXPECT_EQ(pub->SubscriptionCount(), 3u);

    pub->Unsubscribe(b);
    EXPECT_EQ(pub->SubscriptionCount(), 2u);
    pub->Notify(1, 0);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST(KVObject, EachEventReachesWhoListensToItAsSubscribersComeAndGo)
{
    // Masks of their own: an event ends unheard only when nobody left listens to it.
    std::vector<int> order;
    auto pub = std::make_shared<CKVObject>();
    auto a = MakeListener(&order, 1), b = MakeListener(&order, 2), c = MakeListener(&order, 3);
    pub->Subscribe(a, 1, 0);
    pub->Subscribe(b, 2, 4);
    pub->Subscribe(c, 0, 8);
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<int> heard1, heard2, heard4, heard8;  // who hears lo 1, lo 2, hi 4, hi 8
    };
    // The steps build on each other. Leaving drops b's whole entry, so when it returns for lo 2
    // its old hi 4 is gone. The last step then widens it from lo 2 to lo 1 and 2 plus hi 8, and hi
    // 4 still reaches nobody.
    const Step steps[] = {
        {"all three", [] {}, {1}, {2}, {2}, {3}},
        {"b left", [&] { pub->Unsubscribe(b); }, {1}, {}, {}, {3}},
        {"b back for lo 2", [&] { pub->Subscribe(b, 2, 0); }, {1}, {2}, {}, {3}},
        {"a and c left", [&] { pub->Unsubscribe(a), pub->Unsubscribe(c); }, {}, {2}, {}, {}},
        {"b widened", [&] { pub->Subscribe(b, 1, 8); }, {2}, {2}, {}, {2}},
    };
    for (const Step& s : steps) {
        s.change();
        // Clears the shared vector first, so the result holds the tags of this one event and is
        // empty when nobody listens.
        auto heard = [&](uint32_t lo, uint32_t hi) {
            order.clear();
            pub->Notify(lo, hi);
            return order;
        };
        EXPECT_EQ(heard(1, 0), s.heard1) << s.what;
        EXPECT_EQ(heard(2, 0), s.heard2) << s.what;
        EXPECT_EQ(heard(0, 4), s.heard4) << s.what;
        EXPECT_EQ(heard(0, 8), s.heard8) << s.what;
    }
}

TEST(KVObject, ChangesMadeInsideAHandlerApplyFromTheNextEvent)
{
    std::vector<int> order;
    auto pub = std::make_shared<CKVObject>();
    auto a = MakeListener(&order, 1), b = MakeListener(&order, 2), late = MakeListener(&order, 3);
    pub->Subscribe(a, 1, 0);
    pub->Subscribe(b, 1, 0);
    // a leaves, throws b out and brings a newcomer in, all from inside its handler.
    a->hook = [&] {
        pub->Unsubscribe(a);
        pub->Unsubscribe(b);
        pub->Subscribe(late, 1, 0);
        // Both masks and the newcomer's are 1, so event 2 meets nobody and the hook is not entered
        // again; the call tests the locking, not a second delivery.
        pub->Notify(2, 0);  // nested notify on the same object does not deadlock
    };

    pub->Notify(1, 0);
    EXPECT_EQ(order, (std::vector<int>{1, 2})) << "b still in the running copy, newcomer not";
    a->hook = nullptr;

    order.clear();
    pub->Notify(1, 0);
    EXPECT_EQ(order, (std::vector<int>{3}));
    // Still the one call from the first event: a took itself out in its own handler.
    EXPECT_EQ(a->calls.size(), 1u);
}

TEST(KVObject, DeadSubscriberIsSkippedAndStaysUntilRemoved)
{
    std::vector<int> order;
    auto pub = std::make_shared<CKVObject>();
    auto a = MakeListener(&order, 1), c = MakeListener(&order, 3);
    pub->Subscribe(a, 1, 0);
    {
        auto dead = MakeListener(&order, 2);
        // The publisher's entry does not own the listener, so it dies at the end of this block
        // while the entry stays and is still counted.
        pub->Subscribe(dead, 1, 0);
    }
    pub->Subscribe(c, 1, 0);
    pub->Notify(1, 0);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(pub->SubscriptionCount(), 3u);

    // A new object is never mistaken for the dead one's entry.
    auto fresh = MakeListener(&order, 4);
    // The count goes from 3 to 4, so the new object gets its own entry instead of having its mask
    // merged into the dead one's.
    pub->Subscribe(fresh, 1, 0);
    EXPECT_EQ(pub->SubscriptionCount(), 4u);
}

TEST(KVObject, SenderIsTheNotifierOnlyWhenItIsSharedOwned)
{
    auto sub = MakeListener();
    // Lives on the stack without a shared owner, so no shared pointer to it can be passed on and
    // the subscriber gets a null sender.
    CKVObject plain;
    plain.Subscribe(sub, 1, 0);
    plain.Notify(1, 0);

    auto shared = std::make_shared<CKVObject>();
    shared->Subscribe(sub, 1, 0);
    shared->Notify(1, 0);

    ASSERT_EQ(sub->calls.size(), 2u);
    EXPECT_EQ(sub->calls[0].sender, nullptr);
    EXPECT_EQ(sub->calls[1].sender, shared);
}

// The sender reaches every subscriber the event meets, whichever of them is the last one so
// met (it may be followed by entries the event misses or by a dead subscriber), event after event.
TEST(KVObject, EverySubscriberMetGetsTheSender)
{
    auto pub = std::make_shared<CKVObject>();
    auto a = MakeListener(), b = MakeListener(), c = MakeListener(), d = MakeListener();
    pub->Subscribe(a, 1, 0);
    pub->Subscribe(b, 2, 0);
    pub->Subscribe(c, 1, 0);
    pub->Subscribe(d, 0, 4);
    {
        auto dead = MakeListener();
        // Stands last and matches both lo 1 and hi 4, so for those events the last matching entry
        // is a dead one, and the live subscribers before it must still get the sender.
        pub->Subscribe(dead, 1, 4);
    }
    struct Case {
        uint32_t lo, hi;
        std::vector<Listener*> met;
    };
    // The last case repeats the first, which shows that the sender is still delivered after
    // earlier events have gone through the same list.
    const Case cases[] = {
        {1, 0, {a.get(), c.get()}},
        {2, 0, {b.get()}},
        {0, 4, {d.get()}},
        {3, 4, {a.get(), b.get(), c.get(), d.get()}},
        {1, 0, {a.get(), c.get()}},
    };
    for (const Case& k : cases) {
        for (Listener* l : {a.get(), b.get(), c.get(), d.get()})
            l->calls.clear();
        pub->Notify(k.lo, k.hi);
        for (Listener* l : {a.get(), b.get(), c.get(), d.get()}) {
            const bool met = std::find(k.met.begin(), k.met.end(), l) != k.met.end();
            ASSERT_EQ(l->calls.size(), met ? 1u : 0u) << k.lo << "/" << k.hi;
            if (met)
                EXPECT_EQ(l->calls[0].sender, pub) << k.lo << "/" << k.hi;
        }
    }
}

namespace {

// The tickers pool's pattern: a lookup and, when nothing answers, creation and subscription of
// a new candidate, all under the pool's own lock.
struct Pool : CKVObject {
    // Lives on the stack of the asking method and travels as p1, so it is valid just while the
    // Query call runs.
    struct QueryRecord {
        int found = 0;
        int key = 0;
    };
    struct Candidate : CKVObject {
        int key = 0;
        int asked = 0;
        std::function<void()> hook;
        void OnNotify(CKVObjectPtr, uint32_t lo, uint32_t hi, uintptr_t p1, uintptr_t) override
        {
            // Counts each event received, answered or not, so a test can tell where a walk
            // stopped.
            ++asked;
            auto* q = reinterpret_cast<QueryRecord*>(p1);
            // The comparison of hi comes first because p1 is known to point to a QueryRecord just
            // for this event; for others q must not be read.
            if (hi == ev::evTickerQuery && q->key == key)
                q->found = 1;
            if (hook)
                hook();
        }
    };
    bool Find(int key)
    {
        QueryRecord q{0, key};
        // The callback tells the walk when to stop, here as soon as a candidate has set found.
        Query(ev::evTickerQuery, uintptr_t(&q), 20, [&] { return q.found != 0; });
        return q.found != 0;
    }
    std::shared_ptr<Candidate> FindOrCreate(int key)
    {
        // Held from the lookup to the subscription. Without it two threads could both miss the
        // same key and each add a candidate. Query and Subscribe run under it, so the lock must be
        // re-entrant.
        std::lock_guard g(SubscriptionLock());
        QueryRecord q{0, key};
        bool found = false;
        // The single '=' is meant: the callback both stores the answer in found and returns it.
        Query(ev::evTickerQuery, uintptr_t(&q), 20, [&] { return found = q.found != 0; });
        if (found)
            return nullptr;
        auto c = std::make_shared<Candidate>();
        c->key = key;
        // The pool does not own the candidate, so the caller must keep the returned pointer or the
        // entry goes dead.
        Subscribe(c, ev::kTickerOnPoolLo, ev::kTickerOnPoolHi);
        return c;
    }
};

} // namespace

TEST(KVObject, AWalkOfFieldsGivesEachSubscriberItsFieldsInOrderAndAGathererThemInOneEvent)
{
    // A gatherer only ORs the bits it gets, so one event with a price's fields is the same to it.
    struct Gatherer : Listener {
        Gatherer() { TakeFieldsTogether(); }
    };
    constexpr uint32_t kLast = ev::evTickerLast, kBid = ev::evTickerBid, kAsk = ev::evTickerAsk, kHigh = ev::evTickerHigh;
    static constexpr uint32_t kOrder[] = {kLast, kBid, kAsk, kHigh};
    auto pub = std::make_shared<CKVObject>();
    auto a = MakeListener(), b = MakeListener(), none = MakeListener();
    auto gatherer = std::make_shared<Gatherer>();
    pub->Subscribe(a, kLast | kBid | kAsk | kHigh | ev::evTickerSnapshot, 0);
    pub->Subscribe(gatherer, kLast | kBid | kHigh, 0);
    pub->Subscribe(none, ev::evTickerLow, ev::evTickerHighlightEnd);
    {
        auto dead = MakeListener();
        pub->Subscribe(dead, kLast, 0);
    }
    pub->Subscribe(b, kBid | kHigh, 0);
    struct Case {
        uint32_t lo;
        std::vector<uint32_t> a, gatherer, b;
    };
    // Fields come in the sequence of kOrder, whatever the event's bits. The gatherer gets one
    // event cut to its own mask, and none at all for kAsk, which it does not listen to. In the
    // last case the listener called none does listen to evTickerLow, yet hears nothing because
    // kOrder lacks it.
    const Case cases[] = {
        {kLast | kBid | kAsk | kHigh, {kLast, kBid, kAsk, kHigh}, {kLast | kBid | kHigh}, {kBid, kHigh}},
        {kHigh | kLast, {kLast, kHigh}, {kLast | kHigh}, {kHigh}},
        {kAsk, {kAsk}, {}, {}},
        // Bits outside the order are not given, even to a subscriber that listens to them.
        {ev::evTickerSnapshot | kBid, {kBid}, {kBid}, {kBid}},
        {ev::evTickerLow, {}, {}, {}},
    };
    for (const Case& k : cases) {
        for (Listener* l : {a.get(), static_cast<Listener*>(gatherer.get()), b.get(), none.get()})
            l->calls.clear();
        pub->NotifyFields(k.lo, kOrder);
        auto fields = [&pub](const Listener& l) {
            std::vector<uint32_t> got;
            for (const Listener::Call& c : l.calls) {
                EXPECT_EQ(c.sender, pub);
                // ORs the three values so that one check proves them all zero.
                EXPECT_EQ(c.hi | c.p1 | c.p2, 0u);
                got.push_back(c.lo);
            }
            return got;
        };
        EXPECT_EQ(fields(*a), k.a) << k.lo;
        EXPECT_EQ(fields(*gatherer), k.gatherer) << k.lo;
        EXPECT_EQ(fields(*b), k.b) << k.lo;
        EXPECT_TRUE(none->calls.empty()) << k.lo;
    }
}

TEST(KVObject, QueryAsksCandidatesInOrderUntilOneAnswers)
{
    auto pool = std::make_shared<Pool>();
    auto proxy = std::make_shared<Pool::Candidate>();
    // The same key as t2: if the walk asked the proxy, it would answer and no ticker 7 would be
    // made.
    proxy->key = 7;
    pool->Subscribe(proxy, ev::kProxyOnPoolLo, ev::kProxyOnPoolHi);  // other query bit
    auto t1 = pool->FindOrCreate(5);
    auto t2 = pool->FindOrCreate(7);
    auto t3 = pool->FindOrCreate(9);
    ASSERT_TRUE(t1 && t2 && t3);
    EXPECT_EQ(pool->FindOrCreate(7), nullptr);  // found, not created again
    EXPECT_EQ(pool->SubscriptionCount(), 4u);
    EXPECT_EQ(proxy->asked, 0);
    // Each FindOrCreate asked every earlier ticker; the last lookup stopped at 7.
    EXPECT_EQ(t1->asked, 3);
    EXPECT_EQ(t2->asked, 2);
    EXPECT_EQ(t3->asked, 0);
}

TEST(KVObject, QueryCandidateMayGrowTheListBeingWalked)
{
    auto pool = std::make_shared<Pool>();
    std::vector<std::shared_ptr<Pool::Candidate>> made;
    auto first = pool->FindOrCreate(1);
    // Grows the list while the walk runs (re-entrant lock, no stale iterator).
    bool grown = false;
    first->hook = [&] {
        // Each FindOrCreate below queries first again and so re-enters this hook; the flag, set
        // before the loop, ends that recursion at once.
        if (std::exchange(grown, true))
            return;
        // The keys run from 100 to 149, as made grows by one each round. None is 2, so the outer
        // Find(2) fails whether or not its walk reaches the new entries.
        for (int i = 0; i < 50; ++i)
            made.push_back(pool->FindOrCreate(100 + int(made.size())));
    };
    EXPECT_FALSE(pool->Find(2));
    EXPECT_EQ(pool->SubscriptionCount(), 51u);
    EXPECT_TRUE(pool->Find(149));
}

TEST(KVObject, NotifyAndChurnFromSeveralThreads)
{
    auto pub = std::make_shared<CKVObject>();
    struct Counter : CKVObject {
        // Atomic because four threads run this handler at the same time.
        std::atomic<int> n{0};
        void OnNotify(CKVObjectPtr, uint32_t, uint32_t, uintptr_t, uintptr_t) override { ++n; }
    };
    auto stable = std::make_shared<Counter>();
    pub->Subscribe(stable, 1, 0);

    constexpr int kThreads = 4, kEvents = 2000;
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        while (!stop) {
            auto c = std::make_shared<Counter>();
            pub->Subscribe(c, 1, 0);
            // Changes the stable entry while others walk the list. No notifier sends hi 2, so the
            // expected number of calls stays the same.
            pub->Subscribe(stable, 0, 2);
            pub->Unsubscribe(c);
        }
    });
    std::vector<std::thread> notifiers;
    for (int t = 0; t < kThreads; ++t)
        notifiers.emplace_back([&] {
            for (int i = 0; i < kEvents; ++i)
                pub->Notify(1, 0);
        });
    for (auto& t : notifiers)
        t.join();
    // Set after the notifiers are joined, so the list keeps changing as long as events are sent.
    stop = true;
    churn.join();
    // 4 threads times 2000 events: 8000 calls, none lost or doubled by the churn.
    EXPECT_EQ(stable->n.load(), kThreads * kEvents);
    EXPECT_EQ(pub->SubscriptionCount(), 1u);
}
