/*
 * Gives the caller plain step-by-step socket calls on top of non-blocking descriptors. A transfer
 * tries the system call first and goes to Wait() only when the socket would block, then tries
 * again until all bytes are through. ConnectIPv4() creates the descriptor and hands it to the
 * caller, who closes it; the other functions only borrow theirs. SocksHandshake() runs on a
 * connected descriptor and is built on SendAll() and RecvExact(). No state is kept between calls.
 */
#include "core/feed/feedsocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kh::net {

namespace {

using Clock = std::chrono::steady_clock;

// Remaining milliseconds until `end`; -1 when there is no deadline.
int Remaining(bool bounded, Clock::time_point end)
{
    if (!bounded)
        return -1;
    // The cast drops fractions, so with 0.9 ms left this gives 0 and poll() only checks without
    // sleeping.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    // A passed deadline must become 0, because poll() takes a negative timeout as no limit at all.
    return left < 0 ? 0 : int(left);
}

// Polls `fd` for `events` and the wake descriptor for readability.
Io Wait(int fd, short events, int timeoutMs, int wakeFd)
{
    pollfd p[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    // Without a wake descriptor only the first entry is handed to poll(), and p[1] is not looked
    // at.
    const nfds_t n = wakeFd >= 0 ? 2 : 1;
    for (;;) {
        int r = ::poll(p, n, timeoutMs);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return Io::Error;
        }
        if (r == 0)
            return Io::Timeout;
        // The wake descriptor is checked first, so a stop wins even when the socket is ready too.
        // Any event on it counts, an error or hang-up included.
        if (n == 2 && p[1].revents)
            return Io::Woken;
        return Io::Ok;  // ready, or an error the next transfer reports
    }
}

} // namespace

bool ResolveIPv4(const std::string& host, uint32_t* addrNetOrder)
{
    in_addr a{};
    // A dotted address is converted here without a lookup; inet_pton() returns 0 for other text,
    // which then goes to the resolver as a host name.
    if (::inet_pton(AF_INET, host.c_str(), &a) == 1) {
        *addrNetOrder = a.s_addr;
        return true;
    }
    addrinfo hints{};
    // Asking for AF_INET alone is what makes the cast of ai_addr to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res)
        return false;
    *addrNetOrder = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(res);
    return true;
}

int ConnectIPv4(uint32_t addrNetOrder, uint16_t port, int timeoutMs, int wakeFd, Io* why, int receiveBuffer)
{
    Io dummy;
    Io& result = why ? *why : dummy;
    // Non-blocking from the start, so that connect() returns at once and the waiting is left to
    // Wait() with its timeout and wake descriptor.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        result = Io::Error;
        return -1;
    }
    // The handshake sends a few bytes and then waits for the answer; without TCP_NODELAY small
    // writes could be held back to be joined with later ones.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = addrNetOrder;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        result = Io::Ok;
        return fd;
    }
    // EINPROGRESS means that the connection is being set up in the background; any other error is
    // final.
    if (errno != EINPROGRESS) {
        // close() may change errno, so the value is put back after it for the caller to read.
        int e = errno;
        ::close(fd);
        errno = e;
        result = Io::Error;
        return -1;
    }
    result = Wait(fd, POLLOUT, timeoutMs, wakeFd);
    if (result == Io::Ok) {
        // Writable only means that the attempt has ended, well or badly. SO_ERROR holds the
        // outcome: 0 when connected, otherwise the error, which is passed on through errno.
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
            return fd;
        errno = err;
        result = Io::Error;
    }
    int e = errno;
    ::close(fd);
    errno = e;
    return -1;
}

Io WaitReadable(int fd, int timeoutMs, int wakeFd)
{
    return Wait(fd, POLLIN, timeoutMs, wakeFd);
}

Io RecvExact(int fd, void* data, size_t size, int timeoutMs, int wakeFd)
{
    const bool bounded = timeoutMs >= 0;
    // The deadline is fixed once, so bytes arriving one at a time cannot stretch the total. With a
    // limit of 1000 ms and 300 ms used up, the next wait gets at most 700.
    const auto end = Clock::now() + std::chrono::milliseconds(bounded ? timeoutMs : 0);
    auto* p = static_cast<uint8_t*>(data);
    size_t got = 0;
    while (got < size) {
        ssize_t r = ::recv(fd, p + got, size - got, 0);
        if (r > 0) {
            got += size_t(r);
            continue;
        }
        // For a stream socket 0 means that the peer has ended its side. A size of 0 never gets
        // here, since the loop does not run and the result is Ok.
        if (r == 0)
            return Io::Closed;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Io::Error;
        Io w = Wait(fd, POLLIN, Remaining(bounded, end), wakeFd);
        if (w != Io::Ok)
            return w;
    }
    return Io::Ok;
}

Io SendAll(int fd, const void* data, size_t size, int timeoutMs, int wakeFd)
{
    const bool bounded = timeoutMs >= 0;
    const auto end = Clock::now() + std::chrono::milliseconds(bounded ? timeoutMs : 0);
    auto* p = static_cast<const uint8_t*>(data);
    size_t sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; otherwise SIGPIPE
        // would end the process by default.
        ssize_t r = ::send(fd, p + sent, size - sent, MSG_NOSIGNAL);
        if (r >= 0) {
            sent += size_t(r);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Io::Error;
        Io w = Wait(fd, POLLOUT, Remaining(bounded, end), wakeFd);
        if (w != Io::Ok)
            return w;
    }
    return Io::Ok;
}

int SocksHandshake(int fd, const SocksRequest& r, int timeoutMs, int wakeFd)
{
    // Both helpers start a fresh timeout at each call and reduce the result to yes or no, so a
    // timeout, a wake and a closed connection all give the caller the same code for that step.
    auto send = [&](const uint8_t* b, size_t n) { return SendAll(fd, b, n, timeoutMs, wakeFd) == Io::Ok; };
    auto recv = [&](uint8_t* b, size_t n) { return RecvExact(fd, b, n, timeoutMs, wakeFd) == Io::Ok; };
    // High byte first, as the protocol wants: port 8080 (0x1F90) becomes 0x1F, 0x90.
    const uint8_t port[2] = {uint8_t(r.targetPort >> 8), uint8_t(r.targetPort)};
    uint8_t addr[4];
    std::memcpy(addr, &r.targetAddr, 4);  // already in network order

    if (r.socks4) {
        // SOCKS4 puts the port before the address, and the final 0 ends an empty user id. SOCKS5
        // below has the address first.
        const uint8_t request[9] = {4, 1, port[0], port[1], addr[0], addr[1], addr[2], addr[3], 0};
        uint8_t reply[8];
        if (!send(request, sizeof request) || !recv(reply, sizeof reply))
            return kSocksShortOrRefused;
        return reply[1] == 0x5A ? kSocksOk : kSocksShortOrRefused;
    }

    const uint8_t plain[3] = {5, 1, 0};
    // Version, number of methods, then the methods: 2 is user name and password, 0 is no
    // authentication.
    const uint8_t withAuth[4] = {5, 2, 2, 0};
    bool sent = r.useAuth ? send(withAuth, sizeof withAuth) : send(plain, sizeof plain);
    uint8_t choice[2];
    if (!sent || !recv(choice, 2))
        return kSocksShortOrRefused;
    switch (choice[1]) {
    case 0x00:
        break;
    case 0xFF:
        return kSocksNoMethod;
    case 0x02: {
        // The proxy chose a method that the plain greeting did not offer.
        if (!r.useAuth)
            return kSocksAuthMissing;
        // RFC 1929: each field is at most 255 bytes, as its length byte allows.
        const size_t ul = std::min<size_t>(r.user.size(), 255), pl = std::min<size_t>(r.password.size(), 255);
        std::string b;
        // The full size is reserved up front, so appending does not move the buffer and leave an
        // uncleared copy of the password behind. For "ab" and "xyz" that is 3 + 2 + 3 = 8 bytes.
        b.reserve(3 + ul + pl);
        b += char(1);
        b += char(ul);
        b.append(r.user, 0, ul);
        b += char(pl);
        b.append(r.password, 0, pl);
        uint8_t status[2];
        bool ok = send(reinterpret_cast<const uint8_t*>(b.data()), b.size()) && recv(status, 2);
        // The buffer held the password: clear it before it is freed.
        std::fill(b.begin(), b.end(), '\0');
        if (!ok || status[1] != 0)
            return kSocksAuthRejected;
        break;
    }
    default:
        return kSocksOtherMethod;
    }

    const uint8_t request[10] = {5, 1, 0, 1, addr[0], addr[1], addr[2], addr[3], port[0], port[1]};
    uint8_t head[4];
    if (!send(request, sizeof request) || !recv(head, 4) || head[1] != 0)
        return kSocksShortOrRefused;
    // The bound address: its length depends on its type; all of it must go before the feed's
    // own frames start.
    size_t rest = 0;
    switch (head[3]) {
    case 1: rest = 4; break;
    case 4: rest = 16; break;
    case 3: {
        uint8_t len;
        if (!recv(&len, 1))
            return kSocksShortOrRefused;
        rest = len;
        break;
    }
    default:
        return kSocksShortOrRefused;
    }
    // Room for the longest name, 255 bytes, and the two port bytes that follow every address type.
    // An IPv4 reply reads 4 + 2 here, 10 bytes in all with the head.
    uint8_t tail[255 + 2];
    if (!recv(tail, rest + 2))
        return kSocksShortOrRefused;
    return kSocksOk;
}

} // namespace kh::net
