#pragma once
// One running copy per data folder. A second copy would write the same history files, so it
// is turned away at start-up by a lock on the file "Running.lock" in the data folder, held for
// the whole run. The lock is the kernel's (flock): it ends with the process however the
// process ends, and whatever the file holds, only a live copy that holds it turns others away.

#include <QString>

namespace kh {

// The process ends with this code when another copy holds the data folder.
inline constexpr int kSecondCopyExitCode = 3;

class CSingleCopyLock {
public:
    enum class Result {
        Taken,          // this copy holds the data folder (also when it already did)
        HeldByAnother,  // a live copy holds it
        Unavailable,    // no lock can be had here (an unwritable folder); `why` says why
    };

    // `dataFolder` with a trailing '/'.
    explicit CSingleCopyLock(const QString& dataFolder);
    CSingleCopyLock(const CSingleCopyLock&) = delete;
    CSingleCopyLock& operator=(const CSingleCopyLock&) = delete;
    // Lets the lock go; the file stays (removing it would let two copies lock two files).
    ~CSingleCopyLock();

    // Something else in the lock file's place (a folder, a link, a pipe) is damage: it is
    // moved aside as "Running.lock.bad" and the lock made anew.
    Result Take(QString* why = nullptr);
    bool IsLocked() const { return m_fd >= 0; }
    QString FilePath() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

// Takes the lock; when another copy holds it, shows "Cannot create history file, ..." over
// `owner` and returns false, and the caller ends the process with kSecondCopyExitCode. A lock
// that cannot be had at all is no other copy: the program goes on without it (with a warning).
bool TakeSingleCopyLock(CSingleCopyLock& lock, void* owner);

} // namespace kh
