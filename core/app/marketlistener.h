#pragma once
// What the application core tells the rest of the program about live market data: prices that
// reached a symbol (for the windows that show them), bars that changed (for the charts, which
// recalculate) and history data that arrived. The shell's chart services and, later, each
// window kind subscribe with CAppCore::AddMarketListener. UI thread only.

#include <QString>

#include "core/feed/feedrecords.h"

namespace kh {

class CHistory;
class CSymbol;

class IMarketListener {
public:
    // A quote or trade after the symbol's histories took it (`newBar`: the bank's result).
    virtual void OnSymbolQuote(CSymbol& symbol, const sQuoteRecord& quote, bool newBar) {}
    virtual void OnSymbolTrade(CSymbol& symbol, const sTradeRecord& trade, bool lastOfBatch, bool newBar) {}
    // Messages 100 and 101 reached the symbol.
    virtual void OnSymbolTotals(CSymbol& symbol, bool offer) {}
    // Message 5 informed the symbol.
    virtual void OnSymbolInformed(CSymbol& symbol) {}

    // Bars of the symbol (empty: every symbol) and period (-10: every period) changed: the
    // charts recalculate. Comes once per symbol after a run of messages, not per message.
    virtual void RecalcSymbol(const QString& symbol, int period) {}
    // After a recalculation that followed history data: the drawing tools settle on the bars.
    virtual void FinishAllTools() {}
    // History records arrived (parts of it may still be pending).
    virtual void OnHistoryUpdated(CHistory& history) {}
    // A history took a snapshot (message 24, or a chart asked for a history that exists).
    virtual void OnHistorySnapshot(CHistory& history) {}

protected:
    ~IMarketListener() = default;
};

} // namespace kh
