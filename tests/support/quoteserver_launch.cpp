/*
 * Runs the server program as a child process and learns the port it picked from the first line it
 * prints. The call blocks through two bounded waits, up to 5 seconds for the start and about 10
 * for that line; a failed start or a different line ends in the lambda that stores the reason and
 * yields 0.
 */
#include "tests/support/quoteserver_launch.h"

#include <QElapsedTimer>

namespace kh::test {

QString QuoteServerProgram()
{
    return QStringLiteral(KH_QUOTESERVER);
}

uint16_t LaunchQuoteServer(QProcess& process, const QStringList& args, QString* why)
{
    auto fail = [&](const QString& reason) -> uint16_t {
        if (why)
            *why = reason;
        return 0;
    };
    process.start(QuoteServerProgram(), QStringList{QStringLiteral("--port"), QStringLiteral("0")} + args);
    if (!process.waitForStarted(5000))
        return fail(QStringLiteral("kh-quoteserver did not start"));
    // Only the first line is taken, so later output stays for the caller.
    QElapsedTimer t;
    t.start();
    // Waiting in slices of 100 ms lets the loop look again at the clock and at the process, so a
    // server that exits early ends the wait at once.
    while (!process.canReadLine() && t.elapsed() < 10000 && process.state() == QProcess::Running)
        process.waitForReadyRead(100);
    // Without a complete line, the partial output is taken, so the failure message can quote it.
    const QByteArray line = process.canReadLine() ? process.readLine() : process.readAllStandardOutput();
    static const QByteArray prefix = "listening on 127.0.0.1:";
    if (!line.startsWith(prefix))
        return fail(QStringLiteral("kh-quoteserver said: ") + QString::fromLocal8Bit(line));
    return uint16_t(line.mid(prefix.size()).trimmed().toUInt());
}

} // namespace kh::test
