#pragma once
// Writes histories off the thread that changed them. A history with a new bar is marked due;
// the saver thread writes every due history within a short delay, each file replaced whole
// (atomically), and on Stop writes what is still due. It never holds HistoryLock while writing.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <thread>
#include <vector>

#include "platform/threadsafety.h"

namespace kh {

class CHistory;

class CHistorySaver {
public:
    // `histories` lists the histories to look at; it is called on the saver thread and may
    // take HistoryLock to copy the list.
    explicit CHistorySaver(std::function<std::vector<CHistory*>()> histories,
                           std::chrono::milliseconds delay = std::chrono::milliseconds(250));
    ~CHistorySaver();
    CHistorySaver(const CHistorySaver&) = delete;
    CHistorySaver& operator=(const CHistorySaver&) = delete;

    // Something is due: written within the delay. Any thread; never waits for a write.
    void Due();
    // Writes what is due now, on the calling thread, and ends the saver thread.
    void Stop();

private:
    void Run();
    void SaveDue();

    std::function<std::vector<CHistory*>()> m_histories;
    const std::chrono::milliseconds m_delay;
    mutable kh::Mutex m_lock;
    std::condition_variable_any m_wake;
    bool m_due KH_GUARDED_BY(m_lock) = false;
    bool m_stop KH_GUARDED_BY(m_lock) = false;
    std::thread m_thread;
};

} // namespace kh
