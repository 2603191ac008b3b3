#pragma once
// The alerts' e-mail: one e-mail over SMTP through libcurl (loaded at the first send).
//
// "Use SSL" set: TLS from the first byte (SMTPS). Clear: STARTTLS when the server offers it,
// otherwise plain, but only without a login: a password goes out over TLS alone. Certificates and host names are always verified. Each call builds its own
// connection, so sends from several threads do not share anything; a call blocks its thread
// until the exchange ends, so the UI thread hands it to a thread of its own (RunOffThread).

#include <functional>

#include <QByteArray>
#include <QString>

#include "shell/services/records.h"

namespace kh {

class CMailSender {
public:
    struct Options {
        // Certificates trusted in place of the system store (tests' own authority). Empty: the
        // system store. Verification itself is never switched off.
        QString caFile;
        int connectTimeoutSec = 30;
        // Longest wait for one server answer.
        int responseTimeoutSec = 60;
    };

    CMailSender();
    explicit CMailSender(Options options);

    // True when the server took the message; false with the reason in `errorText`.
    bool Send(const QString& body, QString& errorText, const sMailSettings& settings) const;

    // The message as handed to the server (headers and body, CRLF line ends, before the
    // transport's dot-stuffing), or an empty array with the reason when a field cannot be sent.
    // `date` is the Date header's value.
    static QByteArray BuildMessage(const QString& body, const sMailSettings& settings, const QByteArray& date,
                                   QString* errorText);

private:
    Options m_options;
};

// The Date header's form of the current time.
QByteArray MailDate();

// Runs `work` on a thread of its own and keeps the calling thread's events flowing (a local
// event loop) until it has ended. For the UI thread around a send.
void RunOffThread(const std::function<void()>& work);

} // namespace kh
