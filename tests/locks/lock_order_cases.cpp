// Cases for lock_order_test.py: each KH_CASE_* block is compiled alone (syntax only) with the
// lock analysis of the annotated libraries. The good orders must compile; each wrong order or
// unguarded access must be refused with the analysis' own message.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <QFont>
#include <QString>

// What the headers below build on, with its own access kept.
#include "chart/model/gdi.h"
#include "indicators/kit/kitindicator.h"
#include "shell/services/records.h"

// The cases take the locks the way the classes' own member functions do.
#define private public
#include "alerts/actioncontext.h"
#include "chart/model/basedata.h"
#include "core/feed/datafeed.h"
#include "core/history/history.h"
#include "core/history/historybank.h"
#include "core/profiles/dhistory.h"
#include "core/symbols/symbol.h"
#include "core/synthetic/synthistory.h"
#include "core/tickers/ticker.h"
#include "core/tickers/tickerspool.h"
#include "indicators/systems/mks6.h"
#include "platform/registry.h"
#include "shell/charts/recalcpool.h"
#undef private

namespace kh {

#if defined(KH_CASE_GOOD_ORDERS)
// A main series' own view of its bars, as its building and painting take them.
struct CSeriesProbe : CBaseData {
    using CBaseData::CBaseData;
    // Takes the build lock before the buffer lock, the order whose reverse is refused below. The
    // bar count, times and lines are touched with both held; the build lock alone doesn't cover
    // the times.
    size_t Rebuilt()
    {
        std::lock_guard build(m_buildLock);
        std::lock_guard buffer(BufferLock());
        SetBarCount(int(m_times.size()));
        return m_times.size() + m_lines[0].size();
    }
};

// Each block holds its locks just to its closing brace, so no order arises between the locks of
// different blocks. The function is checked for syntax and never run, which is why a null argument
// or a fixed index does no harm here.
size_t GoodOrders(CHistoryBank& bank, CHistory& h, CRecalcPool& pool, CDataFeed& feed, CSymbolList& list,
                  CSymbol& symbol, alerts::AlertActionContext& actions, CMKS6& mks6, CSeriesProbe& series,
                  CChartObject& object, Gdi& dc, reg::Store& store, CTicker& ticker, CDHistory& footprint,
                  CSyntheticHistories& synthetics)
{
    size_t n = series.Rebuilt();
    {
        // The synthetic histories are guarded by their bank's lock, taken through the bank.
        std::lock_guard bankLock(synthetics.m_bank.HistoryLock());
        n += synthetics.m_entries.size() + synthetics.m_built.size();
    }
    {
        // Paint expects its caller to hold the object's buffer lock already.
        std::lock_guard buffer(object.BufferLock());
        object.Paint(dc, 0, 0, nullptr);
    }
    {
        // The write lock comes first, but the keys are guarded by m_lock: holding the write lock
        // alone isn't enough to read them.
        std::lock_guard write(store.m_writeLock);
        std::lock_guard g(store.m_lock);
        n += store.m_keys.size();
    }
    {
        // A shared lock is enough for reading the ticker's fields; writing them takes the
        // exclusive one.
        std::shared_lock read(ticker.m_fieldsLock);
        n += size_t(ticker.m_last);
    }
    {
        std::lock_guard g(footprint.Lock());
        n += footprint.GetBarAt(0) ? 1 : 0;
    }
    {
        std::lock_guard g(actions.m_lock);
        n += actions.m_settings.flags + actions.m_ownerWord + size_t(actions.m_nextRearm);
    }
    {
        std::lock_guard g(mks6.m_anchorLock);
        n += size_t(mks6.m_anchors[0].first.bar);
    }
    {
        // The longest chain: the bank's history lock, then the history's save lock, then its bar
        // lock. Two of the cases below reverse one pair of it each.
        std::lock_guard bankLock(bank.HistoryLock());
        std::lock_guard save(h.m_saveLock);
        std::lock_guard bars(h.m_barLock);
        n += h.m_bars.size();
    }
    {
        std::lock_guard bankLock(bank.HistoryLock());
        std::lock_guard name(h.m_nameLock);
        n += size_t(h.m_name.size());
    }
    {
        std::lock_guard pass(pool.m_passLock);
        std::unique_lock g(pool.m_lock);
        n += pool.m_queue.size();
        // The queue is read before this unlock. The pass lock stays held until the end of the
        // block.
        g.unlock();
    }
    {
        // std::scoped_lock takes both with deadlock avoidance; the next block takes the same pair
        // one after the other, send lock first.
        std::scoped_lock both(feed.m_sendLock, feed.m_fdLock);
    }
    {
        std::lock_guard send(feed.m_sendLock);
        std::lock_guard fd(feed.m_fdLock);
    }
    {
        std::lock_guard inbox(feed.m_inbox.m_lock);
        n += feed.m_inbox.m_inbox.size();
    }
    {
        // The list's lock comes before the lock of a symbol, and a shared lock on the symbol is
        // enough to read its name.
        std::lock_guard listLock(list.m_lock);
        std::shared_lock read(symbol.m_lock);
        n += size_t(symbol.m_name.size()) + list.m_items.size();
    }
    return n;
}
#elif defined(KH_CASE_BAR_LOCK_BEFORE_SAVE_LOCK)
// The refused cases can share the name Case because the preprocessor keeps just one branch, and
// choosing none is an error.
void Case(CHistory& h)
{
    // Reverses the last two steps of the good chain. If one thread holds the bar lock and waits
    // for the save lock while another holds them the other way round, neither can go on.
    std::lock_guard bars(h.m_barLock);
    std::lock_guard save(h.m_saveLock);
}
#elif defined(KH_CASE_BAR_LOCK_BEFORE_HISTORY_LOCK)
void Case(CHistoryBank& bank, CHistory& h)
{
    // The bank's lock is the outermost, so it may not be asked for with a history's bar lock in
    // hand.
    std::lock_guard bars(h.m_barLock);
    std::lock_guard bankLock(bank.HistoryLock());
}
#elif defined(KH_CASE_BARS_WITHOUT_BAR_LOCK)
size_t Case(CHistory& h)
{
    // A lock of the same history is held, but the wrong one: the name lock doesn't cover the bars.
    std::lock_guard name(h.m_nameLock);
    return h.m_bars.size();
}
#elif defined(KH_CASE_HISTORY_LIST_WITHOUT_HISTORY_LOCK)
size_t Case(CHistoryBank& bank)
{
    return bank.m_histories.size();
}
#elif defined(KH_CASE_POOL_LOCK_BEFORE_PASS_LOCK)
void Case(CRecalcPool& pool)
{
    // The pass lock has to be taken before the queue's lock, never under it.
    std::lock_guard g(pool.m_lock);
    std::lock_guard pass(pool.m_passLock);
}
#elif defined(KH_CASE_QUEUE_AFTER_UNLOCK)
size_t Case(CRecalcPool& pool)
{
    std::unique_lock g(pool.m_lock);
    // The guard object lives on after this, but no longer holds the lock. The analysis has to
    // follow the unlock and not the scope.
    g.unlock();
    return pool.m_queue.size();
}
#elif defined(KH_CASE_FD_LOCK_BEFORE_SEND_LOCK)
void Case(CDataFeed& feed)
{
    // One after the other the order counts, unlike in a single std::scoped_lock over both.
    std::lock_guard fd(feed.m_fdLock);
    std::lock_guard send(feed.m_sendLock);
}
#elif defined(KH_CASE_SYMBOL_LOCK_BEFORE_LIST_LOCK)
void Case(CSymbolList& list, CSymbol& symbol)
{
    // A shared lock takes part in the order just as an exclusive one does.
    std::shared_lock read(symbol.m_lock);
    std::lock_guard listLock(list.m_lock);
}
#elif defined(KH_CASE_SYMBOL_WRITE_UNDER_SHARED_LOCK)
void Case(CSymbol& symbol)
{
    std::shared_lock read(symbol.m_lock);
    // Reading the name here would be fine, as in GoodOrders; assigning it needs the exclusive
    // lock.
    symbol.m_name = QString();
}
#elif defined(KH_CASE_INBOX_WITHOUT_LOCK)
size_t Case(CFeedInbox& inbox)
{
    return inbox.m_inbox.size();
}
#elif defined(KH_CASE_ACTION_SETTINGS_WITHOUT_LOCK)
uint32_t Case(const alerts::AlertActionContext& actions)
{
    return actions.m_settings.flags;
}
#elif defined(KH_CASE_NEXT_REARM_WITHOUT_LOCK)
void Case(alerts::AlertActionContext& actions)
{
    actions.m_nextRearm = 0;
}
#elif defined(KH_CASE_MKS6_ANCHORS_WITHOUT_LOCK)
void Case(CMKS6& mks6)
{
    mks6.m_anchors = {};
}
#elif defined(KH_CASE_SERIES_TIMES_WITHOUT_BUFFER_LOCK)
size_t Case(CBaseData& series)
{
    // The build lock is held on purpose: it must not pass for the buffer lock that guards the
    // times.
    std::lock_guard build(series.m_buildLock);
    return series.m_times.size();
}
#elif defined(KH_CASE_BAR_COUNT_WITHOUT_BUFFER_LOCK)
struct CProbe : CBaseData {
    using CBaseData::CBaseData;
    // Called from a derived class, as in CSeriesProbe, but without the buffer lock.
    void Case() { SetBarCount(0); }
};
#elif defined(KH_CASE_PAINT_WITHOUT_BUFFER_LOCK)
void Case(CChartObject& object, Gdi& dc)
{
    object.Paint(dc, 0, 0, nullptr);
}
#elif defined(KH_CASE_BUILD_LOCK_UNDER_BUFFER_LOCK)
void Case(CBaseData& series)
{
    // Building takes the buffer lock inside the build lock, so this reverse order could deadlock
    // with it.
    std::lock_guard buffer(series.BufferLock());
    std::lock_guard build(series.m_buildLock);
}
#elif defined(KH_CASE_REGISTRY_WRITE_LOCK_UNDER_STORE_LOCK)
void Case(reg::Store& store)
{
    std::lock_guard g(store.m_lock);
    std::lock_guard write(store.m_writeLock);
}
#elif defined(KH_CASE_REGISTRY_KEYS_WITHOUT_LOCK)
size_t Case(reg::Store& store)
{
    // The write lock orders the writers but doesn't guard the key map.
    std::lock_guard write(store.m_writeLock);
    return store.m_keys.size();
}
#elif defined(KH_CASE_TICKER_WRITE_UNDER_SHARED_LOCK)
void Case(CTicker& ticker)
{
    std::shared_lock read(ticker.m_fieldsLock);
    ticker.m_last = 0;
}
#elif defined(KH_CASE_TICKER_INDEX_WITHOUT_SUBSCRIPTION_LOCK)
size_t Case(CTickersPool& tickers)
{
    return tickers.m_tickersById.size();
}
#elif defined(KH_CASE_FOOTPRINT_BAR_WITHOUT_ITS_LOCK)
const sDHistoryBar* Case(const CDHistory& footprint)
{
    // The call itself needs the footprint's lock, since it hands out a pointer to a bar held
    // inside.
    return footprint.GetBarAt(0);
}
#elif defined(KH_CASE_SYNTHETIC_ENTRIES_WITHOUT_HISTORY_LOCK)
size_t Case(CSyntheticHistories& synthetics, CHistory& leg)
{
    // The bar lock of one leg doesn't stand in for the bank's history lock, which guards the
    // entries.
    std::lock_guard bars(leg.m_barLock);
    return synthetics.m_entries.size();
}
#else
#error "no case chosen"
#endif

} // namespace kh
