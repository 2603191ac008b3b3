#pragma once
// The blocking steps of the feed's connection, each bounded in time and abortable: name
// resolution, TCP connect, exact receives and sends, and the SOCKS4/SOCKS5 negotiation.
// Sockets are non-blocking; every wait polls the socket together with a wake descriptor,
// so a stop ends any of them at once.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kh::net {

enum class Io {
    Ok,
    Closed,   // the peer closed before every byte came
    Error,
    Timeout,
    Woken,    // the wake descriptor became readable
};

// IPv4 address of a dotted address or host name (the first address of the host), in network
// byte order. False when it cannot be resolved.
bool ResolveIPv4(const std::string& host, uint32_t* addrNetOrder);

// A new non-blocking TCP socket connected to addr:port, or -1 (errno kept). `wakeFd` may be -1.
// `receiveBuffer` > 0 fixes the socket's receive buffer (before the connection, so the window
// is sized for it).
int ConnectIPv4(uint32_t addrNetOrder, uint16_t port, int timeoutMs, int wakeFd, Io* why = nullptr,
                int receiveBuffer = 0);

// Exactly `size` bytes, looping over partial transfers, within `timeoutMs` in all (< 0: none).
Io RecvExact(int fd, void* data, size_t size, int timeoutMs, int wakeFd);
Io SendAll(int fd, const void* data, size_t size, int timeoutMs, int wakeFd);

// Waits until fd is readable; Timeout after `timeoutMs` (< 0: none).
Io WaitReadable(int fd, int timeoutMs, int wakeFd);

// Proxy handshake failure codes (0 = success).
enum SocksFailure : int {
    kSocksOk = 0,
    kSocksUnreachable = 1,   // the proxy cannot be reached
    kSocksShortOrRefused = 2,
    kSocksNoMethod = 3,      // the proxy accepts none of the offered methods
    kSocksOtherMethod = 4,   // it chose a method other than 0 or 2
    kSocksAuthRejected = 5,
    kSocksAuthMissing = 6,   // it asks for user name and password and none is set
};

struct SocksRequest {
    bool socks4 = false;        // proxy type 1
    uint32_t targetAddr = 0;    // network byte order
    uint16_t targetPort = 0;
    bool useAuth = false;       // offer user name and password (SOCKS5)
    std::string user;           // single-byte text
    std::string password;
};

// Negotiates a connection to the target over `fd`, already connected to the proxy. Each
// reply is read whole (a SOCKS5 reply by its address type), within `timeoutMs` per step.
int SocksHandshake(int fd, const SocksRequest& r, int timeoutMs, int wakeFd);

} // namespace kh::net
