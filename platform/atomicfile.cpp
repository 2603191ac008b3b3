#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kh {

bool CommitWhole(QSaveFile& file)
{
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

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

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error,
                         QFileDevice::Permissions permissions)
{
    DropLinkToNonFile(path);
    QSaveFile f(path);
    bool ok = f.open(QIODevice::WriteOnly);
    if (ok && permissions)
        ok = f.setPermissions(permissions);
    if (ok)
        ok = f.write(data) == data.size();
    if (ok)
        ok = CommitWhole(f);
    else
        f.cancelWriting();
    if (!ok && error)
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
    return ok;
}

// ---------------------------------------------------------------- new files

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

QString TempNameFor(const QString& finalName)
{
    return u'.' + finalName + u'.' + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp");
}

// Writes `data` to a hidden temporary file beside `path` (fsync'ed when `sync`): 0 and its name,
// or the error.
int WriteTemp(const QString& path, const QByteArray& data, bool sync, QByteArray& temp)
{
    const QFileInfo info(path);
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = QFile::encodeName(info.absolutePath() + u'/' + TempNameFor(info.fileName()));
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EIO;
    bool ok = WriteAll(fd, data.constData(), size_t(data.size())) && (!sync || ::fsync(fd) == 0);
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

} // namespace

int RemoveLeftTempFiles(const QString& folder, bool recursive)
{
    int removed = 0;
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries) {
        if (e.isSymLink())
            continue;
        if (e.isDir()) {
            if (recursive)
                removed += RemoveLeftTempFiles(e.filePath(), true);
            continue;
        }
        if (!e.isFile() || !IsTempName(e.fileName()))
            continue;
        if (QFile::remove(e.filePath()))
            ++removed;
    }
    return removed;
}

NewFileResult WriteNewFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    const QByteArray target = QFile::encodeName(path);
    auto fail = [&](int err, const QString& what) {
        if (error)
            *error = QStringLiteral("%1: %2 (%3)").arg(path, what, QString::fromLocal8Bit(std::strerror(err)));
        return err == EEXIST ? NewFileResult::Exists : NewFileResult::Failed;
    };
    QByteArray temp;
    if (const int err = WriteTemp(path, data, true, temp); err != 0)
        return fail(err, QStringLiteral("cannot write"));
    if (const int err = RenameNoReplace(temp, target); err != 0) {
        ::unlink(temp.constData());
        return fail(err, err == EEXIST ? QStringLiteral("exists") : QStringLiteral("cannot write"));
    }
    return NewFileResult::Written;
}

namespace {

bool WriteByRename(const QString& path, const QByteArray& data, bool sync, QString* error)
{
    QByteArray temp;
    int err = WriteTemp(path, data, sync, temp);
    if (err == 0 && ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        err = errno;
        ::unlink(temp.constData());
    }
    if (err != 0 && error)
        *error = QStringLiteral("%1: cannot write (%2)").arg(path, QString::fromLocal8Bit(std::strerror(err)));
    return err == 0;
}

} // namespace

bool WriteFileAtomicallyUnsynced(const QString& path, const QByteArray& data, QString* error)
{
    return WriteByRename(path, data, false, error);
}

bool ReplaceFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    return WriteByRename(path, data, true, error);
}

} // namespace kh
