#pragma once
// Opening a store's file for reading. Files in the data and settings folders come from outside:
// a link may lead to a device, a pipe or an endless file. Only a regular file (after links) of
// at most the size the store can hold is opened, and nothing waits on a pipe on the way.

#include <QFile>
#include <QString>

namespace kh {

enum class StoreFileOpen {
    Opened,   // `file` is open for reading; its size stays what was checked unless it grows
    Missing,  // nothing there
    Refused,  // not a regular file, too large or unreadable; `why` says which (without the path)
};

StoreFileOpen OpenStoreFile(QFile& file, const QString& path, qint64 maxBytes, QString* why = nullptr);

} // namespace kh
