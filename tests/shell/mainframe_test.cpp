#include "platform/registry.h"
#include "resources/resource.h"
#include "shell/mainframe.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QDir>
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
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Kavel Halvora"));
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
