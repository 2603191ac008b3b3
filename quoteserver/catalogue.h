#pragma once
// The demo market's catalogue: exchanges and symbols, fixed and deterministic.

#include "platform/record.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kh::qs {

struct Exchange {
    uint32_t id = 0;
    std::string shortName;   // CP1251 bytes (ASCII here, so parents can name it in ANSI)
    std::string name;        // CP1251 bytes
    uint32_t parentId = 0;
    std::string parentName;  // ANSI bytes; the parent's short name
};

struct TradingSession {
    uint16_t startHour = 0, startMinute = 0, endHour = 23, endMinute = 59;
    std::array<uint8_t, 7> days{};  // Sunday first
    // Start later than end wraps midnight; equal start and end does not.
    bool Wraps() const { return startHour * 60 + startMinute > endHour * 60 + endMinute; }
};

struct Symbol {
    uint32_t id = 0;
    std::string code;        // ANSI bytes
    uint32_t decimals = 0;
    std::string exchange;    // CP1251 bytes, an exchange's short name
    uint32_t kind = 1;       // 1 bid/ask; 2..4 single price
    std::string description; // CP1251 bytes
    TradingSession session;
    std::string isin, wkn;   // ANSI, at most 12 bytes each
    uint32_t subscribed = 1;
    double basePrice = 1;
    uint32_t spread = 1;     // in units of the last decimal
    double volatility = 1;   // scales the price noise

    double Point() const;
    // The 352-byte symbol record as sent in messages 5 and 43.
    std::array<uint8_t, 352> Record() const;
};

struct KH_PACKED SymbolRecordWire {
    uint32_t id;
    char code[32];
    uint32_t decimals;
    char exchange[32];
    uint32_t unused72;
    uint32_t kind;
    char description[256];
    uint16_t startHour, startMinute, endHour, endMinute;
    uint8_t days[7];
    uint8_t unused351;
};
static_assert(sizeof(SymbolRecordWire) == 352);
static_assert(offsetof(SymbolRecordWire, kind) == 76);
static_assert(offsetof(SymbolRecordWire, startHour) == 336);

class Catalogue {
public:
    // symbolCount < 0: the base set; otherwise exactly that many symbols (the base set cut, or
    // extended with generated over-the-counter shares).
    explicit Catalogue(int symbolCount = -1);

    const std::vector<Exchange>& Exchanges() const { return m_exchanges; }
    const std::vector<Symbol>& Symbols() const { return m_symbols; }
    const Symbol* FindByCode(std::string_view code) const;
    const Symbol* FindById(uint32_t id) const;

    uint32_t ExchangeStamp() const { return m_exchangeStamp; }
    uint32_t SymbolStampA() const { return m_stampA; }
    uint32_t SymbolStampB() const { return m_stampB; }

    static constexpr uint32_t kFirstSymbolId = 1001;
    static constexpr int kBaseSymbolCount = 40;

private:
    std::vector<Exchange> m_exchanges;
    std::vector<Symbol> m_symbols;
    uint32_t m_exchangeStamp = 0, m_stampA = 0, m_stampB = 0;
};

} // namespace kh::qs
