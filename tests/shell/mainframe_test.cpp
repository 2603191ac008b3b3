#include "platform/keyring.h"
#include "platform/registry.h"
#include "chart/model/chartobject.h"
#include "resources/resource.h"
#include "shell/charts/chartfactory.h"
#include "shell/charts/registries.h"
#include "shell/frame/frameui.h"
#include "shell/frame/placement.h"
#include "shell/mainframe.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScreen>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

using namespace kh;

TEST(MainFrame, StartsWithTitleStatusPanesAndDataFolder)
{
    test::TempEnv env;
    CMainFrame frame(QStringLiteral("Test"));
    ASSERT_TRUE(frame.OnCreate());
    ASSERT_TRUE(frame.Core());
    EXPECT_EQ(frame.Core()->DataFolder(), frame.DataFolder());
    // The default page of a new data folder is active.
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Kavel Halvora - Empty WS"));
    EXPECT_EQ(frame.DataFolder(), env.DataHome() + QStringLiteral("/Test/"));
    EXPECT_TRUE(QDir(frame.DataFolder() + QStringLiteral("Pages/Backup")).exists());
    ASSERT_TRUE(frame.MdiClient());
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("Ready"));
    for (uint32_t id : {res::IDS_PANE_RENDERER, res::IDS_PANE_MESSAGES, res::IDS_PANE_TRAFFIC,
                        res::IDS_PANE_CONNECTION_ICON, res::IDS_PANE_CONNECTION, res::IDS_PANE_UTC_CLOCK,
                        res::IDS_PANE_LOCAL_CLOCK})
        EXPECT_TRUE(frame.StatusPane(id)) << id;
    EXPECT_EQ(frame.StatusPane(res::IDS_PANE_CONNECTION_ICON)->width(), 23);
    frame.close();
}

TEST(MainFrame, UnknownOrForeignLanguageKeepsEnglish)
{
    test::TempEnv env;
    auto ui = reg::Key::Create(QStringLiteral("Software\\Kavel Group\\Corvane4\\User Interface"));
    ASSERT_TRUE(ui);
    ui->SetString(QStringLiteral("Language"), QStringLiteral("Deutsch"));
    CMainFrame frame{QString()};
    EXPECT_EQ(frame.Language(), QStringLiteral("Deutsch"));
    // No LNG_DE.so of this build beside the test: the built-in strings stay.
    ASSERT_TRUE(frame.OnCreate());
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("Ready"));
}

TEST(MainFrame, SettingsComeFromTheStoreAndGoBackWhenTheWindowCloses)
{
    test::TempEnv env;
    const QString root = QStringLiteral("Software\\Kavel Group\\Corvane4");
    auto popup = reg::Key::Create(root + QStringLiteral("\\PopupWindows"));
    popup->SetDword(QStringLiteral("LastNewsID"), 1000);
    popup->SetDword(QStringLiteral("ChartMaxBars"), 50);
    popup->SetDword(QStringLiteral("ShowToasts"), 0);
    popup->SetDword(QStringLiteral("TBStatus"), 0);
    {
        CMainFrame frame(QStringLiteral("Test"));
        ASSERT_TRUE(frame.OnCreate());
        EXPECT_EQ(frame.Core()->LastNewsId, 950u) << "the first login asks for the last headlines again";
        EXPECT_EQ(frame.Core()->DataFeed()->LastNewsId(), 950u);
        EXPECT_EQ(frame.Core()->ChartMaxBars, 100);
        EXPECT_EQ(frame.Settings().ShowToasts, 0u);
        EXPECT_TRUE(frame.statusBar()->isHidden());
        EXPECT_EQ(frame.Registries().GetChartObjectCount(), 0);
        EXPECT_NE(frame.Factory().CreateChartObject(2), nullptr) << "the indicator kinds are linked in (Moving Average)";
        // A headline came in this run.
        frame.Core()->DataFeed()->SetLastNewsId(1234);
        frame.close();
    }
    reg::Store::Instance().SetFile(env.RegistryFile());
    auto back = reg::Key::Open(root + QStringLiteral("\\PopupWindows"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->QueryDword(QStringLiteral("LastNewsID")), 1234u);
    EXPECT_EQ(back->QueryDword(QStringLiteral("ChartMaxBars")), 100u);
    EXPECT_EQ(back->QueryDword(QStringLiteral("LastVersion")), 15749635u);
    EXPECT_EQ(back->QueryDword(QStringLiteral("ShowToasts")), 0u);
}

// Qt hides a window before it is destroyed: the placement written at the end must be the one
// the user saw, and a hidden record (as earlier runs wrote) must still show the window.
TEST(MainFrame, PlacementIsTheShownOneAndAHiddenRecordStillShowsTheWindow)
{
    test::TempEnv env;
    QString folder;
    const QRect shown(120, 90, 700, 500);
    {
        CMainFrame frame(QStringLiteral("Test"));
        ASSERT_TRUE(frame.OnCreate());
        folder = frame.DataFolder();
        frame.setGeometry(shown);
        frame.show();
        frame.close();
    }
    WindowPlacement written;
    ASSERT_TRUE(written.ReadFile(folder + QString::fromLatin1(kMainPlacementFile)));
    EXPECT_EQ(written.showCmd, uint32_t(SW_SHOWNORMAL));
    EXPECT_EQ(QRect(QPoint(written.normal[0], written.normal[1]), QPoint(written.normal[2] - 1, written.normal[3] - 1)),
              shown);

    written.showCmd = SW_HIDE;
    ASSERT_TRUE(written.WriteFile(folder + QString::fromLatin1(kMainPlacementFile)));
    CMainFrame again(QStringLiteral("Test"));
    ASSERT_TRUE(again.OnCreate());
    ASSERT_TRUE(again.Ui().ApplyMainPlacement(SW_SHOWNORMAL));
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(again.geometry(), shown);
    // A frame closed without ever being shown leaves the stored placement alone.
    again.hide();
    again.close();
}

// The first start, without a stored placement, opens maximised; un-maximising brings the window
// to a rectangle inside the work area with room above it for the title bar, never to the whole
// screen (its title bar would lie above the top edge).
TEST(MainFrame, TheFirstStartOpensMaximisedAndUnMaximisesOnScreen)
{
    test::TempEnv env;
    CMainFrame frame(QStringLiteral("Test"));
    ASSERT_TRUE(frame.OnCreate());
    ASSERT_FALSE(QFile::exists(frame.DataFolder() + QString::fromLatin1(kMainPlacementFile)));
    frame.Ui().ShowMainWindow(SW_SHOWNORMAL);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(frame.isMaximized());
    const QRect area = frame.screen()->availableGeometry();
    const QRect normal = frame.normalGeometry();
    EXPECT_TRUE(area.contains(normal)) << normal.x() << "," << normal.y() << " " << normal.width() << "x" << normal.height();
    EXPECT_GE(normal.top() - area.top(), 30) << "no room for the title bar";
    EXPECT_GT(normal.left(), area.left());
    frame.showNormal();
    EXPECT_EQ(frame.geometry(), normal);
    frame.close();
}

// Without a keyring the user reads once, in the status bar, that the password is not kept;
// removing a password nobody keeps says nothing.
TEST(MainFrame, AMissingKeyringIsToldInTheStatusBar)
{
    test::TempEnv env;
    keyring::KeyringRecorder keyring;
    keyring.SetAvailable(false);
    CMainFrame frame(QStringLiteral("Test"));
    ASSERT_TRUE(frame.OnCreate());
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("Ready"));
    keyring::Remove(QStringLiteral("secret"));
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("Ready")) << "nothing was to be kept";
    keyring::Write(QStringLiteral("secret"), QByteArray("s"));
    EXPECT_EQ(frame.statusBar()->currentMessage(), QString::fromLatin1(keyring::kUnavailableText));
    frame.statusBar()->showMessage(QStringLiteral("Ready"));
    keyring::Write(QStringLiteral("secret"), QByteArray("s"));
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("Ready")) << "told once";
    frame.close();
}
