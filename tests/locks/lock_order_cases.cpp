// Cases for lock_order_test.py: each KH_CASE_* block is compiled alone (syntax only) with the
// lock analysis of the annotated libraries. The good orders must compile; each wrong order or
// unguarded access must be refused with the analysis' own message.
#include <mutex>
#include <QString>

// What the headers below build on, with its own access kept.
#include "indicators/kit/kitindicator.h"
#include "shell/services/records.h"

// The cases take the locks the way the classes' own member functions do.
#define private public
#include "alerts/actioncontext.h"
#include "core/feed/datafeed.h"
#include "core/history/history.h"
#include "core/history/historybank.h"
#include "core/symbols/symbol.h"
#include "indicators/systems/mks6.h"
#include "shell/charts/recalcpool.h"
#undef private

namespace kh {

#if defined(KH_CASE_GOOD_ORDERS)
size_t GoodOrders(CHistoryBank& bank, CHistory& h, CRecalcPool& pool, CDataFeed& feed, CSymbolList& list,
                  CSymbol& symbol, alerts::AlertActionContext& actions, CMKS6& mks6)
{
    size_t n = 0;
    {
        std::lock_guard g(actions.m_lock);
        n += actions.m_settings.flags + actions.m_ownerWord + size_t(actions.m_nextRearm);
    }
    {
        std::lock_guard g(mks6.m_anchorLock);
        n += size_t(mks6.m_anchors[0].first.bar);
    }
    {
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
        g.unlock();
    }
    {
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
        std::lock_guard listLock(list.m_lock);
        std::shared_lock read(symbol.m_lock);
        n += size_t(symbol.m_name.size()) + list.m_items.size();
    }
    return n;
}
#elif defined(KH_CASE_BAR_LOCK_BEFORE_SAVE_LOCK)
void Case(CHistory& h)
{
    std::lock_guard bars(h.m_barLock);
    std::lock_guard save(h.m_saveLock);
}
#elif defined(KH_CASE_BAR_LOCK_BEFORE_HISTORY_LOCK)
void Case(CHistoryBank& bank, CHistory& h)
{
    std::lock_guard bars(h.m_barLock);
    std::lock_guard bankLock(bank.HistoryLock());
}
#elif defined(KH_CASE_BARS_WITHOUT_BAR_LOCK)
size_t Case(CHistory& h)
{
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
    std::lock_guard g(pool.m_lock);
    std::lock_guard pass(pool.m_passLock);
}
#elif defined(KH_CASE_QUEUE_AFTER_UNLOCK)
size_t Case(CRecalcPool& pool)
{
    std::unique_lock g(pool.m_lock);
    g.unlock();
    return pool.m_queue.size();
}
#elif defined(KH_CASE_FD_LOCK_BEFORE_SEND_LOCK)
void Case(CDataFeed& feed)
{
    std::lock_guard fd(feed.m_fdLock);
    std::lock_guard send(feed.m_sendLock);
}
#elif defined(KH_CASE_SYMBOL_LOCK_BEFORE_LIST_LOCK)
void Case(CSymbolList& list, CSymbol& symbol)
{
    std::shared_lock read(symbol.m_lock);
    std::lock_guard listLock(list.m_lock);
}
#elif defined(KH_CASE_SYMBOL_WRITE_UNDER_SHARED_LOCK)
void Case(CSymbol& symbol)
{
    std::shared_lock read(symbol.m_lock);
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
#else
#error "no case chosen"
#endif

} // namespace kh
