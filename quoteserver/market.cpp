/*
 * Computes prices from hashes and turns them into symbol, quote, trade and ticker messages.
 * PriceModel is a pure function of seed, symbol, source and time, and SampleRange and
 * SymbolInfoMessage read the past from it. LiveSymbol takes its starting price from that curve,
 * then moves on its own random walk, so live prices drift away from the curve. Its minute table is
 * filled from the curve by StartMinutes and afterwards by events; EntersNewMinute has to see a
 * time before the event for that time is generated.
 */
#include "quoteserver/market.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kh::qs {

// The arguments are not interchangeable, so nested calls build keys in which the order counts.
// Overflow wraps and is intended; changing a constant changes every price derived from a seed.
uint64_t Mix(uint64_t a, uint64_t b)
{
    // splitmix64 over the combination: cheap, well spread, the same on every host.
    uint64_t z = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

namespace {

double Unit(uint64_t h)  // [-1, 1]
{
    // The shift leaves 53 bits, which a double holds exactly. A hash of 0 gives -1, and one with
    // only the top bit set gives 2^52 / 2^52 - 1 = 0.
    return double(h >> 11) / double(1ull << 52) - 1.0;
}

} // namespace

double PriceModel::Price(const Symbol& s, uint32_t source, FILETIME t) const
{
    // Value noise on nine time scales, from ten seconds to two years. Between two knots the
    // curve is straight, so the finest scale is as short as the shortest bar: with a quarter
    // hour the closes of the 5-minute bars of a quarter lay on one line.
    static constexpr double kScale[] = {10, 60, 300, 900, 4 * 3600, 2 * 86400, 14 * 86400, 90 * 86400, 730 * 86400};
    static constexpr double kAmplitude[] = {0.0001, 0.0003, 0.0006, 0.0015, 0.004, 0.012, 0.03, 0.08, 0.2};
    // Fractions of a second are dropped, so all times within one second have the same price.
    const double seconds = double(t / kFileTimePerSecond);
    const uint64_t key = Mix(Mix(m_seed, s.id), source);
    double x = 0;
    for (size_t j = 0; j < std::size(kScale); ++j) {
        const double u = seconds / kScale[j];
        const double k = std::floor(u);
        const double f = u - k;
        const uint64_t kj = Mix(key, j);
        // Knot values are hashed from scale and knot number. At second 25 on the 10-second scale u
        // is 2.5, halfway between knots 2 and 3; knot 3 is then the left end of the next stretch,
        // which is why the curve has no jumps.
        const double a = Unit(Mix(kj, uint64_t(int64_t(k))));
        const double b = Unit(Mix(kj, uint64_t(int64_t(k) + 1)));
        x += kAmplitude[j] * s.volatility * (a + (b - a) * f);
    }
    // A continuous contract (source 1..4) sits a little above the plain series.
    return s.basePrice * std::exp(x) * (1.0 + 0.002 * double(source));
}

int64_t PriceModel::Ticks(const Symbol& s, uint32_t source, FILETIME t) const
{
    return std::max<int64_t>(1, std::llround(Price(s, source, t) / s.Point()));
}

float ToPrice(const Symbol& s, int64_t ticks)
{
    return float(double(ticks) / std::pow(10.0, double(s.decimals)));
}

uint32_t TimeWord(FILETIME t)
{
    // 14:05 becomes 14 * 256 + 5 = 3589.
    const uint32_t m = MinuteOfDay(t);
    return (m / 60) << 8 | (m % 60);
}

int WeekDay(int64_t dayNumber)
{
    return int((dayNumber + 1) % 7);  // 1601-01-01 was a Monday
}

FILETIME TradingDayStart(const TradingSession& s, FILETIME t)
{
    const uint32_t start = s.startHour * 60u + s.startMinute;
    int64_t d = DayNumber(t);
    // Only a wrapping session steps back a day. For one that starts at 09:00 and does not wrap, a
    // time of 08:00 yields 09:00 the same day, which is later than t.
    if (s.Wraps() && MinuteOfDay(t) < start)
        --d;
    return FILETIME(d) * kFileTimePerDay + FILETIME(start) * 60 * kFileTimePerSecond;
}

bool InSession(const TradingSession& s, FILETIME t)
{
    const uint32_t start = s.startHour * 60u + s.startMinute;
    const uint32_t end = s.endHour * 60u + s.endMinute;
    const uint32_t hm = MinuteOfDay(t);
    const int w = WeekDay(DayNumber(t));
    if (start < end)
        return s.days[w] && hm >= start && hm <= end;
    if (s.days[w] && hm >= start)
        return true;
    // After midnight the session belongs to the day it began on, so yesterday's flag counts; (w +
    // 6) % 7 turns Sunday 0 into Saturday 6. With 22:00 to 05:00 and only Monday set, Tuesday
    // 05:00 is still in session.
    return s.days[(w + 6) % 7] && hm <= end;
}

SampledRange SampleRange(const PriceModel& model, const Symbol& s, uint32_t source, FILETIME start, FILETIME end,
                         int samples)
{
    SampledRange r;
    r.highAt = r.lowAt = start;
    for (int i = 0; i <= samples; ++i) {
        // The integer division drops a remainder, so the last sample is priced at `end` itself.
        // `samples` must be above 0 and `end` not before `start`.
        const FILETIME t = start + (end - start) / FILETIME(samples) * FILETIME(i);
        const int64_t p = model.Ticks(s, source, i == samples ? end : t);
        if (i == 0)
            r.open = r.high = r.low = p;
        // Strict comparisons keep the earliest time when the same extreme comes again.
        if (p > r.high) {
            r.high = p;
            r.highAt = t;
        }
        if (p < r.low) {
            r.low = p;
            r.lowAt = t;
        }
        r.close = p;
    }
    return r;
}

Bytes SymbolInfoMessage(const Symbol& s, const PriceModel& model, FILETIME now)
{
    // Before the opening of a session that does not wrap, the day start lies ahead of `now`; the
    // limit gives an empty range at `now` instead of a reversed one.
    const FILETIME dayStart = std::min(TradingDayStart(s.session, now), now);
    const bool twoPrices = s.kind == 1;
    const int64_t spread = twoPrices ? s.spread : 0;
    // The day so far, sampled along the price curve.
    const SampledRange day = SampleRange(model, s, 0, dayStart, now, 48);
    const int64_t open = day.open, high = day.high, low = day.low, last = day.close;
    const FILETIME highAt = day.highAt, lowAt = day.lowAt;
    const int64_t reference = model.Ticks(s, 0, dayStart - 60 * kFileTimePerSecond);
    // Hashed from the trading day, not from `now`, so the values drawn from it stay the same
    // between requests on one day.
    const uint64_t h = Mix(model.Seed(), s.id ^ (uint64_t(DayNumber(dayStart)) << 20));
    const uint32_t times = TimeWord(highAt) << 16 | TimeWord(lowAt);

    Frame f(5);
    RecordWriter& w = f.W();
    const auto record = s.Record();
    w.Bytes(record.data(), record.size());
    w.F32(ToPrice(s, reference)).F32(twoPrices ? ToPrice(s, reference + spread) : 0.0f);
    w.U64(dayStart);
    w.F32(ToPrice(s, open)).F32(ToPrice(s, high)).F32(ToPrice(s, low)).F32(ToPrice(s, last));
    if (twoPrices)
        w.F32(ToPrice(s, open + spread)).F32(ToPrice(s, high + spread)).F32(ToPrice(s, low + spread)).F32(ToPrice(s, last + spread));
    else
        w.Zeros(16);
    w.U32(100 + uint32_t(h % 5000));  // day count
    w.U32(0);
    // Read by the tickers as the last trade size (f32).
    const float lastSize = twoPrices ? 0.0f : float(1 + h % 100);
    uint32_t lastSizeBits;
    // The bits of the float are copied unchanged; a numeric conversion to an integer would send a
    // different pattern.
    std::memcpy(&lastSizeBits, &lastSize, 4);
    w.U32(lastSizeBits);
    w.U32(twoPrices ? times : 0).U32(times);
    w.U32(1);  // has quotes today
    // Highest and lowest price: the day's extremes of the mid price.
    w.F32(float(ToPrice(s, high) + (twoPrices ? ToPrice(s, spread) / 2 : 0.0f)));
    w.F32(float(ToPrice(s, low) + (twoPrices ? ToPrice(s, spread) / 2 : 0.0f)));
    // Counts on 432 bytes being written so far, 80 of them after the record. Both branches of the
    // ask prices write 16 bytes to keep that true; a field added above must come off this padding.
    w.Zeros(1216 - 432);
    return f.Finish();
}

// Keeps a pointer to the symbol, which must outlive this object. The same seed and id start the
// same random sequence.
LiveSymbol::LiveSymbol(const Symbol& s, const PriceModel& model, FILETIME now)
    : m_symbol(&s), m_rng(Mix(model.Seed(), s.id)), m_ticks(model.Ticks(s, 0, now))
{
}

void LiveSymbol::Step()
{
    // The step is uniform over -k..k and follows the price: 50000 ticks at volatility 1 give k =
    // 10.
    const int64_t k = std::max<int64_t>(1, std::llround(double(m_ticks) * 0.0002 * m_symbol->volatility));
    const int64_t delta = int64_t(m_rng() % uint64_t(2 * k + 1)) - k;
    m_ticks = std::max<int64_t>(1, m_ticks + delta);
}

void LiveSymbol::NextQuote(FILETIME t, bool packed, Bytes& out)
{
    const Symbol& s = *m_symbol;
    Step();
    const int64_t spread = s.spread + (m_rng() % 4 == 0 ? 1 : 0);
    Bytes frame;
    // The packed form holds seconds since its own epoch, so an earlier time would wrap around in
    // the subtraction. Such times, and values that do not fit, use the full quote.
    if (packed && PackedQuoteFits(m_ticks, spread, s.decimals) && t / kFileTimePerSecond >= kPackedEpochSeconds)
        frame = PackedQuoteMessage(s.id, uint32_t(m_ticks), uint32_t(spread), s.decimals,
                                   uint32_t(t / kFileTimePerSecond - kPackedEpochSeconds));
    else
        frame = QuoteMessage(s.id, ToPrice(s, m_ticks), ToPrice(s, m_ticks + spread), t);
    out.insert(out.end(), frame.begin(), frame.end());
    NoteLast(t, MidPrice(ToPrice(s, m_ticks), ToPrice(s, m_ticks + spread)));
}

void LiveSymbol::NoteLast(FILETIME t, float price)
{
    // A price from another day than m_day is dropped, so EntersNewMinute must have moved the day
    // on first.
    if (m_tracking && DayNumber(t) == m_day)
        m_minutes[MinuteOfDay(t)] = price;
}

void LiveSymbol::StartMinutes(const PriceModel& model, FILETIME now)
{
    const Symbol& s = *m_symbol;
    m_tracking = true;
    m_day = DayNumber(now);
    m_minute = MinuteOfDay(now);
    m_minutes.fill(0);
    const FILETIME dayStart = FILETIME(m_day) * kFileTimePerDay;
    constexpr FILETIME kMinute = 60 * kFileTimePerSecond;
    for (uint32_t m = 0; m <= m_minute; ++m) {
        const FILETIME start = dayStart + m * kMinute;
        // Minutes outside the session stay 0.
        if (!InSession(s.session, start))
            continue;
        // A past minute closes at its last second; the current one stands at `now`.
        const int64_t p = model.Ticks(s, 0, m == m_minute ? now : start + kMinute - kFileTimePerSecond);
        m_minutes[m] = s.kind == 1 ? MidPrice(ToPrice(s, p), ToPrice(s, p + s.spread)) : ToPrice(s, p);
    }
}

bool LiveSymbol::EntersNewMinute(FILETIME t)
{
    const int64_t day = DayNumber(t);
    const uint32_t minute = MinuteOfDay(t);
    if (day == m_day && minute == m_minute)
        return false;
    // Must run before m_day is overwritten, or yesterday's prices would remain in the new day's
    // record.
    if (day != m_day)
        m_minutes.fill(0);
    m_day = day;
    m_minute = minute;
    return true;
}

Bytes LiveSymbol::TickerRecord() const
{
    Frame f(63);
    f.W().U32(m_symbol->id);
    for (float v : m_minutes)
        f.W().F32(v);
    return f.Finish();
}

void LiveSymbol::NextEvent(FILETIME t, Bytes& out)
{
    const Symbol& s = *m_symbol;
    if (s.kind == 1) {
        NextQuote(t, m_rng() % 2 == 0, out);
        return;
    }
    auto volume = [&] {
        const uint32_t v = 1 + uint32_t(m_rng() % 100);
        return m_rng() % 2 ? v | 0x80000000u : v;  // bit 31: the trade's side
    };
    // Of 20 outcomes, 10 are a single trade, 3 a batch of trades, 3 a bare bid or ask price and 4
    // a bid or ask with further fields. Only the trades move the walk and feed the minute table.
    const uint32_t r = uint32_t(m_rng() % 20);
    Bytes frame;
    if (r < 10) {
        Step();
        Frame f(8);
        f.W().U32(s.id).F32(ToPrice(s, m_ticks)).U32(volume()).U64(t);
        frame = f.Finish();
        NoteLast(t, ToPrice(s, m_ticks));
    } else if (r < 13) {
        const uint32_t n = 1 + uint32_t(m_rng() % 8);
        // The message number carries the trade count, 71 for one up to 78 for eight; no count is
        // written in the payload.
        Frame f(uint16_t(70 + n));
        f.W().U32(s.id).U64(t);
        for (uint32_t i = 0; i < n; ++i) {
            Step();
            f.W().F32(ToPrice(s, m_ticks)).U32(volume());
        }
        frame = f.Finish();
        NoteLast(t, ToPrice(s, m_ticks));
    } else if (r < 16) {
        const bool bid = r != 15;
        Frame f(bid ? 64 : 65);
        // A spread as large as the price would take the bid to 0 or below, so it is held at one
        // tick.
        f.W().U32(s.id).F32(ToPrice(s, bid ? std::max<int64_t>(1, m_ticks - s.spread) : m_ticks + s.spread));
        frame = f.Finish();
    } else {
        const bool bid = r < 18;
        Frame f(bid ? 100 : 101);
        f.W().U32(s.id).F32(ToPrice(s, bid ? std::max<int64_t>(1, m_ticks - s.spread) : m_ticks + s.spread));
        // No last size: the client keeps the bar's open interest where this value would go.
        f.W().U32(0).U32(200 + uint32_t(m_rng() % 800)).I32(0);
        frame = f.Finish();
    }
    out.insert(out.end(), frame.begin(), frame.end());
}

} // namespace kh::qs
