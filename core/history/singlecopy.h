#pragma once
// One running copy per data folder. A second copy would write the same history files, so it
// is turned away at start-up by a lock file in the data folder, held for the whole run. The
// lock of a copy that died is taken over.

#include <memory>

#include <QString>

class QLockFile;

namespace kh {

// The process ends with this code when another copy holds the data folder.
inline constexpr int kSecondCopyExitCode = 3;

class CSingleCopyLock {
public:
    // `dataFolder` with a trailing '/'.
    explicit CSingleCopyLock(const QString& dataFolder);
    CSingleCopyLock(const CSingleCopyLock&) = delete;
    CSingleCopyLock& operator=(const CSingleCopyLock&) = delete;
    ~CSingleCopyLock();

    // True when this copy holds the data folder (also when it already did).
    bool TryLock();
    bool IsLocked() const;
    QString FilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

// Takes the lock; when another copy holds it, shows "Cannot create history file, ..." over
// `owner` and returns false, and the caller ends the process with kSecondCopyExitCode.
bool TakeSingleCopyLock(CSingleCopyLock& lock, void* owner);

} // namespace kh
