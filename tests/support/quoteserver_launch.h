#pragma once
// Starts the real kh-quoteserver for a test on a free loopback port.

#include <cstdint>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kh::test {

// The built server program.
QString QuoteServerProgram();

// Starts the server in `process` with "--port 0" and `args` and reads the port from its
// "listening on 127.0.0.1:PORT" line. Returns 0, with the reason in `why`, when it failed.
// The caller chooses the process's channel mode beforehand.
uint16_t LaunchQuoteServer(QProcess& process, const QStringList& args, QString* why = nullptr);

} // namespace kh::test
