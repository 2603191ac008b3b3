#pragma once
// The data-feed protocol without a socket: request encoders, the unpacking of packed quotes
// and trade batches, and the size check every received message passes before a handler
// reads it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "core/feed/feedrecords.h"
#include "core/login/login.h"

namespace kh::feed {

using Bytes = std::vector<uint8_t>;

// Requests: each a complete frame (u16 length of the rest, u16 type, fields, trailing u32 0).
Bytes EncodeTimeStamp(FILETIME now, uint32_t latencyMs);
Bytes EncodeSubscribeSymbol(const QString& name);
Bytes EncodeExchangesRequest(int32_t stamp);
Bytes EncodeHistoryRequest(uint32_t period, uint32_t barCount, const QString& symbol);
Bytes EncodeHistoryNext(std::span<const uint8_t, kHistoryHeadSize> head, uint32_t source);
Bytes EncodeRegistration(std::span<const uint8_t, kRegistrationFormSize> form);
Bytes EncodeSymbolsRequest();
Bytes EncodeUpdateRequest(uint32_t bytesPresent, uint32_t crc, const QString& fileName);
Bytes EncodeNewsBodyRequest(uint32_t newsId);
Bytes EncodeServerListRequest(uint16_t languageId);
Bytes EncodeLogin(const sLoginInfo& login, uint32_t lastNewsId);
Bytes EncodeHistoryRequestEx(uint32_t period, const QString& symbol, uint32_t source);
Bytes EncodeRecorderSubscribe(const QString& symbol, float value);
Bytes EncodeRecorderRequest(const QString& symbol, uint32_t a, float b, FILETIME lastPoint, uint32_t e);
Bytes EncodeUnsubscribeSymbol(const QString& name);

// Seconds from 1601-01-01 to 2005-09-25 00:00:00 UTC, the epoch of packed quotes.
inline constexpr int64_t kPackedQuoteEpochSeconds = 12'772'080'000ll;

// Message 60 (12 bytes) as a type-2 record; none for a negative packed value.
std::optional<sQuoteRecord> UnpackQuote(const uint8_t* payload);

// Messages 71..78: the n = type - 70 trades sharing the id and time, held in place (a batch
// comes with most prices: it allocates nothing).
struct sTradeBatch {
    std::array<sTradeRecord, 8> trades{};
    size_t count = 0;
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const sTradeRecord& operator[](size_t i) const { return trades[i]; }
};
// Empty when the type is none of them or the payload is shorter than its trades.
sTradeBatch UnpackTradeBatch(uint16_t type, const uint8_t* payload, size_t size);

// Whether a message of `type` with this payload holds every byte its handler reads, counts
// and lengths from the payload included. Unknown types pass (they are ignored anyway). The
// dispatcher's table decides (feeddispatch.cpp).
bool PayloadFits(uint16_t type, const uint8_t* payload, size_t size);

// A fixed single-byte field of `width` bytes as the wire carries it: the name converted to
// the ANSI code page and cut at `width` bytes, NUL-padded.
void PutAnsiName(std::vector<uint8_t>& out, const QString& name, size_t width);

} // namespace kh::feed
