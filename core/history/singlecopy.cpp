#include "core/history/singlecopy.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include "platform/msgbox.h"

namespace kh {

CSingleCopyLock::CSingleCopyLock(const QString& dataFolder)
    : m_path(dataFolder + QStringLiteral("Running.lock"))
    , m_lock(std::make_unique<QLockFile>(m_path))
{
    // Held for the whole run: only a dead owner makes the lock stale, never its age.
    m_lock->setStaleLockTime(0);
}

CSingleCopyLock::~CSingleCopyLock() = default;

bool CSingleCopyLock::TryLock()
{
    if (m_lock->isLocked())
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    return m_lock->tryLock(0);
}

bool CSingleCopyLock::IsLocked() const
{
    return m_lock->isLocked();
}

bool TakeSingleCopyLock(CSingleCopyLock& lock, void* owner)
{
    if (lock.TryLock())
        return true;
    MessageBox(owner,
               QStringLiteral("Cannot create history file, it's possible you started the another copy of the program before.\nThis copy will closed"),
               QStringLiteral("Kavel Halvora"), MB_OK | MB_ICONERROR);
    return false;
}

} // namespace kh
