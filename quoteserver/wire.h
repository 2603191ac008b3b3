#pragma once
// Frames and message records the server sends. Every builder returns one whole frame:
// u16 N (type + payload), u16 type, payload; N is never 0.

#include "platform/codepage.h"
#include "platform/filetime.h"
#include "platform/record.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kh::qs {

using Bytes = std::vector<uint8_t>;

class Frame {
public:
    explicit Frame(uint16_t type) { m_w.U16(0).U16(type); }
    RecordWriter& W() { return m_w; }
    // Fixes the length prefix. A payload over 65533 bytes is a programming error.
    Bytes Finish();

private:
    RecordWriter m_w;
};

// A fixed-width single-byte text field: at most width - 1 bytes, NUL-padded.
void PutText(RecordWriter& w, std::string_view bytes, size_t width);

Bytes EmptyMessage(uint16_t type);
Bytes ServerTimeMessage(FILETIME echoed);                       // 1
Bytes LoginAcceptedMessage(uint32_t flags);                     // 16
Bytes LoginRefusedMessage(uint32_t quiet);                      // 17
struct ServerEntry;
Bytes ServerListMessage(const std::vector<ServerEntry>& servers, uint32_t current);  // 52
Bytes QuoteMessage(uint32_t id, float bid, float ask, FILETIME t);                     // 2
// Message 60; base and spread in units of the last decimal. The caller checks that
// the packed value fits a non-negative i32 (see PackedQuoteFits).
Bytes PackedQuoteMessage(uint32_t id, uint32_t base, uint32_t spread, uint32_t decimals, uint32_t seconds);
// Message 62, 4104 bytes: u32 number, u32 0, the ANSI text NUL-padded to 4096 bytes.
Bytes SystemMessageFrame(uint32_t number, std::string_view ansiText);
bool PackedQuoteFits(int64_t base, int64_t spread, uint32_t decimals);
// Seconds since 2005-09-25 00:00:00 UTC, the epoch of message 60.
inline constexpr uint64_t kPackedEpochSeconds = 12'772'080'000ull;

} // namespace kh::qs
