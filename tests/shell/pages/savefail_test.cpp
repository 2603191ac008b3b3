// Pages on a disk that refuses saves: the index never names a page without its file, a page
// whose deletion cannot be written stays, the user hears of each store once with the file and
// the system's reason, and a read-only data folder is told once at start with every file kept.
// Faults are injected into the file layer, and the real full disk and read-only folder are
// used where the system lets a test have a private mount.

#include "tests/support/private_mount.h"
#include "tests/support/temp_env.h"

#include "chart/view/chartview.h"
#include "core/kit/storealerts.h"
#include "platform/atomicfile.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "shell/chartwindows.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"
#include "shell/pages/pagecommands.h"
#include "shell/pages/pagedlgs.h"
#include "shell/pages/workspace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeWidget>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <map>
#include <memory>

using namespace kh;
using namespace kh::test;

namespace {

const QString kSaveFailProfile = QStringLiteral("SaveFail");

struct SaveFailRun {
    SaveFailRun() : frame(kSaveFailProfile)
    {
        ok = frame.OnCreate();
        frame.resize(1000, 700);
        frame.show();
    }
    CMainFrame frame;
    bool ok = false;
};

class FaultScope {
public:
    explicit FaultScope(WriteFault f) : m_previous(SetWriteFault(std::move(f))) {}
    ~FaultScope() { SetWriteFault(std::move(m_previous)); }

private:
    WriteFault m_previous;
};

// Every file under `root` with its bytes.
std::map<QString, QByteArray> FilesUnder(const QString& root)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = ReadFile(path);
    }
    return files;
}

class PageSaves : public ::testing::Test {
protected:
    QStringList Texts()
    {
        QCoreApplication::processEvents();
        QStringList out;
        for (const MessageBoxCall& c : boxes.Calls())
            out << c.text;
        return out;
    }
    // The pages the index on disk names; every one of them must have its file.
    int IndexedPages(CMainFrame& f)
    {
        CWorkspaceList list(f);
        const int count = list.Load();
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(list.GetAt(i)->HasFile()) << list.GetAt(i)->FileName().toStdString();
        return count;
    }

    TempEnv env;
    MessageBoxRecorder boxes;
};

} // namespace

TEST_F(PageSaves, APageWhoseDeletionCannotBeWrittenStaysWithItsFile)
{
    {
        SaveFailRun run;
        ASSERT_TRUE(run.ok);
        CMainFrame& f = run.frame;
        f.Pages().NewPage();
        ASSERT_EQ(f.Pages().Workspaces().Count(), 2);
        const QString index = f.DataFolder() + QStringLiteral("Pages/Pages.idx");
        const QString file = f.Pages().Workspaces().GetAt(1)->FilePath();
        boxes.Clear();
        {
            FaultScope full([&](const QString& path) { return path == index ? ENOSPC : 0; });
            f.Pages().DeletePage(1);
        }
        EXPECT_EQ(f.Pages().Workspaces().Count(), 2);
        EXPECT_EQ(f.Ui().PageTabs()->count(), 3);
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(IndexedPages(f), 2);
        const QStringList texts = Texts();
        ASSERT_EQ(texts.size(), 1) << texts.join(u'\n').toStdString();
        EXPECT_TRUE(texts[0].contains(QStringLiteral("is not deleted"))) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(index + QStringLiteral(": ") + SystemErrorText(ENOSPC))) << texts[0].toStdString();
        EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Workspace Deleting"));

        // Once the index can be written, the page goes, file and all.
        f.Pages().DeletePage(1);
        EXPECT_EQ(f.Pages().Workspaces().Count(), 1);
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(IndexedPages(f), 1);
        f.close();
    }
    boxes.Clear();
    SaveFailRun again;
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.frame.Pages().Workspaces().Count(), 1);
    EXPECT_TRUE(Texts().isEmpty()) << "no page comes back damaged";
}

// "Workspace Switching" deletes through the same road: a page whose deletion cannot be written
// keeps its row, so the rows still match the pages a Switch or Rename picks by row.
TEST_F(PageSaves, TheSwitchingListKeepsAPageWhoseDeletionCannotBeWritten)
{
    SaveFailRun run;
    ASSERT_TRUE(run.ok);
    CMainFrame& f = run.frame;
    f.Pages().NewPage();
    ASSERT_EQ(f.Pages().Workspaces().Count(), 2);
    const QString index = f.DataFolder() + QStringLiteral("Pages/Pages.idx");
    CPageSwitchDlg dlg(f.Pages());
    ASSERT_EQ(dlg.List()->topLevelItemCount(), 2);
    dlg.List()->setCurrentItem(dlg.List()->topLevelItem(1));
    {
        FaultScope full([&](const QString& path) { return path == index ? ENOSPC : 0; });
        dlg.OnDelete();
    }
    EXPECT_EQ(f.Pages().Workspaces().Count(), 2);
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 2) << "the page stays, and its row";

    // Once the index can be written, the row goes with its page.
    dlg.List()->setCurrentItem(dlg.List()->topLevelItem(1));
    dlg.OnDelete();
    EXPECT_EQ(f.Pages().Workspaces().Count(), 1);
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 1);
    f.close();
}

TEST_F(PageSaves, APageWithoutItsFileStaysOutOfTheIndexUntilItIsSaved)
{
    {
        SaveFailRun run;
        ASSERT_TRUE(run.ok);
        CMainFrame& f = run.frame;
        const QString pages = f.DataFolder() + QStringLiteral("Pages/");
        {
            // Page files and their backups cannot be written; the index can.
            FaultScope full([&](const QString& path) {
                return path.startsWith(pages) && path.endsWith(QLatin1String(".kpg")) ? ENOSPC : 0;
            });
            f.Pages().NewPage();
            ASSERT_EQ(f.Pages().Workspaces().Count(), 2);
            EXPECT_FALSE(f.Pages().Workspaces().GetAt(1)->HasFile());
            EXPECT_EQ(IndexedPages(f), 1);
            f.Charts().OpenChart(QStringLiteral("EURUSD"), 60);
        }
        const QStringList texts = Texts();
        ASSERT_EQ(texts.size(), 1) << "the pages' store, once: " << texts.join(u'\n').toStdString();
        EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Cannot save \"") + pages)) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(QStringLiteral(".kpg\": ") + SystemErrorText(ENOSPC))) << texts[0].toStdString();
        EXPECT_FALSE(texts[0].contains(QLatin1String("Code")));

        // Left once the disk takes it again: saved, and named by the index.
        f.Pages().SwitchPage(0);
        EXPECT_TRUE(f.Pages().Workspaces().GetAt(1)->HasFile());
        EXPECT_EQ(IndexedPages(f), 2);
        f.close();
    }
    boxes.Clear();
    SaveFailRun again;
    ASSERT_TRUE(again.ok);
    ASSERT_EQ(again.frame.Pages().Workspaces().Count(), 2);
    again.frame.Pages().SwitchPage(1);
    EXPECT_EQ(again.frame.Charts().Views().size(), 1u);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'\n').toStdString();
}

// A page left while the disk refuses it keeps what it held: opened again it shows it, and once
// the disk takes files again it is written without the user going back to it: at the next look
// of the autosave, or at the close.
TEST_F(PageSaves, APageLeftOnAFullDiskKeepsItsWindowsUntilTheDiskTakesThem)
{
    {
        SaveFailRun run;
        ASSERT_TRUE(run.ok);
        CMainFrame& f = run.frame;
        f.Charts().OpenChart(QStringLiteral("EURUSD"), 60);
        f.Pages().NewPage();
        f.Pages().SwitchPage(0);
        const QString file = f.Pages().Workspaces().GetAt(0)->FilePath();
        const QByteArray before = ReadFile(file);
        const WriteFault full = [](const QString& path) { return path.endsWith(QLatin1String(".kpg")) ? ENOSPC : 0; };
        {
            FaultScope scope(full);
            f.Charts().OpenChart(QStringLiteral("GBPUSD"), 5);
            f.Pages().SwitchPage(1);
            f.Pages().SwitchPage(0);
            EXPECT_EQ(f.Charts().Views().size(), 2u) << "the chart opened on the full disk is still there";
            f.Pages().SwitchPage(1);
            f.Pages().AutoSave().Check();
            EXPECT_EQ(ReadFile(file), before) << "the file keeps what it held while the disk is full";
        }
        f.Pages().AutoSave().Check();
        EXPECT_NE(ReadFile(file), before) << "written once the disk takes it";
        EXPECT_EQ(ReadFile(f.Pages().Workspaces().GetAt(0)->BackupPath()), ReadFile(file));

        // Left again on a full disk, and the program closed once the disk takes files again.
        f.Pages().SwitchPage(0);
        {
            FaultScope scope(full);
            f.Charts().OpenChart(QStringLiteral("USDJPY"), 15);
            f.Pages().SwitchPage(1);
        }
        f.close();
    }
    boxes.Clear();
    SaveFailRun again;
    ASSERT_TRUE(again.ok);
    again.frame.Pages().SwitchPage(0);
    EXPECT_EQ(again.frame.Charts().Views().size(), 3u);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'\n').toStdString();
}

// The real thing: the data folder on a small tmpfs that fills up while the pages are used.
TEST_F(PageSaves, OnAFullDiskEachStoreIsToldOnceAndNoPageComesBackDamaged)
{
    const QString data = env.DataHome();
    if (!InPrivateMount()) {
        const sPrivateRun run = RunInPrivateMount(data, PrivateMount::SmallTmpfs, 8 << 20);
        if (!run.ran)
            GTEST_SKIP() << "no private tmpfs here: " << run.output.toStdString();
        EXPECT_TRUE(run.passed) << run.output.toStdString();
        return;
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(PrivateFolder()));
    const QString filler = PrivateFolder() + QStringLiteral("/filler");
    {
        SaveFailRun run;
        ASSERT_TRUE(run.ok);
        CMainFrame& f = run.frame;
        f.Charts().OpenChart(QStringLiteral("EURUSD"), 60);
        f.Pages().NewPage();
        f.Charts().OpenChart(QStringLiteral("GBPUSD"), 5);
        f.Pages().SwitchPage(0);
        ASSERT_TRUE(Texts().isEmpty()) << Texts().join(u'\n').toStdString();

        QFile fill(filler);
        ASSERT_TRUE(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(64 * 1024, 'x');
        while (fill.write(block) == block.size()) {
        }
        fill.close();

        f.Pages().DeletePage(1);
        EXPECT_EQ(f.Pages().Workspaces().Count(), 2) << "the index could not say it";
        for (int i = 0; i < 3; ++i) {
            f.Charts().OpenChart(QStringLiteral("USDJPY"), 15);
            f.Pages().SwitchPage(1);
            f.Pages().SwitchPage(0);
        }
        f.Pages().NewPage();
        // The refused deletion, then one line for each store that failed, the pages and the
        // new chart's history, in one box (they failed before it could show).
        const QStringList texts = Texts();
        const QString all = texts.join(u"\n--\n");
        ASSERT_EQ(texts.size(), 2) << all.toStdString();
        EXPECT_TRUE(texts[0].contains(QStringLiteral("is not deleted")));
        const QStringList lines = all.split(u'\n');
        const QString saving = QStringLiteral("Cannot save \"") + f.DataFolder();
        EXPECT_EQ(lines.filter(saving + QStringLiteral("Pages/")).size(), 1) << all.toStdString();
        EXPECT_EQ(lines.filter(saving + QStringLiteral("Histories/USDJPY_15_0.KHHM")).size(), 1) << all.toStdString();
        EXPECT_EQ(lines.filter(QStringLiteral("Cannot save")).size(), 2) << all.toStdString();
        for (const QString& t : texts) {
            EXPECT_TRUE(t.contains(SystemErrorText(ENOSPC))) << t.toStdString();
            EXPECT_FALSE(t.contains(QLatin1String("Code"))) << t.toStdString();
        }
        EXPECT_EQ(IndexedPages(f), 2);
        f.close();
    }
    ASSERT_TRUE(QFile::remove(filler));
    boxes.Clear();
    SaveFailRun again;
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.frame.Pages().Workspaces().Count(), 2);
    again.frame.Pages().SwitchPage(1);
    EXPECT_EQ(again.frame.Charts().Views().size(), 1u);
    EXPECT_TRUE(Texts().isEmpty()) << "no page is damaged: " << Texts().join(u'\n').toStdString();
}

// An export the user asked for is answered each time it cannot be written, not once for the
// file as the program's own stores are: a second try on the full disk is not met with silence.
TEST_F(PageSaves, AnExportThatCannotBeWrittenIsToldEachTime)
{
    SaveFailRun run;
    ASSERT_TRUE(run.ok);
    const QString target = env.Root() + QStringLiteral("/exported.kpg");
    FaultScope full([&](const QString& path) { return path == target ? ENOSPC : 0; });
    boxes.Clear();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // The save dialog gets the name typed and Enter.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(target);
            QTest::keyClick(name, Qt::Key_Return);
        });
        run.frame.Pages().ExportPage();
        const QStringList texts = Texts();
        ASSERT_EQ(texts.size(), attempt) << texts.join(u'\n').toStdString();
        EXPECT_TRUE(texts.back().contains(target)) << texts.back().toStdString();
        EXPECT_TRUE(texts.back().contains(SystemErrorText(ENOSPC))) << texts.back().toStdString();
    }
    EXPECT_FALSE(QFile::exists(target));
    run.frame.close();
}

// The real thing: data and settings folders read-only by their mount, which stops root too.
TEST_F(PageSaves, AReadOnlyDataFolderIsToldOnceAtStartAndEveryFileStaysAsItWas)
{
    const QString root = env.Root();
    if (InPrivateMount()) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(PrivateFolder() + QStringLiteral("/data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(PrivateFolder() + QStringLiteral("/config")));
        reg::Store::Instance().SetFile(PrivateFolder() + QStringLiteral("/config/KavelHalvora/registry.reg"));
        SaveFailRun run;
        ASSERT_TRUE(run.ok);
        CMainFrame& f = run.frame;
        ASSERT_EQ(f.Pages().Workspaces().Count(), 2);
        f.Charts().OpenChart(QStringLiteral("USDJPY"), 15);
        f.Pages().SwitchPage(1);
        f.Pages().NewPage();
        f.Pages().SwitchPage(0);
        f.close();
        const QStringList texts = Texts();
        ASSERT_EQ(texts.size(), 1) << texts.join(u"\n--\n").toStdString();
        EXPECT_TRUE(texts[0].startsWith(CStoreAlerts::FolderText(f.DataFolder(), SystemErrorText(EROFS))))
            << texts[0].toStdString();
        return;
    }
    {
        SaveFailRun run;
        ASSERT_TRUE(run.ok);
        run.frame.Charts().OpenChart(QStringLiteral("EURUSD"), 60);
        run.frame.Pages().NewPage();
        run.frame.Charts().OpenChart(QStringLiteral("GBPUSD"), 5);
        run.frame.close();
    }
    reg::Store::Instance().Flush();
    const std::map<QString, QByteArray> before = FilesUnder(root);
    ASSERT_GT(before.size(), 5u);
    const sPrivateRun run = RunInPrivateMount(root, PrivateMount::ReadOnly);
    if (!run.ran)
        GTEST_SKIP() << "no private read-only mount here: " << run.output.toStdString();
    EXPECT_TRUE(run.passed) << run.output.toStdString();
    EXPECT_TRUE(FilesUnder(root) == before) << "every file as it was";
}
