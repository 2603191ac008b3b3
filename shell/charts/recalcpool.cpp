#include "shell/charts/recalcpool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>

#include <QThread>

#include "chart/model/chartobject.h"
#include "chart/model/indicator.h"

namespace kh {

namespace {

bool IsMainSeriesOf(const CChartObject& object, const QString& symbol, int period)
{
    if (!object.IsBaseData())
        return false;
    if (!symbol.isEmpty() && object.GetSymbolName() != symbol)
        return false;
    if (period == -10)
        return true;
    const auto* series = dynamic_cast<const CIndicator*>(&object);
    return series && series->GetPeriod() == period;
}

} // namespace

int CRecalcPool::WorkerCountFor(int processors)
{
    return std::clamp(processors - 2, kMinWorkers, kMaxWorkers);
}

CRecalcPool::CRecalcPool(int workers)
{
    if (workers <= 0)
        workers = WorkerCountFor(QThread::idealThreadCount());  // the processors this process may use
    m_workerCount = workers;
    // The first worker starts the others: a thread's start costs the starting thread a while,
    // and the pool is made on the UI thread while the program starts.
    m_first = std::thread([this, others = workers - 1] {
        m_others.reserve(size_t(others));
        for (int i = 0; i < others; ++i) {
            try {
                m_others.emplace_back([this] { Worker(); });
            } catch (const std::system_error&) {
                break;  // no more threads: the ones there do the work
            }
        }
        Worker();
    });
}

CRecalcPool::~CRecalcPool()
{
    Stop();
}

void CRecalcPool::SetErrorHandler(ErrorHandler handler)
{
    std::lock_guard g(m_lock);
    m_onError = std::move(handler);
}

void CRecalcPool::Stop()
{
    std::lock_guard pass(m_passLock);
    {
        std::lock_guard g(m_lock);
        m_stop = true;
    }
    m_work.notify_all();
    // The first worker has started all the others once it is joined.
    if (m_first.joinable())
        m_first.join();
    for (std::thread& t : m_others)
        if (t.joinable())
            t.join();
}

void CRecalcPool::Post(CChartObject* object)
{
    ++m_pending;
    object->SetQueued(true);
    object->ClearCalculated();
    m_queue.push_back(object);
    if (m_sharing)
        m_work.notify_one();
}

int CRecalcPool::Recalculate(std::span<CChartObject* const> objects, const QString& symbol, int period)
{
    std::lock_guard pass(m_passLock);
    int posted = 0;
    {
        std::unique_lock g(m_lock);
        if (m_stop)
            return 0;
        m_objects.assign(objects.begin(), objects.end());
        m_pending = 0;
        for (CChartObject* o : m_objects)
            if (o && IsMainSeriesOf(*o, symbol, period)) {
                Post(o);
                ++posted;
            }
        const auto started = std::chrono::steady_clock::now();
        while (m_pending > 0) {
            if (m_queue.empty()) {
                m_done.wait(g, [this]() KH_REQUIRES(m_lock) { return m_pending == 0 || !m_queue.empty(); });
                continue;
            }
            if (!m_sharing && m_queue.size() > 1 && std::chrono::steady_clock::now() - started >= kShareAfter) {
                m_sharing = true;
                m_work.notify_all();
            }
            CChartObject* object = m_queue.front();
            m_queue.pop_front();
            RunTaken(object);
        }
        m_sharing = false;
        m_objects.clear();
    }
    if (posted == 0)
        return 0;
    for (CChartObject* o : objects)
        if (o) {
            o->SetQueued(false);
            o->SetValid(false);
        }
    return posted;
}

void CRecalcPool::RunTaken(CChartObject* object)
{
    m_lock.unlock();
    QString failure;
    try {
        object->SyncWithSource();
        object->Calculate();
        object->CheckAlerts();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown exception");
    }
    m_lock.lock();
    // A pass never hangs on a failed object: it still counts as done.
    if (!failure.isEmpty() && m_onError) {
        const ErrorHandler onError = m_onError;
        m_lock.unlock();
        onError(object, failure);
        m_lock.lock();
    }
    object->SetCalculated();
    object->SetValid(failure.isEmpty());
    --m_pending;
    // The scan for dependants waits until the queue ran dry: one scan per wave, not one per
    // object. The last object of a pass always finds the queue dry, so nothing is missed.
    if (m_queue.empty())
        for (CChartObject* o : m_objects)
            if (o && !o->IsQueued() && o->CanCalculate())
                Post(o);
    if (m_pending == 0 || !m_queue.empty())
        m_done.notify_all();
}

void CRecalcPool::RunEach(size_t count, const std::function<void(size_t)>& job)
{
    std::lock_guard pass(m_passLock);
    std::atomic<size_t> next{0};
    const std::function<void()> loop = [&] {
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
            job(i);
    };
    bool shared = false;
    if (count > 1) {
        std::lock_guard g(m_lock);
        if (!m_stop) {
            m_each = &loop;
            ++m_eachNumber;
            shared = true;
        }
    }
    if (shared)
        m_work.notify_all();
    loop();
    if (!shared)
        return;
    std::unique_lock g(m_lock);
    // No worker joins from here on; the ones inside finish their last job.
    m_each = nullptr;
    m_done.wait(g, [this]() KH_REQUIRES(m_lock) { return m_eachBusy == 0; });
}

void CRecalcPool::Worker()
{
    std::unique_lock g(m_lock);
    uint64_t eachDone = 0;
    for (;;) {
        m_work.wait(g, [&]() KH_REQUIRES(m_lock) {
            return m_stop || (m_sharing && !m_queue.empty()) || (m_each && m_eachNumber != eachDone);
        });
        if (m_stop)
            return;
        if (m_each && m_eachNumber != eachDone) {
            eachDone = m_eachNumber;
            const std::function<void()>* loop = m_each;
            ++m_eachBusy;
            g.unlock();
            (*loop)();
            g.lock();
            if (--m_eachBusy == 0)
                m_done.notify_all();
            continue;
        }
        CChartObject* object = m_queue.front();
        m_queue.pop_front();
        RunTaken(object);
    }
}

} // namespace kh
