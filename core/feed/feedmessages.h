#pragma once
// The received messages of the data-feed protocol as typed records: for each message type the
// least payload it has and a decoder that checks the rest (counts and lengths from the payload)
// and gives the record its handler takes. The dispatcher's table (feeddispatch.cpp) joins each
// type to its decoder and handler; a new message type is one decoder here and one table line there.
//
// Records that point into the payload are valid while the message is dispatched.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "core/feed/feedproto.h"
#include "core/feed/feedrecords.h"
#include "core/login/login.h"

namespace kh::feed {

using Payload = std::span<const uint8_t>;

// A message that carries nothing the client reads (4, 18, 19, 82).
struct sNoFields {};
// One 32-bit value (11, 16, 17).
struct sWord {
    uint32_t value;
};
// Two (14, 15).
struct sWordPair {
    uint32_t a, b;
};
// 1: the time stamp the client sent.
struct sServerTime {
    FILETIME sent;
};
// 5, 35, 62: the payload, handed on whole.
struct sRaw {
    const uint8_t* data;
    size_t size;
};
// 6: NUL-terminated UTF-16; without its NUL the text ends with the payload.
struct sUpdateText {
    QString text;
};
// 60: none when the packed value is negative.
struct sPackedQuote {
    std::optional<sQuoteRecord> quote;
};
// 64, 65.
struct sStockPrice {
    uint32_t id;
    float price;
};
// 24.
struct sHistorySnapshot {
    const uint8_t* info;  // the 424-byte info record
    QString text1, text2;
    uint32_t source;
};
// 29.
struct sHistoryBlock {
    const uint8_t* data;
    size_t size;
    uint32_t source;
};
// 37.
struct sNewsHeadline {
    uint32_t id;
    const uint8_t* record;  // 296 bytes
};
// 42: ten exchange slots, then `count` parent records.
struct sExchangePage {
    uint32_t first, count;
    const uint8_t* exchanges;
    const uint8_t* groups;
};
// 43: a hundred entry slots, then `count` code slots.
struct sSymbolPage {
    uint32_t first, count;
    const uint8_t* entries;
    const uint8_t* codes;
};
// 49.
struct sNewsBody {
    uint32_t id, size;
    const uint8_t* text;
};
// 44, copied out of the payload.
struct sUpdateManifest {
    std::vector<sUpdateFileRecord> files;
};
// 7: the head, and its `length` data bytes within the payload.
struct sUpdatePart {
    sUpdatePartHead head;
    const uint8_t* data;
};
// 52, copied out of the payload.
struct sServerList {
    uint32_t current;
    std::vector<sServerRecord> servers;
};
// 63.
struct sTickerRecord {
    uint32_t id;
    const uint8_t* values;  // 1440 f32
};
// 84: the profile header read; its levels are the store's to check.
struct sDayProfile {
    QString symbol;
    float value;
    sRaw payload;
};
// 85: the footprint header read; its bars are the store's to check.
struct sRecorderData {
    QString symbol;
    uint32_t period;
    float value;
    uint32_t filter;
    sRaw payload;
};

// Decoders: none when the payload does not hold what the record needs. Each is called only
// with at least the type's least payload (see MinPayload).
std::optional<sNoFields> DecodeNoFields(uint16_t type, Payload p);
std::optional<sWord> DecodeWord(uint16_t type, Payload p);
std::optional<sWordPair> DecodeWordPair(uint16_t type, Payload p);
std::optional<sServerTime> DecodeServerTime(uint16_t type, Payload p);
std::optional<sRaw> DecodeRaw(uint16_t type, Payload p);
std::optional<sUpdateText> DecodeUpdateText(uint16_t type, Payload p);
std::optional<sQuoteRecord> DecodeQuote(uint16_t type, Payload p);
std::optional<sPackedQuote> DecodePackedQuote(uint16_t type, Payload p);
std::optional<sTradeRecord> DecodeTrade(uint16_t type, Payload p);
std::optional<sTradeBatch> DecodeTradeBatch(uint16_t type, Payload p);
std::optional<sTotalRecord> DecodeTotal(uint16_t type, Payload p);
std::optional<sStockPrice> DecodeStockPrice(uint16_t type, Payload p);
std::optional<sHistorySnapshot> DecodeHistorySnapshot(uint16_t type, Payload p);
std::optional<sHistoryBlock> DecodeHistoryBlock(uint16_t type, Payload p);
std::optional<sDemoAccount> DecodeDemoAccount(uint16_t type, Payload p);
std::optional<sNewsHeadline> DecodeNewsHeadline(uint16_t type, Payload p);
std::optional<sExchangePage> DecodeExchangePage(uint16_t type, Payload p);
std::optional<sSymbolPage> DecodeSymbolPage(uint16_t type, Payload p);
std::optional<sNewsBody> DecodeNewsBody(uint16_t type, Payload p);
std::optional<sServerList> DecodeServerList(uint16_t type, Payload p);
std::optional<sUpdateManifest> DecodeUpdateManifest(uint16_t type, Payload p);
std::optional<sUpdatePart> DecodeUpdatePart(uint16_t type, Payload p);
std::optional<sTickerRecord> DecodeTickerRecord(uint16_t type, Payload p);
std::optional<sDayProfile> DecodeDayProfile(uint16_t type, Payload p);
std::optional<sRecorderData> DecodeRecorderData(uint16_t type, Payload p);

} // namespace kh::feed
