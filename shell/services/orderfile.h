#pragma once
// Order files for the external trading terminal: one line in a file of its own, named by the UTC
// second it was written, dropped into the terminal's folder.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "platform/threadsafety.h"
#include "shell/services/records.h"

namespace kh {

// The main frame's settings the writer reads.
struct OrderSettings {
    uint32_t enableTrade = 1;
    uint32_t tradeCompany = 1;  // 1 is the only terminal that takes order files
    QString tradeFolder;
};

// Time as the writer sees it; tests drive both.
struct OrderClock {
    std::function<QDateTime()> nowUtc;  // default: the system clock
    std::function<void(int ms)> sleep;  // default: the calling thread sleeps
};

class COrderFileWriter {
public:
    enum class Result {
        Disabled,  // trading off or another terminal: nothing written
        Written,
        Failed,    // the file could not be made; `error` says why
    };

    explicit COrderFileWriter(OrderSettings settings, OrderClock clock = {});

    // Writes one order file. A file of the same name is never replaced: the writer waits for
    // the next second and takes its name, so two orders in one second both reach the terminal.
    Result Write(const OrderRecord& order, QString* path = nullptr, QString* error = nullptr) const;

    // Why the order is no order the terminal should get: no action or type, a negative amount
    // or one no line can carry (not finite, or beyond 32 bits), a price that is no number, a
    // portfolio or security the ANSI code page cannot write. Empty when it can be written.
    static QString Refusal(const OrderRecord& order);
    // The line, in the ANSI code page, with no line end. The portfolio and security are
    // percent-encoded where they would change the line's structure, so no value adds or
    // overrides a parameter. False (line untouched) when the order is refused.
    static bool OrderLine(const OrderRecord& order, QByteArray* line);
    // "YYYYMMDD_HHMMSS.NEW" of a UTC time.
    static QString FileName(const QDateTime& utc);

private:
    OrderSettings m_settings;
    OrderClock m_clock;
};

// Writes the order file and, when it cannot be written, shows "Cannot write trade file" owned by
// boxOwner (the main window); a refused order is never written and the box says why. Runs on any
// thread; the box is posted to the UI thread when called from another.
void PlaceOrder(const OrderSettings& settings, const OrderRecord& order, void* boxOwner = nullptr,
                const OrderClock& clock = {});

// CMainFrame::PlaceOrder's work: orders are written on a thread of their own, one after the other
// in the order they came, so an alert firing never waits for a file name of the next second. An
// order is checked as it comes: a refused one is told at once and never queued.
class COrderQueue {
public:
    explicit COrderQueue(OrderClock clock = {});
    // Writes what is still queued (its boxes without an owner), then ends the thread.
    ~COrderQueue();
    COrderQueue(const COrderQueue&) = delete;
    COrderQueue& operator=(const COrderQueue&) = delete;

    // Any thread.
    void Place(const OrderSettings& settings, const OrderRecord& order, void* boxOwner);
    // Returns once every order placed before is written or has failed.
    void Flush();

private:
    struct sJob {
        OrderSettings settings;
        OrderRecord order;
        void* boxOwner;
    };
    void Run();

    const OrderClock m_clock;
    kh::Mutex m_lock;  // a leaf
    std::condition_variable_any m_wake;
    std::condition_variable_any m_done;
    std::deque<sJob> m_jobs KH_GUARDED_BY(m_lock);
    bool m_writing KH_GUARDED_BY(m_lock) = false;
    bool m_stop KH_GUARDED_BY(m_lock) = false;
    std::thread m_thread KH_GUARDED_BY(m_lock);  // started with the first order
};

} // namespace kh
