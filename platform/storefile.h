#pragma once
// Opening a store's file for reading. Files in the data and settings folders come from outside:
// a link may lead to a device, a pipe or an endless file. Only a regular file (after links) of
// at most the size the store can hold is opened, and nothing waits on a pipe on the way. Every
// file the program reads goes through here.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kh {

enum class StoreFileOpen {
    Opened,   // `file` is open for reading; its size stays what was checked unless it grows
    Missing,  // nothing there
    Refused,  // not a regular file, too large or unreadable; `why` says which (without the path)
};

// `mode` may add QIODevice::Unbuffered for a file read in large blocks straight into their place.
StoreFileOpen OpenStoreFile(QFile& file, const QString& path, qint64 maxBytes, QString* why = nullptr,
                            QIODevice::OpenMode mode = QIODevice::ReadOnly);

// The whole file into `bytes` (Opened), read through OpenStoreFile; a file that grows past
// `maxBytes` while it is read, or whose read fails, is Refused and `bytes` left empty.
StoreFileOpen ReadStoreFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* why = nullptr);

// Moves a damaged or foreign file (or whatever stands in its place) beside it as ".bad", or
// ".badN" when that name is taken, so nothing kept from an earlier damage is overwritten.
// The name it now has; empty when it could not be moved.
QString SetFileAside(const QString& path);

} // namespace kh
