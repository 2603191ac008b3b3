#pragma once
// A window's handle on one ticker. Quote windows ask the pool for the proxy of a symbol,
// subscribe themselves to it, read the ticker through it and get the ticker's change events
// relayed by it. The proxy keeps its ticker alive; every window of a symbol shares its one proxy.

#include <memory>

#include <QString>

#include "core/kit/kvobject.h"
#include "core/tickers/ticker.h"

namespace kh {

class CTickersPool;

class CTickerProxy final : public CKVObject {
public:
    // Takes the ticker of `name` from the pool (made when there is none). The requester is
    // remembered, not kept alive: it usually holds this proxy itself.
    CTickerProxy(const QString& name, const CKVObjectPtr& requester, const std::shared_ptr<CTickersPool>& pool);
    // Has the pool drop its entry, then lets the ticker go (which may end it).
    ~CTickerProxy() override;

    void SubscribeToTicker();
    // Relays the ticker's field events (a price's several fields in one event: one by one,
    // last, bid, ask, high, low) and the end of its highlight with p1 = p2 = 0;
    // answers the pool's proxy lookups by symbol name.
    void OnNotify(CKVObjectPtr sender, uint32_t lo, uint32_t hi, uintptr_t p1, uintptr_t p2) override;

    const CTickerPtr& Ticker() const { return m_ticker; }
    // The object that asked for this proxy first, while it lives.
    CKVObjectPtr Requester() const { return m_requester.lock(); }

    // --- Readers of the ticker ---
    QString GetSymbolName() const { return m_ticker->GetSymbolName(); }
    QString GetDescriptionText() const { return m_ticker->GetDescriptionText(); }
    double GetLast() const { return m_ticker->GetLast(); }
    QString GetLastText() const { return m_ticker->GetLastText(); }
    double GetOpen() const { return m_ticker->GetOpen(); }
    QString GetOpenText() const { return m_ticker->GetOpenText(); }
    double GetHigh() const { return m_ticker->GetHigh(); }
    QString GetHighText() const { return m_ticker->GetHighText(); }
    double GetLow() const { return m_ticker->GetLow(); }
    QString GetLowText() const { return m_ticker->GetLowText(); }
    double GetPrevClose() const { return m_ticker->GetPrevClose(); }
    double GetChange() const { return m_ticker->GetChange(); }
    QString GetChangeText() const { return m_ticker->GetChangeText(); }
    double GetChangePercent() const { return m_ticker->GetChangePercent(); }
    QString GetChangePercentText(int decimals) const { return m_ticker->GetChangePercentText(decimals); }
    QString GetBidText() const { return m_ticker->GetBidText(); }
    QString GetAskText() const { return m_ticker->GetAskText(); }
    uint32_t GetBidSize() const { return m_ticker->GetBidSize(); }
    uint32_t GetAskSize() const { return m_ticker->GetAskSize(); }
    QString GetVolumeText() const { return m_ticker->GetVolumeText(); }
    QString GetTimeText() const { return m_ticker->GetTimeText(); }
    QString GetHighExText() const { return m_ticker->GetHighExText(); }
    QString GetLowExText() const { return m_ticker->GetLowExText(); }
    int32_t GetTickDirection() const { return m_ticker->GetTickDirection(); }
    bool IsHighlighted() const { return m_ticker->IsHighlighted(); }
    uint32_t GetQuoteKind() const { return m_ticker->GetQuoteKind(); }
    int32_t GetSessionLength() const { return m_ticker->GetSessionLength(); }
    int32_t GetSessionMinute() const { return m_ticker->GetSessionMinute(); }
    double GetMinuteValue(int32_t i) const { return m_ticker->GetMinuteValue(i); }
    const double* GetMinuteValues() const { return m_ticker->GetMinuteValues(); }

private:
    std::weak_ptr<CTickersPool> m_pool;
    CTickerPtr m_ticker;
    std::weak_ptr<CKVObject> m_requester;
};

using CTickerProxyPtr = std::shared_ptr<CTickerProxy>;

} // namespace kh
