/*
 * Puts obstacles where a loader expects a file and limits how long code reading them may run. Each
 * table entry creates its obstacle at the path it is given. The guard runs the body on the calling
 * thread while a second thread waits for its end or the deadline.
 */
#include "tests/support/hostile_files.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include "platform/threadsafety.h"

namespace kh::test {

const std::vector<HostileKind>& HostileKinds()
{
    static const std::vector<HostileKind> kinds = {
        {"a link to /dev/zero", [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); }},
        {"a pipe", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0); }},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }},
        {"a huge file", [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // Sparse: more than 4 GiB of zeros, past the largest file any store holds.
             ASSERT_TRUE(f.resize((qint64(1) << 32) + 4096));
         }},
    };
    return kinds;
}

void FinishesSoon(const char* what, const std::function<void()>& body, int seconds)
{
    kh::Mutex lock;
    std::condition_variable_any wake;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock hold(lock);
        // The predicate covers a body that ends before this wait begins: done is already true, so
        // the missed notify does no harm.
        if (!wake.wait_for(hold, std::chrono::seconds(seconds), [&] { return done; })) {
            std::fprintf(stderr, "FAILED: %s did not end within %d s\n", what, seconds);
            // _Exit neither flushes stdio nor runs destructors, so output is flushed first and the
            // stuck body cannot hold up the exit.
            std::fflush(nullptr);
            std::_Exit(1);
        }
    });
    body();
    {
        std::lock_guard hold(lock);
        done = true;
    }
    wake.notify_one();
    watchdog.join();
}

} // namespace kh::test
