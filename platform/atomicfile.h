#pragma once
// Atomic replacement of stores: the new file takes the old one's place only when every byte
// reached it, so a crash or a full disk leaves the old file whole.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

class QSaveFile;

namespace kh {

// Finishes a QSaveFile. QSaveFile::commit alone lets a failed final flush through (a short
// write on a full disk), which would replace the file with a cut one.
bool CommitWhole(QSaveFile& file);

// A QSaveFile writes to wherever a link at its path leads, and replaces that file: a link to a
// device, a pipe, a folder or nothing is removed first, so the store's own file takes the
// link's place and nothing outside the folder is touched. A link to a regular file is followed.
// Every writer through a QSaveFile calls it first.
void DropLinkToNonFile(const QString& path);

// Writes `data` to `path` through a QSaveFile (DropLinkToNonFile first). `permissions`, when given, are set before any
// byte is written. On failure `error` (if given) receives the reason.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr,
                         QFileDevice::Permissions permissions = {});

// The same without waiting for the disk (no fsync), still whole or not at all for readers: for
// a file whose loss in a power cut loses nothing, such as a new store file still empty.
bool WriteFileAtomicallyUnsynced(const QString& path, const QByteArray& data, QString* error = nullptr);

// The same, synced, for a file that must never be written through a link: whatever stands at
// `path` (a link too) is replaced by the new file; where a link leads is never touched.
bool ReplaceFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// The writers here but WriteFileAtomically put the bytes in a hidden ".NAME.RANDOM.tmp" beside
// NAME first; a process killed before the rename leaves it there. Removes such files from `folder` and, when
// `recursive`, its sub-folders (links are never followed). Run before anything of the folder is
// written. Returns how many went.
int RemoveLeftTempFiles(const QString& folder, bool recursive);

enum class NewFileResult { Written, Exists, Failed };

// Publishes `data` as a new file at `path`, whole or not at all, and never over a file that is
// already there (Exists then). Readers watching the folder never see a partial file: the bytes
// go to a hidden temporary file beside it first.
NewFileResult WriteNewFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

} // namespace kh
