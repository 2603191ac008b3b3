#pragma once
// A typed key/value store laid out like the Windows registry under HKEY_CURRENT_USER.
// Keys are paths such as "Software\Kavel Group\Corvane4\DataFeed" (compared without case,
// as Windows does). Values are typed byte blocks. Everything lives in one human-readable
// text file, kept at mode 0600 and always replaced atomically: on every change, or (with a
// write delay) by a writer thread shortly after a batch of changes and at Flush.

#include <condition_variable>
#include <functional>
#include <cstdint>
#include <mutex>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "platform/threadsafety.h"

namespace kh::reg {

enum class Type : uint32_t {
    None = 0,
    Sz = 1,      // UTF-16 string stored with its terminating NUL
    Binary = 3,
    Dword = 4,   // 32-bit little-endian
    Qword = 11,  // 64-bit little-endian
};

enum class Status {
    Success,
    NotFound,   // key or value missing
    MoreData,   // stored value larger than the caller's buffer
    WriteFailed,
};

// The backing file. Tests point it at a temporary file with SetFile before any access.
class Store {
public:
    static Store& Instance();

    // Switches the store to `path` and loads it (missing file = empty registry). Changes not
    // yet written go to the old file first.
    void SetFile(const QString& path);
    // 0 (the default): every change rewrites the file before it returns. Otherwise changes are
    // gathered and a writer thread writes them `ms` after the first; Flush writes at once.
    void SetWriteDelay(int ms);
    // Writes what has not been written; true when the file is current.
    bool Flush();
    QString File() const;
    // Default file: $XDG_CONFIG_HOME/KavelHalvora/registry.reg
    static QString DefaultFile();

    bool KeyExists(const QString& path);
    bool CreateKey(const QString& path);

    Status Query(const QString& key, const QString& name, Type* type, void* data, uint32_t* size);
    Status Set(const QString& key, const QString& name, Type type, const void* data, uint32_t size);

    // A file that cannot be written is told through the atomic-file layer's save observer (on
    // the writing thread, possibly under the store's lock). The values stay in memory and are
    // written again at the next change or flush.

    // Problems found while loading the file (damaged lines are skipped, never guessed at; a
    // file that is not a regular file or larger than kMaxFileBytes is not read at all).
    QStringList LoadWarnings() const;
    static constexpr qint64 kMaxFileBytes = 16 << 20;

    ~Store();

private:
    Store();
    struct Value {
        QString name;
        Type type = Type::None;
        std::vector<uint8_t> data;
    };
    struct Key {
        QString path;
        std::vector<Value> values;
    };
    void EnsureLoadedLocked() KH_REQUIRES(m_lock);
    void LoadLocked() KH_REQUIRES(m_lock);
    bool SaveLocked() KH_REQUIRES(m_lock);
    QByteArray SerializeLocked() const KH_REQUIRES(m_lock);
    bool WriteFile(const QString& path, const QByteArray& bytes);
    // After a change: written now, or left to the writer thread.
    bool ChangedLocked() KH_REQUIRES(m_lock);
    void WriterThread();
    Key* FindKeyLocked(const QString& path) KH_REQUIRES(m_lock);
    Key* CreateKeyLocked(const QString& path) KH_REQUIRES(m_lock);

    mutable kh::Mutex m_lock;
    kh::Mutex m_writeLock KH_ACQUIRED_BEFORE(m_lock);  // delayed writes one at a time
    std::condition_variable_any m_wake;
    std::thread m_writer;
    int m_writeDelayMs KH_GUARDED_BY(m_lock) = 0;
    bool m_dirty KH_GUARDED_BY(m_lock) = false;
    uint64_t m_changes KH_GUARDED_BY(m_lock) = 0;  // changes made, for the writer to see a new one
    bool m_stop KH_GUARDED_BY(m_lock) = false;
    QString m_file KH_GUARDED_BY(m_lock);
    bool m_loaded KH_GUARDED_BY(m_lock) = false;
    std::vector<Key> m_keys KH_GUARDED_BY(m_lock);
    // m_keys by their case-folded path: a page's charts open a key for every object they load.
    QHash<QString, size_t> m_keyIndex KH_GUARDED_BY(m_lock);
    QStringList m_warnings KH_GUARDED_BY(m_lock);
};

// An open key, as a handle the way Windows code uses one. Opening never creates;
// Create makes the key and its missing parents.
class Key {
public:
    static std::optional<Key> Open(const QString& path);
    static std::optional<Key> Create(const QString& path);

    const QString& Path() const { return m_path; }
    std::optional<Key> OpenSub(const QString& sub) const { return Open(m_path + u'\\' + sub); }
    std::optional<Key> CreateSub(const QString& sub) const { return Create(m_path + u'\\' + sub); }

    // RegQueryValueEx: on success `*size` is the stored size and the first bytes of `data`
    // are filled; when the stored value is larger than `*size` the query fails with MoreData,
    // `*size` set to the stored size and `data` untouched. `data` may be null to ask the size.
    Status Query(const QString& name, Type* type, void* data, uint32_t* size) const;
    Status Set(const QString& name, Type type, const void* data, uint32_t size) const;

    // Typed helpers. The readers succeed only when the value exists with the right type.
    std::optional<uint32_t> QueryDword(const QString& name) const;
    std::optional<uint64_t> QueryQword(const QString& name) const;
    // Reads a REG_SZ into a buffer of `maxBytes` bytes (as the callers size their buffers):
    // a longer stored value fails.
    std::optional<QString> QueryString(const QString& name, uint32_t maxBytes = 0xFFFFFFFFu) const;
    std::optional<std::vector<uint8_t>> QueryBinary(const QString& name) const;

    Status SetDword(const QString& name, uint32_t v) const;
    Status SetQword(const QString& name, uint64_t v) const;
    Status SetString(const QString& name, const QString& s) const;  // with its terminating NUL
    Status SetBinary(const QString& name, const void* data, uint32_t size) const;

private:
    explicit Key(QString path) : m_path(std::move(path)) {}
    QString m_path;
};

} // namespace kh::reg
