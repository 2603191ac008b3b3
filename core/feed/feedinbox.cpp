#include "core/feed/feedinbox.h"

namespace kh {

bool CFeedInbox::Put(std::vector<uint8_t>& batch)
{
    if (batch.empty())
        return false;
    bool wasEmpty;
    {
        std::lock_guard g(m_lock);
        wasEmpty = m_inbox.empty();
        if (wasEmpty)
            m_inbox.swap(batch);
        else
            m_inbox.insert(m_inbox.end(), batch.begin(), batch.end());
    }
    batch.clear();
    return wasEmpty;
}

void CFeedInbox::WaitBelow(size_t limit, const std::function<bool()>& stopped)
{
    std::unique_lock g(m_lock);
    if (m_inbox.size() > limit)
        m_drained.wait(g, [&] { return m_inbox.size() <= limit / 2 || stopped(); });
}

void CFeedInbox::WakeReader()
{
    m_drained.notify_all();
}

void CFeedInbox::Locked(const std::function<void()>& fn)
{
    std::lock_guard g(m_lock);
    fn();
}

void CFeedInbox::Drain(const std::function<bool()>& running, const std::function<void(const uint8_t*, size_t)>& handle)
{
    std::vector<uint8_t> message;
    while (running()) {
        if (m_dispatchPos + 2 > m_dispatching.size()) {
            m_dispatching.clear();
            m_dispatchPos = 0;
            {
                std::lock_guard g(m_lock);
                m_dispatching.swap(m_inbox);
            }
            m_drained.notify_all();
            if (m_dispatching.size() < 2)
                break;
        }
        const size_t n = size_t(m_dispatching[m_dispatchPos] | (m_dispatching[m_dispatchPos + 1] << 8));
        if (m_dispatchPos + 2 + n > m_dispatching.size()) {
            m_dispatchPos = m_dispatching.size();
            continue;
        }
        const uint8_t* body = m_dispatching.data() + m_dispatchPos + 2;
        message.assign(body, body + n);
        m_dispatchPos += 2 + n;
        handle(message.data(), n);
    }
}

void CFeedInbox::Drop()
{
    m_dispatching.clear();
    m_dispatchPos = 0;
    std::vector<uint8_t> gone;
    {
        std::lock_guard g(m_lock);
        gone.swap(m_inbox);
    }
    m_drained.notify_all();
}

} // namespace kh
