#pragma once
// Pieces of the ticker tests: the feed messages tickers take, a window that records the events
// a proxy relays, and the requests the core sends for tickers.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <QThread>

#include "core/symbols/symbolrecord.h"
#include "core/feed/feedrequests.h"
#include "core/kit/kvobject.h"
#include "platform/record.h"
#include "tests/core/catalogue_fixtures.h"
#include "platform/threadsafety.h"

namespace kh::test {

// The day fields of message 5 a test sets; prices are single precision as on the wire.
struct DayDef {
    float ref1 = 0, ref2 = 0;
    FILETIME dayStart = 0;
    float open1 = 0, high1 = 0, low1 = 0, last1 = 0;
    float open2 = 0, high2 = 0, low2 = 0, last2 = 0;
    uint32_t count = 0;
    float lastSize = 0;
    float highest = 0, lowest = 0;
};

inline std::vector<uint8_t> SymbolInfoMessage(const SymbolDef& def, const DayDef& day = {})
{
    sSymbolInfoHead h{};
    h.record = MakeRecord(def);
    h.reference1 = day.ref1;
    h.reference2 = day.ref2;
    h.day.dayStart = day.dayStart;
    h.day.open1 = day.open1;
    h.day.high1 = day.high1;
    h.day.low1 = day.low1;
    h.day.last1 = day.last1;
    h.day.open2 = day.open2;
    h.day.high2 = day.high2;
    h.day.low2 = day.low2;
    h.day.last2 = day.last2;
    h.day.count = day.count;
    std::memcpy(&h.day.word2, &day.lastSize, 4);
    h.extras.highest = day.highest;
    h.extras.lowest = day.lowest;
    std::vector<uint8_t> m(kSymbolInfoSize, 0);
    std::memcpy(m.data(), &h, sizeof h);
    return m;
}

inline std::vector<uint8_t> QuoteMessage(uint32_t id, float bid, float ask, FILETIME t)
{
    RecordWriter w;
    w.U32(id).F32(bid).F32(ask).U64(t);
    return w.Data();
}

inline std::vector<uint8_t> TradeMessage(uint32_t id, float price, uint32_t volume, FILETIME t)
{
    RecordWriter w;
    w.U32(id).F32(price).U32(volume).U64(t);
    return w.Data();
}

// Messages 100 and 101.
inline std::vector<uint8_t> SideMessage(uint32_t id, float price, uint32_t size, int32_t lastSize)
{
    RecordWriter w;
    w.U32(id).F32(price).U32(0).U32(size).I32(lastSize);
    return w.Data();
}

inline std::vector<uint8_t> TickerRecordMessage(uint32_t id, const std::vector<float>& values)
{
    RecordWriter w;
    w.U32(id);
    for (float v : values)
        w.F32(v);
    return w.Data();
}

// The short name of an event a window sees.
inline const char* EventName(uint32_t lo, uint32_t hi)
{
    if (hi == 0) {
        switch (lo) {
        case ev::evLoggedIn: return "LoggedIn";
        case ev::evTickerDescription: return "Description";
        case ev::evTickerLast: return "Last";
        case ev::evTickerSnapshot: return "Snapshot";
        case ev::evTickerHigh: return "High";
        case ev::evTickerLow: return "Low";
        case ev::evTickerBid: return "Bid";
        case ev::evTickerAsk: return "Ask";
        case ev::evTickerPrevClose: return "PrevClose";
        }
    } else if (lo == 0) {
        switch (hi) {
        case ev::evFeedQuote: return "Quote";
        case ev::evTickerHighlightEnd: return "HighlightEnd";
        }
    }
    return "?";
}

// A quote window: records every event it gets, with its arguments and the thread it came on.
struct Window : CKVObject {
    void OnNotify(CKVObjectPtr sender, uint32_t lo, uint32_t hi, uintptr_t p1, uintptr_t p2) override
    {
        std::lock_guard g(lock);
        events.push_back(EventName(lo, hi));
        if (p1 || p2)
            withArguments = true;
        if (QThread::currentThread() != uiThread)
            offUiThread = true;
    }
    std::vector<std::string> Events() const
    {
        std::lock_guard g(lock);
        return events;
    }
    // The events since the last call.
    std::vector<std::string> Take()
    {
        std::lock_guard g(lock);
        return std::exchange(events, {});
    }
    size_t Count(const std::string& name) const
    {
        std::lock_guard g(lock);
        return size_t(std::count(events.begin(), events.end(), name));
    }

    mutable kh::Mutex lock;
    std::vector<std::string> events;
    bool withArguments = false;
    bool offUiThread = false;
    QThread* uiThread = QThread::currentThread();
};

// The subscription requests of tickers, as "2:NAME" and "225:NAME".
struct TickerRequests : IFeedRequests {
    bool SendSubscribeSymbol(const QString& name) override { return Note("2:" + name.toStdString()); }
    bool SendUnsubscribeSymbol(const QString& name) override { return Note("225:" + name.toStdString()); }
    bool Note(std::string line)
    {
        std::lock_guard g(lock);
        sent.push_back(std::move(line));
        return true;
    }
    std::vector<std::string> Take()
    {
        std::lock_guard g(lock);
        return std::exchange(sent, {});
    }
    kh::Mutex lock;
    std::vector<std::string> sent;
};

} // namespace kh::test
