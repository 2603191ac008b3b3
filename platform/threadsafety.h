#pragma once
// Lock discipline the compiler checks. Under clang the macros are its thread-safety attributes
// (the asan build compiles the annotated libraries with -Wthread-safety -Wthread-safety-beta
// -Werror); under GCC they are nothing.
//
// A mutex that guards annotated state is a kh::Mutex, kh::RecursiveMutex or kh::SharedMutex:
// the same std mutex inside, with lock and unlock declared as acquiring and releasing it.
// std::lock_guard, std::unique_lock and std::shared_lock of them are the annotated guards below,
// so `std::lock_guard g(m_lock);` reads as it always did. A condition variable waits on them as
// std::condition_variable_any.
//
// The analysis does not know that a recursive mutex may be taken again: a function that takes
// one its caller may hold says so by taking no KH_REQUIRES on it.

#include <mutex>
#include <shared_mutex>
#include <utility>

#if defined(__clang__)
#define KH_TS_ATTR(x) __attribute__((x))
#else
#define KH_TS_ATTR(x)
#endif

#define KH_CAPABILITY(x) KH_TS_ATTR(capability(x))
#define KH_SCOPED_CAPABILITY KH_TS_ATTR(scoped_lockable)
#define KH_GUARDED_BY(x) KH_TS_ATTR(guarded_by(x))
#define KH_PT_GUARDED_BY(x) KH_TS_ATTR(pt_guarded_by(x))
#define KH_ACQUIRED_BEFORE(...) KH_TS_ATTR(acquired_before(__VA_ARGS__))
#define KH_ACQUIRED_AFTER(...) KH_TS_ATTR(acquired_after(__VA_ARGS__))
#define KH_REQUIRES(...) KH_TS_ATTR(requires_capability(__VA_ARGS__))
#define KH_REQUIRES_SHARED(...) KH_TS_ATTR(requires_shared_capability(__VA_ARGS__))
#define KH_ACQUIRE(...) KH_TS_ATTR(acquire_capability(__VA_ARGS__))
#define KH_ACQUIRE_SHARED(...) KH_TS_ATTR(acquire_shared_capability(__VA_ARGS__))
#define KH_RELEASE(...) KH_TS_ATTR(release_capability(__VA_ARGS__))
#define KH_RELEASE_SHARED(...) KH_TS_ATTR(release_shared_capability(__VA_ARGS__))
#define KH_RELEASE_GENERIC(...) KH_TS_ATTR(release_generic_capability(__VA_ARGS__))
#define KH_TRY_ACQUIRE(...) KH_TS_ATTR(try_acquire_capability(__VA_ARGS__))
#define KH_TRY_ACQUIRE_SHARED(...) KH_TS_ATTR(try_acquire_shared_capability(__VA_ARGS__))
#define KH_EXCLUDES(...) KH_TS_ATTR(locks_excluded(__VA_ARGS__))
#define KH_RETURN_CAPABILITY(x) KH_TS_ATTR(lock_returned(x))
#define KH_NO_THREAD_SAFETY_ANALYSIS KH_TS_ATTR(no_thread_safety_analysis)

namespace kh {

template <class Native>
class KH_CAPABILITY("mutex") BasicMutex {
public:
    BasicMutex() = default;
    BasicMutex(const BasicMutex&) = delete;
    BasicMutex& operator=(const BasicMutex&) = delete;

    void lock() KH_ACQUIRE() { m_native.lock(); }
    void unlock() KH_RELEASE() { m_native.unlock(); }
    bool try_lock() KH_TRY_ACQUIRE(true) { return m_native.try_lock(); }
    // For code the analysis does not cover (an interface that hands out the std mutex).
    Native& native() KH_RETURN_CAPABILITY(this) { return m_native; }

protected:
    Native m_native;
};

using Mutex = BasicMutex<std::mutex>;
using RecursiveMutex = BasicMutex<std::recursive_mutex>;

class KH_CAPABILITY("mutex") SharedMutex : public BasicMutex<std::shared_mutex> {
public:
    void lock_shared() KH_ACQUIRE_SHARED() { m_native.lock_shared(); }
    void unlock_shared() KH_RELEASE_SHARED() { m_native.unlock_shared(); }
    bool try_lock_shared() KH_TRY_ACQUIRE_SHARED(true) { return m_native.try_lock_shared(); }
};

template <class M>
concept AnnotatedMutex =
    std::is_same_v<M, Mutex> || std::is_same_v<M, RecursiveMutex> || std::is_same_v<M, SharedMutex>;

}  // namespace kh

// The standard guards of the annotated mutexes, annotated (a specialization for a type of the
// program, as the standard allows). Only what the code uses is here.
namespace std {

template <class M>
    requires kh::AnnotatedMutex<M>
class KH_SCOPED_CAPABILITY lock_guard<M> {
public:
    using mutex_type = M;
    explicit lock_guard(M& m) KH_ACQUIRE(m) : m_m(m) { m_m.lock(); }
    lock_guard(M& m, adopt_lock_t) KH_REQUIRES(m) : m_m(m) {}
    ~lock_guard() KH_RELEASE() { m_m.unlock(); }
    lock_guard(const lock_guard&) = delete;
    lock_guard& operator=(const lock_guard&) = delete;

private:
    M& m_m;
};

template <class M>
    requires kh::AnnotatedMutex<M>
class KH_SCOPED_CAPABILITY unique_lock<M> {
public:
    using mutex_type = M;
    explicit unique_lock(M& m) KH_ACQUIRE(m) : m_m(&m), m_owns(true) { m.lock(); }
    unique_lock(M& m, defer_lock_t) KH_EXCLUDES(m) : m_m(&m), m_owns(false) {}
    unique_lock(M& m, adopt_lock_t) KH_REQUIRES(m) : m_m(&m), m_owns(true) {}
    unique_lock(M& m, try_to_lock_t) KH_TRY_ACQUIRE(true, m) : m_m(&m), m_owns(m.try_lock()) {}
    ~unique_lock() KH_RELEASE()
    {
        if (m_owns)
            m_m->unlock();
    }
    unique_lock(const unique_lock&) = delete;
    unique_lock& operator=(const unique_lock&) = delete;

    void lock() KH_ACQUIRE()
    {
        m_m->lock();
        m_owns = true;
    }
    void unlock() KH_RELEASE()
    {
        m_m->unlock();
        m_owns = false;
    }
    bool try_lock() KH_TRY_ACQUIRE(true)
    {
        m_owns = m_m->try_lock();
        return m_owns;
    }
    // Leaves the mutex held (std::lock hands it over this way).
    M* release() noexcept
    {
        m_owns = false;
        return m_m;
    }
    bool owns_lock() const noexcept { return m_owns; }
    explicit operator bool() const noexcept { return m_owns; }
    M* mutex() const noexcept { return m_m; }

private:
    M* m_m;
    bool m_owns;
};

// Both at once, without deadlock whatever the order (std::lock); the analysis still checks the
// declared order of the two.
template <class M1, class M2>
    requires kh::AnnotatedMutex<M1> && kh::AnnotatedMutex<M2>
class KH_SCOPED_CAPABILITY scoped_lock<M1, M2> {
public:
    explicit scoped_lock(M1& m1, M2& m2) KH_ACQUIRE(m1, m2) : m_m1(m1), m_m2(m2) { std::lock(m1, m2); }
    ~scoped_lock() KH_RELEASE()
    {
        m_m1.unlock();
        m_m2.unlock();
    }
    scoped_lock(const scoped_lock&) = delete;
    scoped_lock& operator=(const scoped_lock&) = delete;

private:
    M1& m_m1;
    M2& m_m2;
};

template <>
class KH_SCOPED_CAPABILITY shared_lock<kh::SharedMutex> {
public:
    using mutex_type = kh::SharedMutex;
    explicit shared_lock(kh::SharedMutex& m) KH_ACQUIRE_SHARED(m) : m_m(m) { m_m.lock_shared(); }
    ~shared_lock() KH_RELEASE() { m_m.unlock_shared(); }
    shared_lock(const shared_lock&) = delete;
    shared_lock& operator=(const shared_lock&) = delete;

private:
    kh::SharedMutex& m_m;
};

}  // namespace std
