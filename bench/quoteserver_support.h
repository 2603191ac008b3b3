#pragma once
// What the benchmarks against the local quote server share: the server in blast mode on a free
// port, started as a child process.

#include <cstdint>
#include <cstdio>

#include <QProcess>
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

} // namespace kh::bench
