#pragma once
// The seam through which core code reaches the main frame. The shell's CMainFrame implements
// it; tests install a fake. There is one instance, set in main() after the application object.

#include <cstddef>
#include <cstdint>

#include <QString>

#include "core/feed/feedrecords.h"

class QObject;

namespace kh {

class CHistory;
class CSymbol;

// What the main frame sees of the data feed's hand-over to the UI thread.
class IFeedMessages {
public:
    virtual bool IsRunning() const = 0;
    // Dispatches, in order, every message handed over so far.
    virtual void DispatchPending() = 0;
    // Frees them without dispatching.
    virtual void DropPending() = 0;

protected:
    ~IFeedMessages() = default;
};

class IMainFrame {
public:
    virtual ~IMainFrame() = default;

    // The data folder, with a trailing '/'; every file of the program is named relative to it.
    virtual QString DataFolder() const = 0;
    // Owner of message boxes raised by core code.
    virtual void* MessageBoxOwner() = 0;
    // A desktop notification (connection made or lost); ignored when toasts are off.
    virtual void ShowToast(const QString& title, const QString& text, const QString& imagePath) = 0;

    // --- Data feed. Hooks do nothing until the Part that owns their data fills them in. ---
    // Runs on the UI thread unless said; pointers address the message payload, valid for
    // the call only and not aligned; the dispatcher has checked every size.

    // Where the reader thread posts received messages (the object living on the UI thread).
    virtual QObject* FeedContext();
    // Posted messages arrived: hand them to the feed's dispatcher while the feed runs,
    // otherwise drop them.
    virtual void OnFeedMessage(IFeedMessages& feed)
    {
        if (feed.IsRunning())
            feed.DispatchPending();
        else
            feed.DropPending();
    }
    // Configures the feed with server `index` of the server list (wrapped to 0, written back).
    // Also called on the reader thread after a failed connection.
    virtual void SelectServer(int& index) {}
    // Connection pane.
    virtual void ShowConnected() {}
    virtual void ShowDisconnected() {}
    virtual void ShowWaitingPing() {}

    virtual void OnQuote(const sQuoteRecord& quote) {}                     // 2, 60
    virtual void OnTrade(const sTradeRecord& trade, bool lastOfBatch) {}   // 8, 71..78
    virtual void OnStockBid(uint32_t id, float price) {}                   // 64
    virtual void OnStockAsk(uint32_t id, float price) {}                   // 65
    virtual void OnTotalBid(const sTotalRecord& record) {}                 // 100
    virtual void OnTotalOffer(const sTotalRecord& record) {}               // 101
    virtual void SetSymbolInfo(const uint8_t* record1216) {}               // 5
    virtual void ShowUpdateInfo(const QString& text) {}                    // 6, once per run
    virtual void OnUpdateFilePart(const uint8_t* payload, size_t size) {}  // 7
    virtual void OnExchangesStamp(uint32_t stamp) {}                       // 11
    virtual void OnSymbolListComplete(uint32_t stampA, uint32_t stampB) {} // 14
    virtual void OnSymbolListStamp(uint32_t stampA, uint32_t stampB) {}    // 15
    virtual void OnLoginAccepted(uint32_t flags) {}                        // 16
    // 24: the 424-byte info record, the two names and the source value.
    virtual void OnHistorySnapshot(const uint8_t* info, const QString& text1, const QString& text2,
                                   uint32_t source) {}
    // 29, on the reader thread: the payload (48-byte head first) and its u32 at offset 48.
    virtual void OnHistoryBlock(const uint8_t* payload, size_t size, uint32_t source) {}
    // 35: the payload as received; the zero-run decoding comes with history synchronisation.
    virtual void OnHistoryRecords(const uint8_t* payload, size_t size) {}
    virtual void OnNewsHeadline(const uint8_t* record296) {}              // 37
    // 42, once per record: mode is the batch flag for the first record and 2 for the others.
    virtual void OnExchangeRecords(uint32_t mode, const uint8_t* exchange292, const uint8_t* group36) {}
    // 43: count <= 100 entries of 384 bytes, then count code slots of 24 bytes.
    virtual void OnSymbolInfoPage(uint32_t first, uint32_t count, const uint8_t* entries,
                                  const uint8_t* codes) {}
    virtual void OnUpdateManifest(const uint8_t* payload, size_t size) {} // 44
    // 49: size <= the bytes of text present.
    virtual void OnNewsBody(uint32_t id, uint32_t size, const uint8_t* text) {}
    // 52: count <= the records present.
    virtual void OnServerList(uint32_t count, uint32_t current, const sServerRecord* records) {}
    virtual void OnSystemMessage(const uint8_t* record4104) {}            // 62
    virtual void OnTickerRecord(uint32_t id, const uint8_t* values1440) {} // 63
    virtual void OnDayProfile(const QString& symbol, float value, const uint8_t* payload, size_t size) {}  // 84
    virtual void OnRecorderData(const QString& symbol, uint32_t period, float value, uint32_t filter,
                                const uint8_t* payload, size_t size) {}    // 85

    // --- Symbols and histories, for the chart code (UI thread) ---
    // The live symbol of that name, made and subscribed when new; null when the name cannot
    // be a symbol's.
    virtual CSymbol* FindOrCreateSymbol(const QString& name) { return nullptr; }
    // The history of (symbol, period, source), opened from its file or made, and requested
    // from the server when new; null when it cannot be.
    virtual CHistory* FindOrCreateHistory(const QString& name, int32_t period, uint32_t source) { return nullptr; }
};

// The one main frame. Null before main() sets it.
IMainFrame* MainFrame();
void SetMainFrame(IMainFrame* frame);

} // namespace kh
