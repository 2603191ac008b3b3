// Pages written while the trader works, and pages that leave nothing behind: a changed page
// reaches its file and backup in the background, byte for byte what a save of it writes; nothing
// is written while the user is in a dialog or for a page whose files could not be read; a save
// the disk refused is told once and tried again until it works; a background write under way
// never lands after a later save or a deletion.
// Deleting a page deletes its file, backup and thumbnail, and a start removes what a kill or an
// earlier version left of pages no index names.

#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

#include "chart/view/chartframe.h"
#include "chart/view/chartview.h"
#include "platform/atomicfile.h"
#include "platform/datafolder.h"
#include "platform/msgbox.h"
#include "shell/chartwindows.h"
#include "shell/mainframe.h"
#include "shell/pages/pagecommands.h"
#include "shell/pages/workspace.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>

using namespace kh;
using namespace kh::test;

namespace {

const QString kAutoSaveProfile = QStringLiteral("AutoSave");
constexpr int kWriteBound = 60000;  // a hang guard for a write on another thread

struct PageRun {
    PageRun() : frame(kAutoSaveProfile)
    {
        ok = frame.OnCreate();
        frame.resize(1000, 700);
        frame.show();
    }
    CWorkspace& Page() { return *frame.ActiveWorkspace(); }
    QByteArray Serialized()
    {
        QByteArray bytes;
        EXPECT_TRUE(Page().Serialize(bytes));
        return bytes;
    }
    CMainFrame frame;
    bool ok = false;
};

// Sees every write the file layer is asked for; a write can be held (see Hold) or refused.
class PageWriteHook {
public:
    PageWriteHook()
    {
        m_previous = SetWriteFault([this](const QString& path) { return OnWrite(path); });
    }
    ~PageWriteHook() { SetWriteFault(std::move(m_previous)); }

    // Writes of paths ending so fail with ENOSPC.
    void Refuse(const QString& suffix)
    {
        std::lock_guard g(m_lock);
        m_refused = suffix;
    }
    int Count(const QString& path)
    {
        std::lock_guard g(m_lock);
        return int(m_writes.count(path));
    }
    // A write of `held` on another thread than this one waits until this thread begins to write
    // `release`, or for a while when it never does (as when this thread waits for the writer).
    void Hold(const QString& held, const QString& release)
    {
        std::lock_guard g(m_lock);
        m_held = held;
        m_release = release;
        m_released = false;
    }

private:
    int OnWrite(const QString& path)
    {
        std::unique_lock g(m_lock);
        m_writes << path;
        if (!m_held.isEmpty() && path == m_held && QThread::currentThread() != m_ui)
            m_wake.wait_for(g, std::chrono::seconds(2), [this] { return m_released; });
        if (path == m_release && QThread::currentThread() == m_ui) {
            m_released = true;
            m_wake.notify_all();
        }
        return !m_refused.isEmpty() && path.endsWith(m_refused) ? ENOSPC : 0;
    }

    WriteFault m_previous;
    QThread* const m_ui = QThread::currentThread();
    std::mutex m_lock;
    std::condition_variable m_wake;
    QStringList m_writes;
    QString m_refused, m_held, m_release;
    bool m_released = false;
};

// Every box shown so far, after the posted ones came.
QStringList BoxTexts(MessageBoxRecorder& boxes)
{
    QCoreApplication::processEvents();
    QStringList out;
    for (const MessageBoxCall& c : boxes.Calls())
        out << c.text;
    return out;
}

void SetFileModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime)) << path.toStdString();
}

void PutFileBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class BackgroundSaves : public ::testing::Test {
protected:
    TempEnv env;
    MessageBoxRecorder boxes;
};

} // namespace

TEST_F(BackgroundSaves, EachKindOfChangeReachesTheFileAsASaveWouldWriteIt)
{
    PageRun run;
    ASSERT_TRUE(run.ok);
    CWorkspace& page = run.Page();
    PageWriteHook writes;
    CChartView* view = nullptr;
    auto frameOf = [&] { return run.frame.Charts().DockedFrames().front(); };
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a chart opened", [&] { view = run.frame.Charts().OpenChart(QStringLiteral("EURUSD"), 60); }},
        {"its window moved", [&] { frameOf()->move(frameOf()->pos() + QPoint(17, 9)); }},
        {"its window maximised", [&] { frameOf()->showMaximized(); }},
        {"its colours changed", [&] { view->Look().background = 0x123456; }},
        {"a floating chart opened", [&] { run.frame.Charts().OpenChart(QStringLiteral("GBPUSD"), 5, true); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const QByteArray before = ReadFile(page.FilePath());
        c.change();
        QCoreApplication::processEvents();
        const QByteArray now = run.Serialized();
        ASSERT_NE(now, before) << "the page's bytes say what changed";
        run.frame.Pages().AutoSave().Check();
        ASSERT_TRUE(WaitFor([&] { return ReadFile(page.BackupPath()) == now; }, kWriteBound));
        EXPECT_EQ(ReadFile(page.FilePath()), now);
        // Unchanged since: nothing more is written.
        const int written = writes.Count(page.FilePath());
        run.frame.Pages().AutoSave().Check();
        page.FinishBackgroundSave();
        EXPECT_EQ(writes.Count(page.FilePath()), written);
    }
    // What leaving it at the end writes is what the background wrote.
    const QByteArray last = ReadFile(page.FilePath());
    run.frame.close();
    EXPECT_EQ(ReadFile(page.FilePath()), last);
}

TEST_F(BackgroundSaves, NothingIsWrittenInADialogOrForAPageWhoseFilesCouldNotBeRead)
{
    {
        PageRun run;
        ASSERT_TRUE(run.ok);
        PageWriteHook writes;
        const QString file = run.Page().FilePath();
        run.frame.Charts().OpenChart(QStringLiteral("EURUSD"), 60);
        QDialog dialog(&run.frame);
        dialog.setModal(true);
        dialog.show();
        run.frame.Pages().AutoSave().Check();
        run.Page().FinishBackgroundSave();
        EXPECT_EQ(writes.Count(file), 0) << "not while a dialog is open";
        dialog.hide();
        run.frame.Pages().AutoSave().Check();
        EXPECT_TRUE(WaitFor([&] { return writes.Count(file) == 1; }, kWriteBound)) << "once it closed";
        run.frame.close();
    }
    // Both files damaged: the page opens empty, and nothing it shows is written over them.
    const QString pages = DataFolderPath(kAutoSaveProfile) + QStringLiteral("Pages/");
    QString name;
    for (const QString& f : QDir(pages).entryList({QStringLiteral("*.kpg")}))
        name = f;
    ASSERT_FALSE(name.isEmpty());
    PutFileBytes(pages + name, "damaged");
    PutFileBytes(pages + QStringLiteral("Backup/") + name, "damaged too");
    PageRun run;
    ASSERT_TRUE(run.ok);
    PageWriteHook writes;
    run.frame.Pages().AutoSave().Check();
    run.frame.Charts().OpenChart(QStringLiteral("EURUSD"), 60);
    run.frame.Pages().AutoSave().Check();
    run.Page().FinishBackgroundSave();
    EXPECT_EQ(writes.Count(pages + name), 0);
    EXPECT_EQ(ReadFile(pages + name), QByteArray("damaged"));
    EXPECT_EQ(ReadFile(pages + QStringLiteral("Backup/") + name), QByteArray("damaged too"));
}

TEST_F(BackgroundSaves, ASaveTheDiskRefusedIsToldOnceAndTriedAgainUntilItTakesThePage)
{
    PageRun run;
    ASSERT_TRUE(run.ok);
    CWorkspace* page = &run.Page();
    const QString file = page->FilePath();
    PageWriteHook writes;
    writes.Refuse(QStringLiteral(".kpg"));
    run.frame.Charts().OpenChart(QStringLiteral("EURUSD"), 60);
    run.frame.Pages().AutoSave().Check();
    ASSERT_TRUE(WaitFor([&] { return BoxTexts(boxes).size() == 1; }, kWriteBound));
    EXPECT_TRUE(BoxTexts(boxes)[0].contains(file + QStringLiteral("\": ") + SystemErrorText(ENOSPC)))
        << BoxTexts(boxes)[0].toStdString();
    page->FinishBackgroundSave();
    // Still refused: tried again, and not told again.
    run.frame.Charts().OpenChart(QStringLiteral("GBPUSD"), 60);
    run.frame.Pages().AutoSave().Check();
    page->FinishBackgroundSave();
    EXPECT_EQ(writes.Count(file), 2);
    // Once the disk takes files again the page reaches its file without waiting to be left, so a
    // kill from then on loses nothing.
    writes.Refuse({});
    run.frame.Charts().OpenChart(QStringLiteral("USDJPY"), 60);
    run.frame.Pages().AutoSave().Check();
    EXPECT_TRUE(page->FinishBackgroundSave());
    EXPECT_EQ(ReadFile(file), run.Serialized());
    EXPECT_EQ(ReadFile(page->BackupPath()), run.Serialized());
    EXPECT_EQ(BoxTexts(boxes).size(), 1);
    // Leaving the page saves it; back on it, changes are written in the background again.
    run.frame.Pages().NewPage();
    run.frame.Pages().SwitchPage(0);
    ASSERT_EQ(run.frame.Charts().Views().size(), 3u);
    const int saved = writes.Count(file);
    run.frame.Charts().OpenChart(QStringLiteral("USDCHF"), 60);
    run.frame.Pages().AutoSave().Check();
    EXPECT_TRUE(WaitFor([&] { return writes.Count(file) == saved + 1; }, kWriteBound));
    EXPECT_EQ(BoxTexts(boxes).size(), 1);
}

TEST_F(BackgroundSaves, AWriteUnderWayNeverLandsAfterTheLeavingSaveOrTheDeletion)
{
    struct Files {
        QString file, backup;
    };
    const struct {
        const char* what;
        std::function<void(PageRun&)> act;
        std::function<void(PageRun&, const Files&)> expect;
    } cases[] = {
        {"left for a new page", [](PageRun& r) { r.frame.Pages().NewPage(); },
         [](PageRun& r, const Files&) {
             r.frame.Pages().SwitchPage(0);
             EXPECT_EQ(r.frame.Charts().Views().size(), 2u) << "the chart opened after the background write began";
         }},
        {"deleted", [](PageRun& r) { r.frame.Pages().DeletePage(0); },
         [](PageRun&, const Files& gone) {
             EXPECT_FALSE(QFile::exists(gone.file));
             EXPECT_FALSE(QFile::exists(gone.backup));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(DataFolderPath(kAutoSaveProfile)).removeRecursively();
        PageRun run;
        ASSERT_TRUE(run.ok);
        // A second page, so the first may go.
        run.frame.Pages().NewPage();
        run.frame.Pages().SwitchPage(0);
        const Files files{run.Page().FilePath(), run.Page().BackupPath()};
        PageWriteHook writes;
        // The background's write waits until the save in the foreground has written the page
        // and begins its backup: landing then, it would put the older page back.
        writes.Hold(files.file, files.backup);
        run.frame.Charts().OpenChart(QStringLiteral("EURUSD"), 60);
        run.frame.Pages().AutoSave().Check();
        ASSERT_TRUE(WaitFor([&] { return writes.Count(files.file) == 1; }, kWriteBound)) << "the background write began";
        run.frame.Charts().OpenChart(QStringLiteral("GBPUSD"), 60);
        c.act(run);
        c.expect(run, files);
    }
}

TEST_F(BackgroundSaves, ADeletedPageLeavesNoneOfItsFiles)
{
    PageRun run;
    ASSERT_TRUE(run.ok);
    CPageCommands& pages = run.frame.Pages();
    // Three pages with charts, each saved with its backup and its picture.
    for (int i = 0; i < 2; ++i) {
        run.frame.Charts().OpenChart(QStringLiteral("EURUSD"), 60);
        pages.NewPage();
    }
    pages.SwitchPage(0);
    auto filesOf = [&](int index) {
        const CWorkspace* p = pages.Workspaces().GetAt(index);
        return QStringList{p->FilePath(), p->BackupPath(), p->ThumbnailPath()};
    };
    const struct {
        const char* what;
        int index;
    } cases[] = {{"a page not shown", 1}, {"the page shown", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList gone = filesOf(c.index);
        const QStringList stays = filesOf(c.index == 0 ? 1 : 0);
        for (const QString& f : gone + stays)
            ASSERT_TRUE(WaitFor([&] { return QFile::exists(f); }, kWriteBound)) << f.toStdString();
        pages.DeletePage(c.index);
        for (const QString& f : gone)
            EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
        for (const QString& f : stays)
            EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    }
}

TEST_F(BackgroundSaves, AStartRemovesTheFilesOfPagesNoIndexNamesOlderThanTheIndex)
{
    const QString pages = DataFolderPath(kAutoSaveProfile) + QStringLiteral("Pages/");
    const QString index = pages + QStringLiteral("Pages.idx");
    QString named;
    QByteArray page;
    {
        PageRun run;
        ASSERT_TRUE(run.ok);
        named = run.Page().FileName();
        run.frame.close();
        page = ReadFile(pages + named);
    }
    ASSERT_FALSE(page.isEmpty());
    const QByteArray goodIndex = ReadFile(index);
    const QDateTime indexTime = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QString older = QStringLiteral("20200101_000000000.kpg"), newer = QStringLiteral("20200102_000000000.kpg");
    // Per file: its path under "Pages/", whether it is older than the index, and whether a start
    // after an index that reads whole keeps it.
    const struct {
        QString path;
        bool isOlder;
        bool kept;
    } files[] = {
        {named, true, true},
        {QStringLiteral("Backup/") + named, true, true},
        {named + QStringLiteral(".JPG"), true, true},
        {older, true, false},
        {QStringLiteral("Backup/") + older, true, false},
        {older + QStringLiteral(".JPG"), true, false},
        {newer, false, true},
        {QStringLiteral("Backup/") + newer, false, true},
        {newer + QStringLiteral(".JPG"), false, true},
        // Not of the program's names, or set aside on purpose.
        {QStringLiteral("exported by hand.kpg"), true, true},
        {older + QStringLiteral(".bad"), true, true},
        {QStringLiteral("Backup/20200103_000000000.kpg.JPG"), true, true},
    };
    const struct {
        const char* what;
        QByteArray index;  // empty: none
        bool removes;
    } cases[] = {
        {"an index that reads whole", goodIndex, true},
        {"a damaged index: they are what is found again", goodIndex.chopped(1), false},
        {"no index", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& f : files) {
            PutFileBytes(pages + f.path, f.path.endsWith(QLatin1String(".kpg")) ? page : QByteArray("picture"));
            SetFileModified(pages + f.path, indexTime.addSecs(f.isOlder ? -60 : 60));
        }
        QFile::remove(index);
        QFile::remove(index + QStringLiteral(".bad"));
        if (!c.index.isEmpty()) {
            PutFileBytes(index, c.index);
            SetFileModified(index, indexTime);
        }
        {
            PageRun run;
            ASSERT_TRUE(run.ok);
            for (const auto& f : files)
                EXPECT_EQ(QFile::exists(pages + f.path), f.kept || !c.removes) << f.path.toStdString();
            run.frame.close();
        }
        boxes.Clear();
    }
}
