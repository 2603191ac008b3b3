#pragma once
// The tickers pool turns the data feed's quote events into ticker updates and finds or makes
// tickers and proxies. Its tickers and proxies are its own subscribers, held weakly (the login
// reaches every ticker that way); a lookup finds them by hash, by id or by name, as every feed
// event needs one. Proxies and other holders own the tickers.
//
// The pool is subscribed to the feed; feed events, lookups and packets run on the UI thread.
// Tickers and proxies may be released on any thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QString>

#include "core/kit/kvobject.h"
#include "core/tickers/ticker.h"
#include "core/tickers/tickerproxy.h"
#include "platform/filetime.h"
#include "platform/threadsafety.h"

namespace kh {

// The subscription of a symbol at the quote server, as the tickers ask for it.
class ITickerRequests {
public:
    virtual void SubscribeSymbol(const QString& name) = 0;    // request 2
    virtual void UnsubscribeSymbol(const QString& name) = 0;  // request 225

protected:
    ~ITickerRequests() = default;
};

class CTickersPool final : public CKVObject {
public:
    explicit CTickersPool(ITickerRequests& requests);
    ~CTickersPool() override;

    // Before the first ticker is made: the zone of the time texts (the system's by default; the
    // core gives its host's) and how long a price change stays highlighted (2 s).
    void SetDisplayZone(const LocalTimeZone& zone) { m_zone = zone; }
    void SetHighlightDelay(std::chrono::milliseconds delay) { m_highlightDelay = delay; }
    // The program ends: no more requests reach the server, whoever still holds a ticker.
    void Detach();

    // Feed events: the accepted login, symbol records, quotes, trades, messages 100 and 101.
    void OnNotify(CKVObjectPtr sender, uint32_t lo, uint32_t hi, uintptr_t p1, uintptr_t p2) override;
    // Message 63: the per-minute values of the ticker with that id.
    void OnMessage63(uint32_t id, const uint8_t* values1440);

    // The first ticker of that id, or with id 0 of exactly that name; null when none.
    CTickerPtr FindTicker(const QString& name, uint32_t id);
    // The ticker of that symbol, made (and subscribed at the server once logged in) when new.
    CTickerPtr SubscribeTicker(const QString& name);
    // The one proxy of that symbol, made when new; the caller subscribes itself to it.
    CTickerProxyPtr SubscribeProxy(const QString& name, const CKVObjectPtr& requester);
    // A packet with a copy of `size` bytes of `data`, pushed to the ticker and drained at once.
    void QueuePacket(const CTickerPtr& ticker, uint32_t kind, size_t size, const void* data);
    // The feed's dispatch turn on this (the UI) thread: from its first message to its end the
    // field events of the prices tickers take here are held, and at the end each ticker that
    // took any raises them once, their bits together. Every price is applied as it comes; a
    // window is woken once a turn for a symbol instead of once for each of its prices.
    void BeginTurn();
    void EndTurn();

    bool IsLoggedIn() const { return m_loggedIn.load(std::memory_order_relaxed); }

    // --- For the tickers ---
    // Request 2 for the symbol; inside a lookup of this thread it waits for the lookup's end.
    void SubscribeSymbol(const QString& name);
    // A ticker ends: request 225 for its symbol unless another ticker of it lives, and the
    // purge; inside a lookup both wait for the lookup's end, so the list being walked stays whole.
    void OnTickerGone(const QString& name, uint32_t id);
    // A ticker took another id (its symbol record): the lookups by id follow.
    void OnTickerId(CTicker& ticker, uint32_t oldId, uint32_t newId);
    // A proxy ends: its entries go.
    void OnProxyGone(const QString& name);

private:
    class WalkScope;
    struct sPendingRequest {
        bool subscribe;
        QString name;
    };

    CTickerPtr Lookup(const QString& name, uint32_t id) KH_REQUIRES(SubscriptionLock());
    CTickerProxyPtr LookupProxy(const QString& name) KH_REQUIRES(SubscriptionLock());
    // Drop the index entries, and the subscriptions, of tickers and proxies that no longer live.
    void PurgeSubscriptions();
    void Request(bool subscribe, const QString& name);
    void Send(const sPendingRequest& request);
    std::shared_ptr<CTickersPool> Self();
    sTickerSetup Setup() KH_REQUIRES(SubscriptionLock());

    // Cleared by Detach; shared while a request goes out, never with the subscription lock held.
    kh::SharedMutex m_requestsLock;
    ITickerRequests* m_requests KH_PT_GUARDED_BY(m_requestsLock) KH_GUARDED_BY(m_requestsLock);

    LocalTimeZone m_zone;
    std::chrono::milliseconds m_highlightDelay{2000};
    std::atomic<bool> m_loggedIn{false};

    // Under the subscription lock: the depth of this thread's lookups, and what waits for them.
    int m_walkDepth KH_GUARDED_BY(SubscriptionLock()) = 0;
    bool m_purgeDue KH_GUARDED_BY(SubscriptionLock()) = false;
    std::vector<sPendingRequest> m_pending KH_GUARDED_BY(SubscriptionLock());

    // The lookups' index, under the subscription lock. Tickers by name (one lives per name) and
    // by id (every ticker of an id, oldest first: the oldest answers, as it would in the order
    // of the subscriptions), proxies by name. Entries of the dead go with the purge.
    // No strong reference is taken while the index changes: the last one let go there would end
    // a ticker, whose end changes the index.
    struct sIdEntry {
        uint64_t serial;
        std::weak_ptr<CTicker> ticker;
    };
    std::unordered_map<QString, std::weak_ptr<CTicker>> m_tickersByName KH_GUARDED_BY(SubscriptionLock());
    std::unordered_map<uint32_t, std::vector<sIdEntry>> m_tickersById KH_GUARDED_BY(SubscriptionLock());
    std::unordered_map<QString, std::weak_ptr<CTickerProxy>> m_proxiesByName KH_GUARDED_BY(SubscriptionLock());
    uint64_t m_nextSerial KH_GUARDED_BY(SubscriptionLock()) = 1;
    // The tickers whose field events the turn holds; the thread of the turns only.
    std::vector<CTickerPtr> m_held;
};

using CTickersPoolPtr = std::shared_ptr<CTickersPool>;

} // namespace kh
