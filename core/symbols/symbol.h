#pragma once
// The live state of one symbol: its server record, the current trading day of both quoted
// prices, the previous day's reference prices and the separately sent prices. Quotes are applied
// on the UI thread while chart calculation reads on its workers, so every access goes through
// one reader/writer lock and getters hand out copies.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <unordered_map>
#include <vector>

#include <QString>

#include "core/kit/idindex.h"
#include "core/symbols/symbolrecord.h"
#include "platform/filetime.h"
#include "platform/threadsafety.h"

namespace kh {

class CSymbol {
public:
    static constexpr int kMaxNameLength = 31;

    CSymbol() : CSymbol(QString()) {}
    explicit CSymbol(const QString& name);
    virtual ~CSymbol() = default;
    CSymbol(const CSymbol&) = delete;
    CSymbol& operator=(const CSymbol&) = delete;

    virtual bool IsSynthetic() const { return false; }

    QString GetName() const;
    QString GetDescription() const;

    // The core's ticket for this symbol's live-bar recalculation (0: none yet): a quote finds its
    // pending request without hashing the name. A new name drops it, as the ticket is the name's.
    uint32_t RecalcTicket() const { return m_recalcTicket.load(std::memory_order_relaxed); }
    void SetRecalcTicket(uint32_t ticket) { m_recalcTicket.store(ticket, std::memory_order_relaxed); }

    // Message 5: the record, name and description, reference prices and day state.
    void SetFromFeed(const sSymbolInfoHead& message);
    // Message 5 bytes 424..451, copied by the main frame after SetFromFeed.
    void SetExtras(const sSymbolExtras& extras);
    // The decimals of the stored catalogue, taken until message 5 comes: prices show them
    // before the feed has spoken. Ignored once the feed's record is there.
    void SetStoredDecimals(uint32_t decimals);

    void OnQuote(float firstPrice, float secondPrice, FILETIME utcTime);
    void OnSinglePriceQuote(float price, uint32_t count, FILETIME utcTime);
    // The caller rounds the price to the symbol's decimals first.
    void SetStockBid(float price);
    void SetStockAsk(float price);
    // Messages 100 and 101, kept whole.
    void SetBidSideRecord(const sTotalRecord& record);
    void SetAskSideRecord(const sTotalRecord& record);

    // Texts, formatted with the record's decimals.
    QString GetBidText() const;
    QString GetAskText() const;
    QString GetMidText() const;
    // type: 1 first price, 2 second price, 3 the outer bounds of both.
    float GetHigh(int type) const;
    float GetLow(int type) const;
    QString GetHighText(int type) const;
    QString GetLowText(int type) const;
    double GetPoint() const;
    float GetChangePercent() const;
    // Shown while the trading day of the last quotes is the trading day of `utcNow`.
    QString GetChangePercentText(FILETIME utcNow) const;
    QString GetChangePercentText() const { return GetChangePercentText(FileTimeNow()); }
    QString GetCountText(FILETIME utcNow) const;
    QString GetCountText() const { return GetCountText(FileTimeNow()); }

    // Whole days since 1601-01-01 UTC; before the start of a session that runs over midnight,
    // the day the session opened.
    int64_t GetTradingDay(FILETIME utcTime) const;
    void GetTradingDayStart(FILETIME& utcTime) const;

    // Plain values.
    bool IsInfoReceived() const;
    uint32_t GetId() const;
    uint32_t GetDecimals() const;
    // The decimals came from the feed, the stored catalogue or the symbol's own record.
    bool HasDecimals() const;
    uint32_t GetQuoteKind() const;
    sSymbolRecord GetRecord() const;
    sDayState GetDayState() const;
    sSymbolExtras GetExtras() const;  // highest and lowest price first
    float GetHighest() const;
    float GetLowest() const;
    float GetReference1() const;
    float GetReference2() const;
    FILETIME GetLastQuoteMinute() const;
    FILETIME GetLastQuoteTime() const;
    uint32_t GetLastCount() const;
    float GetStockBid() const;
    float GetStockAsk() const;
    sTotalRecord GetBidSideRecord() const;
    sTotalRecord GetAskSideRecord() const;
    uint8_t GetDirection() const;        // 1 up, 2 down, 0 unchanged
    uint8_t GetFirstDirection() const;
    uint8_t GetSecondDirection() const;
    bool IsNewHighOrLow() const;
    uint32_t GetChangeDecimals() const;

    // The list's stamps to step when the id or the name changes (that index of the list is then stale).
    struct sIndexStamps {
        std::atomic<uint32_t> ids{1};
        std::atomic<uint32_t> names{1};
    };
    void LinkIndexes(sIndexStamps* stamps) { m_stamps = stamps; }

protected:
    // Symbols the program makes itself (synthetic ones) never receive message 5: they set
    // their own name, description, record and day count.
    void SetOwnName(const QString& name);
    void SetOwnDescription(const QString& text);
    void SetOwnRecord(const sSymbolRecord& record);
    void SetDayCount(uint32_t count);

private:
    int64_t TradingDayLocked(FILETIME t) const KH_REQUIRES_SHARED(m_lock);
    FILETIME TradingDayStartLocked(FILETIME t) const KH_REQUIRES_SHARED(m_lock);
    float HighLocked(int type) const KH_REQUIRES_SHARED(m_lock);
    float LowLocked(int type) const KH_REQUIRES_SHARED(m_lock);
    float ChangePercentLocked() const KH_REQUIRES_SHARED(m_lock);
    QString FormatLocked(float value) const KH_REQUIRES_SHARED(m_lock);
    void TrackExtremes(float value) KH_REQUIRES(m_lock);
    // What a quote of either kind starts with: its time and count kept, the reference prices
    // rolled at a new trading day and the day's start set. The quote's minute and its
    // (hour << 8) | minute word, and whether the quote starts the day's state.
    struct sQuoteMinute {
        FILETIME minute;
        uint32_t word;
        bool startsDay;
    };
    sQuoteMinute BeginQuoteLocked(FILETIME t, uint32_t count) KH_REQUIRES(m_lock);
    bool TrackDaySideLocked(int side, float p, uint32_t word) KH_REQUIRES(m_lock);

    // The list names this lock in the lock order.
    friend class CSymbolList;
    mutable kh::SharedMutex m_lock;
    sSymbolExtras m_extras KH_GUARDED_BY(m_lock){};
    bool m_infoReceived KH_GUARDED_BY(m_lock) = false;
    bool m_hasDecimals KH_GUARDED_BY(m_lock) = false;
    float m_reference1 KH_GUARDED_BY(m_lock) = 0;
    float m_reference2 KH_GUARDED_BY(m_lock) = 0;
    sDayState m_day KH_GUARDED_BY(m_lock){};
    FILETIME m_lastQuoteMinute KH_GUARDED_BY(m_lock) = 0;
    FILETIME m_lastQuoteTime KH_GUARDED_BY(m_lock) = 0;
    uint32_t m_lastCount KH_GUARDED_BY(m_lock) = 0;
    std::atomic<uint32_t> m_recalcTicket{0};  // beside the quote's fields: no line of its own
    float m_stockBid KH_GUARDED_BY(m_lock) = 0;
    float m_stockAsk KH_GUARDED_BY(m_lock) = 0;
    sTotalRecord m_bidSide KH_GUARDED_BY(m_lock){};
    sTotalRecord m_askSide KH_GUARDED_BY(m_lock){};
    uint8_t m_direction KH_GUARDED_BY(m_lock) = 0;
    uint8_t m_direction1 KH_GUARDED_BY(m_lock) = 0;
    uint8_t m_direction2 KH_GUARDED_BY(m_lock) = 0;
    uint8_t m_newHighOrLow KH_GUARDED_BY(m_lock) = 0;
    uint32_t m_changeDecimals KH_GUARDED_BY(m_lock) = 2;
    QString m_name KH_GUARDED_BY(m_lock);
    QString m_description KH_GUARDED_BY(m_lock);
    mutable sSymbolRecord m_record KH_GUARDED_BY(m_lock){};  // GetHighText settles a missing quote kind
    sIndexStamps* m_stamps = nullptr;
    // Under m_lock (unique).
    void IndexChanged(std::atomic<uint32_t> sIndexStamps::*which) KH_REQUIRES(m_lock)
    {
        if (m_stamps)
            (m_stamps->*which).fetch_add(1, std::memory_order_acq_rel);
    }
};

// The live symbols of the program. The list owns them; none is removed while the program runs.
// Live prices find their symbol by id, and the catalogue and charts by name, through indexes the
// list rebuilds when an id or a name changed (a new symbol joins the name index as it comes).
class CSymbolList {
public:
    CSymbolList() = default;
    ~CSymbolList();
    CSymbolList(const CSymbolList&) = delete;
    CSymbolList& operator=(const CSymbolList&) = delete;

    // Takes ownership; the symbol, or null when memory ran out (the symbol is then deleted).
    CSymbol* Add(std::unique_ptr<CSymbol> symbol);
    // The same; the new count, 0 when memory ran out.
    int Add(CSymbol* symbol);
    int GetCount() const;
    CSymbol* GetAt(int index) const;
    // Id 0 never matches: it is the id of every symbol whose record has not arrived.
    CSymbol* FindById(uint32_t id) const;
    // Exact and case-sensitive.
    CSymbol* FindByName(const QString& name) const;
    // Calls `fn` for every symbol under the list's lock.
    void ForEach(const std::function<void(CSymbol&)>& fn) const;

private:
    mutable kh::RecursiveMutex m_lock KH_ACQUIRED_BEFORE(CSymbol::m_lock);
    std::vector<std::unique_ptr<CSymbol>> m_items KH_GUARDED_BY(m_lock);
    // Stepped by a symbol whose id or name changed; each index remembers the stamp it was built at.
    CSymbol::sIndexStamps m_stamps;
    mutable uint32_t m_byIdStamp KH_GUARDED_BY(m_lock) = 0;
    mutable uint32_t m_byNameStamp KH_GUARDED_BY(m_lock) = 0;
    mutable CIdIndex<CSymbol> m_byId KH_GUARDED_BY(m_lock);
    // The first symbol of each name in list order.
    mutable std::unordered_map<QString, CSymbol*> m_byName KH_GUARDED_BY(m_lock);
};

} // namespace kh
