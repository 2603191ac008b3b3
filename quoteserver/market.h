#pragma once
// Prices of the demo market: a stateless price curve per symbol (histories and the day state
// of message 5 read it at any time) and a seeded random walk for live prices from it.

#include "quoteserver/catalogue.h"
#include "quoteserver/wire.h"

#include <array>
#include <cstdint>
#include <random>

namespace kh::qs {

uint64_t Mix(uint64_t a, uint64_t b);

class PriceModel {
public:
    explicit PriceModel(uint64_t seed) : m_seed(seed) {}
    uint64_t Seed() const { return m_seed; }
    // The symbol's price at time t, not yet rounded to its decimals; a continuous curve of
    // several time scales, the same for every call.
    double Price(const Symbol& s, uint32_t source, FILETIME t) const;
    // Rounded to the symbol's decimals, in units of its last decimal (at least 1).
    int64_t Ticks(const Symbol& s, uint32_t source, FILETIME t) const;

private:
    uint64_t m_seed;
};

// Open, high, low and close of the curve over [start, end], sampled at `samples` + 1 evenly
// spaced times (the last at `end`), with the times of the high and the low.
struct SampledRange {
    int64_t open = 0, high = 0, low = 0, close = 0;
    FILETIME highAt = 0, lowAt = 0;
};
SampledRange SampleRange(const PriceModel& model, const Symbol& s, uint32_t source, FILETIME start, FILETIME end,
                         int samples);

// Whole UTC days since 1601-01-01 and the time of day.
inline int64_t DayNumber(FILETIME t) { return int64_t(t / kFileTimePerDay); }
inline uint32_t MinuteOfDay(FILETIME t) { return uint32_t(t % kFileTimePerDay / (60 * kFileTimePerSecond)); }
// (hour << 8) | minute of a UTC time.
uint32_t TimeWord(FILETIME t);
// 0 = Sunday.
int WeekDay(int64_t dayNumber);
// The start of the trading day that holds t (a time before a wrapping session's start
// belongs to the day before).
FILETIME TradingDayStart(const TradingSession& s, FILETIME t);
// The session rule of the symbol catalogue, end minute included.
bool InSession(const TradingSession& s, FILETIME t);

float ToPrice(const Symbol& s, int64_t ticks);

// Message 5: the symbol record and the day state at `now`.
Bytes SymbolInfoMessage(const Symbol& s, const PriceModel& model, FILETIME now);

// Live prices of one subscribed symbol. The walk starts at the curve's price at `now` and
// draws from its own generator, so each symbol's sequence is independent of the others.
class LiveSymbol {
public:
    LiveSymbol(const Symbol& s, const PriceModel& model, FILETIME now);
    const Symbol& Sym() const { return *m_symbol; }
    // Appends one price event (one frame) for time t to `out`.
    void NextEvent(FILETIME t, Bytes& out);
    // Quotes only (messages 2 and 60 alternating), for --blast.
    void NextQuote(FILETIME t, bool packed, Bytes& out);

    // Minute values of the UTC day for the ticker record (message 63): the price curve up to
    // `now` for the minutes in session, then the last live price of every minute with events.
    // Tracking starts here; the events only feed it afterwards.
    void StartMinutes(const PriceModel& model, FILETIME now);
    // True when an event at t opens another minute than the last one (a new day clears the
    // values). Only meaningful once tracking started.
    bool EntersNewMinute(FILETIME t);
    Bytes TickerRecord() const;

private:
    void Step();
    // The price the ticker shows: the mid of a quote, the price of a trade.
    void NoteLast(FILETIME t, float price);

    const Symbol* m_symbol;
    std::mt19937_64 m_rng;
    int64_t m_ticks;

    bool m_tracking = false;
    int64_t m_day = -1;
    uint32_t m_minute = 0;
    std::array<float, 1440> m_minutes{};
};

// The price a ticker computes from a quote: bid and ask added in single precision, halved.
inline float MidPrice(float bid, float ask) { return (bid + ask) * 0.5f; }

} // namespace kh::qs
