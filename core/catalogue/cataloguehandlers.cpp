/*
 * Carries server messages into the exchange bank, the symbol-information bank and the live symbol
 * list, and sends the follow-up requests. A refresh runs as a chain: exchange records arrive,
 * their closing stamp drops unconfirmed exchanges, saves and asks for symbols, and each full
 * symbol page asks for the next until the closing message saves that bank too. Quotes, trades and
 * stock prices look up a symbol by id, update it once it is informed, and return it to the caller.
 */
#include "core/catalogue/cataloguehandlers.h"

#include "core/kit/helpers.h"

namespace kh {

CCatalogueHandlers::CCatalogueHandlers(CExchangeBank& exchanges, CSymbolInfoBank& symbolInfo, CSymbolList& symbols,
                                       IFeedRequests& requests, ICatalogueListener* listener)
    : m_exchanges(exchanges), m_symbolInfo(symbolInfo), m_symbols(symbols), m_requests(requests), m_listener(listener)
{
}

void CCatalogueHandlers::RequestCatalogue(FILETIME utcNow)
{
    if (IsLastSymbolsTimeToday(utcNow)) {
        m_requests.SendExchangesRequest(m_exchanges.GetStamp());
        return;
    }
    m_requests.SendExchangesRequest(-2);
    m_requests.SendExchangesRequest(-5);
}

void CCatalogueHandlers::ReloadCatalogue()
{
    m_requests.SendExchangesRequest(-2);
}

void CCatalogueHandlers::ResubscribeSymbols()
{
    m_symbols.ForEach([this](CSymbol& s) { m_requests.SendSubscribeSymbol(s.GetName()); });
}

void CCatalogueHandlers::OnExchangeRecords(uint32_t mode, const uint8_t* exchange292, const uint8_t* parent36)
{
    if (mode == 1)
        m_exchanges.BeginRefresh();
    m_exchanges.UpdateExchange(RecordAt<sExchangeServerRecord>(exchange292),
                               RecordAt<sExchangeParentRecord>(parent36));
}

void CCatalogueHandlers::OnExchangesStamp(uint32_t stamp)
{
    // Set before Save, because the file begins with the stamp; set later, the new list would be
    // stored under the old stamp.
    m_exchanges.SetStamp(int32_t(stamp));
    m_exchanges.RemoveUnconfirmed();
    if (m_listener)
        m_listener->OnExchangesChanged();
    m_exchanges.Save();
    m_requests.SendSymbolsRequest();
}

bool CCatalogueHandlers::OnSymbolInfoPage(uint32_t first, uint32_t count, const uint8_t* entries, const uint8_t* codes)
{
    if (count > kSymbolPageSlots)
        return false;
    if (first != 0)
        m_symbolInfo.BeginRefresh();
    for (uint32_t i = 0; i < count; ++i) {
        const auto entry = RecordAt<sSymbolPageEntry>(entries + i * sizeof(sSymbolPageEntry));
        const auto code = RecordAt<sSymbolCodeSlot>(codes + i * sizeof(sSymbolCodeSlot));
        m_symbolInfo.UpdateSymbol(entry.record, entry.subscribed, code.isin, code.wkn);
    }
    // A full page asks for the next one: pages of 100, 100 and 50 send two further requests, and
    // the last sends none.
    if (count == kSymbolPageSlots)
        m_requests.SendSymbolsRequest();
    return true;
}

void CCatalogueHandlers::OnSymbolListComplete(uint32_t stampA, uint32_t stampB, FILETIME utcNow)
{
    // Removing entries steps stamp A, so the server's stamps go in afterwards. The other way
    // round, the saved stamp could differ from the server's and OnSymbolListStamp would ask for
    // the list again.
    m_symbolInfo.RemoveUnconfirmed();
    m_symbolInfo.SetStamps(int32_t(stampA), int32_t(stampB));
    m_symbolInfo.SetSymbolsLoaded(true);
    m_symbolInfo.Save();
    if (m_listener)
        m_listener->OnSymbolListComplete();
    WriteLastSymbolsTime(utcNow);
}

void CCatalogueHandlers::OnSymbolListStamp(uint32_t stampA, uint32_t stampB)
{
    // Compared as unsigned words, so a stamp held as a negative number still equals the same bits
    // from the server.
    const bool differs = stampA != uint32_t(m_symbolInfo.GetStampA()) || stampB != uint32_t(m_symbolInfo.GetStampB());
    if (differs)
        m_requests.SendSymbolsRequest();
}

CSymbol* CCatalogueHandlers::SetSymbolInfo(const uint8_t* record1216)
{
    const auto m = RecordAt<sSymbolInfoHead>(record1216);
    CSymbol* s = m_symbols.FindByName(FieldText(cp::Ansi, m.record.code));
    if (!s)
        return nullptr;
    s->SetFromFeed(m);
    s->SetExtras(m.extras);
    return s;
}

CSymbol* CCatalogueHandlers::OnQuote(const sQuoteRecord& q)
{
    CSymbol* s = m_symbols.FindById(q.id);
    // An uninformed symbol does not take the quote but is still returned; synthetic symbols are
    // not looked up here.
    if (s && s->IsInfoReceived())
        s->OnQuote(q.bid, q.ask, q.time);
    return s;
}

CSymbol* CCatalogueHandlers::FindForPrice(uint32_t id, bool* synthetic) const
{
    *synthetic = false;
    if (CSymbol* s = m_symbols.FindById(id))
        return s;
    // The symbol list goes first; the listener is asked only for a nonzero id the list lacks.
    if (!m_listener || id == 0)
        return nullptr;
    CSymbol* s = m_listener->FindSynthetic(id);
    *synthetic = s != nullptr;
    return s;
}

std::optional<CCatalogueHandlers::TradeResult> CCatalogueHandlers::OnTrade(const sTradeRecord& t)
{
    TradeResult r;
    r.symbol = FindForPrice(t.id, &r.synthetic);
    if (!r.symbol)
        return std::nullopt;
    r.trade = t;
    // Rounded before the symbol sees it, so the symbol and the caller get the same price: 10.126
    // at two decimals becomes 10.13. The side flag is masked out for the symbol only and stays in
    // the returned volume.
    r.trade.price = RoundToDecimals(t.price, int(r.symbol->GetDecimals()));
    if (r.symbol->IsInfoReceived())
        r.symbol->OnSinglePriceQuote(r.trade.price, r.trade.volume & ~kTradeSideFlag, r.trade.time);
    return r;
}

CSymbol* CCatalogueHandlers::OnStockPrice(uint32_t id, float price, bool ask)
{
    bool synthetic = false;
    CSymbol* s = FindForPrice(id, &synthetic);
    if (!s)
        return nullptr;
    const float rounded = RoundToDecimals(price, int(s->GetDecimals()));
    if (s->IsInfoReceived()) {
        if (ask)
            s->SetStockAsk(rounded);
        else
            s->SetStockBid(rounded);
    }
    return s;
}

CSymbol* CCatalogueHandlers::OnStockBid(uint32_t id, float price)
{
    return OnStockPrice(id, price, false);
}

CSymbol* CCatalogueHandlers::OnStockAsk(uint32_t id, float price)
{
    return OnStockPrice(id, price, true);
}

CSymbol* CCatalogueHandlers::OnTotal(const sTotalRecord& record, bool offer)
{
    // Unlike prices, totals are stored even before the symbol is informed, and synthetic ids are
    // not tried.
    CSymbol* s = m_symbols.FindById(record.id);
    if (!s)
        return nullptr;
    if (offer)
        s->SetAskSideRecord(record);
    else
        s->SetBidSideRecord(record);
    return s;
}

CSymbol* CCatalogueHandlers::OnTotalBid(const sTotalRecord& record)
{
    return OnTotal(record, false);
}

CSymbol* CCatalogueHandlers::OnTotalOffer(const sTotalRecord& record)
{
    return OnTotal(record, true);
}

} // namespace kh
