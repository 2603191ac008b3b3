/*
 * Runs the quote server as a child process and talks to it over a blocking loopback socket. The
 * launch yields the port that a client then connects to. Sending builds a length-prefixed frame
 * and writes it out in full; reading takes the prefix first, then exactly that many bytes, and
 * splits off the type. Socket timeouts turn a silent server into a failed read instead of a hang.
 */
#include "server_fixture.h"

#include "tests/support/quoteserver_launch.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace kh::test {

namespace {
// Hang guards only: every answer normally comes within milliseconds.
constexpr int kGuardMs = 15000;
}

QuoteServerProcess::QuoteServerProcess(const QStringList& args)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_port = LaunchQuoteServer(m_process, args);
}

QuoteServerProcess::~QuoteServerProcess()
{
    // Asks the process to stop first and kills it only if it outlasts the guard.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(kGuardMs))
            m_process.kill();
        m_process.waitForFinished(kGuardMs);
    }
}

FeedClient::FeedClient(uint16_t port)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return;
    timeval tv{kGuardMs / 1000, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) {
        ::close(m_fd);
        // Marks the client as not connected and keeps the destructor from closing the descriptor a
        // second time.
        m_fd = -1;
    }
}

FeedClient::~FeedClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FeedClient::SendRaw(const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // send() may take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed
        // connection an error here instead of a SIGPIPE that would end the test program.
        const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool FeedClient::Send(uint16_t type, const std::vector<uint8_t>& payload)
{
    // The 16-bit length includes the type, so a payload can have at most 65533 bytes.
    const size_t n = payload.size() + 2;
    std::vector<uint8_t> bytes{uint8_t(n), uint8_t(n >> 8), uint8_t(type), uint8_t(type >> 8)};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return SendRaw(bytes);
}

bool FeedClient::ReadExactly(uint8_t* out, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::recv(m_fd, out + done, n - done, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += size_t(r);
    }
    return true;
}

std::optional<std::vector<uint8_t>> FeedClient::ReadRaw()
{
    std::vector<uint8_t> bytes(2);
    if (m_fd < 0 || !ReadExactly(bytes.data(), 2))
        return std::nullopt;
    const size_t n = size_t(bytes[0] | bytes[1] << 8);
    bytes.resize(2 + n);
    if (!ReadExactly(bytes.data() + 2, n))
        return std::nullopt;
    return bytes;
}

std::optional<Frame> FeedClient::Read()
{
    auto raw = ReadRaw();
    // A frame shorter than its two type bytes counts as a failed read.
    if (!raw || raw->size() < 4)
        return std::nullopt;
    Frame f;
    f.type = uint16_t((*raw)[2] | (*raw)[3] << 8);
    f.payload.assign(raw->begin() + 4, raw->end());
    return f;
}

std::optional<Frame> FeedClient::ReadUntil(uint16_t type)
{
    for (;;) {
        auto f = Read();
        if (!f || f->type == type)
            return f;
    }
}

bool FeedClient::WaitClosed()
{
    uint8_t buf[4096];
    for (;;) {
        const ssize_t r = ::recv(m_fd, buf, sizeof buf, 0);
        // A reset counts as closed too; data still arriving before it is thrown away.
        if (r == 0 || (r < 0 && errno == ECONNRESET))
            return true;
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;  // the hang guard ran out
    }
}

} // namespace kh::test
