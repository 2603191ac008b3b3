#pragma once
// Secrets (saved passwords and password digests) live in the desktop keyring, never in the
// registry file. The default backend is the desktop keyring through QtKeychain; tests install
// a KeyringRecorder that keeps secrets in memory instead.
//
// Calls wait for the keyring in a local event loop, so they belong on the UI thread; each waits
// at most a bounded time and then reports the keyring as unavailable.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

namespace kh::keyring {

enum class Status {
    Ok,
    NotFound,     // the keyring works but holds nothing under that key
    Unavailable,  // no keyring, access denied, an error or no answer in time
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual Status Write(const QString& key, const QByteArray& secret) = 0;
    virtual Status Read(const QString& key, QByteArray* secret) = 0;
    virtual Status Remove(const QString& key) = 0;
};

// Every secret of the program is filed under this service name.
inline constexpr const char* kService = "Kavel Halvora";

// The desktop keyring (Secret Service or KWallet). No plain-text fallback: without a keyring
// nothing is stored. A session without a session bus has no keyring (platform/sessionbus.h).
class DesktopBackend : public Backend {
public:
    explicit DesktopBackend(QString service = QString::fromLatin1(kService), int timeoutMs = 15000);
    Status Write(const QString& key, const QByteArray& secret) override;
    Status Read(const QString& key, QByteArray* secret) override;
    Status Remove(const QString& key) override;

private:
    QString m_service;
    int m_timeoutMs;
};

Status Write(const QString& key, const QByteArray& secret);
Status Read(const QString& key, QByteArray* secret);
// Removing a key that is not there is Ok.
Status Remove(const QString& key);

// True once a call of this run found the keyring unavailable.
bool KnownUnavailable();
// Whether the keyring answers now (a read of a key nothing is filed under). A keyring already
// found unavailable is not asked again.
bool Probe();
// Called once, on the UI thread, the first time a write or read finds the keyring unavailable:
// the user is told that passwords are not kept. A removal that finds none is not told: nothing
// was to be kept. The reason itself goes to the "kh.keyring" logging category (off by default).
void SetUnavailableNotice(std::function<void()> notice);
// The words the user is told.
inline constexpr const char* kUnavailableText = "No keyring: the password will not be kept.";

// Installs a backend; null restores the desktop keyring. Returns the previous one.
std::shared_ptr<Backend> SetBackend(std::shared_ptr<Backend> backend);

// Keeps secrets in memory and records every call. Installs itself for its lifetime.
class KeyringRecorder {
public:
    struct Call {
        enum Kind { Write, Read, Remove } kind;
        QString key;
    };

    KeyringRecorder();
    ~KeyringRecorder();
    KeyringRecorder(const KeyringRecorder&) = delete;
    KeyringRecorder& operator=(const KeyringRecorder&) = delete;

    // An unavailable keyring answers every call with Status::Unavailable and changes nothing.
    void SetAvailable(bool available);
    const std::map<QString, QByteArray>& Secrets() const;
    const std::vector<Call>& Calls() const;

private:
    class Memory;
    std::shared_ptr<Memory> m_memory;
    std::shared_ptr<Backend> m_previous;
};

} // namespace kh::keyring
