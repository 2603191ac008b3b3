#include "core/history/singlecopy.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/msgbox.h"
#include "platform/storefile.h"

namespace kh {

namespace {

QString ErrorText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The lock file, opened without following a link and without waiting on a pipe; -1 and errno
// on failure.
int OpenLockFile(const QByteArray& path)
{
    const int flags = O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.constData(), O_RDWR | flags, 0644);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.constData(), O_RDONLY | flags, 0644);  // a lock needs no write access
    return fd;
}

} // namespace

CSingleCopyLock::CSingleCopyLock(const QString& dataFolder) : m_path(dataFolder + QStringLiteral("Running.lock")) {}

CSingleCopyLock::~CSingleCopyLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

CSingleCopyLock::Result CSingleCopyLock::Take(QString* why)
{
    if (m_fd >= 0)
        return Result::Taken;
    auto unavailable = [&](const QString& text) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(m_path, text);
        return Result::Unavailable;
    };
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QByteArray path = QFile::encodeName(m_path);
    for (int attempt = 0;; ++attempt) {
        const int fd = OpenLockFile(path);
        const int openError = errno;
        struct stat st {};
        const bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if (!regular) {
            if (fd >= 0)
                ::close(fd);
            const bool notAFile = fd >= 0 || openError == EISDIR || openError == ELOOP || openError == ENXIO;
            // Only a regular file is a lock: anything else in its place is damage.
            if (notAFile && attempt == 0 && !SetFileAside(m_path).isEmpty())
                continue;
            return unavailable(fd >= 0 ? QStringLiteral("not a file") : ErrorText(openError));
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK)
                return Result::HeldByAnother;
            return unavailable(ErrorText(err));
        }
        // Who holds it, for people looking; the lock itself is the kernel's.
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(fd, 0) == 0)
            (void)!::write(fd, pid.constData(), size_t(pid.size()));
        m_fd = fd;
        return Result::Taken;
    }
}

bool TakeSingleCopyLock(CSingleCopyLock& lock, void* owner)
{
    QString why;
    switch (lock.Take(&why)) {
    case CSingleCopyLock::Result::Taken:
        return true;
    case CSingleCopyLock::Result::Unavailable:
        // No other copy is known to run; the stores tell the user if they cannot be written.
        qWarning("single copy: %s; going on without the guard", qPrintable(why));
        return true;
    case CSingleCopyLock::Result::HeldByAnother:
        break;
    }
    MessageBox(owner,
               QStringLiteral("Cannot create history file, it's possible you started the another copy of the program before.\nThis copy will closed"),
               QStringLiteral("Kavel Halvora"), MB_OK | MB_ICONERROR);
    return false;
}

} // namespace kh
