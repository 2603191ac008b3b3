#include "platform/uithread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <thread>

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
    delete ctx;
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}
