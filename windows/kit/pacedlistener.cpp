#include "windows/kit/pacedlistener.h"

#include <utility>

#include <QMetaObject>
#include <QObject>
#include <QTimer>

namespace kh {

std::shared_ptr<CPacedListener> CPacedListener::Make(QObject* owner, Apply apply, int paceMs)
{
    auto listener = std::make_shared<CPacedListener>(owner, std::move(apply), paceMs);
    // The timer is the owner's child; it holds the listener weakly.
    QObject::connect(listener->m_pace, &QTimer::timeout, listener->m_pace,
                     [weak = std::weak_ptr<CPacedListener>(listener)] {
                         if (auto self = weak.lock())
                             self->OnPace();
                     });
    return listener;
}

CPacedListener::CPacedListener(QObject* owner, Apply apply, int paceMs)
    : m_owner(owner), m_apply(std::move(apply)), m_pace(new QTimer(owner))
{
    // It only gathers bits: a price's fields come as one event, one lock.
    TakeFieldsTogether();
    m_pace->setSingleShot(true);
    m_pace->setInterval(paceMs);
}

void CPacedListener::OnNotify(CKVObjectPtr sender, uint32_t lo, uint32_t hi, uintptr_t, uintptr_t)
{
    std::lock_guard g(m_lock);
    if (!m_owner)
        return;
    // A price may still come as several events of one sender in a row: its entry is found once.
    if (!m_lastBits || m_lastSender != sender.get()) {
        m_lastBits = &m_pending[sender.get()];
        m_lastSender = sender.get();
    }
    m_lastBits->lo |= lo;
    m_lastBits->hi |= hi;
    if (m_posted)
        return;
    m_posted = true;
    // Under the lock: the owner detaches under it before it goes.
    std::weak_ptr<CKVObject> weak = weak_from_this();
    QMetaObject::invokeMethod(
        m_owner,
        [weak] {
            if (CKVObjectPtr self = weak.lock())
                static_cast<CPacedListener&>(*self).OnWake();
        },
        Qt::QueuedConnection);
}

void CPacedListener::OnWake()
{
    if (m_pace->isActive()) {
        m_due = true;
        return;
    }
    ApplyNow();
    m_pace->start();
}

void CPacedListener::OnPace()
{
    if (!std::exchange(m_due, false))
        return;
    ApplyNow();
    m_pace->start();
}

void CPacedListener::ApplyNow()
{
    Pending pending;
    {
        std::lock_guard g(m_lock);
        if (!m_owner)
            return;
        m_posted = false;
        pending.swap(m_pending);
        m_lastBits = nullptr;
    }
    if (!pending.empty())
        m_apply(pending);
}

void CPacedListener::Detach()
{
    std::lock_guard g(m_lock);
    m_owner = nullptr;
    m_pending.clear();
    m_lastBits = nullptr;
}

size_t CPacedListener::PendingSenders() const
{
    std::lock_guard g(m_lock);
    return m_pending.size();
}

} // namespace kh
