#pragma once
// What the benchmarks against the local quote server share: the server in blast mode on a free
// port, started as a child process.

#include <cstdint>
#include <cstdio>

#include <QProcess>

#include <benchmark/benchmark.h>
#include <QStringList>

namespace kh::bench {

// Starts `server` (KH_QUOTESERVER, --blast on a free port); its port, or 0 (told on stderr).
inline uint16_t StartBlastServer(QProcess& server)
{
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(KH_QUOTESERVER), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--blast")});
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

// Runs the benchmarks named on the command line with the server up, its port in `port`.
inline int RunWithBlastServer(int argc, char** argv, uint16_t& port)
{
    QProcess server;
    port = StartBlastServer(server);
    if (port == 0)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.terminate();
    server.waitForFinished(3000);
    return 0;
}

} // namespace kh::bench
