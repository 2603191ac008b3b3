/*
 * Stands in for the application's main frame: it owns the banks, the symbol list and the handlers,
 * and registers itself globally so that the feed's callbacks arrive here. Each data callback
 * passes its arguments straight to the handlers, which change the banks and symbols. Login is the
 * exception, starting two requests in a fixed order.
 */
#pragma once
// A main frame for the catalogue tests: the banks and the symbol list, wired to the feed's
// dispatcher the way the shell wires them, one line per message.

#include <string>
#include <vector>

#include <QDir>

#include "core/catalogue/cataloguehandlers.h"
#include "core/feed/datafeed.h"
#include "core/kit/mainframe.h"

namespace kh::test {

class CatalogueFrame : public IMainFrame {
public:
    // The folder is created before the banks are pointed at it, and the frame registers itself
    // last, once it is ready to take callbacks.
    explicit CatalogueFrame(const QString& folder, CatalogueRequests requests = {})
        : m_folder(folder), handlers(exchanges, symbolInfo, symbols, std::move(requests))
    {
        QDir().mkpath(folder);
        exchanges.SetFolder(folder);
        symbolInfo.SetFolder(folder);
        SetMainFrame(this);
    }
    // Unregisters the frame so that no global pointer to it remains after its destruction.
    ~CatalogueFrame() override { SetMainFrame(nullptr); }

    QString DataFolder() const override { return m_folder + u'/'; }
    void* MessageBoxOwner() override { return nullptr; }
    void ShowToast(const QString&, const QString&, const QString&) override {}

    void OnLoginAccepted(uint32_t) override
    {
        // The catalogue is requested before the symbols are subscribed again.
        handlers.RequestCatalogue();
        handlers.ResubscribeSymbols();
    }
    void OnExchangeRecords(uint32_t mode, const uint8_t* e, const uint8_t* g) override { handlers.OnExchangeRecords(mode, e, g); }
    void OnExchangesStamp(uint32_t stamp) override { handlers.OnExchangesStamp(stamp); }
    void OnSymbolInfoPage(uint32_t first, uint32_t count, const uint8_t* entries, const uint8_t* codes) override
    {
        handlers.OnSymbolInfoPage(first, count, entries, codes);
    }
    void OnSymbolListComplete(uint32_t a, uint32_t b) override { handlers.OnSymbolListComplete(a, b); }
    void OnSymbolListStamp(uint32_t a, uint32_t b) override { handlers.OnSymbolListStamp(a, b); }
    void SetSymbolInfo(const uint8_t* record) override { handlers.SetSymbolInfo(record); }
    void OnQuote(const sQuoteRecord& q) override { handlers.OnQuote(q); }
    void OnTrade(const sTradeRecord& t, bool) override { handlers.OnTrade(t); }
    void OnStockBid(uint32_t id, float price) override { handlers.OnStockBid(id, price); }
    void OnStockAsk(uint32_t id, float price) override { handlers.OnStockAsk(id, price); }
    void OnTotalBid(const sTotalRecord& r) override { handlers.OnTotalBid(r); }
    void OnTotalOffer(const sTotalRecord& r) override { handlers.OnTotalOffer(r); }

    QString m_folder;
    CExchangeBank exchanges;
    CSymbolInfoBank symbolInfo;
    CSymbolList symbols;
    // Declared last because its constructor is given the banks and the list above.
    CCatalogueHandlers handlers;
};

} // namespace kh::test
