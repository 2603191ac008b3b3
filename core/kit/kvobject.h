#pragma once
// The base of every live, shared-owned object: other live objects subscribe to it with a
// 64-bit event mask and it notifies them synchronously on the notifying thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/threadsafety.h"

namespace kh {

class CKVObject;
using CKVObjectPtr = std::shared_ptr<CKVObject>;

// Event bits, one table for the whole program. A bit is tested against the mask of its own word.
namespace ev {
// low word
inline constexpr uint32_t evLoggedIn = 0x4;
inline constexpr uint32_t evTickerDescription = 0x8;
inline constexpr uint32_t evTickerLast = 0x10;
inline constexpr uint32_t evTickerSnapshot = 0x20;
inline constexpr uint32_t evTickerHigh = 0x40;
inline constexpr uint32_t evTickerLow = 0x80;
inline constexpr uint32_t evTickerBid = 0x400;
inline constexpr uint32_t evTickerAsk = 0x800;
inline constexpr uint32_t evFeedMessage100 = 0x1000;
inline constexpr uint32_t evFeedMessage101 = 0x2000;
inline constexpr uint32_t evTickerPrevClose = 0x100000;
// high word
inline constexpr uint32_t evTickerQuery = 0x10;
inline constexpr uint32_t evProxyQuery = 0x20;
inline constexpr uint32_t evFeedSymbolRecord = 0x10000;
inline constexpr uint32_t evFeedQuote = 0x20000;
inline constexpr uint32_t evFeedTrade = 0x40000;
inline constexpr uint32_t evTickerHighlightEnd = 0x80000;

// Masks of the subscribers.
inline constexpr uint32_t kPoolOnFeedLo = 0x4600300E, kPoolOnFeedHi = 0x0007068B;
inline constexpr uint32_t kTickerOnPoolLo = 0x4, kTickerOnPoolHi = 0x10;
inline constexpr uint32_t kProxyOnPoolLo = 0, kProxyOnPoolHi = 0x20;
inline constexpr uint32_t kProxyOnTickerLo = 0xCF8, kProxyOnTickerHi = 0x80000;
inline constexpr uint32_t kRatesOnProxyLo = 0xCD8, kRatesOnProxyHi = 0x80000;
inline constexpr uint32_t kMWItemOnProxyLo = 0x10, kMWItemOnProxyHi = 0;
inline constexpr uint32_t kMWViewOnItemLo = 0x10, kMWViewOnItemHi = 0;
} // namespace ev

// One subscriber of a CKVObject. It never keeps the subscriber alive.
struct sSubscription {
    std::weak_ptr<CKVObject> subscriber;
    uint32_t maskLo = 0;
    uint32_t maskHi = 0;
};

class CKVObject : public std::enable_shared_from_this<CKVObject> {
public:
    CKVObject() = default;
    CKVObject(const CKVObject&) = delete;
    CKVObject& operator=(const CKVObject&) = delete;
    virtual ~CKVObject() = default;

    // The event handler of a subscriber. `sender` is empty when the notifier is not shared-owned.
    // p1 and p2 carry event arguments (an address and a size for feed events).
    virtual void OnNotify(CKVObjectPtr sender, uint32_t lo, uint32_t hi, uintptr_t p1, uintptr_t p2) {}

    // Adds the subscriber, or ORs the masks into its existing entry.
    void Subscribe(const CKVObjectPtr& subscriber, uint32_t maskLo, uint32_t maskHi);
    // Removes the subscriber's first entry; the order of the others is kept.
    void Unsubscribe(const CKVObjectPtr& subscriber);
    // Calls every live subscriber whose masks meet the event, in subscription order, outside the
    // lock: a handler may subscribe, unsubscribe or notify; changes apply from the next event.
    void Notify(uint32_t lo, uint32_t hi, uintptr_t p1 = 0, uintptr_t p2 = 0);
    // Several low-word events at once (a price's fields), each given as an event of its own, in
    // one walk: every live subscriber gets those of `lo` its low mask meets, in the order of
    // `order` (a gatherer, in one event). A change a handler makes to the subscriptions applies
    // from the field after the one it handles, as if each field went out on its own walk; only
    // a subscriber the walk has already passed keeps the fields it got.
    void NotifyFields(uint32_t lo, std::span<const uint32_t> order);

    // The tickers pool's lookup: calls OnNotify directly on each live subscriber whose high mask
    // has `queryBit` until `found` returns true; `found` may take the candidate just asked.
    // Holds this object's lock while it walks.
    template <class Found>
    void Query(uint32_t queryBit, uintptr_t p1, uintptr_t p2, Found found);

    size_t SubscriptionCount() const;

protected:
    // For a subscriber that only gathers the bits it gets (a window's paced listener): a walk of
    // fields gives it those it meets in one event, their bits together, not one event each.
    void TakeFieldsTogether() { m_fieldsTogether = true; }

    // Drops the entries whose high mask meets `maskHi` and whose subscriber no longer lives;
    // the order of the others is kept. Returns how many went.
    size_t RemoveDeadSubscriptions(uint32_t maskHi);

    // The lock of the subscription list. It is re-entrant: the tickers pool holds it across a
    // lookup and the creation and subscription of a new ticker or proxy.
    kh::RecursiveMutex& SubscriptionLock() const KH_RETURN_CAPABILITY(m_lock) { return m_lock; }

private:
    // What Notify walks: the entries as they stood after the last change, shared by the walks
    // under way, with the union of their masks.
    struct sWalk {
        std::vector<sSubscription> entries;
        uint32_t anyLo = 0, anyHi = 0;
    };
    // The walk of the list as it stands, made again after a change.
    const std::shared_ptr<const sWalk>& WalkLocked() KH_REQUIRES(m_lock);
    // The rest of NotifyFields after a handler changed the subscriptions: the walk had served
    // the entries before `at` whole and the entry `at` up to `order[field]`.
    void NotifyFieldsAfterChange(const sWalk& walk, size_t at, size_t field, uint32_t lo,
                                 std::span<const uint32_t> order);

    mutable kh::RecursiveMutex m_lock;
    std::vector<std::shared_ptr<sSubscription>> m_subscriptions KH_GUARDED_BY(m_lock);
    std::shared_ptr<const sWalk> m_walk KH_GUARDED_BY(m_lock);  // null after a change
    // Changes made to the list, counted: a walk of several fields sees a handler's change by it
    // without taking the lock after each field.
    std::atomic<uint64_t> m_changes{0};
    bool m_fieldsTogether = false;  // set once, when made
    // The union of the list's masks, kept as it changes: an event nobody listens to (most of a
    // ticker's) ends before the lock.
    std::atomic<uint32_t> m_anyLo{0}, m_anyHi{0};
    void UnionLocked() KH_REQUIRES(m_lock);
};

template <class Found>
void CKVObject::Query(uint32_t queryBit, uintptr_t p1, uintptr_t p2, Found found)
{
    std::lock_guard g(m_lock);
    CKVObjectPtr self = weak_from_this().lock();
    // By index with a held record: the lock is re-entrant, so a candidate may change the list.
    for (size_t i = 0; i < m_subscriptions.size(); ++i) {
        std::shared_ptr<sSubscription> s = m_subscriptions[i];
        if (!(s->maskHi & queryBit))
            continue;
        if (auto sub = s->subscriber.lock()) {
            sub->OnNotify(self, 0, queryBit, p1, p2);
            if constexpr (std::is_invocable_v<Found&, const CKVObjectPtr&>) {
                if (found(sub))
                    return;
            } else {
                if (found())
                    return;
            }
        }
    }
}

} // namespace kh
