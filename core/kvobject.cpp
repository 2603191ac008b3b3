/*
 * Keeps an object's subscribers, each with a two-word event mask, and passes notifications to
 * those whose mask shares a bit. Subscribers are held weakly, so a subscription does not keep one
 * alive.
 */
#include "core/kvobject.h"

namespace kh {

void CKVObject::Subscribe(const CKVObjectPtr& subscriber, uint32_t maskLo, uint32_t maskHi)
{
    if (!subscriber)
        return;
    std::lock_guard g(m_lock);
    for (auto& s : m_subscriptions) {
        if (s->subscriber.lock() == subscriber) {
            // A second subscription widens the first: masks 1 and 4 become 5, and the subscriber
            // still gets one call per Notify.
            s->maskLo |= maskLo;
            s->maskHi |= maskHi;
            return;
        }
    }
    auto s = std::make_shared<sSubscription>();
    s->subscriber = subscriber;
    s->maskLo = maskLo;
    s->maskHi = maskHi;
    m_subscriptions.push_back(std::move(s));
}

void CKVObject::Unsubscribe(const CKVObjectPtr& subscriber)
{
    if (!subscriber)
        return;
    std::lock_guard g(m_lock);
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end(); ++it) {
        if ((*it)->subscriber.lock() == subscriber) {
            m_subscriptions.erase(it);
            return;
        }
    }
}

void CKVObject::Notify(uint32_t lo, uint32_t hi, uintptr_t p1, uintptr_t p2)
{
    std::vector<std::shared_ptr<sSubscription>> copy;
    {
        std::lock_guard g(m_lock);
        // Handlers run without the lock, so they may subscribe or unsubscribe here; one removed
        // meanwhile can still get this call.
        copy = m_subscriptions;
    }
    CKVObjectPtr self = weak_from_this().lock();
    for (const auto& s : copy) {
        if (!((s->maskLo & lo) | (s->maskHi & hi)))
            continue;
        if (auto sub = s->subscriber.lock())
            sub->OnNotify(self, lo, hi, p1, p2);
    }
}

size_t CKVObject::SubscriptionCount() const
{
    std::lock_guard g(m_lock);
    // Entries whose subscriber has been destroyed count too.
    return m_subscriptions.size();
}

} // namespace kh
