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
    for (auto& s : m_subscriptions) {
        if (IsEntryOf(*s, subscriber)) {
            // A running Notify reads these masks outside the lock.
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
            return;
        }
    }
}

void CKVObject::Notify(uint32_t lo, uint32_t hi, uintptr_t p1, uintptr_t p2)
{
    // Only the entries whose masks meet the event are copied, into room on the stack for the
    // usual few: a price event passes through several objects, and most have one or two
    // subscribers, many of them not listening to it.
    constexpr size_t kOnStack = 8;
    std::array<std::shared_ptr<sSubscription>, kOnStack> near;
    std::vector<std::shared_ptr<sSubscription>> far;
    size_t count = 0;
    {
        std::lock_guard g(m_lock);
        for (const auto& s : m_subscriptions) {
            const uint32_t mLo = std::atomic_ref(s->maskLo).load(std::memory_order_relaxed);
            const uint32_t mHi = std::atomic_ref(s->maskHi).load(std::memory_order_relaxed);
            if (!((mLo & lo) | (mHi & hi)))
                continue;
            if (count < kOnStack)
                near[count] = s;
            else
                far.push_back(s);
            ++count;
        }
    }
    if (count == 0)
        return;
    CKVObjectPtr self = weak_from_this().lock();
    for (size_t i = 0; i < count; ++i) {
        const sSubscription& s = i < kOnStack ? *near[i] : *far[i - kOnStack];
        if (auto sub = s.subscriber.lock())
            sub->OnNotify(self, lo, hi, p1, p2);
    }
}

size_t CKVObject::RemoveDeadSubscriptions(uint32_t maskHi)
{
    std::lock_guard g(m_lock);
    return std::erase_if(m_subscriptions, [maskHi](const std::shared_ptr<sSubscription>& s) {
        return (std::atomic_ref(s->maskHi).load(std::memory_order_relaxed) & maskHi) && s->subscriber.expired();
    });
}

size_t CKVObject::SubscriptionCount() const
{
    std::lock_guard g(m_lock);
    return m_subscriptions.size();
}

} // namespace kh
