#include "core/tickers/tickerspool.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "core/symbols/symbolrecord.h"
#include "platform/codepage.h"

namespace kh {

namespace {

// The feed's price messages all start with the symbol id and are 20 bytes long.
constexpr size_t kPriceMessageSize = 20;

uint32_t LoadU32(const void* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

// One lookup (or a lookup and the creation of what it did not find) under the pool's lock.
// What tickers ask for while it runs on this thread - requests and the purge of dead
// entries - waits until the outermost scope ends, so the list being walked never loses an
// entry under the walk and no request goes out under the lock.
class KH_SCOPED_CAPABILITY CTickersPool::WalkScope {
public:
    explicit WalkScope(CTickersPool& pool) KH_ACQUIRE(pool.SubscriptionLock())
        : m_pool(pool), m_lock(pool.SubscriptionLock())
    {
        ++m_pool.m_walkDepth;
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
    ~WalkScope() KH_RELEASE()
    {
        std::vector<sPendingRequest> due;
        if (--m_pool.m_walkDepth == 0) {
            if (std::exchange(m_pool.m_purgeDue, false))
                m_pool.RemoveDeadSubscriptions(ev::evTickerQuery | ev::evProxyQuery);
            due.swap(m_pool.m_pending);
        }
        m_lock.unlock();
        for (const sPendingRequest& r : due) {
            try {
                m_pool.Send(r);
            } catch (const std::exception&) {
                // out of memory: this request is lost, the others still go
            }
        }
    }

private:
    CTickersPool& m_pool;
    std::unique_lock<kh::RecursiveMutex> m_lock;
};

CTickersPool::CTickersPool(ITickerRequests& requests) : m_requests(&requests)
{
}

CTickersPool::~CTickersPool()
{
    // A turn cut short (its end never came) holds nothing in a pool that is gone.
    CTicker::HoldFieldEvents(nullptr);
}

void CTickersPool::Detach()
{
    std::unique_lock g(m_requestsLock);
    m_requests = nullptr;
}

std::shared_ptr<CTickersPool> CTickersPool::Self()
{
    return std::static_pointer_cast<CTickersPool>(shared_from_this());
}

sTickerSetup CTickersPool::Setup()
{
    return {Self(), m_zone, m_highlightDelay, m_nextSerial++};
}

// ---------------------------------------------------------------- feed events

void CTickersPool::OnNotify(CKVObjectPtr, uint32_t lo, uint32_t hi, uintptr_t p1, uintptr_t p2)
{
    // An event that fails (out of memory) is dropped; the feed goes on with the next message.
    try {
        if (lo == ev::evLoggedIn && hi == 0) {
            m_loggedIn.store(true, std::memory_order_relaxed);
            Notify(ev::evLoggedIn, 0);
            return;
        }
        const void* body = reinterpret_cast<const void*>(p1);
        if (!body)
            return;
        if (lo == 0 && hi == ev::evFeedSymbolRecord) {
            if (p2 < kSymbolInfoSize)
                return;
            sSymbolRecord record;
            std::memcpy(&record, body, sizeof record);
            if (CTickerPtr ticker = FindTicker(FieldText(cp::Ansi, record.code), 0)) {
                ticker->SetId(record.id);
                ticker->SetDigits(int32_t(record.decimals));
                QueuePacket(ticker, tickerpacket::kSnapshot, p2, body);
            }
            return;
        }
        uint32_t kind;
        if (lo == 0 && hi == ev::evFeedQuote)
            kind = tickerpacket::kQuote;
        else if (lo == 0 && hi == ev::evFeedTrade)
            kind = tickerpacket::kTrade;
        else if (hi == 0 && lo == ev::evFeedMessage100)
            kind = tickerpacket::kBidSide;
        else if (hi == 0 && lo == ev::evFeedMessage101)
            kind = tickerpacket::kAskSide;
        else
            return;
        if (p2 < kPriceMessageSize)
            return;
        // Id 0 is a ticker still without its symbol record: prices never reach it.
        const uint32_t id = LoadU32(body);
        if (id == 0)
            return;
        if (CTickerPtr ticker = FindTicker(QString(), id))
            QueuePacket(ticker, kind, p2, body);
    } catch (const std::exception&) {
    }
}

void CTickersPool::OnMessage63(uint32_t id, const uint8_t* values1440)
{
    if (id == 0 || !values1440)
        return;
    if (CTickerPtr ticker = FindTicker(QString(), id))
        ticker->SetMinuteValues(values1440);
}

void CTickersPool::QueuePacket(const CTickerPtr& ticker, uint32_t kind, size_t size, const void* data)
{
    // Most often nothing waits for the ticker: the message's bytes are applied as they are.
    if (ticker->ApplyIfFree(kind, std::span(static_cast<const uint8_t*>(data), size)))
        return;
    auto packet = std::make_unique<sTickerPacket>();
    packet->kind = kind;
    packet->tickerId = ticker->GetId();
    const auto* bytes = static_cast<const uint8_t*>(data);
    packet->data.assign(bytes, bytes + size);
    ticker->PushPacket(std::move(packet));
    ticker->DrainPackets();
}

void CTickersPool::BeginTurn()
{
    CTicker::HoldFieldEvents(&m_held);
}

void CTickersPool::EndTurn()
{
    CTicker::HoldFieldEvents(nullptr);
    // Taken first: a handler may run a nested turn.
    std::vector<CTickerPtr> held;
    held.swap(m_held);
    for (const CTickerPtr& ticker : held) {
        // One handler that fails (out of memory) costs its own ticker's events only.
        try {
            ticker->ReleaseFieldEvents();
        } catch (const std::exception&) {
        }
    }
    // The storage serves the next turn unless a nested one began to fill it.
    held.clear();
    if (m_held.empty())
        m_held.swap(held);
}

// ---------------------------------------------------------------- lookups

CTickerPtr CTickersPool::Lookup(const QString& name, uint32_t id)
{
    if (id != 0) {
        const auto it = m_tickersById.find(id);
        if (it != m_tickersById.end())
            for (const sIdEntry& e : it->second)
                if (CTickerPtr t = e.ticker.lock())
                    return t;
        return nullptr;
    }
    const auto it = m_tickersByName.find(name);
    return it != m_tickersByName.end() ? it->second.lock() : nullptr;
}

CTickerProxyPtr CTickersPool::LookupProxy(const QString& name)
{
    const auto it = m_proxiesByName.find(name);
    return it != m_proxiesByName.end() ? it->second.lock() : nullptr;
}

CTickerPtr CTickersPool::FindTicker(const QString& name, uint32_t id)
{
    WalkScope walk(*this);
    return Lookup(name, id);
}

CTickerPtr CTickersPool::SubscribeTicker(const QString& name)
{
    CTickerPtr ticker;
    bool made = false;
    {
        WalkScope walk(*this);
        ticker = Lookup(name, 0);
        if (!ticker) {
            ticker = std::make_shared<CTicker>(name, Setup());
            Subscribe(ticker, ev::kTickerOnPoolLo, ev::kTickerOnPoolHi);
            m_tickersByName[name] = ticker;
            made = true;
        }
    }
    // One made before the first login asks when the login is accepted.
    if (made && IsLoggedIn())
        ticker->Resubscribe();
    return ticker;
}

CTickerProxyPtr CTickersPool::SubscribeProxy(const QString& name, const CKVObjectPtr& requester)
{
    WalkScope walk(*this);
    if (CTickerProxyPtr proxy = LookupProxy(name))
        return proxy;
    auto proxy = std::make_shared<CTickerProxy>(name, requester, Self());
    Subscribe(proxy, ev::kProxyOnPoolLo, ev::kProxyOnPoolHi);
    m_proxiesByName[name] = proxy;
    proxy->SubscribeToTicker();
    return proxy;
}

void CTickersPool::OnTickerId(CTicker& ticker, uint32_t oldId, uint32_t newId)
{
    const std::weak_ptr<CTicker> self = std::static_pointer_cast<CTicker>(ticker.shared_from_this());
    std::lock_guard g(SubscriptionLock());
    // Its own entry and those of the dead go.
    auto mine = [&self](const sIdEntry& e) {
        return e.ticker.expired() || (!e.ticker.owner_before(self) && !self.owner_before(e.ticker));
    };
    if (oldId != 0) {
        if (auto it = m_tickersById.find(oldId); it != m_tickersById.end()) {
            std::erase_if(it->second, mine);
            if (it->second.empty())
                m_tickersById.erase(it);
        }
    }
    if (newId == 0)
        return;
    std::vector<sIdEntry>& list = m_tickersById[newId];
    std::erase_if(list, mine);
    // Oldest first.
    const auto at = std::find_if(list.begin(), list.end(), [&](const sIdEntry& e) { return e.serial > ticker.Serial(); });
    list.insert(at, sIdEntry{ticker.Serial(), self});
}

void CTickersPool::PurgeSubscriptions()
{
    std::lock_guard g(SubscriptionLock());
    if (m_walkDepth > 0)
        m_purgeDue = true;
    else
        RemoveDeadSubscriptions(ev::evTickerQuery | ev::evProxyQuery);
}

// ---------------------------------------------------------------- requests

void CTickersPool::SubscribeSymbol(const QString& name)
{
    Request(true, name);
}

void CTickersPool::OnTickerGone(const QString& name, uint32_t id)
{
    {
        // The going ticker's own entries, at once: the next lookup of its symbol or id finds
        // nothing or a ticker made since.
        std::lock_guard g(SubscriptionLock());
        if (auto it = m_tickersByName.find(name); it != m_tickersByName.end() && it->second.expired())
            m_tickersByName.erase(it);
        if (auto it = m_tickersById.find(id); it != m_tickersById.end()) {
            std::erase_if(it->second, [](const sIdEntry& e) { return e.ticker.expired(); });
            if (it->second.empty())
                m_tickersById.erase(it);
        }
    }
    Request(false, name);
    PurgeSubscriptions();
}

void CTickersPool::OnProxyGone(const QString& name)
{
    {
        std::lock_guard g(SubscriptionLock());
        if (auto it = m_proxiesByName.find(name); it != m_proxiesByName.end() && it->second.expired())
            m_proxiesByName.erase(it);
    }
    PurgeSubscriptions();
}

void CTickersPool::Request(bool subscribe, const QString& name)
{
    {
        std::lock_guard g(SubscriptionLock());
        if (m_walkDepth > 0) {
            m_pending.push_back({subscribe, name});
            return;
        }
    }
    Send({subscribe, name});
}

void CTickersPool::Send(const sPendingRequest& request)
{
    // A ticker made for the symbol while the old one was going keeps it subscribed.
    if (!request.subscribe && FindTicker(request.name, 0))
        return;
    std::shared_lock g(m_requestsLock);
    if (!m_requests)
        return;
    if (request.subscribe)
        m_requests->SubscribeSymbol(request.name);
    else
        m_requests->UnsubscribeSymbol(request.name);
}

} // namespace kh
