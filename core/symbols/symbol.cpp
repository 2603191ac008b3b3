/*
 * Applies feed records and quotes to a symbol's state and finds symbols by id or name. Both quote
 * handlers first work out the direction against the old last prices, then let BeginQuoteLocked
 * roll the trading day, and only then overwrite the day's values. Writers hold the symbol's lock
 * exclusively and readers share it; helpers ending in Locked expect the caller to hold it. A
 * changed id or name steps an atomic stamp shared with the list, which compares stamps at the next
 * lookup and rebuilds a stale index.
 */
#include "core/symbols/symbol.h"

#include <algorithm>

#include "core/kit/helpers.h"

namespace kh {

namespace {

constexpr FILETIME kFileTimePerMinute = 60 * kFileTimePerSecond;

// Used when a day starts: its first price is both the low (low half) and the high (high half). The
// word must fit 16 bits. For 14:35 it is 14 << 8 | 35 = 0x0E23, which gives 0x0E230E23.
uint32_t BothHalves(uint32_t word)
{
    return word << 16 | word;
}

uint32_t WithLowHalf(uint32_t times, uint32_t word)
{
    return (times & 0xFFFF0000u) | word;
}

// Replaces the minute of the high and keeps that of the low.
uint32_t WithHighHalf(uint32_t times, uint32_t word)
{
    return (times & 0x0000FFFFu) | word << 16;
}

} // namespace

CSymbol::CSymbol(const QString& name) : m_name(name.left(kMaxNameLength))
{
}

QString CSymbol::GetName() const
{
    std::shared_lock g(m_lock);
    return m_name;
}

QString CSymbol::GetDescription() const
{
    std::shared_lock g(m_lock);
    return m_description;
}

// Replaces the whole record and day state, so whatever quotes had changed in them before is
// overwritten.
void CSymbol::SetFromFeed(const sSymbolInfoHead& message)
{
    std::unique_lock g(m_lock);
    const uint32_t oldId = m_record.id;
    m_record = message.record;
    // Cut before the comparison below, because m_name is held cut as well; otherwise a long name
    // sent again would count as changed each time.
    const QString name = FieldText(cp::Ansi, m_record.code).left(kMaxNameLength);
    // Only an atomic is stepped here. The list's lock comes before a symbol's in the lock order,
    // so the list must not be called while m_lock is held.
    if (oldId != m_record.id)
        IndexChanged(&sIndexStamps::ids);
    if (name != m_name) {
        // Stepped while m_lock is held exclusively: a lookup that sees the new stamp waits in
        // GetName until the new name is stored.
        IndexChanged(&sIndexStamps::names);
        SetRecalcTicket(0);
    }
    m_name = name;
    m_description = FieldText(cp::CodePage::Cp1251, m_record.description);
    m_reference1 = message.reference1;
    m_reference2 = message.reference2;
    m_day = message.day;
    m_infoReceived = true;
    m_hasDecimals = true;
    // The next quote is compared with the day the feed sent, so a quote of that same trading day
    // does not roll the reference prices just received.
    m_lastQuoteMinute = m_day.dayStart;
}

void CSymbol::SetStoredDecimals(uint32_t decimals)
{
    std::unique_lock g(m_lock);
    if (m_infoReceived)
        return;
    m_record.decimals = decimals;
    m_hasDecimals = true;
}

void CSymbol::SetOwnName(const QString& name)
{
    std::unique_lock g(m_lock);
    const QString cut = name.left(kMaxNameLength);
    if (cut != m_name) {
        IndexChanged(&sIndexStamps::names);
        SetRecalcTicket(0);
    }
    m_name = cut;
}

void CSymbol::SetOwnDescription(const QString& text)
{
    std::unique_lock g(m_lock);
    m_description = text;
}

// Leaves m_infoReceived alone; SetFromFeed is what sets it.
void CSymbol::SetOwnRecord(const sSymbolRecord& record)
{
    std::unique_lock g(m_lock);
    if (m_record.id != record.id)
        IndexChanged(&sIndexStamps::ids);
    m_record = record;
    m_hasDecimals = true;
}

void CSymbol::SetDayCount(uint32_t count)
{
    std::unique_lock g(m_lock);
    m_day.count = count;
}

void CSymbol::SetExtras(const sSymbolExtras& extras)
{
    std::unique_lock g(m_lock);
    m_extras = extras;
}

int64_t CSymbol::TradingDayLocked(FILETIME t) const
{
    return TradingDayIndex(m_record, t);
}

FILETIME CSymbol::TradingDayStartLocked(FILETIME t) const
{
    return TradingDayStart(m_record, TradingDayIndex(m_record, t));
}

int64_t CSymbol::GetTradingDay(FILETIME utcTime) const
{
    std::shared_lock g(m_lock);
    return TradingDayLocked(utcTime);
}

// Takes a time and replaces it with the start of the trading day it falls in.
void CSymbol::GetTradingDayStart(FILETIME& utcTime) const
{
    std::shared_lock g(m_lock);
    utcTime = TradingDayStartLocked(utcTime);
}

void CSymbol::TrackExtremes(float value)
{
    if (value > m_extras.highest)
        m_extras.highest = value;
    if (value < m_extras.lowest)
        m_extras.lowest = value;
}

// The low and high of the first (1) or second (2) price with the minute words they were
// reached in; true when either moved. The day state is packed: its fields are copied.
bool CSymbol::TrackDaySideLocked(int side, float p, uint32_t word)
{
    float low = side == 1 ? m_day.low1 : m_day.low2;
    float high = side == 1 ? m_day.high1 : m_day.high2;
    uint32_t times = side == 1 ? m_day.hlTimes1 : m_day.hlTimes2;
    bool moved = false;
    // Strict comparison: a price that only equals the low keeps the minute the low was first
    // reached in. With a low of 1.1000 from 09:15, another 1.1000 at 10:00 changes nothing and
    // does not count as a move. The high works the same way.
    if (p < low) {
        low = p;
        times = WithLowHalf(times, word);
        moved = true;
    }
    if (p > high) {
        high = p;
        times = WithHighHalf(times, word);
        moved = true;
    }
    if (side == 1) {
        m_day.low1 = low;
        m_day.high1 = high;
        m_day.hlTimes1 = times;
    } else {
        m_day.low2 = low;
        m_day.high2 = high;
        m_day.hlTimes2 = times;
    }
    return moved;
}

// Must run before the caller overwrites the last prices, hasQuotes or m_lastQuoteMinute: it reads
// the first two as the ended day's closing state and the third as the previous quote's minute.
// Callers store the returned minute themselves at the end.
CSymbol::sQuoteMinute CSymbol::BeginQuoteLocked(FILETIME t, uint32_t count)
{
    m_lastQuoteTime = t;
    m_lastCount = count;
    // Cuts the time down to its whole minute: 09:15:42 becomes 09:15:00.
    const FILETIME m = t - t % kFileTimePerMinute;
    // The minute of the last price is its trading day: the session is read only when the minute
    // moves on (with a thousand symbols ticking, its line is a cache miss a price).
    const bool newDay = m != m_lastQuoteMinute && TradingDayLocked(m) != TradingDayLocked(m_lastQuoteMinute);
    // The last prices of the day that ended are the new day's reference.
    if (newDay && m_day.hasQuotes) {
        m_reference1 = m_day.last1;
        m_reference2 = m_day.last2;
    }
    // Also set for the first quotes after a day state without any, where the day itself may not
    // have changed. In that case the reference prices stay as they were.
    if (newDay || !m_day.hasQuotes)
        m_day.dayStart = TradingDayStartLocked(m);
    return {m, MinuteWord(m), newDay || !m_day.hasQuotes};
}

void CSymbol::OnQuote(float p1, float p2, FILETIME t)
{
    std::unique_lock g(m_lock);
    // Compared before the last prices are overwritten below. The overall direction follows the
    // first price, and the second decides only when the first is unchanged. If the first goes from
    // 1.1000 to 1.1001 and the second from 1.1003 to 1.1002, the overall and first directions are
    // 1 and the second is 2.
    m_direction = m_direction1 = m_direction2 = 0;
    if (m_day.last1 > p1) {
        m_direction = m_direction1 = 2;
    } else if (p1 > m_day.last1) {
        m_direction = m_direction1 = 1;
    } else if (m_day.last2 > p2) {
        m_direction = 2;
    } else if (p2 > m_day.last2) {
        m_direction = 1;
    }
    // Worked out apart from the chain above, which does not reach the second price when the first
    // has moved.
    if (m_day.last2 > p2)
        m_direction2 = 2;
    else if (p2 > m_day.last2)
        m_direction2 = 1;

    const sQuoteMinute q = BeginQuoteLocked(t, 1);
    if (q.startsDay) {
        m_day.open1 = m_day.high1 = m_day.low1 = m_day.last1 = p1;
        m_day.open2 = m_day.high2 = m_day.low2 = m_day.last2 = p2;
        m_day.hlTimes1 = m_day.hlTimes2 = BothHalves(q.word);
        m_day.count = 1;
        m_day.hasQuotes = 1;
    } else {
        TrackDaySideLocked(1, p1, q.word);
        TrackDaySideLocked(2, p2, q.word);
        ++m_day.count;
        m_day.last1 = p1;
        m_day.last2 = p2;
    }
    // The long-term extremes follow the middle of the two prices, while the day's highs and lows
    // are kept for each price.
    TrackExtremes((p1 + p2) * 0.5f);
    // Only the prices of the two side records follow the quote; their other fields stay as last
    // received.
    m_bidSide.price = p1;
    m_askSide.price = p2;
    m_lastQuoteMinute = q.minute;
}

// Moves only the first price's side of the day; the second price's open, high, low and last stay
// untouched. The count grows by `n`, where OnQuote adds one.
void CSymbol::OnSinglePriceQuote(float p, uint32_t n, FILETIME t)
{
    std::unique_lock g(m_lock);
    m_direction = m_direction1 = m_direction2 = 0;
    if (m_day.last1 > p)
        m_direction = m_direction1 = 2;
    else if (p > m_day.last1)
        m_direction = m_direction1 = 1;

    const sQuoteMinute q = BeginQuoteLocked(t, n);
    if (q.startsDay) {
        // Starting a day leaves the new-high-or-low byte as it was.
        m_day.open1 = m_day.high1 = m_day.low1 = m_day.last1 = p;
        m_day.hlTimes1 = m_day.hlTimes2 = BothHalves(q.word);
        m_day.count = n;
        m_day.hasQuotes = 1;
    } else {
        m_newHighOrLow = TrackDaySideLocked(1, p, q.word) ? 1 : 0;
        m_day.count += n;
        m_day.last1 = p;
    }
    TrackExtremes(p);
    m_lastQuoteMinute = q.minute;
}

void CSymbol::SetStockBid(float price)
{
    std::unique_lock g(m_lock);
    m_stockBid = price;
}

void CSymbol::SetStockAsk(float price)
{
    std::unique_lock g(m_lock);
    m_stockAsk = price;
}

void CSymbol::SetBidSideRecord(const sTotalRecord& record)
{
    std::unique_lock g(m_lock);
    m_bidSide = record;
}

void CSymbol::SetAskSideRecord(const sTotalRecord& record)
{
    std::unique_lock g(m_lock);
    m_askSide = record;
}

// The decimals are capped at 9 while still unsigned, so a huge value in the record cannot turn
// negative in the conversion to int.
QString CSymbol::FormatLocked(float value) const
{
    return FormatNumber(value, int(std::min<uint32_t>(m_record.decimals, 9)), false);
}

QString CSymbol::GetBidText() const
{
    std::shared_lock g(m_lock);
    // Single-price symbols show the separately sent price. Zero, also its initial value, means
    // there is none and gives an empty text.
    if (IsSinglePriceKind(m_record.quoteKind))
        return m_stockBid == 0 ? QString() : FormatLocked(m_stockBid);
    return FormatLocked(m_day.last1);
}

QString CSymbol::GetAskText() const
{
    std::shared_lock g(m_lock);
    if (IsSinglePriceKind(m_record.quoteKind))
        return m_stockAsk == 0 ? QString() : FormatLocked(m_stockAsk);
    return FormatLocked(m_day.last2);
}

QString CSymbol::GetMidText() const
{
    std::shared_lock g(m_lock);
    if (IsSinglePriceKind(m_record.quoteKind))
        return FormatLocked(m_day.last1);
    return FormatLocked((m_day.last1 + m_day.last2) * 0.5f);
}

float CSymbol::HighLocked(int type) const
{
    if (!m_day.hasQuotes)
        return 0;
    if (IsSinglePriceKind(m_record.quoteKind))
        return m_day.high1;
    // Type 3 compares nothing: the high comes from the second price, and LowLocked takes the low
    // from the first. Single-price symbols have left above, so `type` does not matter for them.
    switch (type) {
    case 1: return m_day.high1;
    case 2:
    case 3: return m_day.high2;
    default: return 0;
    }
}

float CSymbol::LowLocked(int type) const
{
    if (!m_day.hasQuotes)
        return 0;
    if (IsSinglePriceKind(m_record.quoteKind))
        return m_day.low1;
    switch (type) {
    case 1:
    case 3: return m_day.low1;
    case 2: return m_day.low2;
    default: return 0;
    }
}

float CSymbol::GetHigh(int type) const
{
    std::shared_lock g(m_lock);
    return HighLocked(type);
}

float CSymbol::GetLow(int type) const
{
    std::shared_lock g(m_lock);
    return LowLocked(type);
}

QString CSymbol::GetHighText(int type) const
{
    {
        // The shared lock ends with this block, since it cannot be upgraded: asking for the
        // exclusive lock while still holding it would deadlock.
        std::shared_lock g(m_lock);
        if (!(m_day.hasQuotes && m_record.quoteKind == 0))
            return FormatLocked(HighLocked(type));
    }
    // A symbol with quotes but no kind yet is a two-price symbol from now on.
    std::unique_lock g(m_lock);
    // Tested again because another thread may have set the kind, or replaced the record, between
    // the two locks.
    if (m_day.hasQuotes && m_record.quoteKind == 0)
        m_record.quoteKind = 1;
    return FormatLocked(HighLocked(type));
}

QString CSymbol::GetLowText(int type) const
{
    std::shared_lock g(m_lock);
    return FormatLocked(LowLocked(type));
}

// 5 decimals give 0.00001; none, or more than 9, give 1.0.
double CSymbol::GetPoint() const
{
    std::shared_lock g(m_lock);
    static constexpr double kPoints[] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};
    return m_record.decimals >= 1 && m_record.decimals <= 9 ? kPoints[m_record.decimals] : 1.0;
}

float CSymbol::ChangePercentLocked() const
{
    // A zero reference would divide by zero. With a reference of 1.25 and a last price of 1.2625
    // the result is 1 percent.
    if (!m_day.hasQuotes || m_reference1 == 0)
        return 0;
    return (m_day.last1 - m_reference1) / m_reference1 * 100;
}

float CSymbol::GetChangePercent() const
{
    std::shared_lock g(m_lock);
    return ChangePercentLocked();
}

QString CSymbol::GetChangePercentText(FILETIME utcNow) const
{
    std::shared_lock g(m_lock);
    // Compared by trading day, not by calendar date, so a session running over midnight keeps
    // its change after midnight.
    if (TradingDayLocked(m_day.dayStart) != TradingDayLocked(utcNow))
        return {};
    return FormatNumber(ChangePercentLocked(), int(m_changeDecimals), false);
}

QString CSymbol::GetCountText(FILETIME utcNow) const
{
    std::shared_lock g(m_lock);
    if (!m_day.hasQuotes || TradingDayLocked(m_day.dayStart) != TradingDayLocked(utcNow))
        return {};
    return QString::number(int32_t(m_day.count));
}

// The returned copy is made while the shared lock is held, so a record or day state is never seen
// half written.
#define KH_SYMBOL_GETTER(type, name, expr) \
    type CSymbol::name() const             \
    {                                      \
        std::shared_lock g(m_lock);        \
        return expr;                       \
    }

KH_SYMBOL_GETTER(bool, IsInfoReceived, m_infoReceived)
KH_SYMBOL_GETTER(uint32_t, GetId, m_record.id)
KH_SYMBOL_GETTER(uint32_t, GetDecimals, m_record.decimals)
KH_SYMBOL_GETTER(bool, HasDecimals, m_hasDecimals)
KH_SYMBOL_GETTER(uint32_t, GetQuoteKind, m_record.quoteKind)
KH_SYMBOL_GETTER(sSymbolRecord, GetRecord, m_record)
KH_SYMBOL_GETTER(sDayState, GetDayState, m_day)
KH_SYMBOL_GETTER(sSymbolExtras, GetExtras, m_extras)
KH_SYMBOL_GETTER(float, GetHighest, m_extras.highest)
KH_SYMBOL_GETTER(float, GetLowest, m_extras.lowest)
KH_SYMBOL_GETTER(float, GetReference1, m_reference1)
KH_SYMBOL_GETTER(float, GetReference2, m_reference2)
KH_SYMBOL_GETTER(FILETIME, GetLastQuoteMinute, m_lastQuoteMinute)
KH_SYMBOL_GETTER(FILETIME, GetLastQuoteTime, m_lastQuoteTime)
KH_SYMBOL_GETTER(uint32_t, GetLastCount, m_lastCount)
KH_SYMBOL_GETTER(float, GetStockBid, m_stockBid)
KH_SYMBOL_GETTER(float, GetStockAsk, m_stockAsk)
KH_SYMBOL_GETTER(sTotalRecord, GetBidSideRecord, m_bidSide)
KH_SYMBOL_GETTER(sTotalRecord, GetAskSideRecord, m_askSide)
KH_SYMBOL_GETTER(uint8_t, GetDirection, m_direction)
KH_SYMBOL_GETTER(uint8_t, GetFirstDirection, m_direction1)
KH_SYMBOL_GETTER(uint8_t, GetSecondDirection, m_direction2)
KH_SYMBOL_GETTER(bool, IsNewHighOrLow, m_newHighOrLow != 0)
KH_SYMBOL_GETTER(uint32_t, GetChangeDecimals, m_changeDecimals)

#undef KH_SYMBOL_GETTER

CSymbolList::~CSymbolList()
{
    // The symbols go here, while the stamps they point to still exist; plain member destruction
    // would end m_stamps before m_items.
    std::lock_guard g(m_lock);
    m_items.clear();
}

CSymbol* CSymbolList::Add(std::unique_ptr<CSymbol> symbol)
{
    std::lock_guard g(m_lock);
    try {
        m_items.push_back(std::move(symbol));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    CSymbol* s = m_items.back().get();
    // Names and ids set before this link stepped no stamp; the two steps below account for them.
    s->LinkIndexes(&m_stamps);
    m_stamps.ids.fetch_add(1, std::memory_order_acq_rel);
    // With stamp and index both at 5, this gives 6, and 5 + 1 == 6 shows the index was current.
    // Had a rename already moved the stamp to 6, this would give 7, and the index waits for
    // FindByName to rebuild it.
    const uint32_t stamp = m_stamps.names.fetch_add(1, std::memory_order_acq_rel) + 1;
    // A current name index takes the newcomer at once: adding many symbols stays linear.
    if (m_byNameStamp + 1 == stamp) {
        m_byName.try_emplace(s->GetName(), s);
        m_byNameStamp = stamp;
    }
    return s;
}

// The lock is taken again inside the other overload, which a recursive mutex allows. Holding it
// throughout makes the returned count the one right after this symbol joined.
int CSymbolList::Add(CSymbol* symbol)
{
    std::lock_guard g(m_lock);
    return Add(std::unique_ptr<CSymbol>(symbol)) ? int(m_items.size()) : 0;
}

int CSymbolList::GetCount() const
{
    std::lock_guard g(m_lock);
    return int(m_items.size());
}

CSymbol* CSymbolList::GetAt(int index) const
{
    std::lock_guard g(m_lock);
    return index >= 0 && size_t(index) < m_items.size() ? m_items[size_t(index)].get() : nullptr;
}

CSymbol* CSymbolList::FindById(uint32_t id) const
{
    if (id == 0)
        return nullptr;
    std::lock_guard g(m_lock);
    // The stamp is read before the ids are collected. An id that changes during the rebuild steps
    // it further, so the next lookup rebuilds again. The index starts at stamp 0 and the list at
    // 1, so the first lookup builds it.
    if (const uint32_t stamp = m_stamps.ids.load(std::memory_order_acquire); stamp != m_byIdStamp) {
        m_byIdStamp = stamp;
        m_byId.Clear();
        for (const auto& s : m_items)
            m_byId.Add(s->GetId(), s.get());
        // Of two symbols with one id the first in the list is found, as before.
        m_byId.Build();
    }
    return m_byId.First(id);
}

CSymbol* CSymbolList::FindByName(const QString& name) const
{
    std::lock_guard g(m_lock);
    if (const uint32_t stamp = m_stamps.names.load(std::memory_order_acquire); stamp != m_byNameStamp) {
        m_byNameStamp = stamp;
        m_byName.clear();
        for (const auto& s : m_items)
            m_byName.try_emplace(s->GetName(), s.get());
    }
    // Stored names are cut to kMaxNameLength, so a longer `name` finds nothing.
    const auto it = m_byName.find(name);
    return it != m_byName.end() ? it->second : nullptr;
}

// The size is read again on each pass, so symbols added by `fn` are visited too. Other threads'
// lookups wait until the whole walk is done.
void CSymbolList::ForEach(const std::function<void(CSymbol&)>& fn) const
{
    std::lock_guard g(m_lock);
    // By index: the lock is re-entrant, so `fn` may add a symbol.
    for (size_t i = 0; i < m_items.size(); ++i)
        fn(*m_items[i]);
}

} // namespace kh
