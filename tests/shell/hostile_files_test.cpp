// Things that are not files of the program in the place of every file the main window reads: a
// link to an endless device, a pipe, a folder, a file larger than any store. The start ends,
// reads none of them, and loses nothing: the page comes back from its backup, and a damaged list
// of pages finds its page again.

#include "tests/support/hostile_files.h"
#include "tests/support/temp_env.h"

#include "chart/view/chartview.h"
#include "platform/datafolder.h"
#include "platform/msgbox.h"
#include "shell/chartwindows.h"
#include "shell/frame/frameui.h"
#include "shell/frame/placement.h"
#include "shell/mainframe.h"
#include "shell/pages/pagecommands.h"
#include "shell/pages/workspace.h"
#include "shell/settings/lcdsettings.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace kh;
using namespace kh::test;

namespace {

bool Told(const MessageBoxRecorder& boxes, const QString& start)
{
    for (const MessageBoxCall& call : boxes.Calls())
        if (call.text.startsWith(start))
            return true;
    return false;
}

} // namespace

TEST(HostileShellFiles, WhatIsNotARegularFileOfItsSizeIsNeverRead)
{
    const QString profile = QStringLiteral("Hostile");
    for (const HostileKind& k : HostileKinds()) {
        SCOPED_TRACE(k.what);
        TempEnv env;
        MessageBoxRecorder boxes;
        const QString folder = DataFolderPath(profile);
        // A page with a chart, saved with its backup, under a whole index.
        QString page;
        {
            CMainFrame frame(profile);
            ASSERT_TRUE(frame.OnCreate());
            ASSERT_NE(frame.Charts().OpenChart(QStringLiteral("EURUSD"), 60), nullptr);
            ASSERT_TRUE(frame.ActiveWorkspace()->SaveWithBackup());
            page = frame.ActiveWorkspace()->FilePath();
            frame.close();
        }
        QStringList paths = {page, page + QStringLiteral(".JPG"), folder + QStringLiteral("hostile.kct"),
                             folder + QLatin1String(sLcdSettings::kFileName)};
        for (const char* name : {kMainPlacementFile, kPortfoliosPlacementFile, kAlertsPlacementFile,
                                 kTrafficLightPlacementFile, kReBarFile, "AvailableIndicators.DAT", "TB_BUTTONS.DAT",
                                 "SYNTSYMBOLS.DAT"})
            paths << folder + QLatin1String(name);
        for (const QString& path : paths) {
            QFile::remove(path);
            k.make(path);
        }

        boxes.Clear();
        FinishesSoon("a start over them", [&] {
            CMainFrame frame(profile);
            ASSERT_TRUE(frame.OnCreate());
            EXPECT_FALSE(frame.Ui().ApplyMainPlacement(SW_SHOWNORMAL));
            frame.show();
            EXPECT_TRUE(Told(boxes, QStringLiteral("Invalid Workspace File, trying to restore from backup")));
            ASSERT_EQ(frame.Charts().Views().size(), 1u) << "the page came back from its backup";
            EXPECT_TRUE(QFileInfo(page).isFile()) << "the backup took the page's place";
            EXPECT_FALSE(frame.Charts().Views()[0]->Record().ApplyTemplate(folder + QStringLiteral("hostile.kct")));
            frame.close();
        });

        // The same in the place of the list of pages: the page is found again.
        const QString index = folder + QStringLiteral("Pages/Pages.idx");
        QFile::remove(index);
        k.make(index);
        boxes.Clear();
        FinishesSoon("a start over the list of pages", [&] {
            CMainFrame frame(profile);
            ASSERT_TRUE(frame.OnCreate());
            ASSERT_EQ(frame.Pages().Workspaces().Count(), 1);
            EXPECT_EQ(frame.Pages().Workspaces().GetAt(0)->FilePath(), page);
            EXPECT_EQ(frame.Charts().Views().size(), 1u);
            EXPECT_TRUE(Told(boxes, QStringLiteral("The list of pages was damaged")));
            frame.close();
        });
        // Every file was written at the close: through none of the links.
        struct stat device {};
        ASSERT_EQ(::stat("/dev/zero", &device), 0);
        ASSERT_TRUE(S_ISCHR(device.st_mode)) << "a save wrote through a link and replaced /dev/zero";
    }
}
