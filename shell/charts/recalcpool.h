#pragma once
// The recalculation pool: fixed worker threads over a blocking queue. A pass posts every main
// series of a symbol and period; whoever takes an object synchronises, calculates and checks
// its alerts; once the queue runs dry, every object that can now be calculated is posted, so
// indicators on indicators follow in waves, each object once, only after its source. The caller
// works the queue itself and hands it to the workers too only once the pass has run longer than
// kShareAfter: a pass of a few indicators costs what a plain loop costs, a long one is shared.
// The caller returns when the pass is over. Workers never touch a widget or wait for the UI
// thread: what a calculation must show is posted by the error handler's owner.
//
// Lock: one pool lock (RecalcLock) guards the queue, the pending count and the scan for
// dependants; objects' own locks are taken inside their operations, after it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <thread>
#include <vector>

#include <QString>

#include "platform/threadsafety.h"

namespace kh {

class CChartObject;

class CRecalcPool {
public:
    static constexpr int kMinWorkers = 2;
    static constexpr int kMaxWorkers = 16;
    // Waking workers and sharing the lock cost more than they gave for a pass of 100 indicators
    // (0.5 ms) on a busy 8-core machine: passes shorter than this stay on the calling thread.
    static constexpr std::chrono::microseconds kShareAfter{1000};
    // Two processors are left to the rest of the program.
    static int WorkerCountFor(int processors);

    // `workers` threads; 0: by the count of processors this process may run on.
    explicit CRecalcPool(int workers = 0);
    // Stop.
    ~CRecalcPool();
    CRecalcPool(const CRecalcPool&) = delete;
    CRecalcPool& operator=(const CRecalcPool&) = delete;

    // The workers asked for; they start in the background.
    int WorkerCount() const { return m_workerCount; }

    // One pass over `objects`, the object registry in its order (it must not change until the
    // pass returns). Posts every main series of `symbol` (empty: every symbol) and `period`
    // (-10: every period) and then every object that becomes calculable; returns when all are
    // done, with the queued and valid flags of every object cleared. Returns the number of main
    // series posted: 0 means nothing was calculated. One pass at a time.
    int Recalculate(std::span<CChartObject* const> objects, const QString& symbol, int period);

    // A calculation that let an exception out: called on the worker, outside the pool's lock.
    // The object is marked calculated but not valid, so nothing is calculated from it in that
    // pass. The handler must not block (it posts).
    using ErrorHandler = std::function<void(CChartObject* object, const QString& what)>;
    void SetErrorHandler(ErrorHandler handler);

    // Other work for the same threads (reading a page's history files): job(0) ... job(count - 1),
    // each once, on the calling thread and the workers; returns when every job is done. Jobs must
    // not throw and must not wait for the UI thread. Waits for a running pass; after Stop the
    // caller runs them all.
    void RunEach(size_t count, const std::function<void(size_t)>& job);

    // Joins every worker; passes after it calculate nothing.
    void Stop();

private:
    void Worker();
    void Post(CChartObject* object) KH_REQUIRES(m_lock);
    // Runs a taken object outside m_lock, then counts it done under it (the caller's guard holds
    // m_lock on entry and on return), and posts the next wave when the queue ran dry.
    void RunTaken(CChartObject* object) KH_REQUIRES(m_lock);

    kh::Mutex m_passLock KH_ACQUIRED_BEFORE(m_lock);  // one pass at a time
    kh::Mutex m_lock;
    std::condition_variable_any m_work;
    std::condition_variable_any m_done;
    std::deque<CChartObject*> m_queue KH_GUARDED_BY(m_lock);
    std::vector<CChartObject*> m_objects KH_GUARDED_BY(m_lock);  // the registry of the running pass
    int m_pending KH_GUARDED_BY(m_lock) = 0;
    bool m_sharing KH_GUARDED_BY(m_lock) = false;  // the workers take part in this pass
    bool m_stop KH_GUARDED_BY(m_lock) = false;
    ErrorHandler m_onError KH_GUARDED_BY(m_lock);
    // The running RunEach: its loop, its number (a worker joins each once) and the workers in it.
    const std::function<void()>* m_each KH_GUARDED_BY(m_lock) = nullptr;
    uint64_t m_eachNumber KH_GUARDED_BY(m_lock) = 0;
    int m_eachBusy KH_GUARDED_BY(m_lock) = 0;
    int m_workerCount = 0;
    std::thread m_first;
    std::vector<std::thread> m_others;  // started by m_first; joined after it
};

} // namespace kh
