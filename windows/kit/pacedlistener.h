#pragma once
// The ear of a quote window on the objects it shows (ticker proxies, market-watch tiles): their
// events may come on any thread and as fast as the wire brings prices. It keeps, per sender, the
// event bits that arrived and has its owner apply them on the owner's thread: at once after a
// quiet spell, else once the pace interval since the last time is up. However fast the prices
// come, one wake-up at most waits in the owner's event queue, what waits is one entry per sender,
// and the window shows each sender's latest state within the interval.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/kit/kvobject.h"
#include "platform/threadsafety.h"

class QObject;
class QTimer;

namespace kh {

class CPacedListener final : public CKVObject {
public:
    struct sBits {
        uint32_t lo = 0;
        uint32_t hi = 0;
    };
    using Pending = std::unordered_map<const CKVObject*, sBits>;
    using Apply = std::function<void(const Pending&)>;

    static constexpr int kPaceMs = 100;

    // Made on the owner's thread; `apply` runs there while the owner lives.
    static std::shared_ptr<CPacedListener> Make(QObject* owner, Apply apply, int paceMs = kPaceMs);
    CPacedListener(QObject* owner, Apply apply, int paceMs);
    // Any thread: notes the bits under the sender and wakes the owner unless a wake is on its way.
    void OnNotify(CKVObjectPtr sender, uint32_t lo, uint32_t hi, uintptr_t p1, uintptr_t p2) override;
    // Something changed that is not a sender's event (a window's own new rows): wakes the owner
    // the same way, with an empty sender.
    void Ask() { OnNotify(nullptr, 0, 0, 0, 0); }
    // The owner's thread: applies what arrived, now.
    void ApplyNow();
    // From the owner's destructor: nothing is posted or applied any more.
    void Detach();

    // What waits: senders with events.
    size_t PendingSenders() const;

private:
    void OnWake();
    void OnPace();

    mutable kh::Mutex m_lock;  // a leaf
    QObject* m_owner KH_GUARDED_BY(m_lock);
    Apply m_apply;
    QTimer* m_pace;  // a child of the owner
    bool m_posted KH_GUARDED_BY(m_lock) = false;
    bool m_due = false;  // owner's thread: a wake came while the pace ran
    Pending m_pending KH_GUARDED_BY(m_lock);
    // The entry the last event went to (references into the map stay valid until it is swapped
    // out or cleared, which reset it).
    const CKVObject* m_lastSender KH_GUARDED_BY(m_lock) = nullptr;
    sBits* m_lastBits KH_GUARDED_BY(m_lock) = nullptr;
};

} // namespace kh
