#include "platform/msgbox.h"
#include "platform/uithread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <functional>
#include <thread>

using namespace kh;

TEST(MessageBox, RecorderKeepsCallsAndAnswersFromItsQueue)
{
    MessageBoxRecorder rec;
    rec.QueueAnswer(IDNO);
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Delete?"), QStringLiteral("Kavel"), MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Again?"), QString(), MB_YESNOCANCEL), IDYES);
    ASSERT_EQ(rec.Calls().size(), 2u);
    EXPECT_EQ(rec.Calls()[0].text, QStringLiteral("Delete?"));
    EXPECT_EQ(rec.Calls()[0].caption, QStringLiteral("Kavel"));
    EXPECT_EQ(rec.Calls()[0].type, unsigned(MB_YESNO | MB_ICONQUESTION));
}

TEST(MessageBox, RecordersNestAndRestore)
{
    MessageBoxRecorder outer;
    {
        MessageBoxRecorder inner;
        MessageBox(nullptr, QStringLiteral("inner"), QString(), MB_OK);
        EXPECT_EQ(inner.Calls().size(), 1u);
    }
    MessageBox(nullptr, QStringLiteral("outer"), QString(), MB_OK);
    ASSERT_EQ(outer.Calls().size(), 1u);
    EXPECT_EQ(outer.Calls()[0].text, QStringLiteral("outer"));
}

// ---------------------------------------------------------------- posted boxes

namespace {

// Runs the UI thread's events until `done`; a hang guard, not a timing.
bool Settle(const std::function<bool()>& done = [] { return false; }, int passes = 200)
{
    for (int i = 0; i < passes && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

TEST(PostedBox, NeverShownInsideTheCallerAndOneBoxPerKindWhileItIsOpen)
{
    MessageBoxRecorder rec;
    int nestedSame = 0;
    rec.WhileOpen([&](const MessageBoxCall& call) {
        if (call.kind != QLatin1String("A"))
            return;
        // While box A is open (its event loop runs), more of A come, from here and from a
        // worker, and one of B.
        for (int i = 0; i < 500; ++i)
            PostMessageBox(nullptr, nullptr, QStringLiteral("A"), QStringLiteral("a again"), QString(), MB_OK);
        std::thread worker([] {
            for (int i = 0; i < 500; ++i)
                PostMessageBox(nullptr, nullptr, QStringLiteral("A"), QStringLiteral("a from a worker"), QString(), MB_OK);
        });
        worker.join();
        PostMessageBox(nullptr, nullptr, QStringLiteral("B"), QStringLiteral("b"), QString(), MB_OK);
        Settle([&] { return call.repeats->count == 1001; });
        for (const MessageBoxCall& c : rec.Calls())
            nestedSame += c.kind == QLatin1String("A") ? 1 : 0;
    });
    PostMessageBox(nullptr, nullptr, QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("Kavel"), MB_OK | MB_ICONERROR);
    PostMessageBox(nullptr, nullptr, QStringLiteral("A"), QStringLiteral("a before it opened"), QString(), MB_OK);
    EXPECT_TRUE(rec.Calls().empty()) << "a posted box never runs inside its caller";
    EXPECT_TRUE(BoxPosted(QStringLiteral("A")));

    ASSERT_TRUE(Settle([&] { return !BoxPosted(QStringLiteral("A")) && !BoxPosted(QStringLiteral("B")); }));
    ASSERT_EQ(rec.Calls().size(), 2u);
    EXPECT_EQ(nestedSame, 1) << "a box of a kind that is open opened again";
    const MessageBoxCall& a = rec.Calls()[0];
    EXPECT_EQ(a.text, QStringLiteral("a"));
    EXPECT_EQ(a.caption, QStringLiteral("Kavel"));
    EXPECT_EQ(a.type, unsigned(MB_OK | MB_ICONERROR));
    // One before it opened, a thousand while it was open, counted into it.
    EXPECT_EQ(a.repeats->count, 1001);
    EXPECT_EQ(rec.Calls()[1].kind, QStringLiteral("B"));

    // Closed: the next request shows a box of the kind again.
    rec.WhileOpen({});
    PostMessageBox(nullptr, nullptr, QStringLiteral("A"), QStringLiteral("a later"), QString(), MB_OK);
    ASSERT_TRUE(Settle([&] { return rec.Calls().size() == 3; }));
    EXPECT_EQ(rec.Calls()[2].text, QStringLiteral("a later"));
    EXPECT_EQ(rec.Calls()[2].repeats->count, 0);
}

TEST(PostedBox, TheAnswerGoesToTheRequestThatOpenedTheBoxAndAGoneContextDropsIt)
{
    MessageBoxRecorder rec;
    rec.QueueAnswer(IDNO);
    std::vector<int> answers;
    for (int i = 0; i < 3; ++i)
        PostMessageBox(nullptr, nullptr, QStringLiteral("ask"), QStringLiteral("Now?"), QString(), MB_YESNO,
                       [&, i](int answer) { answers.push_back(i * 100 + answer); });
    auto* context = new QObject;
    PostMessageBox(context, nullptr, QStringLiteral("gone"), QStringLiteral("never shown"), QString(), MB_OK,
                   [&](int) { answers.push_back(-1); });
    delete context;
    ASSERT_TRUE(Settle([&] { return !BoxPosted(QStringLiteral("ask")) && !BoxPosted(QStringLiteral("gone")); }));
    EXPECT_EQ(answers, std::vector<int>{IDNO});
    ASSERT_EQ(rec.Calls().size(), 1u);
    EXPECT_EQ(rec.Calls()[0].text, QStringLiteral("Now?"));
    // A kind whose box was dropped shows the next one.
    PostMessageBox(nullptr, nullptr, QStringLiteral("gone"), QStringLiteral("shown"), QString(), MB_OK);
    EXPECT_TRUE(Settle([&] { return rec.Calls().size() == 2; }));
}

TEST(PostedBox, WorkPostedBehindAModalRunsWhileItIsOpen)
{
    // A modal run through PostModal is an event of its own: what is posted after it, to the UI
    // thread or from a worker, runs inside its event loop instead of waiting for it to close.
    bool modalRan = false, postedRan = false, workerRan = false;
    PostModal(nullptr, [&] {
        modalRan = true;
        Settle([&] { return postedRan && workerRan; });
    });
    PostToUi([&] { postedRan = true; });
    std::thread worker([&] { PostToUi([&] { workerRan = true; }); });
    worker.join();
    EXPECT_FALSE(modalRan);
    ASSERT_TRUE(Settle([&] { return modalRan && postedRan && workerRan; }));
}
