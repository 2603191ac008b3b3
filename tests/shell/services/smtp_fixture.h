#pragma once
// A real SMTP server for the mail tests (tests/shell/services/smtp_server.py on Debian's
// python3-aiosmtpd) on a free loopback port, and test certificates made with openssl at run time.

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kh::test {

// Two authorities and two server certificates, made in a temporary folder.
class TestCertificates {
public:
    TestCertificates();
    bool Ok() const { return m_error.isEmpty(); }
    QString Error() const { return m_error; }

    QString CaFile() const { return Path("ca.crt"); }          // signed both server certificates
    QString OtherCaFile() const { return Path("other.crt"); }  // signed nothing here
    // For "localhost" and 127.0.0.1.
    QString ServerCert() const { return Path("server.crt"); }
    QString ServerKey() const { return Path("server.key"); }
    // For "mail.invalid" only.
    QString WrongNameCert() const { return Path("wrongname.crt"); }
    QString WrongNameKey() const { return Path("wrongname.key"); }

private:
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    bool Run(const QStringList& args);

    QTemporaryDir m_dir;
    QString m_error;
};

struct SmtpServerOptions {
    // StartTlsRefused offers STARTTLS and answers it with 454.
    enum Mode { Plain, StartTls, Tls, StartTlsRefused };
    Mode mode = Plain;
    QString cert;
    QString key;
    // When set, AUTH with this login and password is required.
    QString user;
    QString password;
};

struct ReceivedMail {
    QString mailFrom;
    QStringList rcptTos;
    bool tls = false;
    QString login;        // the login it authenticated with, empty without AUTH
    QByteArray content;   // the message as received (dot-stuffing undone)
};

class SmtpServer {
public:
    explicit SmtpServer(const SmtpServerOptions& options);
    ~SmtpServer();
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    // 0 when the server did not start; Error() says why.
    uint16_t Port() const { return m_port; }
    QString Error() const { return m_error; }

    // The messages taken so far, in the order they came.
    std::vector<ReceivedMail> Received() const;
    // The AUTH commands it was handed over a connection without TLS, taken or not.
    int AuthInClear() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    uint16_t m_port = 0;
    QString m_error;
};

} // namespace kh::test
