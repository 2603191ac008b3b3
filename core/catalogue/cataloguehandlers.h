#pragma once
// The main frame's handling of the catalogue and live-price messages as far as the exchange
// bank, the symbol-information bank and the symbol list go. The entry points take what the
// feed's dispatcher hands the main frame, after it has checked each payload's size and counts;
// the main frame goes on from the returned symbol with what lies beyond these banks
// (histories, synthetic symbols, windows).

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "core/catalogue/exchangebank.h"
#include "core/feed/feedrecords.h"
#include "core/feed/feedrequests.h"
#include "core/symbols/symbol.h"
#include "core/catalogue/symbolinfo.h"

namespace kh {

// What lies beyond these banks and listens to them: the exchanges tree and the synthetic symbols.
class ICatalogueListener {
public:
    // Right after message 11 deleted the exchanges the server no longer lists: whatever holds
    // exchange or group pointers (the exchanges tree) lets go of them here.
    virtual void OnExchangesChanged() {}
    // After message 14 saved the new list: refill the exchanges tree.
    virtual void OnSymbolListComplete() {}
    // Trades and stock prices of ids the symbol list does not know: the synthetic symbol of
    // that id, or null.
    virtual CSymbol* FindSynthetic(uint32_t id) { return nullptr; }

protected:
    ~ICatalogueListener() = default;
};

class CCatalogueHandlers {
public:
    // Requests 10, 34 and 2 go out through `requests`; `listener` (may be null) hears of changes.
    CCatalogueHandlers(CExchangeBank& exchanges, CSymbolInfoBank& symbolInfo, CSymbolList& symbols,
                       IFeedRequests& requests, ICatalogueListener* listener = nullptr);

    // After login: request 10 with the stored stamp when "LastSymbolsTime" is today (UTC),
    // otherwise with -2 and then -5.
    void RequestCatalogue(FILETIME utcNow);
    void RequestCatalogue() { RequestCatalogue(FileTimeNow()); }
    // "Reload Exchanges and Symbol's List": request 10 with -2.
    void ReloadCatalogue();
    // After login: request 2 for every symbol of the list.
    void ResubscribeSymbols();

    // 42, once per record: mode is the message's flag for its first record and 2 for the
    // others; 1 starts a refresh.
    void OnExchangeRecords(uint32_t mode, const uint8_t* exchange292, const uint8_t* parent36);
    // 11: the list ended.
    void OnExchangesStamp(uint32_t stamp);
    // 43: `count` entries of 384 bytes and their code slots of 24 bytes. A count above 100 is
    // not a page and is dropped.
    bool OnSymbolInfoPage(uint32_t first, uint32_t count, const uint8_t* entries, const uint8_t* codes);
    // 14: the list ended.
    void OnSymbolListComplete(uint32_t stampA, uint32_t stampB, FILETIME utcNow);
    void OnSymbolListComplete(uint32_t stampA, uint32_t stampB) { OnSymbolListComplete(stampA, stampB, FileTimeNow()); }
    // 15: asks for the list when either stamp differs from the bank's.
    void OnSymbolListStamp(uint32_t stampA, uint32_t stampB);

    // 5: applies the record to the live symbol of that name; null when there is none.
    CSymbol* SetSymbolInfo(const uint8_t* record1216);

    // 2 and unpacked 60: the symbol of that id (informed or not), null when unknown.
    CSymbol* OnQuote(const sQuoteRecord& quote);

    // 8 and each trade of 71..78: the symbol and the trade with its price rounded to the
    // symbol's decimals; nothing when the id is unknown.
    struct TradeResult {
        CSymbol* symbol = nullptr;
        sTradeRecord trade{};
        bool synthetic = false;
    };
    std::optional<TradeResult> OnTrade(const sTradeRecord& trade);

    // 64, 65: the symbol updated, null when unknown.
    CSymbol* OnStockBid(uint32_t id, float price);
    CSymbol* OnStockAsk(uint32_t id, float price);
    // 100, 101: the record kept whole in the symbol of the list; null when unknown.
    CSymbol* OnTotalBid(const sTotalRecord& record);
    CSymbol* OnTotalOffer(const sTotalRecord& record);

private:
    CSymbol* FindForPrice(uint32_t id, bool* synthetic) const;
    CSymbol* OnStockPrice(uint32_t id, float price, bool ask);
    CSymbol* OnTotal(const sTotalRecord& record, bool offer);

    CExchangeBank& m_exchanges;
    CSymbolInfoBank& m_symbolInfo;
    CSymbolList& m_symbols;
    IFeedRequests& m_requests;
    ICatalogueListener* m_listener;
};

} // namespace kh
