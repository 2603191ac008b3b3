#include "platform/storefile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kh {

StoreFileOpen OpenStoreFile(QFile& file, const QString& path, qint64 maxBytes, QString* why, QIODevice::OpenMode mode)
{
    auto refuse = [&](const QString& text) {
        if (why)
            *why = text;
        return StoreFileOpen::Refused;
    };
    // Non-blocking: opening a pipe must not wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            return StoreFileOpen::Missing;
        return refuse(QString::fromLocal8Bit(std::strerror(err)));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(QStringLiteral("not a regular file"));
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return refuse(QStringLiteral("%1 bytes, more than such a file holds (%2)").arg(st.st_size).arg(maxBytes));
    }
    // Reads of a regular file never wait; the flag only mattered for the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file.errorString());
    }
    return StoreFileOpen::Opened;
}

StoreFileOpen ReadStoreFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* why)
{
    bytes.clear();
    QFile file;
    const StoreFileOpen opened = OpenStoreFile(file, path, maxBytes, why);
    if (opened != StoreFileOpen::Opened)
        return opened;
    auto refuse = [&](const QString& text) {
        bytes.clear();
        if (why)
            *why = text;
        return StoreFileOpen::Refused;
    };
    // Straight into the array, in slices, never past one byte more than allowed: that byte tells
    // a file that grew since it was checked. Room for the file and that byte is taken at once.
    bytes.reserve(qsizetype(std::min(file.size(), maxBytes) + 1));
    constexpr qint64 kSlice = 1 << 16;
    for (;;) {
        const qsizetype had = bytes.size();
        const qint64 room = bytes.capacity() > had ? qint64(bytes.capacity() - had) : kSlice;
        const qint64 want = std::min({room, kSlice, maxBytes + 1 - had});
        bytes.resize(had + qsizetype(want));
        const qint64 n = file.read(bytes.data() + had, want);
        bytes.resize(had + qsizetype(std::max<qint64>(n, 0)));
        if (n < 0)
            return refuse(file.errorString());
        if (n == 0)
            break;
        if (bytes.size() > maxBytes)
            return refuse(QStringLiteral("it grew past %1 bytes while it was read").arg(maxBytes));
    }
    return StoreFileOpen::Opened;
}

namespace {

bool Taken(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

QString SetFileAside(const QString& path)
{
    QString aside = path + QStringLiteral(".bad");
    for (int n = 1; Taken(aside); ++n)
        aside = path + QStringLiteral(".bad%1").arg(n);
    // A plain rename: whatever stands there (a pipe, a folder, a link) moves without a byte read.
    return ::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0 ? aside : QString();
}

} // namespace kh
