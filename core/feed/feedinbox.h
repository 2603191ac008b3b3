#pragma once
// The hand-over of received messages from the reader thread to the UI thread. The reader puts
// whole batches of frames (u16 N, body) in; the UI thread takes them out one message at a time.
// Past a limit of waiting bytes (put in and not yet dispatched) the reader waits until the UI
// thread has taken half, so a busy UI thread slows the server through TCP instead of filling
// memory, and what it shows stays as close behind the wire as that limit.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/threadsafety.h"

namespace kh {

class CFeedInbox {
public:
    // Reader thread: appends `batch` (left empty). True when the UI thread has to be told: no
    // word to it is on its way since it last began to dispatch.
    bool Put(std::vector<uint8_t>& batch);
    // Reader thread, after telling the UI thread: while more than `limit` bytes wait, waits
    // until half of them were dispatched or `stopped`.
    void WaitBelow(size_t limit, const std::function<bool()>& stopped);
    // Bytes put in and not dispatched yet, and the most there were when a batch came in.
    size_t WaitingBytes() const;
    size_t PeakWaitingBytes() const { return m_peak.load(std::memory_order_relaxed); }
    // Wakes a reader waiting in Put (after its stop condition changed).
    void WakeReader();
    // Runs the stop condition change under the inbox lock, so a reader about to wait sees it.
    void Locked(const std::function<void()>& fn);

    // UI thread: hands the messages to `handle` in order while `running`. One turn takes at most
    // what was waiting when it began, and stops after `budget` (checked every few messages):
    // what is left waits for the next turn, asked for with `wake`, so the event loop paints and
    // fires its timers between turns however fast the reader fills the inbox.
    // Never re-entered: a call made while a turn runs (from an event loop a handler runs) hands
    // on nothing and returns false; the running turn asks for the next one as it ends. Handlers
    // post their boxes and dialogs, so a turn is never held up by one.
    bool Drain(const std::function<bool()>& running, const std::function<void(const uint8_t*, size_t)>& handle,
               const std::function<void()>& wake, std::chrono::nanoseconds budget = kTurnBudget);

    static constexpr std::chrono::nanoseconds kTurnBudget = std::chrono::milliseconds(4);
    // Frees everything waiting, undispatched.
    void Drop();

private:
    mutable kh::Mutex m_lock;
    std::condition_variable_any m_drained;
    std::vector<uint8_t> m_inbox KH_GUARDED_BY(m_lock);
    // What the UI thread took and has not dispatched yet (it counts down as a turn goes).
    size_t m_dispatchLeft KH_GUARDED_BY(m_lock) = 0;
    std::atomic<size_t> m_peak{0};
    // A call of Drain is on its way: set by whoever asked for one, cleared as Drain begins.
    std::atomic<bool> m_told{false};
    // UI thread.
    std::vector<uint8_t> m_dispatching;
    size_t m_dispatchPos = 0;
    bool m_draining = false;   // a turn runs
    bool m_missedTurn = false; // a call came during it
};

} // namespace kh
