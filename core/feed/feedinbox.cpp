#include "core/feed/feedinbox.h"

#include <algorithm>
#include <utility>

namespace kh {

bool CFeedInbox::Put(std::vector<uint8_t>& batch)
{
    if (batch.empty())
        return false;
    {
        std::lock_guard g(m_lock);
        if (m_inbox.empty())
            m_inbox.swap(batch);
        else
            m_inbox.insert(m_inbox.end(), batch.begin(), batch.end());
        const size_t waiting = m_inbox.size() + m_dispatchLeft;
        if (waiting > m_peak.load(std::memory_order_relaxed))
            m_peak.store(waiting, std::memory_order_relaxed);
    }
    batch.clear();
    // After the bytes are in: a Drain that cleared the flag before this takes them.
    return !m_told.exchange(true, std::memory_order_acq_rel);
}

void CFeedInbox::WaitBelow(size_t limit, const std::function<bool()>& stopped)
{
    std::unique_lock g(m_lock);
    if (m_inbox.size() + m_dispatchLeft > limit)
        m_drained.wait(g, [&]() KH_REQUIRES(m_lock) { return m_inbox.size() + m_dispatchLeft <= limit / 2 || stopped(); });
}

size_t CFeedInbox::WaitingBytes() const
{
    std::lock_guard g(m_lock);
    return m_inbox.size() + m_dispatchLeft;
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

bool CFeedInbox::Drain(const std::function<bool()>& running, const std::function<void(const uint8_t*, size_t)>& handle,
                       const std::function<void()>& wake, std::chrono::nanoseconds budget)
{
    // Has the next turn asked for (unless a call is already on its way).
    auto another = [&] {
        if (!m_told.load(std::memory_order_relaxed) && !m_told.exchange(true, std::memory_order_acq_rel))
            wake();
    };
    if (m_draining) {
        // A handler runs an event loop: the messages after its own wait until it returns. The
        // call that came was the one asked for, so the running turn asks again as it ends.
        m_missedTurn = true;
        return false;
    }
    m_draining = true;
    // Whatever comes in from now on asks for another call.
    m_told.store(false, std::memory_order_release);
    constexpr unsigned kClockEvery = 32;  // messages between looks at the clock
    const auto started = std::chrono::steady_clock::now();
    bool tookInbox = false;
    unsigned handled = 0;
    std::vector<uint8_t> message;
    // The reader learns how far the dispatch got now and then, and as the turn ends.
    auto tellReader = [this] {
        {
            std::lock_guard g(m_lock);
            m_dispatchLeft = m_dispatching.size() - std::min(m_dispatchPos, m_dispatching.size());
        }
        m_drained.notify_all();
    };
    auto turnEnd = [&] {
        tellReader();
        m_draining = false;
        if (std::exchange(m_missedTurn, false)) {
            m_told.store(false, std::memory_order_release);
            another();
        }
    };
    struct TurnEnd {
        decltype(turnEnd)& end;
        ~TurnEnd() { end(); }
    } atEnd{turnEnd};
    while (running()) {
        if (m_dispatchPos + 2 > m_dispatching.size()) {
            m_dispatching.clear();
            m_dispatchPos = 0;
            // What came after this turn began is the next turn's: a reader that keeps filling
            // the inbox never keeps the UI thread here. It asked for that turn when it put it.
            if (tookInbox)
                break;
            tookInbox = true;
            {
                std::lock_guard g(m_lock);
                m_dispatching.swap(m_inbox);
                m_dispatchLeft = m_dispatching.size();
            }
            if (m_dispatching.size() < 2)
                break;
        }
        if (++handled % kClockEvery == 0) {
            if (std::chrono::steady_clock::now() - started >= budget) {
                another();
                break;
            }
            if (handled % (kClockEvery * 32) == 0)
                tellReader();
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
    return true;
}

void CFeedInbox::Drop()
{
    m_told.store(false, std::memory_order_release);
    m_dispatching.clear();
    m_dispatchPos = 0;
    std::vector<uint8_t> gone;
    {
        std::lock_guard g(m_lock);
        gone.swap(m_inbox);
        m_dispatchLeft = 0;
    }
    m_drained.notify_all();
}

} // namespace kh
