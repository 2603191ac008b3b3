// Saves that fail: the reason is the system's, in words, the file stays as it was, nothing is
// left beside it, and the save observer hears every outcome. On a real full disk and a real
// read-only folder where the system lets the test have one, else through the injected fault.

#include "platform/atomicfile.h"
#include "platform/threadsafety.h"
#include "tests/support/private_mount.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace kh;
using namespace kh::test;

namespace {

// Every outcome the writers report while it lives.
class OutcomeRecorder {
public:
    // Installs a lambda that holds this object's address and keeps the observer it replaces. Saves
    // may report from other threads, so each outcome is added under the lock.
    OutcomeRecorder()
    {
        m_previous = SetSaveObserver([this](const sSaveOutcome& o) {
            std::lock_guard g(m_lock);
            m_seen.push_back(o);
        });
    }
    // The old observer goes back before the members are destroyed, so no later save can reach a
    // dead recorder.
    ~OutcomeRecorder() { SetSaveObserver(std::move(m_previous)); }
    // Returns a copy made under the lock, so the caller can walk it while saves go on.
    std::vector<sSaveOutcome> Seen()
    {
        std::lock_guard g(m_lock);
        return m_seen;
    }

private:
    kh::Mutex m_lock;
    std::vector<sSaveOutcome> m_seen;
    SaveObserver m_previous;
};

class ScopedFault {
public:
    // The fault is a function from a path to an errno value, with 0 meaning that the save goes
    // ahead. The previous one is kept and put back on destruction, so faults can nest.
    explicit ScopedFault(WriteFault f) : m_previous(SetWriteFault(std::move(f))) {}
    ~ScopedFault() { SetWriteFault(std::move(m_previous)); }

private:
    WriteFault m_previous;
};

// Hidden and system entries are listed too, so a temporary file left behind shows even under a
// dotted name. Sorting by name makes two listings comparable.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A save of `path` that must fail with `err`: the error names the file and the system's text,
// the old bytes stay, nothing is left beside them, and the observer heard the same.
void ExpectRefused(const QString& path, const QByteArray& bytes, int err)
{
    const QString folder = QFileInfo(path).absolutePath();
    // The bytes and the listing are taken before the attempt. Where nothing readable is at the
    // path, the check is that this hasn't changed either.
    const QByteArray before = ReadFile(path);
    const QStringList entries = Entries(folder);
    // Installed just before the save, so the single outcome expected below can't come from an
    // earlier one.
    OutcomeRecorder outcomes;
    QString error;
    EXPECT_FALSE(WriteFileAtomically(path, bytes, &error));
    // The caller's error text carries the path in front of the reason, while the observer gets
    // path and reason as separate fields.
    EXPECT_EQ(error, path + QStringLiteral(": ") + SystemErrorText(err));
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(Entries(folder), entries);
    const std::vector<sSaveOutcome> seen = outcomes.Seen();
    // Must stop here on a mismatch, because the next lines index the first element.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, path);
    EXPECT_FALSE(seen[0].ok);
    EXPECT_EQ(seen[0].why, SystemErrorText(err));
}

} // namespace

TEST(AtomicFile, AFailedSaveGivesTheSystemsReasonAndLeavesTheFolderAsItWas)
{
    TempEnv env;
    const QString root = env.Root() + QStringLiteral("/");
    ASSERT_TRUE(WriteFileAtomically(root + QStringLiteral("store.DAT"), "old"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("in-the-way")));
    {
        SCOPED_TRACE("a folder where the file goes");
        // These first two failures are real ones from the file system; the loop below injects
        // those that are hard to bring about.
        ExpectRefused(root + QStringLiteral("in-the-way"), "new", EISDIR);
    }
    {
        SCOPED_TRACE("no folder for the file");
        ExpectRefused(root + QStringLiteral("missing/store.DAT"), "new", ENOENT);
    }
    for (const int err : {ENOSPC, EROFS, EACCES, EDQUOT}) {
        SCOPED_TRACE(SystemErrorText(err).toStdString());
        // The fault matches by the end of the path, so other.DAT is written while it is still in
        // force. It ends with each round, before the next error is tried.
        ScopedFault fault([&](const QString& path) { return path.endsWith(QLatin1String("store.DAT")) ? err : 0; });
        ExpectRefused(root + QStringLiteral("store.DAT"), "new", err);
        EXPECT_TRUE(WriteFileAtomically(root + QStringLiteral("other.DAT"), "other")) << "other files are written";
    }
    EXPECT_EQ(SystemErrorText(ENOSPC), QString::fromLocal8Bit(std::strerror(ENOSPC)));
}

TEST(AtomicFile, EveryWriterReportsItsOutcomeAndWhetherTheCallerTellsIt)
{
    TempEnv env;
    const QString root = env.Root() + QStringLiteral("/");
    // Every path with "full" in it fails with ENOSPC, so the file names alone decide the outcomes.
    ScopedFault fault([](const QString& path) { return path.contains(QLatin1String("full")) ? ENOSPC : 0; });
    OutcomeRecorder outcomes;
    EXPECT_TRUE(WriteFileAtomically(root + QStringLiteral("a"), "a"));
    EXPECT_FALSE(WriteFileAtomicallyUnsynced(root + QStringLiteral("full-b"), "b"));
    {
        // Marks failures as told by the caller for this thread and this scope. The other thread is
        // joined inside the scope, so full-d is saved while the mark is in force and must still
        // come out unmarked.
        CCallerTellsSaveFailure tells;
        EXPECT_FALSE(ReplaceFileAtomically(root + QStringLiteral("full-c"), "c"));
        // Another thread's saves are not the caller's to tell.
        std::thread([&] { WriteNewFileAtomically(root + QStringLiteral("full-d"), "d"); }).join();
    }
    EXPECT_EQ(WriteNewFileAtomically(root + QStringLiteral("e"), "e"), NewFileResult::Written);
    // Six saves, five outcomes: finding the file already there is reported through the return
    // value and not to the observer.
    EXPECT_EQ(WriteNewFileAtomically(root + QStringLiteral("e"), "e"), NewFileResult::Exists);
    const std::vector<sSaveOutcome> seen = outcomes.Seen();
    struct Expected {
        const char* name;
        bool ok;
        bool toldByCaller;
    };
    const Expected expected[] = {{"a", true, false}, {"full-b", false, false}, {"full-c", false, true},
                                 {"full-d", false, false}, {"e", true, false}};
    ASSERT_EQ(seen.size(), std::size(expected)) << "a file that is there already is no failed save";
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(seen[i].path, root + QLatin1String(expected[i].name));
        EXPECT_EQ(seen[i].ok, expected[i].ok);
        EXPECT_EQ(seen[i].toldByCaller, expected[i].toldByCaller);
        EXPECT_EQ(seen[i].why, expected[i].ok ? QString() : SystemErrorText(ENOSPC));
    }
}

TEST(AtomicFile, AFileKeepsItsPermissionsAndAReadOnlyFileIsNotReplaced)
{
    TempEnv env;
    const QString path = env.Root() + QStringLiteral("/store.DAT");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    // Qt reports the current user's rights beside the owner's, hence the User flags that were
    // never set. The mask 0x7777 keeps all four groups: owner, user, group and other.
    EXPECT_EQ(QFile::permissions(path) & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser |
                  QFileDevice::ReadGroup);
    // Permissions passed in win over those the file has: the group's read right kept so far must
    // go. The mask 0x0077 picks out group and other.
    ASSERT_TRUE(WriteFileAtomically(path, "private", nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
    if (::geteuid() == 0)
        GTEST_SKIP() << "as root a file's write permission stops nothing";
    // On POSIX, replacing a file by rename needs write permission on the folder, not on the file.
    // The folder is writable here, so the refusal has to respect the file's own mode.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    ExpectRefused(path, "newer", EACCES);
}

// The real thing: a tmpfs of 64 KiB in a private mount namespace.
TEST(AtomicFile, OnAFullDiskTheSaveSaysSoAndTheOldFileStaysWhole)
{
    TempEnv env;
    const QString folder = env.Root() + QStringLiteral("/full");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The body runs in two roles. The outer run makes the folder and starts the test again inside
    // a private mount, where this branch does the checking; the verdict comes back in run.passed.
    if (InPrivateMount()) {
        const QString path = PrivateFolder() + QStringLiteral("/EURUSD_1_0.KHHM");
        const QByteArray old(16 * 1024, 'o');
        ASSERT_TRUE(WriteFileAtomically(path, old));
        // Larger than what is left, on a disk that must hold the old file too.
        ExpectRefused(path, QByteArray(60 * 1024, 'n'), ENOSPC);
        // Old and new together take 32 KiB. This also shows that the failed save left nothing that
        // uses up the space.
        ASSERT_TRUE(WriteFileAtomically(path, QByteArray(16 * 1024, 'n'))) << "a save that fits still works";
        return;
    }
    const sPrivateRun run = RunInPrivateMount(folder, PrivateMount::SmallTmpfs, 64 * 1024);
    // Not being able to set up the mount is a skip, while a failed check inside it is a failure.
    if (!run.ran)
        GTEST_SKIP() << "no private tmpfs here: " << run.output.toStdString();
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

// The real thing: the folder made read-only by the mount, which stops root too.
TEST(AtomicFile, InAReadOnlyFolderTheSaveSaysSoAndTheFileStaysWhole)
{
    TempEnv env;
    const QString folder = env.Root() + QStringLiteral("/ro");
    const QString path = folder + QStringLiteral("/SERVERS.DAT");
    ASSERT_TRUE(QDir().mkpath(folder));
    if (InPrivateMount()) {
        // This is the file the outer run wrote before the folder was mounted read-only, so there
        // are old bytes to compare.
        const QString inside = PrivateFolder() + QStringLiteral("/SERVERS.DAT");
        ExpectRefused(inside, "new", EROFS);
        EXPECT_EQ(FolderWriteProblem(PrivateFolder()), SystemErrorText(EROFS));
        return;
    }
    // Has to be written before the mount, since nothing can be created inside afterwards.
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    // An empty text means the folder can be written. The same call inside the mount must give the
    // system's EROFS text.
    EXPECT_TRUE(FolderWriteProblem(folder).isEmpty());
    const sPrivateRun run = RunInPrivateMount(folder, PrivateMount::ReadOnly);
    if (!run.ran)
        GTEST_SKIP() << "no private read-only mount here: " << run.output.toStdString();
    EXPECT_TRUE(run.passed) << run.output.toStdString();
    // Read once more from outside, so the old content is also confirmed without the mount.
    EXPECT_EQ(ReadFile(path), QByteArray("old"));
}
