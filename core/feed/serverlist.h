#pragma once
// The quote servers to connect to, kept in "SERVERS.DAT" (u32 version, u32 count, u32 current,
// then count 28-byte records) and replaced by message 52. The reader thread selects from it
// after a failed connection while the UI thread may replace it, so every access takes its lock.

#include <mutex>
#include <optional>
#include <vector>

#include <QString>

#include "core/feed/feedrecords.h"
#include "platform/threadsafety.h"

namespace kh {

class CServerList {
public:
    static constexpr const char* kFileName = "SERVERS.DAT";

    // `dataFolder` with a trailing '/'.
    explicit CServerList(QString dataFolder);

    // The largest "SERVERS.DAT" read: more servers than message 52 can carry.
    static constexpr qint64 kMaxFileBytes = 12 + 28 * 4096;

    // True when the file was read, false when the built-in server stands in (also for what
    // cannot be the file: not a regular file, or larger than kMaxFileBytes). Reading stops at
    // the first record not read whole; malformed records are left out; an empty list gets the
    // built-in server.
    bool Load();
    // Replaces the file atomically; false (and the old file kept) when it cannot be written.
    bool Save() const;

    std::vector<sServerRecord> Servers() const;
    int Current() const;
    void SetCurrent(int index);
    // Server `index`, wrapping an index outside the list to 0 (written back); none when empty.
    std::optional<sServerRecord> Select(int& index) const;
    // Message 52: taken only whole (every address terminated and not empty, every port 1..65535,
    // at least one), then saved. False when refused.
    bool Replace(const std::vector<sServerRecord>& servers, uint32_t current);

    // The built-in server: the local quote server.
    static sServerRecord BuiltIn();

private:
    const QString m_path;
    mutable kh::Mutex m_lock;  // a leaf
    std::vector<sServerRecord> m_servers KH_GUARDED_BY(m_lock);
    int m_current KH_GUARDED_BY(m_lock) = 0;
};

} // namespace kh
