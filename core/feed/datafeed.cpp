#include "core/feed/datafeed.h"

#include "core/kit/helpers.h"
#include "platform/registry.h"
#include "platform/uithread.h"
#include "resources/resource.h"
#include "resources/resources.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>

namespace kh {

namespace {

const QString kToastImage = QStringLiteral("Toasts/toast_connect1.png");

} // namespace

CDataFeed::CDataFeed(IFeedHost& host, QObject* context) : m_host(host), m_context(context), m_login(*this)
{
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CDataFeed::~CDataFeed()
{
    StopReader();
    JoinReader();
    CloseSocket();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

QObject* CDataFeed::PostContext() const
{
    return m_context ? m_context : QCoreApplication::instance();
}

// ---------------------------------------------------------------- settings

void CDataFeed::LoadSettings(const QString& appKey)
{
    std::optional<reg::Key> key = m_settings.Load(appKey);
    // "LoginInfo", "SavePswd" and the keyring, outside the settings lock: the keyring waits in
    // a local event loop, and a feed message handled meanwhile may take the lock on this thread.
    if (key)
        m_login.LoadSettings(*key);
}

void CDataFeed::SaveSettings(const QString& appKey) const
{
    // The secret goes to the keyring only.
    if (std::optional<reg::Key> key = m_settings.Save(appKey))
        m_login.SaveSettings(*key);
}

void CDataFeed::SaveLoaded()
{
    const QString appKey = m_settings.AppKey();
    if (!appKey.isEmpty())
        SaveSettings(appKey);
}

void CDataFeed::SetLogin(const QString& login, const QString& password)
{
    m_login.SetLogin(login, password);
    SaveLoaded();
}

void CDataFeed::SetProxy(bool useProxy, const QString& address, uint16_t port, uint32_t type)
{
    m_settings.SetProxy(useProxy, address, port, type);
}

void CDataFeed::SetProxyAuth(bool useAuth, const QString& user, const QString& password)
{
    m_settings.SetProxyAuth(useAuth, user, password);
}

void CDataFeed::SetManualServer(bool manual, const QString& address, uint16_t port)
{
    m_settings.SetManualServer(manual, address, port);
}

sLoginInfo CDataFeed::LoginInfo() const { return m_login.Settings().info; }
QString CDataFeed::GetLogin() const { return login::LoginName(m_login.Settings().info); }
bool CDataFeed::SavePassword() const { return m_login.Settings().savePassword; }
QString CDataFeed::GetURLInfo() const { return m_login.Settings().password; }

// ---------------------------------------------------------------- keep-alive and texts

void CDataFeed::ShowToastLater(const QString& title, const QString& text)
{
    std::weak_ptr<CKVObject> weak = weak_from_this();
    IFeedHost* host = &m_host;
    auto show = [weak, host, title, text] {
        // Nothing to tell once the feed is gone.
        if (weak.expired())
            return;
        host->ShowToast(title, text, kToastImage);
    };
    if (IsUiThread())
        show();
    else
        PostTo(PostContext(), show);
}

void CDataFeed::CheckConnection(FILETIME now)
{
    if (!m_connected) {
        m_host.ShowDisconnected();
        return;
    }
    // Unsigned differences: a clock set back counts as a very long time.
    if (now - m_lastStampSent > m_timing.pingInterval) {
        SendTimeStamp(now);
        m_lastStampSent = now;
    }
    // A receipt stamped after the caller took `now` (the reader connected meanwhile) is no
    // silence; one far ahead means the clock was set back, which counts as a very long time.
    const FILETIME receipt = m_lastReceipt;
    const FILETIME silence = receipt > now && receipt - now <= m_timing.waitingPingAfter ? 0 : now - receipt;
    if (silence > m_timing.dropAfter)
        Disconnect();
    if (silence > m_timing.waitingPingAfter)
        m_host.ShowWaitingPing();
    else
        m_host.ShowConnected();
}

QString CDataFeed::GetStatusText() const
{
    return res::String(m_connected ? res::IDS_FEED_CONNECTED : res::IDS_FEED_DISCONNECTED);
}

QString CDataFeed::GetCounterText() const
{
    return QString::number(int(m_latencyMs.load()));
}

QString CDataFeed::GetTrafficText() const
{
    return FillFormat(res::String(res::IDS_FEED_TRAFFIC),
                      {QString::number(m_bytesReceived / 1024), QString::number(m_bytesSent / 1024)});
}

uint64_t CDataFeed::HandledMessages(uint16_t type) const
{
    return type < m_handled.size() ? m_handled[type].load(std::memory_order_relaxed) : 0;
}

} // namespace kh
