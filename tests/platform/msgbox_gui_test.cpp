#include "platform/msgbox.h"
#include "platform/msgbox_gui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace kh;

namespace {

// Runs the UI thread's events until `done`; a hang guard, not a timing.
bool Settle(const std::function<bool()>& done, int passes = 2000)
{
    for (int i = 0; i < passes && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// A click as the window system brings it: through the button's window, where a modal box
// that holds that window drops it.
void ClickThroughItsWindow(QPushButton& b)
{
    QTest::mouseClick(b.windowHandle(), Qt::LeftButton, {}, b.mapTo(b.window(), b.rect().center()));
}

} // namespace

TEST(PostedBoxOnScreen, HoldsItsOwnerWhileAWindowOfNoOwnerTakesClicks)
{
    const MessageBoxPresenter before = SetMessageBoxPresenter({});
    InstallGuiMessageBoxes();

    QPushButton owner(QStringLiteral("owner"));
    QPushButton popup(QStringLiteral("pop-up"));
    owner.setGeometry(0, 0, 200, 100);
    popup.setGeometry(300, 0, 200, 100);
    owner.show();
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    bool ownerClicked = false, popupClicked = false, tried = false;
    QObject::connect(&owner, &QPushButton::clicked, [&] { ownerClicked = true; });
    QObject::connect(&popup, &QPushButton::clicked, [&] { popupClicked = true; });

    // The clicks come while the box is open, from inside its own event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || tried)
            return;
        tried = true;
        ClickThroughItsWindow(owner);
        ClickThroughItsWindow(popup);
        box->accept();
    });
    poll.start(10);
    PostMessageBox(nullptr, &owner, QStringLiteral("sent"), QStringLiteral("EMail sent successfully"),
                   QStringLiteral("Notification"), MB_OK);
    const bool closed = Settle([&] { return tried && !BoxPosted(QStringLiteral("sent")); });
    SetMessageBoxPresenter(before);

    ASSERT_TRUE(closed);
    EXPECT_FALSE(ownerClicked);
    EXPECT_TRUE(popupClicked);
}

// A short message under a long caption: the box is wide enough for the caption in a bold face
// and the window's icon and buttons beside it, so the title bar shows it whole.
TEST(BoxCaption, TheBoxIsWideEnoughForItsCaption)
{
    const MessageBoxPresenter before = SetMessageBoxPresenter({});
    InstallGuiMessageBoxes();
    const QString caption = QStringLiteral("Kavel Halvora Warning about the Template");
    int width = 0, needed = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        QFont bold = box->font();
        bold.setBold(true);
        needed = QFontMetrics(bold).horizontalAdvance(caption) + kTitleBarRoom;
        width = box->width();
        box->accept();
    });
    poll.start(10);
    MessageBox(nullptr, QStringLiteral("Error on Load Template"), caption, MB_OK | MB_ICONERROR);
    SetMessageBoxPresenter(before);
    ASSERT_GT(needed, kTitleBarRoom);
    EXPECT_GE(width, needed);
}

// The chart's refusals and the sheets' field checks come without a caption: their box is titled
// with the program's name as the user reads it.
TEST(BoxCaption, ABoxOfNoCaptionIsTitledWithTheProgramsName)
{
    const MessageBoxPresenter before = SetMessageBoxPresenter({});
    InstallGuiMessageBoxes();
    QString title = QStringLiteral("(no box)");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        title = box->windowTitle();
        box->accept();
    });
    poll.start(10);
    MessageBox(nullptr, QStringLiteral("You cannot close locked chart"), QString(), MB_OK);
    SetMessageBoxPresenter(before);
    EXPECT_EQ(title, QStringLiteral("Kavel Halvora"));
}
