#pragma once
// The server's records of the catalogue and of live symbols, as they lie on the wire and in
// "SYMBOLS.DAT". Each is a packed mirror of its layout; fixed text fields are single-byte and
// may fill their width without a terminator, so they are only read through FieldText.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <QString>

#include "core/feed/feedrecords.h"
#include "platform/codepage.h"
#include "platform/filetime.h"
#include "platform/record.h"

namespace kh {

// Quote kinds of the symbol record: 1 quotes carry bid and ask; 2..4 one price, with the
// stock bid and ask sent apart (messages 64/65). Any other value behaves like 1.
inline bool IsSinglePriceKind(uint32_t kind) { return kind >= 2 && kind <= 4; }

// 352 bytes: the head of message 5, one per entry of message 43, one per record of SYMBOLS.DAT.
struct KH_PACKED sSymbolRecord {
    uint32_t id;
    char code[32];          // ANSI
    uint32_t decimals;
    char exchange[32];      // cp1251: short name of the exchange it is filed under
    uint32_t reserved72;
    uint32_t quoteKind;
    char description[256];  // cp1251
    uint16_t startHour;     // session, UTC
    uint16_t startMinute;
    uint16_t endHour;
    uint16_t endMinute;
    uint8_t tradingDays[7]; // Sunday first
    uint8_t reserved351;
};
static_assert(sizeof(sSymbolRecord) == kSymbolRecordSize);
static_assert(offsetof(sSymbolRecord, decimals) == 36);
static_assert(offsetof(sSymbolRecord, exchange) == 40);
static_assert(offsetof(sSymbolRecord, quoteKind) == 76);
static_assert(offsetof(sSymbolRecord, description) == 80);
static_assert(offsetof(sSymbolRecord, startHour) == 336);
static_assert(offsetof(sSymbolRecord, tradingDays) == 344);

// A single-byte text field, cut at its first NUL or at its width.
template <size_t N>
QString FieldText(cp::CodePage page, const char (&field)[N])
{
    return cp::FieldToQString(page, field, N);
}

// Session times as (hour, minute) keys that compare hour first, then minute, whatever the
// fields hold. Only a start strictly later than the end wraps midnight.
inline uint32_t TimeKey(unsigned hour, unsigned minute) { return uint32_t(hour) << 16 | minute; }
inline uint32_t SessionStartKey(const sSymbolRecord& r) { return TimeKey(r.startHour, r.startMinute); }
inline uint32_t SessionEndKey(const sSymbolRecord& r) { return TimeKey(r.endHour, r.endMinute); }
inline bool SessionWraps(const sSymbolRecord& r) { return SessionStartKey(r) > SessionEndKey(r); }

// The minute of a UTC time as (hour << 8) | minute, the form day states and bars keep the times
// of their highs and lows in.
inline uint32_t MinuteWord(FILETIME utc)
{
    const FILETIME minuteOfDay = utc % kFileTimePerDay / (60 * kFileTimePerSecond);
    return uint32_t((minuteOfDay / 60) << 8 | (minuteOfDay % 60));
}

// Trading days, for live symbols and bar histories alike. The trading day of a UTC time, in
// whole days since 1601-01-01: before the start of a session that runs over midnight, the day
// the session opened.
inline int64_t TradingDayIndex(const sSymbolRecord& r, FILETIME utc)
{
    int64_t day = int64_t(utc / kFileTimePerDay);
    const FILETIME minuteOfDay = utc % kFileTimePerDay / (60 * kFileTimePerSecond);
    if (SessionWraps(r) && TimeKey(unsigned(minuteOfDay / 60), unsigned(minuteOfDay % 60)) < SessionStartKey(r))
        --day;
    return day;
}
// The UTC start of the session of trading day `day`.
inline FILETIME TradingDayStart(const sSymbolRecord& r, int64_t day)
{
    return FILETIME(day * 86'400 + int64_t(r.startHour) * 3'600 + int64_t(r.startMinute) * 60) * kFileTimePerSecond;
}

// 64 bytes of the day state, at offset 360 of message 5 and inside CSymbol.
struct KH_PACKED sDayState {
    FILETIME dayStart;      // UTC start of the current trading day
    float open1, high1, low1, last1;   // first price (bid, or the single price)
    float open2, high2, low2, last2;   // second price (ask)
    uint32_t count;
    uint32_t word1, word2;  // kept as received
    uint32_t hlTimes2;      // second price: low half day-low time, high half day-high time, (h<<8)|m
    uint32_t hlTimes1;      // first price, the same
    uint32_t hasQuotes;
};
static_assert(sizeof(sDayState) == 64);
static_assert(offsetof(sDayState, count) == 40);
static_assert(offsetof(sDayState, hlTimes2) == 52);
static_assert(offsetof(sDayState, hasQuotes) == 60);

// Bytes 424..451 of message 5: the first two are the highest and lowest price.
struct KH_PACKED sSymbolExtras {
    float highest;
    float lowest;
    uint32_t word1, word2;
    uint64_t value;
    uint32_t word3;
};
static_assert(sizeof(sSymbolExtras) == 28);

// The part of message 5 the client reads; the message itself is kSymbolInfoSize bytes.
struct KH_PACKED sSymbolInfoHead {
    sSymbolRecord record;
    float reference1;
    float reference2;
    sDayState day;
    sSymbolExtras extras;
};
static_assert(sizeof(sSymbolInfoHead) == 452);
static_assert(offsetof(sSymbolInfoHead, reference1) == 352);
static_assert(offsetof(sSymbolInfoHead, day) == 360);
static_assert(offsetof(sSymbolInfoHead, extras) == 424);
static_assert(sizeof(sSymbolInfoHead) <= kSymbolInfoSize);

// Message 42: one exchange and the record of its parent.
struct KH_PACKED sExchangeServerRecord {
    uint32_t id;
    char shortName[32];  // cp1251
    char name[256];      // cp1251
};
static_assert(sizeof(sExchangeServerRecord) == kExchangeRecordSize);

struct KH_PACKED sExchangeParentRecord {
    uint32_t parentId;   // 0 = top level
    char parentName[32]; // ANSI
};
static_assert(sizeof(sExchangeParentRecord) == kExchangeGroupSize);

// Message 43: an entry slot and a code slot.
struct KH_PACKED sSymbolPageEntry {
    sSymbolRecord record;
    uint32_t subscribed;
    uint8_t reserved[28];
};
static_assert(sizeof(sSymbolPageEntry) == kSymbolPageEntrySize);

struct KH_PACKED sSymbolCodeSlot {
    char isin[12];  // ANSI, may fill the field
    char wkn[12];
};
static_assert(sizeof(sSymbolCodeSlot) == kSymbolCodeSize);

} // namespace kh
