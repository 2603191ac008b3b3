#pragma once
// What the benchmarks against the local quote server share: the server on a free port, started
// as a child process (in blast mode or with other options), the server list that points a
// profile at it, and waiting for a condition while the event loop runs.

#include <cstdint>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstring>
#include <functional>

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

// Runs the benchmarks named on the command line with the server up (started with `args`), its
// port in `port`.
inline int RunWithServer(int argc, char** argv, uint16_t& port, const QStringList& args)
{
    QProcess server;
    port = StartQuoteServer(server, args);
    if (port == 0)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.terminate();
    server.waitForFinished(3000);
    return 0;
}

inline int RunWithBlastServer(int argc, char** argv, uint16_t& port)
{
    return RunWithServer(argc, argv, port, {QStringLiteral("--blast")});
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

// Runs the event loop until `done` or `ms` milliseconds; whether it is done.
inline bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace kh::bench
