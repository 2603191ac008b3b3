#pragma once
// The real kh-quoteserver in a child process on a free loopback port, and a plain blocking
// socket client that speaks frames to it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QProcess>
#include <QStringList>

namespace kh::test {

class QuoteServerProcess {
public:
    // Starts the server with --port 0 and the given options; Port() is 0 when it failed.
    explicit QuoteServerProcess(const QStringList& args);
    ~QuoteServerProcess();
    uint16_t Port() const { return m_port; }
    QProcess& Process() { return m_process; }

private:
    QProcess m_process;
    uint16_t m_port = 0;
};

struct Frame {
    uint16_t type = 0;
    std::vector<uint8_t> payload;
};

class FeedClient {
public:
    explicit FeedClient(uint16_t port);  // connects to 127.0.0.1
    ~FeedClient();
    bool Connected() const { return m_fd >= 0; }
    bool SendRaw(const std::vector<uint8_t>& bytes);
    bool Send(uint16_t type, const std::vector<uint8_t>& payload);
    // The next whole frame; nullopt on close, error or the hang-guard timeout.
    std::optional<Frame> Read();
    // The raw bytes of the next frame, length prefix included.
    std::optional<std::vector<uint8_t>> ReadRaw();
    // Skips frames until one of the type arrives.
    std::optional<Frame> ReadUntil(uint16_t type);
    // True when the server closed the connection (within the hang guard).
    bool WaitClosed();

private:
    bool ReadExactly(uint8_t* out, size_t n);
    int m_fd = -1;
};

} // namespace kh::test
