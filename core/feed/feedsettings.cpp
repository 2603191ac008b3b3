/*
 * Holds the feed's connection settings behind one lock, moves them to and from the registry and
 * hands out a matching copy for each connection attempt. Load replaces what the key holds and
 * leaves other settings as they were. The setters change memory alone; Save has to be called for a
 * change to reach the registry. NextRoute brings it together: it may first make the manual server
 * the one in use, then copies target and proxy in one step. Methods read the fields directly
 * instead of calling the getters, which take the same lock.
 */
#include "core/feed/feedsettings.h"

#include "platform/registry.h"

namespace kh {

namespace {
const QString kDataFeedKey = QStringLiteral("DataFeed");
}

std::optional<reg::Key> CFeedSettings::Load(const QString& appKey)
{
    std::lock_guard g(m_lock);
    // Remembered before the key is opened, so AppKey answers even when there is no key yet. The
    // problems are cleared here too and so describe the latest Load only.
    m_appKey = appKey;
    m_problems.clear();
    std::optional<reg::Key> key = reg::Key::Open(appKey + u'\\' + kDataFeedKey);
    if (!key)
        return key;
    // A port from the file is outside input like any other: 1..65535, else the default stays.
    auto port = [&](const QString& name, uint16_t& target, uint16_t fallback) KH_REQUIRES(m_lock) {
        const std::optional<uint32_t> v = key->QueryDword(name);
        // A missing value keeps the port already held, which after an earlier Load or a setter
        // need not be the default. Only a value out of range brings in the fallback.
        if (!v)
            return;
        // Checked at 32 bits before narrowing: 69539 would otherwise turn into 4003 and pass for a
        // real port.
        if (*v >= 1 && *v <= 65535) {
            target = uint16_t(*v);
            return;
        }
        target = fallback;
        m_problems << QStringLiteral("\"%1\" is %2, which is no port; %3 is used").arg(name).arg(*v).arg(fallback);
        qWarning("data feed settings: %s", qPrintable(m_problems.back()));
    };
    // An address as long as the sheet lets one be, with its terminating zero.
    constexpr uint32_t kAddressBytes = (kMaxAddressChars + 1) * 2;
    if (auto v = key->QueryDword(QStringLiteral("PS_Manual")))
        m_manual = *v != 0;
    port(QStringLiteral("PS_Port"), m_manualPort, kDefaultPort);
    // The limit is (249 + 1) * 2 = 500 bytes. When no string comes back, the current address
    // stays.
    if (auto v = key->QueryString(QStringLiteral("PS_Address"), kAddressBytes))
        m_manualAddress = *v;
    port(QStringLiteral("Proxy_Port"), m_proxyPort, kDefaultProxyPort);
    if (auto v = key->QueryString(QStringLiteral("Proxy_Address"), kAddressBytes))
        m_proxyAddress = *v;
    // Taken without a range check because NextRoute only compares it with kProxySocks4.
    if (auto v = key->QueryDword(QStringLiteral("Proxy_Type")))
        m_proxyType = *v;
    if (auto v = key->QueryDword(QStringLiteral("UseProxy")))
        m_useProxy = *v != 0;
    return key;
}

// Writes under the key it is given and leaves the remembered one alone. The server in use and the
// proxy credentials are not written.
std::optional<reg::Key> CFeedSettings::Save(const QString& appKey) const
{
    std::lock_guard g(m_lock);
    std::optional<reg::Key> key = reg::Key::Create(appKey + u'\\' + kDataFeedKey);
    if (!key)
        return key;
    key->SetDword(QStringLiteral("PS_Manual"), m_manual ? 1 : 0);
    key->SetDword(QStringLiteral("PS_Port"), m_manualPort);
    key->SetString(QStringLiteral("PS_Address"), m_manualAddress);
    key->SetDword(QStringLiteral("Proxy_Port"), m_proxyPort);
    key->SetString(QStringLiteral("Proxy_Address"), m_proxyAddress);
    key->SetDword(QStringLiteral("Proxy_Type"), m_proxyType);
    key->SetDword(QStringLiteral("UseProxy"), m_useProxy ? 1 : 0);
    return key;
}

QStringList CFeedSettings::Problems() const
{
    std::lock_guard g(m_lock);
    return m_problems;
}

QString CFeedSettings::AppKey() const
{
    std::lock_guard g(m_lock);
    return m_appKey;
}

// All four change under one lock, so NextRoute can't pair a new address with the old port.
void CFeedSettings::SetProxy(bool useProxy, const QString& address, uint16_t port, uint32_t type)
{
    std::lock_guard g(m_lock);
    m_useProxy = useProxy;
    m_proxyAddress = address;
    m_proxyPort = port;
    m_proxyType = type;
}

// Set apart from the proxy address, so SetProxy and Load leave the credentials as they are.
void CFeedSettings::SetProxyAuth(bool useAuth, const QString& user, const QString& password)
{
    std::lock_guard g(m_lock);
    m_proxyUseAuth = useAuth;
    m_proxyUser = user;
    m_proxyPassword = password;
}

void CFeedSettings::SetManualServer(bool manual, const QString& address, uint16_t port)
{
    std::lock_guard g(m_lock);
    m_manual = manual;
    m_manualAddress = address;
    m_manualPort = port;
}

// Each getter locks by itself. Two calls in a row, say address then port, may straddle a change;
// code that needs a matching pair should use NextRoute.
bool CFeedSettings::IsManual() const { std::lock_guard g(m_lock); return m_manual; }
QString CFeedSettings::ManualAddress() const { std::lock_guard g(m_lock); return m_manualAddress; }
uint16_t CFeedSettings::ManualPort() const { std::lock_guard g(m_lock); return m_manualPort; }
bool CFeedSettings::UsesProxy() const { std::lock_guard g(m_lock); return m_useProxy; }
uint32_t CFeedSettings::ProxyType() const { std::lock_guard g(m_lock); return m_proxyType; }
QString CFeedSettings::ProxyAddress() const { std::lock_guard g(m_lock); return m_proxyAddress; }
uint16_t CFeedSettings::ProxyPort() const { std::lock_guard g(m_lock); return m_proxyPort; }
// Must stay the same condition as in NextRoute: while it holds, NextRoute puts the manual server
// back on each attempt, so moving down the list would have no effect.
bool CFeedSettings::StaysOnFailure() const { std::lock_guard g(m_lock); return m_manual && !m_useProxy; }

void CFeedSettings::SetServer(const QString& address, uint16_t port, int index)
{
    std::lock_guard g(m_lock);
    m_serverAddress = address;
    m_serverPort = port;
    m_serverIndex = index;
}

QString CFeedSettings::ServerAddress() const { std::lock_guard g(m_lock); return m_serverAddress; }
uint16_t CFeedSettings::ServerPort() const { std::lock_guard g(m_lock); return m_serverPort; }
int CFeedSettings::ServerIndex() const { std::lock_guard g(m_lock); return m_serverIndex; }

sFeedRoute CFeedSettings::NextRoute()
{
    std::lock_guard g(m_lock);
    // This overwrites the server in use but not its index, and nothing here undoes it: after
    // manual mode is turned off, the manual address stays the target until SetServer is called.
    if (m_manual && !m_useProxy) {
        m_serverAddress = m_manualAddress;
        m_serverPort = m_manualPort;
    }
    sFeedRoute r;
    r.target = {m_serverAddress, m_serverPort};
    r.useProxy = m_useProxy;
    // The proxy fields are filled in even when `useProxy` is false, so a reader has to look at
    // that flag first.
    r.socks4 = m_proxyType == kProxySocks4;
    r.proxy = {m_proxyAddress, m_proxyPort};
    r.proxyUseAuth = m_proxyUseAuth;
    r.proxyUser = m_proxyUser;
    r.proxyPassword = m_proxyPassword;
    return r;
}

} // namespace kh
