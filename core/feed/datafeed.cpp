#include "core/feed/datafeed.h"

#include "core/feed/feedsocket.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/uithread.h"
#include "resources/resource.h"
#include "resources/resources.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>

namespace kh {

namespace {

const QString kDataFeedKey = QStringLiteral("DataFeed");
const QString kToastImage = QStringLiteral("Toasts/toast_connect1.png");

// Until a main frame exists (tests of parts of the feed), handlers go nowhere.
class NullFrame final : public IMainFrame {
public:
    QString DataFolder() const override { return {}; }
    void* MessageBoxOwner() override { return nullptr; }
    void ShowToast(const QString&, const QString&, const QString&) override {}
};

IMainFrame& Frame()
{
    static NullFrame none;
    IMainFrame* f = MainFrame();
    return f ? *f : none;
}

QObject* PostContext()
{
    QObject* c = Frame().FeedContext();
    return c ? c : QCoreApplication::instance();
}

uint16_t LoadU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t LoadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

float LoadF32(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

template <class T>
T LoadRecord(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Fills each "%d" of a resource text in turn; anything else of the text stays as it is.
QString FillCounts(const QString& format, std::initializer_list<qint64> values)
{
    QString out;
    auto it = values.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'd' && it != values.end()) {
            out += QString::number(*it++);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// Neither 0 (success) nor 1 (a normal close ends with 1): a crash must be told apart.
constexpr int kCrashExitCode = 2;

[[noreturn]] void Fatal(const QString& text, const QString& caption)
{
    MessageBox(Frame().MessageBoxOwner(), text, caption, MB_OK | MB_ICONERROR);
    std::_Exit(kCrashExitCode);
}

} // namespace

CDataFeed::CDataFeed()
    : m_manualAddress(kDefaultServer), m_serverAddress(kDefaultServer), m_proxyAddress(kDefaultProxy)
{
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_login.SetHost({
        [this](const sLoginInfo& info) { SendLoginBlock(info); },
        [this](std::span<const uint8_t, kRegistrationFormSize> form) { SendRegistration(form); },
        [this] { SaveLoaded(); },
    });
}

CDataFeed::~CDataFeed()
{
    StopReader();
    JoinReader();
    CloseSocket();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

// ---------------------------------------------------------------- settings

void CDataFeed::LoadSettings(const QString& appKey)
{
    std::optional<reg::Key> key;
    {
        std::lock_guard g(m_configLock);
        m_appKey = appKey;
        key = reg::Key::Open(appKey + u'\\' + kDataFeedKey);
        if (!key)
            return;
        if (auto v = key->QueryDword(QStringLiteral("PS_Manual")))
            m_manual = *v != 0;
        if (auto v = key->QueryDword(QStringLiteral("PS_Port")))
            m_manualPort = uint16_t(*v);
        if (auto v = key->QueryString(QStringLiteral("PS_Address"), 255))
            m_manualAddress = *v;
        if (auto v = key->QueryDword(QStringLiteral("Proxy_Port")))
            m_proxyPort = uint16_t(*v);
        if (auto v = key->QueryString(QStringLiteral("Proxy_Address"), 255))
            m_proxyAddress = *v;
        if (auto v = key->QueryDword(QStringLiteral("Proxy_Type")))
            m_proxyType = *v;
        if (auto v = key->QueryDword(QStringLiteral("UseProxy")))
            m_useProxy = *v != 0;
    }
    // "LoginInfo", "SavePswd" and the keyring, outside the lock: the keyring waits in a local
    // event loop, and a feed message handled meanwhile may take the lock on this same thread.
    m_login.LoadSettings(*key);
}

void CDataFeed::SaveSettings(const QString& appKey) const
{
    std::optional<reg::Key> key;
    {
        std::lock_guard g(m_configLock);
        key = reg::Key::Create(appKey + u'\\' + kDataFeedKey);
        if (!key)
            return;
        key->SetDword(QStringLiteral("PS_Manual"), m_manual ? 1 : 0);
        key->SetDword(QStringLiteral("PS_Port"), m_manualPort);
        key->SetString(QStringLiteral("PS_Address"), m_manualAddress);
        key->SetDword(QStringLiteral("Proxy_Port"), m_proxyPort);
        key->SetString(QStringLiteral("Proxy_Address"), m_proxyAddress);
        key->SetDword(QStringLiteral("Proxy_Type"), m_proxyType);
        key->SetDword(QStringLiteral("UseProxy"), m_useProxy ? 1 : 0);
    }
    // Outside the lock, as in LoadSettings. The secret goes to the keyring only.
    m_login.SaveSettings(*key);
}

void CDataFeed::SaveLoaded()
{
    QString appKey;
    {
        std::lock_guard g(m_configLock);
        appKey = m_appKey;
    }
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
    std::lock_guard g(m_configLock);
    m_useProxy = useProxy;
    m_proxyAddress = address;
    m_proxyPort = port;
    m_proxyType = type;
}

void CDataFeed::SetProxyAuth(bool useAuth, const QString& user, const QString& password)
{
    std::lock_guard g(m_configLock);
    m_proxyUseAuth = useAuth;
    m_proxyUser = user;
    m_proxyPassword = password;
}

void CDataFeed::SetManualServer(bool manual, const QString& address, uint16_t port)
{
    std::lock_guard g(m_configLock);
    m_manual = manual;
    m_manualAddress = address;
    m_manualPort = port;
}

void CDataFeed::SetLoginInfo(const sLoginInfo& info) { m_login.Settings().info = info; }
sLoginInfo CDataFeed::LoginInfo() const { return m_login.Settings().info; }
QString CDataFeed::GetLogin() const { return login::LoginName(m_login.Settings().info); }
bool CDataFeed::SavePassword() const { return m_login.Settings().savePassword; }
QString CDataFeed::GetURLInfo() const { return m_login.Settings().password; }
bool CDataFeed::IsManual() const { std::lock_guard g(m_configLock); return m_manual; }
QString CDataFeed::ManualAddress() const { std::lock_guard g(m_configLock); return m_manualAddress; }
uint16_t CDataFeed::ManualPort() const { std::lock_guard g(m_configLock); return m_manualPort; }
bool CDataFeed::UsesProxy() const { std::lock_guard g(m_configLock); return m_useProxy; }
uint32_t CDataFeed::ProxyType() const { std::lock_guard g(m_configLock); return m_proxyType; }
QString CDataFeed::ProxyAddress() const { std::lock_guard g(m_configLock); return m_proxyAddress; }
uint16_t CDataFeed::ProxyPort() const { std::lock_guard g(m_configLock); return m_proxyPort; }

void CDataFeed::SetServer(const QString& address, uint16_t port, int index)
{
    std::lock_guard g(m_configLock);
    m_serverAddress = address;
    m_serverPort = port;
    m_serverIndex = index;
}

QString CDataFeed::ServerAddress() const { std::lock_guard g(m_configLock); return m_serverAddress; }
uint16_t CDataFeed::ServerPort() const { std::lock_guard g(m_configLock); return m_serverPort; }
int CDataFeed::ServerIndex() const { std::lock_guard g(m_configLock); return m_serverIndex; }

// ---------------------------------------------------------------- reader thread

void CDataFeed::StartReader()
{
    if (m_thread.joinable()) {
        StopReader();
        JoinReader();
    }
    uint64_t drained;
    while (::read(m_wakeFd, &drained, sizeof drained) > 0) {
    }
    m_running = true;
    m_thread = std::thread([this] { ReaderThread(); });
}

void CDataFeed::StopReader()
{
    {
        // Under the inbox lock, so a reader about to wait for the UI thread sees it.
        std::lock_guard g(m_inboxLock);
        m_running = false;
    }
    m_inboxDrained.notify_all();
    const uint64_t one = 1;
    if (m_wakeFd >= 0)
        (void)!::write(m_wakeFd, &one, sizeof one);
    std::lock_guard g(m_fdLock);
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void CDataFeed::JoinReader()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

bool CDataFeed::WaitForStop(int ms)
{
    pollfd p{m_wakeFd, POLLIN, 0};
    while (::poll(&p, 1, ms) < 0 && errno == EINTR) {
    }
    return !m_running;
}

void CDataFeed::AdoptSocket(int fd)
{
    std::scoped_lock g(m_sendLock, m_fdLock);
    m_fd = fd;
}

void CDataFeed::CloseSocket()
{
    std::scoped_lock g(m_sendLock, m_fdLock);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CDataFeed::ReaderThread()
{
    m_connected = false;
    while (m_running) {
        if (WaitForStop(m_timing.reconnectDelayMs))
            break;
        m_lastReceipt = FileTimeNow();
        bool ok = false;
        try {
            ok = ConnectCurrent();
        } catch (const std::exception&) {
            PostTo(PostContext(), [] {
                Fatal(QStringLiteral("Kavel crashed. Sorry for inconvenience #10.\nPlease, restart Kavel."),
                      QStringLiteral("Kavel error"));
            });
            break;
        }
        if (!m_running)
            break;
        if (!ok) {
            bool stay;
            {
                std::lock_guard g(m_configLock);
                stay = m_manual && !m_useProxy;
            }
            // Each failure moves to the next server of the list, wrapping to the first.
            if (!stay) {
                int index = ServerIndex() + 1;
                Frame().SelectServer(index);
            }
            continue;
        }
        // The silence timer counts from the connection, not from the start of a slow attempt.
        m_lastReceipt = FileTimeNow();
        m_connected = true;
        try {
            ReadFrames(m_fd);
        } catch (const std::exception& e) {
            // Out of memory while framing or in a history hook: drop this connection, not the program.
            qWarning("data feed: %s; reconnecting", e.what());
        }
        Disconnect();
        CloseSocket();
    }
    m_connected = false;
    CloseSocket();
}

bool CDataFeed::ConnectCurrent()
{
    Target target;
    bool useProxy;
    {
        std::lock_guard g(m_configLock);
        useProxy = m_useProxy;
        if (m_manual && !useProxy) {
            m_serverAddress = m_manualAddress;
            m_serverPort = m_manualPort;
        }
        target = {m_serverAddress, m_serverPort};
    }
    int fd = useProxy ? ConnectViaProxy(target) : Connect(target.address, target.port);
    if (fd < 0) {
        CloseSocket();
        return false;
    }
    return true;
}

int CDataFeed::Connect(const QString& address, uint16_t port)
{
    std::string host = cp::FromQString(cp::Ansi, address);
    if (host.size() > 255)
        host.resize(255);
    uint32_t addr = 0;
    if (!net::ResolveIPv4(host, &addr))
        return -1;
    int fd = net::ConnectIPv4(addr, port, m_timing.connectTimeoutMs, m_wakeFd);
    if (fd >= 0)
        AdoptSocket(fd);
    return fd;
}

int CDataFeed::ConnectViaProxy(const Target& target)
{
    uint32_t targetAddr = 0;
    std::string host = cp::FromQString(cp::Ansi, target.address);
    if (host.size() > 255)
        host.resize(255);
    if (!net::ResolveIPv4(host, &targetAddr))
        return -1;

    net::SocksRequest r;
    QString proxyAddress;
    uint16_t proxyPort;
    {
        std::lock_guard g(m_configLock);
        r.socks4 = m_proxyType == kProxySocks4;
        r.useAuth = m_proxyUseAuth;
        r.user = cp::FromQString(cp::Ansi, m_proxyUser);
        r.password = cp::FromQString(cp::Ansi, m_proxyPassword);
        proxyAddress = m_proxyAddress;
        proxyPort = m_proxyPort;
    }
    r.targetAddr = targetAddr;
    r.targetPort = target.port;

    int fd = Connect(proxyAddress, proxyPort);
    if (fd < 0) {
        m_proxyFailure = net::kSocksUnreachable;
        return -1;
    }
    int code = net::SocksHandshake(fd, r, m_timing.handshakeTimeoutMs, m_wakeFd);
    std::fill(r.password.begin(), r.password.end(), '\0');
    m_proxyFailure = code;
    return code == net::kSocksOk ? fd : -1;
}

void CDataFeed::ReadFrames(int fd)
{
    // Large enough for the longest frame (2 + 65535) with room for the next ones.
    std::vector<uint8_t> buf(256 * 1024);
    std::vector<uint8_t> batch;
    size_t have = 0;
    while (m_running) {
        size_t pos = 0;
        while (have - pos >= 2) {
            const size_t n = LoadU16(buf.data() + pos);
            if (n == 0) {
                // A zero length ends the connection; the reader connects again.
                HandOver(batch);
                return;
            }
            if (have - pos < 2 + n)
                break;
            HandleFrame(buf.data() + pos + 2, n, batch);
            pos += 2 + n;
        }
        HandOver(batch);
        if (pos > 0) {
            std::memmove(buf.data(), buf.data() + pos, have - pos);
            have -= pos;
        }
        if (net::WaitReadable(fd, -1, m_wakeFd) != net::Io::Ok)
            return;
        ssize_t r = ::recv(fd, buf.data() + have, buf.size() - have, 0);
        if (r == 0)
            return;
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return;
        }
        have += size_t(r);
    }
}

void CDataFeed::HandleFrame(const uint8_t* body, size_t size, std::vector<uint8_t>& batch)
{
    m_bytesReceived += size + 2;
    if (size < 2) {
        ++m_dropped;  // no room for a type
        return;
    }
    const uint16_t type = LoadU16(body);
    if (type == msg::msgHistoryBlock) {
        // History blocks never go to the UI thread: they are compared here.
        const uint8_t* payload = body + 2;
        if (!feed::PayloadFits(type, payload, size - 2)) {
            ++m_dropped;
            return;
        }
        Frame().OnHistoryBlock(payload, size - 2, LoadU32(payload + kHistoryHeadSize));
        return;
    }
    const uint8_t n[2] = {uint8_t(size), uint8_t(size >> 8)};
    batch.insert(batch.end(), n, n + 2);
    batch.insert(batch.end(), body, body + size);
}

void CDataFeed::HandOver(std::vector<uint8_t>& batch)
{
    if (batch.empty())
        return;
    bool wasEmpty;
    {
        std::lock_guard g(m_inboxLock);
        wasEmpty = m_inbox.empty();
        if (wasEmpty)
            m_inbox.swap(batch);
        else
            m_inbox.insert(m_inbox.end(), batch.begin(), batch.end());
    }
    batch.clear();
    // One post per batch: the UI thread takes everything that came until it runs.
    if (wasEmpty) {
        std::weak_ptr<CKVObject> weak = weak_from_this();
        PostTo(PostContext(), [weak] {
            if (auto self = weak.lock())
                Frame().OnFeedMessage(static_cast<CDataFeed&>(*self));
        });
    }
    std::unique_lock g(m_inboxLock);
    if (m_inbox.size() > m_timing.inboxLimitBytes)
        m_inboxDrained.wait(g, [this] { return m_inbox.size() <= m_timing.inboxLimitBytes / 2 || !m_running; });
}

void CDataFeed::Disconnect()
{
    if (m_connected.exchange(false))
        ShowToastLater(res::String(res::IDS_TOAST_DISCONNECTED), QString());
    std::lock_guard g(m_fdLock);
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void CDataFeed::ShowToastLater(const QString& title, const QString& text)
{
    std::weak_ptr<CKVObject> weak = weak_from_this();
    auto show = [weak, title, text] {
        // Nothing to tell once the feed is gone.
        if (weak.expired())
            return;
        IMainFrame& f = Frame();
        f.ShowToast(title, text, f.DataFolder() + kToastImage);
    };
    if (IsUiThread())
        show();
    else
        PostTo(PostContext(), show);
}

void CDataFeed::CheckConnection(FILETIME now)
{
    IMainFrame& frame = Frame();
    if (!m_connected) {
        frame.ShowDisconnected();
        return;
    }
    // Unsigned differences: a clock set back counts as a very long time.
    if (now - m_lastStampSent > m_timing.pingInterval) {
        SendTimeStamp(now);
        m_lastStampSent = now;
    }
    const FILETIME silence = now - m_lastReceipt;
    if (silence > m_timing.dropAfter)
        Disconnect();
    if (silence > m_timing.waitingPingAfter)
        frame.ShowWaitingPing();
    else
        frame.ShowConnected();
}

// ---------------------------------------------------------------- requests

bool CDataFeed::Send(const feed::Bytes& frame)
{
    std::lock_guard g(m_sendLock);
    if (m_fd < 0 || !m_connected)
        return false;
    // The whole record or nothing more on this connection: a part would desynchronise
    // the server's framing.
    if (net::SendAll(m_fd, frame.data(), frame.size(), m_timing.sendTimeoutMs, -1) != net::Io::Ok) {
        Disconnect();
        return false;
    }
    m_bytesSent += frame.size();
    return true;
}

bool CDataFeed::SendTimeStamp(FILETIME now) { return Send(feed::EncodeTimeStamp(now, uint32_t(m_latencyMs.load()))); }
bool CDataFeed::SendSubscribeSymbol(const QString& name) { return Send(feed::EncodeSubscribeSymbol(name)); }
bool CDataFeed::SendExchangesRequest(int32_t stamp) { return Send(feed::EncodeExchangesRequest(stamp)); }
bool CDataFeed::SendHistoryRequest(uint32_t period, uint32_t barCount, const QString& symbol)
{
    return Send(feed::EncodeHistoryRequest(period, barCount, symbol));
}
bool CDataFeed::SendHistoryNext(std::span<const uint8_t, kHistoryHeadSize> head, uint32_t source)
{
    return Send(feed::EncodeHistoryNext(head, source));
}
bool CDataFeed::SendRegistration(std::span<const uint8_t, kRegistrationFormSize> form)
{
    return Send(feed::EncodeRegistration(form));
}
bool CDataFeed::SendSymbolsRequest() { return Send(feed::EncodeSymbolsRequest()); }
bool CDataFeed::SendUpdateRequest(uint32_t bytesPresent, uint32_t crc, const QString& fileName)
{
    return Send(feed::EncodeUpdateRequest(bytesPresent, crc, fileName));
}
bool CDataFeed::SendNewsBodyRequest(uint32_t newsId) { return Send(feed::EncodeNewsBodyRequest(newsId)); }
bool CDataFeed::SendServerListRequest(uint16_t languageId) { return Send(feed::EncodeServerListRequest(languageId)); }
bool CDataFeed::SendLogin() { return SendLoginBlock(m_login.Settings().info); }

bool CDataFeed::SendLoginBlock(const sLoginInfo& info)
{
    // A zeroed digest would stand for a password nobody gave.
    if (info.digestLength != sizeof info.digest)
        return false;
    return Send(feed::EncodeLogin(info, m_lastNewsId));
}
bool CDataFeed::SendHistoryRequestEx(uint32_t period, const QString& symbol, uint32_t source)
{
    return Send(feed::EncodeHistoryRequestEx(period, symbol, source));
}
bool CDataFeed::SendRecorderSubscribe(const QString& symbol, float value)
{
    return Send(feed::EncodeRecorderSubscribe(symbol, value));
}
bool CDataFeed::SendRecorderRequest(const QString& symbol, uint32_t a, float b, FILETIME lastPoint, uint32_t e)
{
    return Send(feed::EncodeRecorderRequest(symbol, a, b, lastPoint, e));
}
bool CDataFeed::SendUnsubscribeSymbol(const QString& name) { return Send(feed::EncodeUnsubscribeSymbol(name)); }

// ---------------------------------------------------------------- texts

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
    return FillCounts(res::String(res::IDS_FEED_TRAFFIC),
                      {qint64(m_bytesReceived / 1024), qint64(m_bytesSent / 1024)});
}

// ---------------------------------------------------------------- dispatch (UI thread)

void CDataFeed::DispatchPending()
{
    // One batch and one read position for all calls: a handler that runs a nested event loop
    // (a message box, a dialog) dispatches the messages after its own, in order, and the outer
    // call then goes on after them. Each message is copied out before it is handled, because a
    // nested call may refill the batch.
    std::vector<uint8_t> message;
    while (m_running) {
        if (m_dispatchPos + 2 > m_dispatching.size()) {
            m_dispatching.clear();
            m_dispatchPos = 0;
            {
                std::lock_guard g(m_inboxLock);
                m_dispatching.swap(m_inbox);
            }
            m_inboxDrained.notify_all();
            if (m_dispatching.size() < 2)
                break;
        }
        const size_t n = LoadU16(m_dispatching.data() + m_dispatchPos);
        if (m_dispatchPos + 2 + n > m_dispatching.size()) {
            m_dispatchPos = m_dispatching.size();
            continue;
        }
        const uint8_t* body = m_dispatching.data() + m_dispatchPos + 2;
        message.assign(body, body + n);
        m_dispatchPos += 2 + n;
        DispatchMessage(message.data(), n);
    }
}

void CDataFeed::DropPending()
{
    m_dispatching.clear();
    m_dispatchPos = 0;
    std::vector<uint8_t> gone;
    {
        std::lock_guard g(m_inboxLock);
        gone.swap(m_inbox);
    }
    m_inboxDrained.notify_all();
}

void CDataFeed::DispatchMessage(const uint8_t* body, size_t size)
{
    using namespace msg;
    m_lastReceipt = FileTimeNow();
    if (size < 2) {
        ++m_dropped;
        return;
    }
    const uint16_t type = LoadU16(body);
    const uint8_t* p = body + 2;
    const size_t n = size - 2;
    if (!feed::PayloadFits(type, p, n)) {
        ++m_dropped;
        return;
    }
    IMainFrame& frame = Frame();
    const auto ptr = [p] { return uintptr_t(p); };

    switch (type) {
    case msgServerTime:
        OnServerTime(p, FileTimeNow());
        break;
    case msgQuote:
        frame.OnQuote(LoadRecord<sQuoteRecord>(p));
        Notify(0, ev::evFeedQuote, ptr(), 20);
        break;
    case msgLoginPrompt:
        GuardedLogin(QStringLiteral("Kavel crashed. Sorry for inconvenience #1.\nPlease, restart Kavel."),
                     QStringLiteral("Kavel error"));
        break;
    case msgLoginPromptAlt:
        GuardedLogin(QStringLiteral("Corvane crashed. Sorry for inconvenience #2.\nPlease, restart Corvane."),
                     QStringLiteral("Corvane error"));
        break;
    case msgLoginAgain:
        Login();
        break;
    case msgSymbolInfo:
        frame.SetSymbolInfo(p);
        Notify(0, ev::evFeedSymbolRecord, ptr(), kSymbolInfoSize);
        break;
    case msgUpdateInfo:
        OnUpdateInfo(p, n);
        break;
    case msgUpdateFilePart:
        frame.OnUpdateFilePart(p, n);
        break;
    case msgTrade:
        frame.OnTrade(LoadRecord<sTradeRecord>(p), true);
        Notify(0, ev::evFeedTrade, ptr(), 20);
        break;
    case msgExchangesEnd:
        frame.OnExchangesStamp(LoadU32(p));
        break;
    case msgSymbolsEnd:
        frame.OnSymbolListComplete(LoadU32(p), LoadU32(p + 4));
        break;
    case msgSymbolsStamp:
        frame.OnSymbolListStamp(LoadU32(p), LoadU32(p + 4));
        break;
    case msgLoginAccepted: {
        frame.OnLoginAccepted(LoadU32(p));
        Notify(ev::evLoggedIn, 0, ptr(), 0);
        ShowToastLater(res::String(res::IDS_TOAST_AUTHORIZED), res::String(res::IDS_TOAST_SERVER) + ServerAddress());
        break;
    }
    case msgLoginRefused:
        OnLoginRefused(LoadU32(p));
        break;
    case msgHistorySnapshot:
        frame.OnHistorySnapshot(p, cp::FieldToQString(cp::Ansi, reinterpret_cast<const char*>(p) + 424, 16),
                                cp::FieldToQString(cp::Ansi, reinterpret_cast<const char*>(p) + 440, 16),
                                LoadU32(p + 456));
        break;
    case msgHistoryBlock:
        // Handled by the reader thread; a block here was never posted by it.
        ++m_dropped;
        break;
    case msgDemoAccount:
        m_login.OnDemoAccountCreated({p, n});
        break;
    case msgHistoryRecords:
        frame.OnHistoryRecords(p, n);
        break;
    case msgNewsHeadline:
        OnNewsHeadline(p);
        break;
    case msgExchangeRecords: {
        const uint32_t first = LoadU32(p);
        const uint32_t count = LoadU32(p + 4);
        for (uint32_t i = 0; i < count; ++i)
            frame.OnExchangeRecords(i == 0 ? first : 2, p + 8 + i * kExchangeRecordSize,
                                    p + 8 + kExchangeSlots * kExchangeRecordSize + i * kExchangeGroupSize);
        break;
    }
    case msgSymbolInfoPage:
        frame.OnSymbolInfoPage(LoadU32(p), LoadU32(p + 4), p + 8, p + 8 + kSymbolPageSlots * kSymbolPageEntrySize);
        break;
    case msgUpdateManifest:
        frame.OnUpdateManifest(p, n);
        break;
    case msgNewsBody:
        frame.OnNewsBody(LoadU32(p), LoadU32(p + 4), p + 8);
        break;
    case msgServerList:
        frame.OnServerList(LoadU32(p), LoadU32(p + 4), reinterpret_cast<const sServerRecord*>(p + 8));
        break;
    case msgPackedQuote:
        if (auto q = feed::UnpackQuote(p))
            frame.OnQuote(*q);
        break;
    case msgSystemMessage:
        frame.OnSystemMessage(p);
        break;
    case msgTickerRecord:
        frame.OnTickerRecord(LoadU32(p), p + 4);
        break;
    case msgStockBid:
        frame.OnStockBid(LoadU32(p), LoadF32(p + 4));
        break;
    case msgStockAsk:
        frame.OnStockAsk(LoadU32(p), LoadF32(p + 4));
        break;
    case msgNoTickPermission:
        MessageBox(frame.MessageBoxOwner(), QStringLiteral("You have no permission to get TickData"),
                   QStringLiteral("Kavel Notification"), MB_OK | MB_ICONERROR);
        break;
    case msgDayProfile:
        frame.OnDayProfile(cp::FieldToQString(cp::Ansi, reinterpret_cast<const char*>(p), 32), LoadF32(p + 32), p, n);
        break;
    case msgRecorderData:
        frame.OnRecorderData(cp::FieldToQString(cp::Ansi, reinterpret_cast<const char*>(p), 32), LoadU32(p + 32),
                             LoadF32(p + 36), LoadU32(p + 48), p, n);
        break;
    case msgTotalBid:
        frame.OnTotalBid(LoadRecord<sTotalRecord>(p));
        Notify(ev::evFeedMessage100, 0, ptr(), 20);
        break;
    case msgTotalOffer:
        frame.OnTotalOffer(LoadRecord<sTotalRecord>(p));
        Notify(ev::evFeedMessage101, 0, ptr(), 20);
        break;
    default:
        if (type >= msgTradeBatchFirst && type <= msgTradeBatchLast) {
            const auto trades = feed::UnpackTradeBatch(type, p, n);
            for (size_t i = 0; i < trades.size(); ++i)
                frame.OnTrade(trades[i], i + 1 == trades.size());
        }
        break;  // any other type is ignored
    }
}

void CDataFeed::OnServerTime(const uint8_t* payload, FILETIME now)
{
    const FILETIME sent = LoadRecord<FILETIME>(payload);
    // A stamp from the future is not ours: it would give a nonsensical latency.
    if (sent > now)
        return;
    m_latencyMs = int64_t((now - sent) / 2 / 10'000);
}

void CDataFeed::GuardedLogin(const QString& crashText, const QString& caption)
{
    try {
        Login();
    } catch (...) {
        Fatal(crashText, caption);
    }
}

void CDataFeed::Login()
{
    m_login.Login();
}

void CDataFeed::OnLoginRefused(uint32_t quiet)
{
    m_login.OnLoginRefused(quiet);
}

void CDataFeed::OnNewsHeadline(const uint8_t* payload)
{
    m_lastNewsId = LoadU32(payload);
    Frame().OnNewsHeadline(payload);
}

void CDataFeed::OnUpdateInfo(const uint8_t* payload, size_t size)
{
    if (m_updateInfoShown)
        return;
    m_updateInfoShown = true;
    // NUL-terminated UTF-16; a text without its NUL ends with the payload.
    QString text;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t c = char16_t(payload[i] | (payload[i + 1] << 8));
        if (c == 0)
            break;
        text += QChar(c);
    }
    Frame().ShowUpdateInfo(text);
}

} // namespace kh
