#include "core/tickers/tickerproxy.h"

#include "core/tickers/tickerspool.h"

namespace kh {

CTickerProxy::CTickerProxy(const QString& name, const CKVObjectPtr& requester, const std::shared_ptr<CTickersPool>& pool)
    : m_pool(pool), m_ticker(pool->SubscribeTicker(name)), m_requester(requester)
{
}

CTickerProxy::~CTickerProxy()
{
    if (CTickersPoolPtr pool = m_pool.lock())
        pool->OnProxyGone(m_ticker->GetSymbolName());
}

void CTickerProxy::SubscribeToTicker()
{
    m_ticker->Subscribe(shared_from_this(), ev::kProxyOnTickerLo, ev::kProxyOnTickerHi);
}

void CTickerProxy::OnNotify(CKVObjectPtr, uint32_t lo, uint32_t hi, uintptr_t p1, uintptr_t)
{
    if (hi == 0) {
        // A field event, or a price's fields in one event: each relayed as its own event, in
        // the ticker's order, in one walk of the subscribers. The snapshot comes with its field
        // events and is not relayed.
        static constexpr uint32_t kOrder[] = {ev::evTickerDescription, ev::evTickerLast, ev::evTickerBid,
                                              ev::evTickerAsk, ev::evTickerHigh, ev::evTickerLow};
        NotifyFields(lo, kOrder);
        return;
    }
    if (lo != 0)
        return;
    if (hi == ev::evTickerHighlightEnd) {
        Notify(0, hi);
    } else if (hi == ev::evProxyQuery && p1) {
        auto* query = reinterpret_cast<sTickerQuery*>(p1);
        if (query->name == m_ticker->GetSymbolName())
            query->found = 1;
    }
}

} // namespace kh
