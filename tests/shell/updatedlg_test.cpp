// The "Update Progress" dialog driven offscreen: made once when a manifest lists changed files,
// its list and total, "Start Download" and "Cancel", the progress texts and bars, and the
// program closing for the updater program.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "core/kit/helpers.h"
#include "core/update/updater.h"
#include "platform/msgbox.h"
#include "shell/update/updatedlg.h"
#include "tests/shell/login_support.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

// Takes the place of the feed's sending side: it keeps the requested names in order and reports
// each request as sent. The tests deliver the answers themselves through OnFilePart.
struct Requests : IFeedRequests {
    std::vector<QString> asked;
    bool SendUpdateRequest(uint32_t, uint32_t, const QString& name) override
    {
        asked.push_back(name);
        return true;
    }
};

// A manifest entry for a file that counts as changed. A test that wants the download accepted
// replaces the crc with that of the bytes it will deliver.
sUpdateFileRecord File(const char* name, uint32_t size)
{
    sUpdateFileRecord r{};
    std::strncpy(r.name, name, sizeof r.name);
    r.crc = 1;  // no file has it
    r.size = size;
    return r;
}

// The head of one part of a file: `offset` and `length` are in bytes, and `last` marks the part
// that completes the file.
sUpdatePartHead Head(const char* name, uint32_t offset, uint32_t length, bool last)
{
    sUpdatePartHead h{};
    std::strncpy(h.name, name, sizeof h.name);
    h.offset = offset;
    h.length = length;
    h.last = last;
    return h;
}

// An updater and its dialog code joined as in the program, but with a callback that only counts,
// so a request to close the program can be checked without ending the test. The updater refers to
// `requests`, and `ui` to the window and the updater, so those members must stay declared in this
// order.
struct Fixture {
    Fixture()
        : updater(env.Root() + QStringLiteral("/data/"), env.Root() + QStringLiteral("/program/"), requests),
          ui(&window, updater, [this] { ++closed; })
    {
        window.resize(800, 600);
        window.show();
        updater.SetView(&ui);
    }
    TempEnv env;
    Requests requests;
    QMainWindow window;
    CUpdater updater;
    CUpdateUi ui;
    int closed = 0;
};

QString Text(QDialog* d, int id) { return Control<QLabel>(d, id)->text(); }

} // namespace

TEST(UpdateProgressDialog, ListsTheChangedFilesAndShowsTheDownload)
{
    Fixture f;
    EXPECT_EQ(f.ui.Dialog(), nullptr);
    // An array cannot have zero length, so one blank record is passed along with a count of 0.
    const sUpdateFileRecord none[1] = {};
    f.updater.OnManifest(0, none);
    EXPECT_EQ(f.ui.Dialog(), nullptr) << "nothing differs: nothing shown";

    const QByteArray bytes(200000, 'x');
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    sUpdateFileRecord files[] = {File("LNG_DE.dll", 3000), File("big.dat", 200000)};
    // The first file gets the crc of the bytes sent below, so its download can complete. big.dat
    // keeps the crc 1 and is never finished here.
    files[0].crc = ComputeCrc32(data, 3000);
    f.updater.OnManifest(2, files);
    CUpdateProgressDlg* dlg = f.ui.Dialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->isModal());
    EXPECT_EQ(dlg->parentWidget(), &f.window);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Update Progress"));

    auto* list = Control<QTreeWidget>(dlg, 1153);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("File"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Size"));
    EXPECT_EQ(list->columnWidth(0), 150);
    EXPECT_EQ(list->columnWidth(1), 100);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("LNG_DE.dll"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("3000"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("big.dat"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("200000"));
    EXPECT_EQ(Text(dlg, 1359), QStringLiteral("198")) << "203000 >> 10";
    for (int bar : {1362, 1364}) {
        EXPECT_EQ(Control<QProgressBar>(dlg, bar)->minimum(), 0);
        EXPECT_EQ(Control<QProgressBar>(dlg, bar)->maximum(), 100);
    }

    // A later manifest adds its rows to the same dialog.
    const sUpdateFileRecord more = File("notes.txt", 1024);
    f.updater.OnManifest(1, &more);
    EXPECT_EQ(f.ui.Dialog(), dlg);
    EXPECT_EQ(list->topLevelItemCount(), 3);
    // 203000 + 1024 = 204024 bytes, and 204024 >> 10 is 199.
    EXPECT_EQ(Text(dlg, 1359), QStringLiteral("199"));

    Click(dlg, 1360);
    EXPECT_FALSE(Control<QPushButton>(dlg, 1360)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(dlg, 2)->isEnabled());
    // Files are requested one at a time: big.dat is asked for only after the last part of
    // LNG_DE.dll has arrived.
    EXPECT_EQ(f.requests.asked, (std::vector<QString>{QStringLiteral("LNG_DE.dll")}));

    f.updater.OnFilePart(Head("LNG_DE.dll", 0, 3000, true), data);
    EXPECT_EQ(Control<QProgressBar>(dlg, 1362)->value(), 0) << "the next file starts at 0";
    f.updater.OnFilePart(Head("big.dat", 0, 61440, false), data);
    // 61440 of 200000 bytes is 30.72 %, shown without the fraction.
    EXPECT_EQ(Text(dlg, 1361), QStringLiteral("big.dat: Total: Loaded 30 % (61440 bytes of 200000 bytes)"));
    EXPECT_EQ(Control<QProgressBar>(dlg, 1362)->value(), 30);
    // The total includes the finished file: 3000 + 61440 = 64440 of 204024 bytes, which is 31.58 %
    // and is shown as 31.
    EXPECT_EQ(Text(dlg, 1363), QStringLiteral("Total: Loaded 31 % (64440 bytes of 204024 bytes)"));
    EXPECT_EQ(Control<QProgressBar>(dlg, 1364)->value(), 31);
    EXPECT_EQ(f.requests.asked.back(), QStringLiteral("big.dat"));

    // Escape cancels as "Cancel" does, even while the buttons are off; nothing more is shown.
    QTest::keyClick(dlg, Qt::Key_Escape);
    // The event loop gets a turn before the dialog is expected to be gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.ui.Dialog(), nullptr);
    EXPECT_EQ(f.updater.GetState(), CUpdater::State::Over);
    // The same manifest added a row while the dialog was open. After the cancel it must not bring
    // up a new one.
    f.updater.OnManifest(1, &more);
    EXPECT_EQ(f.ui.Dialog(), nullptr) << "the dialog is made once per run";
    EXPECT_EQ(f.closed, 0);
}

TEST(UpdateProgressDialog, CancelClosesItAndTheLastFileLeadsToThePrompt)
{
    {
        Fixture f;
        const sUpdateFileRecord file = File("a.txt", 10);
        f.updater.OnManifest(1, &file);
        ASSERT_NE(f.ui.Dialog(), nullptr);
        Click(f.ui.Dialog(), 2);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.ui.Dialog(), nullptr);
        // Cancelled before the start button was pressed, so no file was ever requested.
        EXPECT_TRUE(f.requests.asked.empty());
    }
    {
        // The user agrees, but there is no updater program: the error box, the program stays.
        Fixture f;
        MessageBoxRecorder boxes;
        // Only the first box, the question, has an answer queued. The error box that follows needs
        // none.
        boxes.QueueAnswer(IDYES);
        const QByteArray content(10, 'q');
        sUpdateFileRecord file = File("a.txt", 10);
        // The crc must match the ten bytes delivered below, or the file would not count as
        // downloaded and no question would come.
        file.crc = ComputeCrc32(content.constData(), 10);
        f.updater.OnManifest(1, &file);
        Click(f.ui.Dialog(), 1360);
        f.updater.OnFilePart(Head("a.txt", 0, 10, true), reinterpret_cast<const uint8_t*>(content.constData()));
        EXPECT_TRUE(boxes.Calls().empty()) << "a box ran inside the feed message";
        // The question, then the error box its answer posts.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(f.ui.Dialog(), nullptr);
        // One box for the question and one for the missing updater. The count also shows that
        // neither came up twice during the twenty rounds.
        ASSERT_EQ(boxes.Calls().size(), 2u);
        EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Update Information"));
        EXPECT_EQ(boxes.Calls()[1].caption, QStringLiteral("Charting Software"));
        EXPECT_EQ(f.closed, 0);
    }
}
