/*
 * Turns a few readable fields into the fixed-layout symbol record the server sends, and calendar
 * fields into file times. SymbolDef's defaults describe a usable symbol, so a test names just the
 * fields it cares about and passes the result to MakeRecord.
 */
#pragma once
// Builders of server records for the catalogue tests.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "tests/support/temp_env.h"
#include "core/symbols/symbolrecord.h"
#include "platform/filetime.h"

namespace kh::test {

// Text as long as the field fills it with no terminating zero, and longer text is cut; shorter
// text is followed by zeros.
inline void PutBytes(char* field, size_t width, std::string_view bytes)
{
    std::memset(field, 0, width);
    if (!bytes.empty())
        std::memcpy(field, bytes.data(), std::min(bytes.size(), width));
}

struct SymbolDef {
    uint32_t id = 1;
    std::string_view code = "EURUSD";
    uint32_t decimals = 4;
    std::string_view exchange = "FX";
    uint32_t kind = 1;
    std::string_view description = "Euro / US Dollar";
    uint16_t start[2] = {0, 0};
    uint16_t end[2] = {23, 59};
    uint8_t days[7] = {0, 1, 1, 1, 1, 1, 0};
};

inline sSymbolRecord MakeRecord(const SymbolDef& s)
{
    sSymbolRecord r{};
    r.id = s.id;
    PutBytes(r.code, sizeof r.code, s.code);
    r.decimals = s.decimals;
    PutBytes(r.exchange, sizeof r.exchange, s.exchange);
    r.quoteKind = s.kind;
    PutBytes(r.description, sizeof r.description, s.description);
    r.startHour = s.start[0];
    r.startMinute = s.start[1];
    r.endHour = s.end[0];
    r.endMinute = s.end[1];
    std::memcpy(r.tradingDays, s.days, 7);
    return r;
}

// A UTC time from calendar fields.
inline FILETIME Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return UtcTime(y, mo, d, h, mi, s);
}

inline int64_t DayNumber(FILETIME t)
{
    // Integer division drops the time of day, so two times on one UTC day give the same number.
    return int64_t(t / kFileTimePerDay);
}

} // namespace kh::test
