// The connection of the data feed: the reader thread, direct and proxied connects, framing and
// the hand-over of received frames to the UI thread; the one send path of every request.

#include "core/feed/datafeed.h"

#include "core/feed/feedsocket.h"
#include "platform/codepage.h"
#include "platform/uithread.h"
#include "resources/resource.h"
#include "resources/resources.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kh {

namespace {

std::string HostBytes(const QString& address)
{
    std::string host = cp::FromQString(cp::Ansi, address);
    if (host.size() > 255)
        host.resize(255);
    return host;
}

} // namespace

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
    // Under the inbox lock, so a reader about to wait for the UI thread sees it.
    m_inbox.Locked([this] { m_running = false; });
    m_inbox.WakeReader();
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
            std::weak_ptr<CKVObject> weak = weak_from_this();
            PostTo(PostContext(), [weak] {
                if (auto self = weak.lock())
                    static_cast<CDataFeed&>(*self).Fatal(
                        QStringLiteral("Kavel crashed. Sorry for inconvenience #10.\nPlease, restart Kavel."),
                        QStringLiteral("Kavel error"));
            });
            break;
        }
        if (!m_running)
            break;
        if (!ok) {
            // Each failure moves to the next server of the list, wrapping to the first.
            if (!m_settings.StaysOnFailure()) {
                int index = ServerIndex() + 1;
                m_host.SelectServer(index);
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
    sFeedRoute route = m_settings.NextRoute();
    int fd = route.useProxy ? ConnectViaProxy(route) : Connect(route.target.address, route.target.port);
    if (fd < 0) {
        CloseSocket();
        return false;
    }
    return true;
}

int CDataFeed::Connect(const QString& address, uint16_t port)
{
    uint32_t addr = 0;
    if (!net::ResolveIPv4(HostBytes(address), &addr))
        return -1;
    int fd = net::ConnectIPv4(addr, port, m_timing.connectTimeoutMs, m_wakeFd, nullptr, m_timing.socketReceiveBytes);
    if (fd >= 0)
        AdoptSocket(fd);
    return fd;
}

int CDataFeed::ConnectViaProxy(sFeedRoute& route)
{
    net::SocksRequest r;
    r.socks4 = route.socks4;
    r.useAuth = route.proxyUseAuth;
    r.user = cp::FromQString(cp::Ansi, route.proxyUser);
    r.password = cp::FromQString(cp::Ansi, route.proxyPassword);
    route.proxyPassword.fill(u'\0');
    r.targetPort = route.target.port;
    int code = net::kSocksUnreachable;
    int fd = -1;
    if (net::ResolveIPv4(HostBytes(route.target.address), &r.targetAddr)) {
        fd = Connect(route.proxy.address, route.proxy.port);
        if (fd >= 0)
            code = net::SocksHandshake(fd, r, m_timing.handshakeTimeoutMs, m_wakeFd);
    } else {
        std::fill(r.password.begin(), r.password.end(), '\0');
        return -1;
    }
    std::fill(r.password.begin(), r.password.end(), '\0');
    m_proxyFailure = code;
    return code == net::kSocksOk ? fd : -1;
}

size_t CDataFeed::TakeFrames(const uint8_t* data, size_t size, std::vector<uint8_t>& batch, bool& ended)
{
    ended = false;
    size_t pos = 0;
    while (size - pos >= 2) {
        const size_t n = size_t(data[pos] | (data[pos + 1] << 8));
        if (n == 0) {
            // A zero length ends the connection; the reader connects again.
            ended = true;
            break;
        }
        if (size - pos < 2 + n)
            break;
        HandleFrame(data + pos + 2, n, batch);
        pos += 2 + n;
    }
    return pos;
}

bool CDataFeed::ReceiveBytes(const uint8_t* data, size_t size)
{
    m_received.insert(m_received.end(), data, data + size);
    std::vector<uint8_t> batch;
    bool ended = false;
    const size_t used = TakeFrames(m_received.data(), m_received.size(), batch, ended);
    m_received.erase(m_received.begin(), m_received.begin() + ptrdiff_t(used));
    if (m_inbox.Put(batch))
        PostDispatch();
    if (ended)
        m_received.clear();
    return !ended;
}

void CDataFeed::ReadFrames(int fd)
{
    // Large enough for the longest frame (2 + 65535) with room for the next ones.
    std::vector<uint8_t> buf(256 * 1024);
    std::vector<uint8_t> batch;
    size_t have = 0;
    while (m_running) {
        bool ended = false;
        const size_t pos = TakeFrames(buf.data(), have, batch, ended);
        HandOver(batch);
        if (ended)
            return;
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

void CDataFeed::HandOver(std::vector<uint8_t>& batch)
{
    // At most one post on its way: the UI thread takes everything that came until it runs.
    if (m_inbox.Put(batch))
        PostDispatch();
    m_inbox.WaitBelow(m_timing.inboxLimitBytes, [this] { return !m_running; });
}

void CDataFeed::PostDispatch()
{
    std::weak_ptr<CKVObject> weak = weak_from_this();
    PostTo(PostContext(), [weak] {
        if (auto self = weak.lock()) {
            auto& feed = static_cast<CDataFeed&>(*self);
            // Messages posted after a stop are freed undispatched.
            if (feed.IsRunning())
                feed.DispatchPending();
            else
                feed.DropPending();
        }
    });
}

void CDataFeed::Disconnect()
{
    if (m_connected.exchange(false))
        ShowToastLater(res::String(res::IDS_TOAST_DISCONNECTED), QString());
    std::lock_guard g(m_fdLock);
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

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

} // namespace kh
