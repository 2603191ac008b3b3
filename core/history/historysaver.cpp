/*
 * Runs one background thread that sleeps until something is due, waits out the delay so that
 * further changes share the write, then saves every due history. Stop wakes and joins that thread
 * before a last pass on the calling thread, so the two do not save side by side.
 */
#include "core/history/historysaver.h"

#include "core/history/history.h"

namespace kh {

CHistorySaver::CHistorySaver(std::function<std::vector<CHistory*>()> histories, std::chrono::milliseconds delay)
    : m_histories(std::move(histories)), m_delay(delay)
{
    m_thread = std::thread([this] { Run(); });
}

CHistorySaver::~CHistorySaver()
{
    Stop();
}

void CHistorySaver::Due()
{
    {
        std::lock_guard g(m_lock);
        if (m_due)
            return;
        m_due = true;
    }
    m_wake.notify_one();
}

void CHistorySaver::Stop()
{
    {
        std::lock_guard g(m_lock);
        if (m_stop && !m_thread.joinable())
            return;
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    SaveDue();
}

void CHistorySaver::Run()
{
    std::unique_lock g(m_lock);
    for (;;) {
        m_wake.wait(g, [this]() KH_REQUIRES(m_lock) { return m_due || m_stop; });
        if (m_stop)
            return;
        // Gathers the bars of the next moments into the same write.
        m_wake.wait_for(g, m_delay, [this]() KH_REQUIRES(m_lock) { return m_stop; });
        if (m_stop)
            return;
        // Cleared before the pass, so a Due that arrives while files are being written sets it
        // again and gets another round.
        m_due = false;
        g.unlock();
        SaveDue();
        g.lock();
    }
}

void CHistorySaver::SaveDue()
{
    for (CHistory* h : m_histories()) {
        if (!h->TakeSaveDue())
            continue;
        QString why;
        if (!h->Save(&why))
            qWarning("history: %s", qPrintable(why));
    }
}

} // namespace kh
