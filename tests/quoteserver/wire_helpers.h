#pragma once
// Small readers and a logged-in client for the tests of the server's later messages. The
// tests decode every message themselves; nothing here comes from the client's code.

#include "server_fixture.h"

#include "tests/support/quoteserver_launch.h"

#include "platform/record.h"

#include <QProcess>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kh::test::wire {

using Bytes = std::vector<uint8_t>;

template <class T>
T At(const Bytes& b, size_t at)
{
    T v{};
    if (at + sizeof(T) <= b.size())
        std::memcpy(&v, b.data() + at, sizeof(T));
    return v;
}
inline uint32_t U32(const Bytes& b, size_t at) { return At<uint32_t>(b, at); }
inline int32_t I32(const Bytes& b, size_t at) { return At<int32_t>(b, at); }
inline uint64_t U64(const Bytes& b, size_t at) { return At<uint64_t>(b, at); }
inline float F32(const Bytes& b, size_t at) { return At<float>(b, at); }

// A NUL-padded field of the given width.
inline Bytes Field(std::string_view s, size_t width)
{
    Bytes out(width, 0);
    std::memcpy(out.data(), s.data(), std::min(s.size(), width));
    return out;
}
inline Bytes Slice(const Bytes& b, size_t at, size_t n)
{
    return Bytes(b.begin() + ptrdiff_t(at), b.begin() + ptrdiff_t(at + n));
}
// The text of a NUL-padded field.
inline std::string Text(const Bytes& b, size_t at, size_t width)
{
    const char* p = reinterpret_cast<const char*>(b.data() + at);
    return std::string(p, strnlen(p, width));
}

constexpr int64_t kUnixToFileTimeSeconds = 11'644'473'600;
inline uint64_t FileTimeOfUnix(int64_t unix) { return uint64_t(unix + kUnixToFileTimeSeconds) * 10'000'000ull; }

// Request 55 of an open server (any digest), with the given last news id.
inline Bytes LoginPayload(std::string_view login, uint32_t lastNewsId)
{
    RecordWriter w;
    w.U32(0).Bytes(Field(login, 16).data(), 16).U32(16).Zeros(16).Zeros(16);
    w.U32(lastNewsId).U32(0);
    return w.Data();
}

inline Bytes SubscribePayload(std::string_view code)
{
    Bytes p = Field(code, 32);
    p.resize(36, 0);
    return p;
}

// Sends a ping and returns every frame before its answer: what the server sent for the
// requests before it.
inline std::vector<Frame> UntilPing(FeedClient& c, uint64_t stamp)
{
    RecordWriter w;
    w.U64(stamp).U32(0).U32(0).U32(0);
    std::vector<Frame> out;
    if (!c.Send(1, w.Data()))
        return out;
    while (auto f = c.Read()) {
        if (f->type == 1 && f->payload.size() == 8 && U64(f->payload, 0) == stamp)
            break;
        out.push_back(std::move(*f));
    }
    return out;
}

// A server with the given options and one client logged in to it.
struct Client {
    explicit Client(const QStringList& args, uint32_t lastNewsId = 0) : server(args), client(server.Port())
    {
        auto prompt = client.Read();
        loggedIn = prompt && prompt->type == 4 && client.Send(55, LoginPayload("tester", lastNewsId))
            && client.ReadUntil(16).has_value();
    }
    QuoteServerProcess server;
    FeedClient client;
    bool loggedIn = false;
};

// Starts the server expecting it to refuse its options; returns its error output (empty
// when it started after all).
inline QString StartupError(const QStringList& args)
{
    QProcess p;
    p.start(QuoteServerProgram(), QStringList{QStringLiteral("--port"), QStringLiteral("0")} + args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return p.exitCode() != 0 ? QString::fromUtf8(p.readAllStandardError()) : QString();
}

} // namespace kh::test::wire
