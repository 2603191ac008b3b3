#pragma once
// The live quote state of one symbol: last price, bid and ask, the day's open, high and low,
// previous close, change, volume, the time of the last update, the description, the trading
// session and one value per minute of the day. Next to each number it keeps the text quote
// windows show, formatted once by the writer, so a window never formats a price.
//
// The tickers pool makes and finds tickers and hands them the feed's messages as packets;
// windows hold a CTickerProxy, never a ticker. A ticker keeps its symbol subscribed at the
// quote server while it lives.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include <QString>

#include "core/kit/kvobject.h"
#include "platform/filetime.h"
#include "platform/threadsafety.h"

class QTimer;

namespace kh {

class CTickersPool;

// One update queued for a ticker: a private copy of the message's bytes.
struct sTickerPacket {
    uint32_t kind = 0;
    uint32_t tickerId = 0;
    std::vector<uint8_t> data;
};

// Packet kinds, by the message they are made from.
namespace tickerpacket {
inline constexpr uint32_t kSnapshot = 0;  // message 5, the 1216-byte symbol record
inline constexpr uint32_t kQuote = 9;     // message 2
inline constexpr uint32_t kTrade = 10;    // message 8
inline constexpr uint32_t kBidSide = 11;  // message 100
inline constexpr uint32_t kAskSide = 12;  // message 101
} // namespace tickerpacket

// The query record of the pool's lookups, passed by address to each candidate.
struct sTickerQuery {
    uint8_t found = 0;
    QString name;     // exact, case-sensitive
    uint32_t id = 0;  // tickers: 0 = by name
};
inline constexpr uintptr_t kTickerQuerySize = 20;

// What a ticker takes from the pool that makes it.
struct sTickerSetup {
    std::weak_ptr<CTickersPool> pool;  // its symbol's subscription; the purge when it goes
    LocalTimeZone zone;                // the time text's zone
    std::chrono::milliseconds highlightDelay{2000};
    uint64_t serial = 0;               // the pool's order of making
};

class CTicker final : public CKVObject {
public:
    static constexpr int kMinutes = 1440;
    static constexpr uint32_t kUnknownQuoteKind = 127;
    static constexpr int32_t kNoTickDirection = 255;
    // Packets a thread may queue while another applies them; a further one waits for room.
    static constexpr size_t kMostQueuedPackets = 256;

    explicit CTicker(const QString& name, sTickerSetup setup = {});
    // Unsubscribes the symbol and has the pool drop its entry.
    ~CTicker() override;

    // The server's id of the symbol, from its record; the first one makes the highlight timer.
    void SetId(uint32_t id);
    uint32_t GetId() const { return m_id.load(std::memory_order_relaxed); }
    uint64_t Serial() const { return m_setup.serial; }
    // Decimals of the prices (0..9 for rounded prices); the price texts are formatted again.
    void SetDigits(int32_t decimals);
    int32_t GetDigits() const { return m_decimals.load(std::memory_order_relaxed); }
    // Sends the symbol's subscription again and raises evLoggedIn on itself.
    void Resubscribe();
    // evLoggedIn from the pool: Resubscribe. evTickerQuery: answers the pool's lookup.
    void OnNotify(CKVObjectPtr sender, uint32_t lo, uint32_t hi, uintptr_t p1, uintptr_t p2) override;

    // --- Packets: pushed and drained on the thread that delivered the feed event ---
    // Waits while the queue is full and another thread applies it.
    void PushPacket(std::unique_ptr<sTickerPacket> packet);
    // The oldest packet for the drain under way; nothing ends that drain (or its nested call).
    std::unique_ptr<sTickerPacket> PopPacket();
    // Applies every queued packet; a thread that finds another draining leaves it the work. The
    // draining thread itself drains again when it gets here from inside a packet's events (a
    // nested event loop), so prices never wait for a handler to return.
    void DrainPackets();
    // A packet of `kind` from the message's bytes applied at once, without a copy, when nothing
    // waits before it and no other thread drains; then whatever came meanwhile is drained.
    // False (nothing done) otherwise: the caller queues it.
    bool ApplyIfFree(uint32_t kind, std::span<const uint8_t> data);
    // The most packets that waited at once.
    size_t QueuePeak() const;
    // Message 63: 1440 little-endian f32, one per minute of the UTC day. No event.
    void SetMinuteValues(const uint8_t* values1440);

    // While `held` is set on a thread, the field events of the prices and sides applied on that
    // thread are held: a ticker's first one lists it there, the others add their bits to it.
    // Null: events go out at once again (the pool's turn; it releases what it listed).
    static void HoldFieldEvents(std::vector<std::shared_ptr<CTicker>>* held);
    // The held field events as one event, if any.
    void ReleaseFieldEvents();

    // --- Readers (copies; numbers and texts under the fields lock) ---
    QString GetSymbolName() const { return m_name; }
    QString GetDescriptionText() const;
    double GetLast() const;
    double GetOpen() const;
    double GetHigh() const;
    double GetLow() const;
    double GetBid() const;
    double GetAsk() const;
    double GetPrevClose() const;
    double GetChange() const;
    double GetChangePercent() const;
    uint64_t GetVolume() const;
    int64_t GetLastSize() const;
    FILETIME GetLastTime() const { return m_lastTime.load(std::memory_order_relaxed); }
    FILETIME GetReceiveTime() const;
    int32_t GetDayNumberOfLastUpdate() const;
    QString GetLastText() const;
    QString GetOpenText() const;
    QString GetHighText() const;
    QString GetLowText() const;
    QString GetBidText() const;
    QString GetAskText() const;
    QString GetChangeText() const;
    QString GetVolumeText() const;
    QString GetLastSizeText() const;
    QString GetTimeText() const;
    QString GetHighExText() const;
    QString GetLowExText() const;
    // The change percent with `decimals` places, "+" first when above 0; no percent sign.
    QString GetChangePercentText(int decimals) const;
    // Without the lock.
    uint32_t GetBidSize() const { return m_bidSize.load(std::memory_order_relaxed); }
    uint32_t GetAskSize() const { return m_askSize.load(std::memory_order_relaxed); }
    uint32_t GetQuoteKind() const { return m_quoteKind.load(std::memory_order_relaxed); }
    int32_t GetTickDirection() const { return m_tickDirection.load(std::memory_order_relaxed); }
    bool IsHighlighted() const { return m_highlight.load(std::memory_order_relaxed) != 0; }
    int32_t GetSessionLength() const { return m_sessionLength.load(std::memory_order_relaxed); }
    int32_t GetSessionStart() const { return m_sessionStart.load(std::memory_order_relaxed); }
    int32_t GetWrapOffset() const { return m_wrapOffset.load(std::memory_order_relaxed); }
    // The minute of the session the last update fell in: from 1 at the first minute of a
    // session within the day, from 0 at the start of one that runs over midnight.
    int32_t GetSessionMinute() const;
    // The value of session minute i (0 for a minute outside the day).
    double GetMinuteValue(int32_t i) const;
    // The 1440 values, by minute of the UTC day. UI thread.
    const double* GetMinuteValues() const { return m_minuteValues.data(); }

    // The price rounded to the decimals: x · 10^d + 0.05, truncated toward zero, over 10^d.
    // Decimals outside 0..9 (and prices that do not fit) give 0.
    double RoundPrice(float x) const;
    // The trading day of a UTC time, in days since 1601-01-01: a time before the start of a
    // session that runs over midnight belongs to the day before.
    int32_t GetDayNumber(FILETIME t) const;

private:
    void ApplyPacket(uint32_t kind, std::span<const uint8_t> data);
    void ApplySnapshot(std::span<const uint8_t> data);
    void ApplyPrice(std::span<const uint8_t> data, bool trade);
    void ApplySide(std::span<const uint8_t> data, bool ask);
    // Pops and applies until the queue is found empty (which ends this drain).
    void DrainQueue();
    // Field events of a price or a side: held while this thread's turn holds them.
    void RaiseFields(uint32_t fields);
    void SetLast(double x);
    void SetPrevClose(double x);
    void SetDescription(const QString& text);
    void OnHighlightTimer();
    void ArmHighlight();
    void StartTimer(std::chrono::milliseconds interval);

    // The texts a writer changed are formatted when they are first read: prices may change many
    // times between two looks of a window.
    enum : uint32_t {
        kTextLast = 1u << 0,
        kTextOpen = 1u << 1,
        kTextHigh = 1u << 2,
        kTextLow = 1u << 3,
        kTextBid = 1u << 4,
        kTextAsk = 1u << 5,
        kTextChange = 1u << 6,
        kTextVolume = 1u << 7,
        kTextLastSize = 1u << 8,
        kTextTime = 1u << 9,
    };
    QString Text(QString CTicker::*field, uint32_t bit) const;

    // Under the fields lock.
    int32_t DayNumberLocked(FILETIME t) const KH_REQUIRES_SHARED(m_fieldsLock);
    void ComputeChangeLocked() KH_REQUIRES(m_fieldsLock);
    void FormatTextsLocked() const KH_REQUIRES(m_fieldsLock);
    QString PriceTextLocked(double value) const KH_REQUIRES_SHARED(m_fieldsLock);

    struct TimerDeleter {
        void operator()(QTimer* timer) const;
    };

    const QString m_name;
    const sTickerSetup m_setup;

    // The numbers and texts below, unless they are atomic. Never held while an event is raised.
    mutable kh::SharedMutex m_fieldsLock;  // a leaf
    int m_textDecimals KH_GUARDED_BY(m_fieldsLock) = 0;
    QString m_description KH_GUARDED_BY(m_fieldsLock);
    mutable QString m_lastText KH_GUARDED_BY(m_fieldsLock), m_highText KH_GUARDED_BY(m_fieldsLock), m_lowText KH_GUARDED_BY(m_fieldsLock), m_openText KH_GUARDED_BY(m_fieldsLock);
    mutable QString m_volumeText KH_GUARDED_BY(m_fieldsLock), m_lastSizeText KH_GUARDED_BY(m_fieldsLock), m_timeText KH_GUARDED_BY(m_fieldsLock);
    mutable QString m_bidText KH_GUARDED_BY(m_fieldsLock), m_askText KH_GUARDED_BY(m_fieldsLock), m_changeText KH_GUARDED_BY(m_fieldsLock);
    // The texts whose numbers changed since they were formatted.
    mutable uint32_t m_staleTexts KH_GUARDED_BY(m_fieldsLock) = 0;
    QString m_extra1Text KH_GUARDED_BY(m_fieldsLock), m_extra2Text KH_GUARDED_BY(m_fieldsLock);
    double m_bid KH_GUARDED_BY(m_fieldsLock) = 0, m_ask KH_GUARDED_BY(m_fieldsLock) = 0;
    double m_open KH_GUARDED_BY(m_fieldsLock) = 0, m_high KH_GUARDED_BY(m_fieldsLock) = 0, m_low KH_GUARDED_BY(m_fieldsLock) = 0, m_last KH_GUARDED_BY(m_fieldsLock) = 0;
    double m_change KH_GUARDED_BY(m_fieldsLock) = 0, m_changePercent KH_GUARDED_BY(m_fieldsLock) = 0, m_prevClose KH_GUARDED_BY(m_fieldsLock) = 0;
    uint64_t m_volume KH_GUARDED_BY(m_fieldsLock) = 0;
    int64_t m_lastSize KH_GUARDED_BY(m_fieldsLock) = 0;
    FILETIME m_receiveTime KH_GUARDED_BY(m_fieldsLock) = 0;
    int32_t m_dayNumber KH_GUARDED_BY(m_fieldsLock) = -1;
    uint16_t m_startHour KH_GUARDED_BY(m_fieldsLock) = 0, m_startMinute KH_GUARDED_BY(m_fieldsLock) = 0, m_endHour KH_GUARDED_BY(m_fieldsLock) = 0, m_endMinute KH_GUARDED_BY(m_fieldsLock) = 0;
    std::array<uint8_t, 16> m_sessionBlock KH_GUARDED_BY(m_fieldsLock){};

    std::atomic<uint32_t> m_bidSize{0};
    std::atomic<uint32_t> m_askSize{0};
    std::atomic<FILETIME> m_lastTime{0};
    std::atomic<int32_t> m_decimals{0};
    std::atomic<int32_t> m_tickDirection{kNoTickDirection};
    std::atomic<uint32_t> m_quoteKind{kUnknownQuoteKind};
    std::atomic<uint32_t> m_id{0};
    std::atomic<int32_t> m_highlight{0};
    std::atomic<int32_t> m_sessionLength{0};
    std::atomic<int32_t> m_sessionStart{0};
    std::atomic<int32_t> m_wrapOffset{0};

    // The packet queue; one thread applies at a time (the drainer, with its nested drains).
    mutable kh::Mutex m_queueLock;  // a leaf
    std::condition_variable_any m_room;
    std::deque<std::unique_ptr<sTickerPacket>> m_queue KH_GUARDED_BY(m_queueLock);
    std::thread::id m_drainer KH_GUARDED_BY(m_queueLock);
    int m_drainDepth KH_GUARDED_BY(m_queueLock) = 0;
    size_t m_queuePeak KH_GUARDED_BY(m_queueLock) = 0;

    // Lives on the thread that set the first id (the UI thread); expires there. A price moves
    // the end of the highlight on; the timer, once running, looks at that end when it fires.
    std::unique_ptr<QTimer, TimerDeleter> m_timer;
    std::atomic<int64_t> m_highlightEnd{0};  // steady clock, nanoseconds
    // Field events a turn holds (its thread sets and releases them).
    std::atomic<uint32_t> m_heldFields{0};
    std::atomic<bool> m_timerRunning{false};

    std::array<double, kMinutes> m_minuteValues{};
};

using CTickerPtr = std::shared_ptr<CTicker>;

} // namespace kh
