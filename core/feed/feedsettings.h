#pragma once
// The connection settings of the data feed: the manual server, the proxy with its credentials
// and the server in use, kept under "<app key>\DataFeed". The reader thread takes a copy per
// connection attempt while the UI thread may change them, so every access takes one lock.

#include <cstdint>
#include <mutex>
#include <optional>

#include <QString>
#include <QStringList>

#include "platform/threadsafety.h"

namespace kh {

namespace reg {
class Key;
}

struct sFeedEndpoint {
    QString address;
    uint16_t port = 0;
};

// What one connection attempt needs, copied under the lock.
struct sFeedRoute {
    sFeedEndpoint target;
    bool useProxy = false;
    bool socks4 = false;
    sFeedEndpoint proxy;
    bool proxyUseAuth = false;
    QString proxyUser;
    QString proxyPassword;
};

class CFeedSettings {
public:
    static inline const QString kDefaultServer = QStringLiteral("127.0.0.1");
    static inline const QString kDefaultProxy = QStringLiteral("127.0.0.1");
    static constexpr uint16_t kDefaultPort = 4003;
    static constexpr uint16_t kDefaultProxyPort = 3380;
    static constexpr uint32_t kProxySocks4 = 1;  // any other type is SOCKS5
    // Longest server and proxy address the settings sheet takes; read back whole.
    static constexpr int kMaxAddressChars = 249;

    // The "DataFeed" key under `appKey`; remembered for later saves. Returns the key when it
    // exists (the login settings are read from it too).
    std::optional<reg::Key> Load(const QString& appKey);
    // Writes the values; returns the key (created when missing), for the login settings.
    std::optional<reg::Key> Save(const QString& appKey) const;
    // The key the settings were loaded from; empty before Load.
    QString AppKey() const;
    // Values the last Load could not take (a port outside 1..65535), for the user; the
    // default stands in for each.
    QStringList Problems() const;

    void SetProxy(bool useProxy, const QString& address, uint16_t port, uint32_t type);
    // SOCKS5 user name and password: kept in memory only, never in the settings.
    void SetProxyAuth(bool useAuth, const QString& user, const QString& password);
    void SetManualServer(bool manual, const QString& address, uint16_t port);
    bool IsManual() const;
    QString ManualAddress() const;
    uint16_t ManualPort() const;
    bool UsesProxy() const;
    uint32_t ProxyType() const;
    QString ProxyAddress() const;
    uint16_t ProxyPort() const;
    // The manual server without a proxy is retried; otherwise a failure moves down the list.
    bool StaysOnFailure() const;

    void SetServer(const QString& address, uint16_t port, int index);
    QString ServerAddress() const;
    uint16_t ServerPort() const;
    int ServerIndex() const;

    // The next attempt's target (the manual server, when on and without a proxy, becomes the
    // server in use) and proxy.
    sFeedRoute NextRoute();

private:
    // The settings are read from and written to the registry under it (before its locks).
    mutable kh::Mutex m_lock;
    QString m_appKey KH_GUARDED_BY(m_lock);
    QStringList m_problems KH_GUARDED_BY(m_lock);
    bool m_manual KH_GUARDED_BY(m_lock) = false;
    QString m_manualAddress KH_GUARDED_BY(m_lock) = kDefaultServer;
    uint16_t m_manualPort KH_GUARDED_BY(m_lock) = kDefaultPort;
    QString m_serverAddress KH_GUARDED_BY(m_lock) = kDefaultServer;
    uint16_t m_serverPort KH_GUARDED_BY(m_lock) = kDefaultPort;
    int m_serverIndex KH_GUARDED_BY(m_lock) = 0;
    bool m_useProxy KH_GUARDED_BY(m_lock) = false;
    uint32_t m_proxyType KH_GUARDED_BY(m_lock) = kProxySocks4;
    QString m_proxyAddress KH_GUARDED_BY(m_lock) = kDefaultProxy;
    uint16_t m_proxyPort KH_GUARDED_BY(m_lock) = kDefaultProxyPort;
    bool m_proxyUseAuth KH_GUARDED_BY(m_lock) = false;
    QString m_proxyUser KH_GUARDED_BY(m_lock);
    QString m_proxyPassword KH_GUARDED_BY(m_lock);
};

} // namespace kh
