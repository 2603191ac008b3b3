#include "platform/atomicfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/threadsafety.h"

namespace kh {

void DropLinkToNonFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat link {}, target {};
    if (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
        return;
    if (::stat(name.constData(), &target) == 0 && S_ISREG(target.st_mode))
        return;
    ::unlink(name.constData());
}

QString SystemErrorText(int error)
{
    char buffer[256];
    // The GNU strerror_r: the text may or may not be in the buffer.
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

// ---------------------------------------------------------------- outcomes and faults

namespace {

kh::Mutex g_hookLock;  // a leaf
std::shared_ptr<const SaveObserver> g_observer KH_GUARDED_BY(g_hookLock);
std::shared_ptr<const WriteFault> g_fault KH_GUARDED_BY(g_hookLock);
thread_local int t_callerTells = 0;

int InjectedFault(const QString& path)
{
    std::shared_ptr<const WriteFault> fault;
    {
        std::lock_guard g(g_hookLock);
        fault = g_fault;
    }
    return fault && *fault ? (*fault)(path) : 0;
}

// Tells the observer and fills `error`; true when `err` is 0.
bool Outcome(const QString& path, int err, QString* error)
{
    const QString why = err != 0 ? SystemErrorText(err) : QString();
    if (err != 0 && error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    std::shared_ptr<const SaveObserver> observer;
    {
        std::lock_guard g(g_hookLock);
        observer = g_observer;
    }
    if (observer && *observer)
        (*observer)(sSaveOutcome{path, err == 0, why, t_callerTells > 0});
    return err == 0;
}

} // namespace

SaveObserver SetSaveObserver(SaveObserver observer)
{
    auto next = observer ? std::make_shared<const SaveObserver>(std::move(observer)) : nullptr;
    std::lock_guard g(g_hookLock);
    std::shared_ptr<const SaveObserver> old = std::exchange(g_observer, std::move(next));
    return old ? *old : SaveObserver();
}

WriteFault SetWriteFault(WriteFault fault)
{
    auto next = fault ? std::make_shared<const WriteFault>(std::move(fault)) : nullptr;
    std::lock_guard g(g_hookLock);
    std::shared_ptr<const WriteFault> old = std::exchange(g_fault, std::move(next));
    return old ? *old : WriteFault();
}

CCallerTellsSaveFailure::CCallerTellsSaveFailure() { ++t_callerTells; }
CCallerTellsSaveFailure::~CCallerTellsSaveFailure() { --t_callerTells; }

// ---------------------------------------------------------------- writing

namespace {

bool WriteAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Moves `from` to `to` unless `to` exists. Falls back to link + unlink where the file system
// has no RENAME_NOREPLACE.
int RenameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

// ".NAME.RANDOM.tmp": RANDOM is a 32-bit number in base 36, 1 to 7 of [0-9a-z]. Checked by
// hand: this runs at every start, and a regular expression's first use costs a JIT set-up.
bool IsTempName(const QString& name)
{
    if (name.size() < 7 || !name.startsWith(u'.') || !name.endsWith(QLatin1String(".tmp")))
        return false;
    const QStringView core = QStringView(name).mid(1, name.size() - 5);
    const qsizetype dot = core.lastIndexOf(u'.');
    const qsizetype suffix = core.size() - dot - 1;
    if (dot < 1 || suffix < 1 || suffix > 7)
        return false;
    for (QChar c : core.mid(dot + 1))
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

// The kinds of file the program's stores wrote through QSaveFile. Only beside one of these is a
// "NAME.XXXXXX" certainly a save's leftover: a user's own files are never touched.
bool IsStoreFileName(const QString& name)
{
    static const char* const kinds[] = {"kpg", "idx", "jpg", "dat", "khhm", "dpd", "dhd", "html", "kpf", "dft", "kct", "reg"};
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return false;
    const QStringView suffix = QStringView(name).mid(dot + 1);
    for (const char* kind : kinds)
        if (suffix.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// "NAME.XXXXXX", the name QSaveFile gives its file before the rename: six ASCII letters after
// the name of the file it replaces. The store file it belongs to, or empty.
QString QSaveFileTarget(const QString& name)
{
    constexpr qsizetype kRandom = 6;
    if (name.size() < kRandom + 2 || name[name.size() - kRandom - 1] != u'.')
        return {};
    for (QChar c : QStringView(name).right(kRandom))
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return {};
    const QString target = name.left(name.size() - kRandom - 1);
    return IsStoreFileName(target) ? target : QString();
}

QString TempNameFor(const QString& finalName)
{
    return u'.' + finalName + u'.' + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp");
}

mode_t ModeOf(QFileDevice::Permissions p)
{
    mode_t m = 0;
    if (p & (QFileDevice::ReadOwner | QFileDevice::ReadUser))
        m |= S_IRUSR;
    if (p & (QFileDevice::WriteOwner | QFileDevice::WriteUser))
        m |= S_IWUSR;
    if (p & (QFileDevice::ExeOwner | QFileDevice::ExeUser))
        m |= S_IXUSR;
    if (p & QFileDevice::ReadGroup)
        m |= S_IRGRP;
    if (p & QFileDevice::WriteGroup)
        m |= S_IWGRP;
    if (p & QFileDevice::ExeGroup)
        m |= S_IXGRP;
    if (p & QFileDevice::ReadOther)
        m |= S_IROTH;
    if (p & QFileDevice::WriteOther)
        m |= S_IWOTH;
    if (p & QFileDevice::ExeOther)
        m |= S_IXOTH;
    return m;
}

// Writes `data` to a hidden temporary file beside `path` (fsync'ed when `sync`), with `mode`
// from before its first byte (negative: the default, 0666 less the umask): 0 and its name, or
// the error.
int WriteTemp(const QString& path, const QByteArray& data, bool sync, int mode, QByteArray& temp)
{
    const QFileInfo info(path);
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = QFile::encodeName(info.absolutePath() + u'/' + TempNameFor(info.fileName()));
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode < 0 ? 0666 : 0600);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EIO;
    bool ok = (mode < 0 || ::fchmod(fd, mode_t(mode)) == 0) && WriteAll(fd, data.constData(), size_t(data.size())) &&
              (!sync || ::fsync(fd) == 0);
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return err != 0 ? err : EIO;
    }
    return 0;
}

// The file a write of `path` replaces: the target of a link to a regular file, else `path`.
QString FollowedPath(const QString& path)
{
    DropLinkToNonFile(path);
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    return ::realpath(name.constData(), resolved) ? QFile::decodeName(resolved) : path;
}

// The one way a store's file is replaced: 0, or the error.
int WriteByRename(const QString& path, const QByteArray& data, bool sync, bool followLink,
                  QFileDevice::Permissions permissions)
{
    if (const int fault = InjectedFault(path))
        return fault;
    const QString target = followLink ? FollowedPath(path) : path;
    const QByteArray name = QFile::encodeName(target);
    // The file's permissions stay what they were.
    int mode = permissions ? int(ModeOf(permissions)) : -1;
    struct stat old {};
    if (::lstat(name.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        // A file made read-only is left alone, as a write in place would be refused.
        if (::access(name.constData(), W_OK) != 0)
            return errno;
        if (!permissions)
            mode = int(old.st_mode & 07777);
    }
    QByteArray temp;
    int err = WriteTemp(target, data, sync, mode, temp);
    if (err == 0 && ::rename(temp.constData(), name.constData()) != 0) {
        err = errno;
        ::unlink(temp.constData());
    }
    return err;
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error,
                         QFileDevice::Permissions permissions)
{
    return Outcome(path, WriteByRename(path, data, true, true, permissions), error);
}

bool WriteFileAtomicallyUnsynced(const QString& path, const QByteArray& data, QString* error)
{
    return Outcome(path, WriteByRename(path, data, false, false, {}), error);
}

bool ReplaceFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    return Outcome(path, WriteByRename(path, data, true, false, {}), error);
}

namespace {

// The file a save's leftover `name` in `dir` belongs to, or empty when it is none.
QString LeftoverOf(const QDir& dir, const QString& name)
{
    if (IsTempName(name))
        return name.mid(1, name.lastIndexOf(u'.', name.size() - 5) - 1);
    const QString target = QSaveFileTarget(name);
    const QFileInfo beside(dir.filePath(target));
    return target.isEmpty() || beside.isSymLink() || !beside.isFile() ? QString() : target;
}

// Removes the leftovers in `folder` (of the file named `only`, when given).
int RemoveLeftovers(const QString& folder, bool recursive, int olderThanSecs, const QString& only)
{
    int removed = 0;
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-olderThanSecs);
    for (const QFileInfo& e : entries) {
        if (e.isSymLink())
            continue;
        if (e.isDir()) {
            if (recursive)
                removed += RemoveLeftovers(e.filePath(), true, olderThanSecs, only);
            continue;
        }
        if (!e.isFile())
            continue;
        const QString of = LeftoverOf(dir, e.fileName());
        if (of.isEmpty() || (!only.isEmpty() && of != only))
            continue;
        if (olderThanSecs > 0 && e.lastModified().toUTC() > before)
            continue;
        if (QFile::remove(e.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace

int RemoveLeftTempFiles(const QString& folder, bool recursive)
{
    return RemoveLeftovers(folder, recursive, 0, {});
}

int RemoveLeftTempFilesOf(const QString& path, int olderThanSecs)
{
    const QFileInfo info(path);
    return RemoveLeftovers(info.absolutePath(), false, olderThanSecs, info.fileName());
}

NewFileResult WriteNewFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    int err = InjectedFault(path);
    QByteArray temp;
    if (err == 0)
        err = WriteTemp(path, data, true, -1, temp);
    if (err == 0) {
        err = RenameNoReplace(temp, QFile::encodeName(path));
        if (err != 0)
            ::unlink(temp.constData());
    }
    if (err == EEXIST) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, SystemErrorText(err));
        return NewFileResult::Exists;
    }
    return Outcome(path, err, error) ? NewFileResult::Written : NewFileResult::Failed;
}

QString FolderWriteProblem(const QString& folder)
{
    // A folder not there yet is made, as its first save would; where that fails, the reason
    // is the nearest folder's that is there.
    QString at = QDir::cleanPath(folder);
    if (!QDir().mkpath(at))
        while (!QFileInfo(at).isDir() && at.size() > 1)
            at = QFileInfo(at).absolutePath();
    const QString probe = QDir(at).filePath(QStringLiteral("write-check"));
    int err = InjectedFault(probe);
    QByteArray temp;
    // A byte, so a full disk shows too.
    if (err == 0 && (err = WriteTemp(probe, QByteArray(1, '\n'), false, -1, temp)) == 0)
        ::unlink(temp.constData());
    return err != 0 ? SystemErrorText(err) : QString();
}

} // namespace kh
