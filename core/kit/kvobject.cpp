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
    m_changes.fetch_add(1, std::memory_order_relaxed);
    m_anyLo.fetch_or(maskLo, std::memory_order_relaxed);
    m_anyHi.fetch_or(maskHi, std::memory_order_relaxed);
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
            m_changes.fetch_add(1, std::memory_order_relaxed);
            UnionLocked();
            return;
        }
    }
}

void CKVObject::UnionLocked()
{
    uint32_t lo = 0, hi = 0;
    for (const auto& s : m_subscriptions) {
        lo |= std::atomic_ref(s->maskLo).load(std::memory_order_relaxed);
        hi |= std::atomic_ref(s->maskHi).load(std::memory_order_relaxed);
    }
    m_anyLo.store(lo, std::memory_order_relaxed);
    m_anyHi.store(hi, std::memory_order_relaxed);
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
    // (one reference), and an event nobody listens to ends at the union of the masks, before
    // the lock.
    if (!((m_anyLo.load(std::memory_order_relaxed) & lo) | (m_anyHi.load(std::memory_order_relaxed) & hi)))
        return;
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

void CKVObject::NotifyFields(uint32_t lo, std::span<const uint32_t> order)
{
    uint32_t any = 0;
    for (const uint32_t field : order)
        any |= field;
    lo &= any & m_anyLo.load(std::memory_order_relaxed);
    if (!lo)
        return;
    std::shared_ptr<const sWalk> walk;
    uint64_t changes = 0;
    {
        std::lock_guard g(m_lock);
        const std::shared_ptr<const sWalk>& current = WalkLocked();
        if (!(current->anyLo & lo))
            return;
        walk = current;
        changes = m_changes.load(std::memory_order_relaxed);
    }
    // Each subscriber is taken once for all its fields, and the sender once for the walk; the
    // last field of the last subscriber that meets the event gets the sender moved.
    const std::vector<sSubscription>& entries = walk->entries;
    size_t last = entries.size();
    while (last > 0 && !(entries[last - 1].maskLo & lo))
        --last;
    if (last == 0)
        return;
    uint32_t lastField = 0;
    for (const uint32_t field : order)
        if (entries[last - 1].maskLo & lo & field)
            lastField = field;
    CKVObjectPtr self;
    bool selfTaken = false;
    for (size_t i = 0; i < last; ++i) {
        const uint32_t fields = entries[i].maskLo & lo;
        if (!fields)
            continue;
        CKVObjectPtr sub = entries[i].subscriber.lock();
        if (!sub)
            continue;
        if (!selfTaken) {
            self = weak_from_this().lock();
            selfTaken = true;
        }
        // After its event of order[k]: a change a handler made, or its end, sends the rest
        // the way one walk per field would have.
        enum class After { Go, Next, Done };
        auto after = [&](size_t k) {
            if (m_changes.load(std::memory_order_relaxed) == changes) {
                // Let go of by everyone else while it handled the field: a walk per field
                // would not have found it for the next; what its end changes applies then.
                if (sub.use_count() != 1)
                    return After::Go;
                sub.reset();
                if (m_changes.load(std::memory_order_relaxed) == changes)
                    return After::Next;
            }
            NotifyFieldsAfterChange(*walk, i, k, lo, order);
            return After::Done;
        };
        if (sub->m_fieldsTogether) {
            size_t at = 0;
            for (size_t k = 0; k < order.size(); ++k)
                if (fields & order[k])
                    at = k;
            if (i + 1 == last)
                sub->OnNotify(std::move(self), fields, 0, 0, 0);
            else
                sub->OnNotify(self, fields, 0, 0, 0);
            if (after(at) == After::Done)
                return;
            continue;
        }
        for (size_t k = 0; k < order.size(); ++k) {
            const uint32_t field = order[k];
            if (!(fields & field))
                continue;
            if (i + 1 == last && field == lastField)
                sub->OnNotify(std::move(self), field, 0, 0, 0);
            else
                sub->OnNotify(self, field, 0, 0, 0);
            const After next = after(k);
            if (next == After::Done)
                return;
            if (next == After::Next)
                break;
        }
    }
}

void CKVObject::NotifyFieldsAfterChange(const sWalk& walk, size_t at, size_t field, uint32_t lo,
                                        std::span<const uint32_t> order)
{
    const CKVObjectPtr self = weak_from_this().lock();
    const std::vector<sSubscription>& entries = walk.entries;
    // Those before `at` had every field; they are left out of the later fields' walks.
    auto served = [&entries, at, lo](const sSubscription& s) {
        for (size_t i = 0; i < at; ++i)
            if ((entries[i].maskLo & lo) && !entries[i].subscriber.owner_before(s.subscriber) &&
                !s.subscriber.owner_before(entries[i].subscriber))
                return true;
        return false;
    };
    for (size_t k = 0; k < order.size(); ++k) {
        const uint32_t bit = order[k] & lo;
        if (!bit)
            continue;
        if (k <= field) {
            // Fields up to the one under way went out, one walk each, over the list as it was.
            for (size_t i = at + 1; i < entries.size(); ++i)
                if (entries[i].maskLo & bit)
                    if (CKVObjectPtr sub = entries[i].subscriber.lock())
                        sub->OnNotify(self, bit, 0, 0, 0);
            continue;
        }
        // A later field: the list as it stands now.
        std::shared_ptr<const sWalk> now;
        {
            std::lock_guard g(m_lock);
            now = WalkLocked();
        }
        for (const sSubscription& s : now->entries) {
            if (!(s.maskLo & bit))
                continue;
            if (served(s))
                continue;
            if (CKVObjectPtr sub = s.subscriber.lock())
                sub->OnNotify(self, bit, 0, 0, 0);
        }
    }
}

size_t CKVObject::RemoveDeadSubscriptions(uint32_t maskHi)
{
    std::lock_guard g(m_lock);
    const size_t gone = std::erase_if(m_subscriptions, [maskHi](const std::shared_ptr<sSubscription>& s) {
        return (std::atomic_ref(s->maskHi).load(std::memory_order_relaxed) & maskHi) && s->subscriber.expired();
    });
    if (gone) {
        m_walk.reset();
        m_changes.fetch_add(1, std::memory_order_relaxed);
        UnionLocked();
    }
    return gone;
}

size_t CKVObject::SubscriptionCount() const
{
    std::lock_guard g(m_lock);
    return m_subscriptions.size();
}

} // namespace kh
