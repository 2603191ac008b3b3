#pragma once
// Bar histories of the demo market, served as bucketed blocks with CRCs (message 29) and
// zero-run coded bar lists (message 35).

#include "quoteserver/market.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kh::qs {

struct KH_PACKED Bar {
    uint64_t time;
    float open, high, low, close;
    // Quote bars: second-price open, high, low, close (as f32 bits). Trade bars: volume
    // without and with the side flag, count without and with it.
    uint32_t w24, w28, w32, w36;
    uint32_t volume;
    uint32_t ticks;
    uint32_t carried;
    uint32_t secondTimes;  // low 16 bits: time of the low, high 16 bits: of the high
    uint32_t firstTimes;
    uint32_t flags;
};
static_assert(sizeof(Bar) == 64);
static_assert(offsetof(Bar, carried) == 48 && offsetof(Bar, flags) == 60);

// CRC-32 of zlib (reflected 0xEDB88320, initial and final 0xFFFFFFFF).
uint32_t Crc32(const void* data, size_t size);
// A non-zero byte as itself, a run of k zero bytes (1..255) as 00 k.
Bytes ZeroRunEncode(const uint8_t* data, size_t size);
// The client's bucket of a time for a period; none for periods without buckets.
std::optional<uint64_t> BucketKey(int32_t period, FILETIME t);

// Message 24: the info record of a history (symbol record, period, bar count, last bar),
// two 16-byte texts (the symbol's code and exchange) and the source.
Bytes HistorySnapshotMessage(const Symbol& s, int32_t period, uint32_t count, const Bar& last, uint32_t source);

class HistoryMaker {
public:
    HistoryMaker(const PriceModel& model, uint32_t variant) : m_model(model), m_variant(variant) {}

    struct Bucket {
        std::vector<Bar> bars;  // in time order, never empty
    };
    // The whole buckets that hold the newest `count` bars up to `now`, oldest first.
    std::vector<Bucket> Range(const Symbol& s, int32_t period, uint32_t source, uint32_t count, FILETIME now) const;
    // Every bar of the bucket that holds `t` (up to `now`).
    std::vector<Bar> BucketBars(const Symbol& s, int32_t period, uint32_t source, FILETIME t, FILETIME now) const;

private:
    class Series;
    const PriceModel& m_model;
    uint32_t m_variant;
};

} // namespace kh::qs
