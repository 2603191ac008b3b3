/*
 * Checks that work posted to the UI thread, or to the thread owning a Qt object, waits for that
 * thread's event loop, runs in posting order and is dropped when the object dies first. The
 * lambdas capture locals by reference, so a test must see the work finish before those locals go
 * out of scope. Waits for work to complete are bounded to five seconds, which turns a lost post
 * into a failure and not a hang.
 */
#include "platform/uithread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <mutex>
#include <vector>
#include <thread>
#include "platform/threadsafety.h"

using namespace kh;

TEST(UiThread, WorkPostedFromAWorkerRunsOnTheUiThread)
{
    std::atomic<bool> ran{false};
    std::atomic<bool> onUi{false};
    std::thread worker([&] {
        EXPECT_FALSE(IsUiThread());
        PostToUi([&] {
            onUi = IsUiThread();
            ran = true;
        });
    });
    worker.join();
    EXPECT_FALSE(ran) << "posting never runs the work in place";
    QElapsedTimer t;
    t.start();
    // The posted work needs this thread's event loop, which nothing else runs during the test.
    while (!ran && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(onUi);
}

TEST(UiThread, WorkForADestroyedContextIsDropped)
{
    bool ran = false;
    auto* ctx = new QObject;
    PostTo(ctx, [&] { ran = true; });
    // Deleted before the loop has had a chance to run the work.
    delete ctx;
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

// Work goes to the thread that owns the context, in the order posted; a thread that ended does
// not keep work meant for a later thread (whose object often reuses the address).
TEST(UiThread, WorkRunsInOrderOnTheContextsOwnThreadAcrossThreadsThatCome)
{
    for (int round = 0; round < 3; ++round) {
        auto* thread = new QThread;
        auto* ctx = new QObject;
        ctx->moveToThread(thread);
        thread->start();
        kh::Mutex lock;
        std::vector<int> order;
        std::atomic<bool> allOnThread{true};
        for (int i = 0; i < 5; ++i)
            PostTo(ctx, [&, i, thread] {
                if (QThread::currentThread() != thread)
                    allOnThread = false;
                // The test thread reads the vector's size while the worker appends.
                std::lock_guard g(lock);
                order.push_back(i);
            });
        QElapsedTimer t;
        t.start();
        for (;;) {
            {
                std::lock_guard g(lock);
                if (order.size() == 5 || t.elapsed() > 5000)
                    break;
            }
            QThread::msleep(5);
        }
        // A QObject should be deleted on the thread it lives in.
        PostTo(ctx, [ctx] { delete ctx; });
        thread->quit();
        ASSERT_TRUE(thread->wait(5000));
        delete thread;
        std::lock_guard g(lock);
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4})) << "round " << round;
        EXPECT_TRUE(allOnThread);
    }
}
