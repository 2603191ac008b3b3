#include "core/kit/kvobject.h"

#include <array>
#include <atomic>
#include <new>

namespace kh {

namespace {
// Same owner as a live `subscriber`, hence alive too. Compares without taking a strong
// reference, so no subscriber can be destroyed while the list is locked.
bool IsEntryOf(const sSubscription& s, const CKVObjectPtr& subscriber)
{
    return !s.subscriber.owner_before(subscriber) && !subscriber.owner_before(s.subscriber);
}
} // namespace

void CKVObject::Subscribe(const CKVObjectPtr& subscriber, uint32_t maskLo, uint32_t maskHi)
{
    if (!subscriber)
        return;
    std::lock_guard g(m_lock);
    m_walk.reset();
    for (auto& s : m_subscriptions) {
        if (IsEntryOf(*s, subscriber)) {
            // Query reads these masks outside the lock of a walk that notifies.
            std::atomic_ref(s->maskLo).fetch_or(maskLo, std::memory_order_relaxed);
            std::atomic_ref(s->maskHi).fetch_or(maskHi, std::memory_order_relaxed);
            return;
        }
    }
    // Out of memory adds nothing and is not reported.
    try {
        auto s = std::make_shared<sSubscription>();
        s->subscriber = subscriber;
        s->maskLo = maskLo;
        s->maskHi = maskHi;
        m_subscriptions.push_back(std::move(s));
    } catch (const std::bad_alloc&) {
    }
}

void CKVObject::Unsubscribe(const CKVObjectPtr& subscriber)
{
    if (!subscriber)
        return;
    std::lock_guard g(m_lock);
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end(); ++it) {
        if (IsEntryOf(**it, subscriber)) {
            m_subscriptions.erase(it);
            m_walk.reset();
            return;
        }
    }
}

const std::shared_ptr<const CKVObject::sWalk>& CKVObject::WalkLocked()
{
    if (!m_walk) {
        auto walk = std::make_shared<sWalk>();
        walk->entries.reserve(m_subscriptions.size());
        for (const auto& s : m_subscriptions) {
            const uint32_t lo = std::atomic_ref(s->maskLo).load(std::memory_order_relaxed);
            const uint32_t hi = std::atomic_ref(s->maskHi).load(std::memory_order_relaxed);
            walk->entries.push_back({s->subscriber, lo, hi});
            walk->anyLo |= lo;
            walk->anyHi |= hi;
        }
        m_walk = std::move(walk);
    }
    return m_walk;
}

void CKVObject::Notify(uint32_t lo, uint32_t hi, uintptr_t p1, uintptr_t p2)
{
    // A price event passes through several objects, each with a subscriber or two, many of them
    // not listening to it: the walk is the list as it stood after its last change, taken whole
    // (one reference), and an event nobody listens to ends at the union of the masks.
    std::shared_ptr<const sWalk> walk;
    {
        std::lock_guard g(m_lock);
        const std::shared_ptr<const sWalk>& current = WalkLocked();
        if (!((current->anyLo & lo) | (current->anyHi & hi)))
            return;
        walk = current;
    }
    // Every reference count touched here is an atomic step per price per object: the sender is
    // taken once, and the last subscriber that meets the event gets it moved, not copied.
    const std::vector<sSubscription>& entries = walk->entries;
    size_t last = entries.size();
    while (last > 0 && !((entries[last - 1].maskLo & lo) | (entries[last - 1].maskHi & hi)))
        --last;
    CKVObjectPtr self;
    bool selfTaken = false;
    for (size_t i = 0; i < last; ++i) {
        const sSubscription& s = entries[i];
        if (!((s.maskLo & lo) | (s.maskHi & hi)))
            continue;
        if (auto sub = s.subscriber.lock()) {
            if (!selfTaken) {
                self = weak_from_this().lock();
                selfTaken = true;
            }
            if (i + 1 == last)
                sub->OnNotify(std::move(self), lo, hi, p1, p2);
            else
                sub->OnNotify(self, lo, hi, p1, p2);
        }
    }
}

size_t CKVObject::RemoveDeadSubscriptions(uint32_t maskHi)
{
    std::lock_guard g(m_lock);
    const size_t gone = std::erase_if(m_subscriptions, [maskHi](const std::shared_ptr<sSubscription>& s) {
        return (std::atomic_ref(s->maskHi).load(std::memory_order_relaxed) & maskHi) && s->subscriber.expired();
    });
    if (gone)
        m_walk.reset();
    return gone;
}

size_t CKVObject::SubscriptionCount() const
{
    std::lock_guard g(m_lock);
    return m_subscriptions.size();
}

} // namespace kh
