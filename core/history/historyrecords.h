#pragma once
// Records of bar histories: the 64-byte bar (the same in memory, in ".KHHM" files and in
// history messages), the 392-byte file header, the 424-byte info record and the 48-byte head
// of history blocks. Each is a packed mirror of its layout.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/catalogue/symbolrecord.h"
#include "platform/filetime.h"
#include "platform/record.h"

namespace kh {

// Bar flags: bit 0 marks a valid bar; bit 31 is the confirmed mark of a synchronisation and
// never reaches a file.
inline constexpr uint32_t kBarValid = 1u;
inline constexpr uint32_t kBarConfirmed = 0x80000000u;

// A history holds at most this many bars; beyond it only the newest kHistoryKeptBars stay.
inline constexpr size_t kHistoryMaxBars = 5500;
// Times from the wire and from files are refused from here on (about the year 16,000), far
// below the range where period arithmetic would overflow.
inline constexpr uint64_t kLatestBarTime = 1ull << 62;
inline bool IsBarTime(uint64_t time) { return time < kLatestBarTime; }
inline constexpr size_t kHistoryKeptBars = 5000;

// Where a history's bars stand: the revision steps at every change but those of live prices to
// the newest bar (extended, or a new bar appended without dropping old ones).
struct sBarsStamp {
    uint64_t revision = 0;
    size_t count = 0;
};

// Periods in minutes; negative = bars of n ticks.
inline constexpr int32_t kPeriodDay = 1440;
inline constexpr int32_t kPeriodWeek = 10080;
inline constexpr int32_t kPeriodMonth = 40320;

struct KH_PACKED sBar {
    FILETIME time;             // UTC start of the bar
    float open1, high1, low1, close1;  // first price: bid, single price or trade price
    // Quote bars: f32 open, high, low, close of the second price (the ask).
    // Trade bars: u32 volume unflagged, volume flagged, count unflagged, count flagged.
    uint32_t second[4];
    uint32_t volume;           // quotes: number of quotes; trades: summed volume
    uint32_t ticks;
    uint32_t carried;          // last size of messages 100/101, carried into new trade bars
    uint32_t times2;           // second price: low half = time of the low, high half = of the high (h*256+m)
    uint32_t times1;           // first price, the same
    uint32_t flags;

    float Second(int i) const { return std::bit_cast<float>(second[i]); }
    void SetSecond(int i, float v) { second[i] = std::bit_cast<uint32_t>(v); }
    bool IsValid() const { return (flags & ~kBarConfirmed) != 0; }
    bool IsConfirmed() const { return (flags & kBarConfirmed) != 0; }
};
static_assert(sizeof(sBar) == 64);
static_assert(offsetof(sBar, second) == 24);
static_assert(offsetof(sBar, volume) == 40);
static_assert(offsetof(sBar, carried) == 48);
static_assert(offsetof(sBar, times2) == 52);
static_assert(offsetof(sBar, times1) == 56);
static_assert(offsetof(sBar, flags) == 60);

// Indices into sBar::second.
enum : int { kOpen2 = 0, kHigh2 = 1, kLow2 = 2, kClose2 = 3 };
enum : int { kVolumeUnflagged = 0, kVolumeFlagged = 1, kCountUnflagged = 2, kCountFlagged = 3 };

// The header of a ".KHHM" file; bars follow it.
struct KH_PACKED sHistoryHeader {
    sSymbolRecord symbol;      // id, name (ANSI), session, description of synthetics
    uint8_t reserved352[16];
    uint32_t hasData;          // 0 until bars were received or built
    uint32_t reserved372;
    uint32_t period;
    uint32_t reserved380;
    uint32_t count;
    uint32_t source;
};
static_assert(sizeof(sHistoryHeader) == 392);
static_assert(offsetof(sHistoryHeader, hasData) == 368);
static_assert(offsetof(sHistoryHeader, period) == 376);
static_assert(offsetof(sHistoryHeader, count) == 384);
static_assert(offsetof(sHistoryHeader, source) == 388);

// The largest ".KHHM" file: the header and the most bars a history holds.
inline constexpr int64_t kHistoryMaxFileBytes = int64_t(sizeof(sHistoryHeader) + kHistoryMaxBars * sizeof(sBar));

// What a chart series and message 24 know of a history.
struct KH_PACKED sHistoryInfo {
    sSymbolRecord symbol;
    uint32_t period;
    uint32_t count;
    sBar last;                 // zero when the count is 0
};
static_assert(sizeof(sHistoryInfo) == 424);

// Head of message 29 and of request 24.
struct KH_PACKED sHistoryBlockHead {
    char symbol[32];           // ANSI
    uint32_t period;
    FILETIME time;             // any time inside the bucket; 0 ends the block list
    uint32_t crc;              // CRC-32 of the server's bars of the bucket
};
static_assert(sizeof(sHistoryBlockHead) == 48);

} // namespace kh
