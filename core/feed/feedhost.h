#pragma once
// What the data feed needs from the object that owns it: the handlers of the messages it does not
// keep itself, the connection events, and the few services of the program (dialogs, toasts, the
// owner of message boxes). The application core implements it; tests record the calls.
//
// Every call comes on the UI thread except SelectServer and OnHistoryBlock, which the reader
// thread makes. Pointers address the message payload, are valid for the call only and are not
// aligned; the feed has checked every size and count before the call.

#include <cstddef>
#include <cstdint>

#include <QString>

#include "core/feed/feedrecords.h"

namespace kh {

namespace login {
class ILoginDialogs;
}

class IFeedHost {
public:
    // --- Services ---
    // The login dialogs; null: none (the dialog counts as cancelled).
    virtual login::ILoginDialogs* LoginDialogs() { return nullptr; }
    virtual void* MessageBoxOwner() { return nullptr; }
    // A desktop notification; `imageFile` is relative to the data folder.
    virtual void ShowToast(const QString& title, const QString& text, const QString& imageFile) {}

    // --- Connection ---
    // Configures the feed with server `index` of the server list (wrapped to 0, written back).
    // Reader thread, after a failed connection.
    virtual void SelectServer(int& index) {}
    // The state of the connection pane, from the feed's keep-alive check.
    virtual void ShowConnected() {}
    virtual void ShowDisconnected() {}
    virtual void ShowWaitingPing() {}

    // --- Messages (the type in brackets) ---
    virtual void OnQuote(const sQuoteRecord& quote) {}                     // 2, 60
    virtual void OnTrade(const sTradeRecord& trade, bool lastOfBatch) {}   // 8, 71..78
    virtual void OnStockBid(uint32_t id, float price) {}                   // 64
    virtual void OnStockAsk(uint32_t id, float price) {}                   // 65
    virtual void OnTotalBid(const sTotalRecord& record) {}                 // 100
    virtual void OnTotalOffer(const sTotalRecord& record) {}               // 101
    virtual void SetSymbolInfo(const uint8_t* record1216) {}               // 5
    virtual void ShowUpdateInfo(const QString& text) {}                    // 6, once per run, posted
    // 7: the part's head and its head.length data bytes.
    virtual void OnUpdateFilePart(const sUpdatePartHead& head, const uint8_t* data) {}
    virtual void OnExchangesStamp(uint32_t stamp) {}                       // 11
    virtual void OnSymbolListComplete(uint32_t stampA, uint32_t stampB) {} // 14
    virtual void OnSymbolListStamp(uint32_t stampA, uint32_t stampB) {}    // 15
    virtual void OnLoginAccepted(uint32_t flags) {}                        // 16
    // 24: the 424-byte info record, the two names and the source value.
    virtual void OnHistorySnapshot(const uint8_t* info, const QString& text1, const QString& text2,
                                   uint32_t source) {}
    // 29, on the reader thread: the payload (48-byte head first) and its u32 at offset 48.
    virtual void OnHistoryBlock(const uint8_t* payload, size_t size, uint32_t source) {}
    // 35: the payload as received (zero-run coded bars).
    virtual void OnHistoryRecords(const uint8_t* payload, size_t size) {}
    virtual void OnNewsHeadline(const uint8_t* record296) {}              // 37
    // 42, once per record: mode is the batch flag for the first record and 2 for the others.
    virtual void OnExchangeRecords(uint32_t mode, const uint8_t* exchange292, const uint8_t* group36) {}
    // 43: count <= 100 entries of 384 bytes, then count code slots of 24 bytes.
    virtual void OnSymbolInfoPage(uint32_t first, uint32_t count, const uint8_t* entries,
                                  const uint8_t* codes) {}
    // 44: `count` whole records, copied out of the payload.
    virtual void OnUpdateManifest(uint32_t count, const sUpdateFileRecord* files) {}
    // 49: size <= the bytes of text present.
    virtual void OnNewsBody(uint32_t id, uint32_t size, const uint8_t* text) {}
    // 52: `count` whole records, copied out of the payload.
    virtual void OnServerList(uint32_t count, uint32_t current, const sServerRecord* records) {}
    virtual void OnSystemMessage(const uint8_t* record4104) {}            // 62
    virtual void OnTickerRecord(uint32_t id, const uint8_t* values1440) {} // 63
    virtual void OnDayProfile(const QString& symbol, float value, const uint8_t* payload, size_t size) {}  // 84
    virtual void OnRecorderData(const QString& symbol, uint32_t period, float value, uint32_t filter,
                                const uint8_t* payload, size_t size) {}    // 85
    // A turn of the inbox hands on its first message; OnDispatchEnd ends it.
    virtual void OnDispatchBegin() {}
    // Every message waiting was dispatched (work gathered per message is done now).
    virtual void OnDispatchEnd() {}

protected:
    ~IFeedHost() = default;
};

} // namespace kh
