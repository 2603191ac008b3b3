/*
 * Gives mail tests real certificates and a real SMTP server to talk to. The openssl command
 * creates the keys and certificates in a temporary folder, and a Python script run as a child
 * process plays the server, using a certificate and key if the options name them. The script
 * announces its port on standard output and leaves logins and received mails as files in its own
 * folder, which the query methods read afresh on each call. Neither constructor reports failure by
 * itself: the reason is left in m_error, so a test has to look there before relying on the object.
 */
#include "tests/shell/services/smtp_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace kh::test {

namespace {

// Shared by authority and server certificates. Elliptic curve keys are quick to generate, and
// -nodes leaves them unencrypted so that openssl does not stop to ask for a passphrase.
const QStringList kEcKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes")};

} // namespace

// Runs inside the temporary folder, which is why callers can pass bare file names. Both output
// channels are merged so that the error text includes what openssl printed. A program that cannot
// be started fails the wait as well, and errorString then gives the cause.
bool TestCertificates::Run(const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1: %2 %3").arg(args.join(u' '), p.errorString(),
                                                          QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

TestCertificates::TestCertificates()
{
    // Makes a self-signed certificate that is allowed to sign others, stored as name.crt with its
    // key in name.key.
    auto authority = [&](const QString& name, const QString& cn) {
        return Run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + kEcKey
                   + QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                                 name + QStringLiteral(".crt"), QStringLiteral("-days"), QStringLiteral("2"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=") + cn, QStringLiteral("-addext"),
                                 QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                                 QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
    };
    // Works in two steps: a key with a signing request, then a certificate signed by ca. It
    // therefore needs ca.crt and ca.key to exist already.
    auto server = [&](const QString& name, const QString& altNames, const QString& serial) {
        QFile ext(m_dir.filePath(name + QStringLiteral(".ext")));
        if (!ext.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("cannot write %1").arg(ext.fileName());
            return false;
        }
        // The host names go into an extension file because they are applied at the signing step,
        // not taken from the request.
        ext.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" + altNames.toLatin1()
                  + "\n");
        // Closing writes out the buffered text before openssl reads the file.
        ext.close();
        return Run(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + kEcKey
                   + QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                                 name + QStringLiteral(".csr"), QStringLiteral("-subj"),
                                 QStringLiteral("/CN=Kavel test mail server")})
            && Run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), name + QStringLiteral(".csr"),
                    QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                    QStringLiteral("-set_serial"), serial, QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-extfile"), name + QStringLiteral(".ext"), QStringLiteral("-out"),
                    name + QStringLiteral(".crt")});
    };
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // The chain stops at the first failure, so m_error keeps the cause and is not overwritten by
    // later ones. The order matters, as both servers are signed by ca. "other" signs neither of
    // them, and "wrongname" has a valid signer but a name that does not fit the local server. The
    // serials differ because one issuer must not use the same one twice.
    authority(QStringLiteral("ca"), QStringLiteral("Kavel Test Authority"))
        && authority(QStringLiteral("other"), QStringLiteral("Kavel Other Authority"))
        && server(QStringLiteral("server"), QStringLiteral("DNS:localhost,IP:127.0.0.1"), QStringLiteral("2"))
        && server(QStringLiteral("wrongname"), QStringLiteral("DNS:mail.invalid"), QStringLiteral("3"));
}

SmtpServer::SmtpServer(const SmtpServerOptions& o)
{
    // Indexed by the mode option, so the order of these words must match the values of that type.
    static const char* const kModes[] = {"plain", "starttls", "tls", "refusetls"};
    QStringList args{QStringLiteral(KH_SMTP_SERVER_SCRIPT), QStringLiteral("--mode"),
                     QString::fromLatin1(kModes[o.mode]), QStringLiteral("--out"), m_dir.path()};
    if (!o.cert.isEmpty())
        args << QStringLiteral("--cert") << o.cert << QStringLiteral("--key") << o.key;
    if (!o.user.isEmpty())
        args << QStringLiteral("--user") << o.user << QStringLiteral("--password") << o.password;
    // Sent to a file so that an unread pipe cannot fill up and block the child, and so that the
    // text is there for the error message below.
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("stderr.txt")));
    m_process.start(QStringLiteral(KH_SMTP_PYTHON), args);
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return;
    }
    static const QRegularExpression kListening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray out;
    // One limit for the whole start: each wait gets only the time that remains.
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (m_process.canReadLine() || m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            // The output is collected because it is also quoted in the error if the port never
            // appears.
            out += m_process.readLine();
            const auto m = kListening.match(QString::fromLatin1(out));
            if (m.hasMatch()) {
                m_port = uint16_t(m.captured(1).toUInt());
                return;
            }
        } else if (m_process.state() != QProcess::Running) {
            // The child has ended with nothing left to read, so waiting out the remaining time
            // would be pointless.
            break;
        }
    }
    QFile err(m_dir.filePath(QStringLiteral("stderr.txt")));
    err.open(QIODevice::ReadOnly);
    m_error = QStringLiteral("SMTP server did not start: %1 %2").arg(QString::fromLatin1(out),
                                                                    QString::fromLocal8Bit(err.readAll()));
}

SmtpServer::~SmtpServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing its input gives the child a chance to end by itself. If it has not done so after
    // five seconds it is killed, and the second wait lets that take effect before the process
    // object goes away.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

int SmtpServer::AuthInClear() const
{
    QFile f(m_dir.filePath(QStringLiteral("auth.log")));
    // Counts log lines that end in a login without TLS. A log that does not exist counts as no
    // such login.
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count(" tls=False\n")) : 0;
}

std::vector<ReceivedMail> SmtpServer::Received() const
{
    std::vector<std::pair<int, ReceivedMail>> found;
    const QDir dir(m_dir.path());
    for (const QString& name : dir.entryList({QStringLiteral("msg-*.json")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        ReceivedMail m;
        m.mailFrom = o.value(QStringLiteral("mail_from")).toString();
        for (const auto& r : o.value(QStringLiteral("rcpt_tos")).toArray())
            m.rcptTos << r.toString();
        m.tls = o.value(QStringLiteral("tls")).toBool();
        m.login = o.value(QStringLiteral("login")).toString();
        // The mail travels as Base64 inside the JSON, so its exact bytes, line ends included, come
        // back unchanged.
        m.content = QByteArray::fromBase64(o.value(QStringLiteral("content")).toString().toLatin1());
        // Takes the number between "msg-" (4 characters) and ".json" (5 more, 9 in all):
        // "msg-12.json" has 11 characters, so 2 are taken from position 4, giving 12.
        found.emplace_back(name.mid(4, name.size() - 9).toInt(), std::move(m));
    }
    // Sorted by number because a listing by name would put msg-10 before msg-2.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ReceivedMail> out;
    for (auto& [n, m] : found)
        out.push_back(std::move(m));
    return out;
}

} // namespace kh::test
