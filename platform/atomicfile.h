#pragma once
// Atomic replacement of stores: the new file takes the old one's place only when every byte
// reached it, so a crash or a full disk leaves the old file whole.
//
// Every writer here puts the bytes in a hidden ".NAME.RANDOM.tmp" beside NAME first and renames
// it over NAME; a process killed before the rename leaves that file behind. Every outcome is
// reported to the process's save observer (SetSaveObserver), which tells the user.

#include <functional>

#include <QByteArray>
#include <QFileDevice>
#include <QString>

class QSaveFile;

namespace kh {

// Finishes a QSaveFile. QSaveFile::commit alone lets a failed final flush through (a short
// write on a full disk), which would replace the file with a cut one.
bool CommitWhole(QSaveFile& file);

// A link at a store's path that leads to a device, a pipe, a folder or nothing is removed, so
// the store's own file takes the link's place and nothing outside the folder is touched. A link
// to a regular file is followed.
void DropLinkToNonFile(const QString& path);

// Writes `data` to `path` (DropLinkToNonFile first; a link to a regular file is followed and its
// target replaced) and waits for the disk. The new file keeps the old one's permissions, or
// takes `permissions` when given, before any byte is written. On failure `error` (if given)
// receives "PATH: the system's reason".
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr,
                         QFileDevice::Permissions permissions = {});

// The same without waiting for the disk (no fsync), still whole or not at all for readers: for
// a file whose loss in a power cut loses nothing, such as a new store file still empty. A link
// at `path` is replaced, never followed.
bool WriteFileAtomicallyUnsynced(const QString& path, const QByteArray& data, QString* error = nullptr);

// The same, synced, for a file that must never be written through a link: whatever stands at
// `path` (a link too) is replaced by the new file; where a link leads is never touched.
bool ReplaceFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Removes what saves of a process killed mid-save left in `folder` and, when `recursive`, its
// sub-folders (links are never followed): the hidden ".NAME.RANDOM.tmp" of the writers here,
// and "NAME.XXXXXX" (six letters) that QSaveFile left beside a store file NAME of the program
// (its kinds of file only, and only where NAME is there). Run before anything of the folder is
// written. Returns how many went.
int RemoveLeftTempFiles(const QString& folder, bool recursive);

// The same for the one file `path` in a folder that is not the program's alone: only its own
// leftovers, and only those changed at least `olderThanSecs` ago (another running copy may be
// saving it now).
int RemoveLeftTempFilesOf(const QString& path, int olderThanSecs);

enum class NewFileResult { Written, Exists, Failed };

// Publishes `data` as a new file at `path`, whole or not at all, and never over a file that is
// already there (Exists then). Readers watching the folder never see a partial file: the bytes
// go to a hidden temporary file beside it first.
NewFileResult WriteNewFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// The system's text for an error number ("No space left on device").
QString SystemErrorText(int error);

// Empty when a new file can be written in `folder` (made when missing; a small hidden file is
// written there and removed again); otherwise the system's reason in words.
QString FolderWriteProblem(const QString& folder);

// ---------------------------------------------------------------- outcomes

// What became of one write through the writers above.
struct sSaveOutcome {
    QString path;               // as the caller named it
    bool ok = false;
    QString why;                // the system's reason in words, without the path; empty when ok
    bool toldByCaller = false;  // the caller tells the user itself (CCallerTellsSaveFailure)
};

// Hears every outcome, on the writing thread, outside any lock of this layer; it must not
// block (a box is posted, never run from here).
using SaveObserver = std::function<void(const sSaveOutcome&)>;

// Installs the process's observer (null: none); returns the one it replaces.
SaveObserver SetSaveObserver(SaveObserver observer);

// While one lives on a thread, failed writes of that thread are answered by the caller itself,
// as the reply to the user's command (a dialog's OK, "Delete Page"): the observer hears them
// marked so and adds no message of its own.
class CCallerTellsSaveFailure {
public:
    CCallerTellsSaveFailure();
    ~CCallerTellsSaveFailure();
    CCallerTellsSaveFailure(const CCallerTellsSaveFailure&) = delete;
    CCallerTellsSaveFailure& operator=(const CCallerTellsSaveFailure&) = delete;
};

// For tests: while set, a write through the writers above of a path for which `fault` returns
// an error number fails with it before any byte is written, as the system would have failed
// it. Returns the one it replaces.
using WriteFault = std::function<int(const QString& path)>;
WriteFault SetWriteFault(WriteFault fault);

} // namespace kh
