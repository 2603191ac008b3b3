#pragma once
// What the benchmarks against the local quote server share: the server on a free port, started
// as a child process (in blast mode or with other options) when a benchmark first needs it, the
// server list that points a profile at it, and waiting for a condition while the event loop runs.

#include <cstdint>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <cstring>
#include <functional>
#include <utility>

#include <benchmark/benchmark.h>
#include <QStringList>

#include "core/feed/feedrecords.h"
#include "platform/record.h"

namespace kh::bench {

// Starts `server` (KH_QUOTESERVER on a free port with `args`); its port, or 0 (told on stderr).
inline uint16_t StartQuoteServer(QProcess& server, const QStringList& args)
{
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(KH_QUOTESERVER), QStringList{QStringLiteral("--port"), QStringLiteral("0")} + args);
    QByteArray out;
    while (!out.contains('\n') && server.waitForReadyRead(5000))
        out += server.readAllStandardOutput();
    const QByteArray marker = "listening on 127.0.0.1:";
    const qsizetype at = out.indexOf(marker);
    if (at < 0) {
        std::fprintf(stderr, "kh-quoteserver did not start: %s\n", out.constData());
        return 0;
    }
    return uint16_t(out.mid(at + marker.size()).trimmed().toUInt());
}

inline uint16_t StartBlastServer(QProcess& server) { return StartQuoteServer(server, {QStringLiteral("--blast")}); }

// A quote server shared by a program's benchmarks, started when the first of them asks for its
// port: listing or filtering the benchmarks opens no socket. Stopped with the object.
class LazyServer {
public:
    explicit LazyServer(QStringList args) : m_args(std::move(args)) {}
    ~LazyServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(3000);
        }
    }
    // Its port; 0 when it did not start (said on stderr, and not tried again).
    uint16_t Port()
    {
        if (!m_tried) {
            m_tried = true;
            m_port = StartQuoteServer(m_server, m_args);
        }
        return m_port;
    }

private:
    QStringList m_args;
    QProcess m_server;
    uint16_t m_port = 0;
    bool m_tried = false;
};

// Runs the benchmarks named on the command line.
inline int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// "SERVERS.DAT" in `folder` listing 127.0.0.1:`port` alone, selected.
inline void WriteServerList(const QString& folder, uint16_t port)
{
    sServerRecord r{};
    std::strncpy(r.address, "127.0.0.1", sizeof r.address);
    r.port = port;
    RecordWriter w;
    w.U32(1).U32(1).U32(0);
    w.Raw(r);
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("SERVERS.DAT"));
    if (f.open(QIODevice::WriteOnly))
        f.write(w.ToByteArray());
}

// Runs the event loop until `done` or `ms` milliseconds; whether it is done. The thread sleeps
// between events (the condition is looked at every 5 ms), so what the UI thread spends meanwhile
// is the program's work, not this wait's.
inline bool WaitFor(const std::function<bool()>& done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer look, deadline;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    look.start();
    deadline.start(ms);
    loop.exec();
    return done();
}

// Runs the event loop for `ms` milliseconds, sleeping between events.
inline void Pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace kh::bench
