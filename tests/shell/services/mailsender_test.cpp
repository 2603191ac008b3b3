// The mail sender against a real local SMTP server: plain, STARTTLS, TLS from the first byte,
// authentication, certificates, refused fields, and the message as the server receives it.

#include "shell/services/mailsender.h"
#include "tests/shell/services/smtp_fixture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimer>

#include <thread>

using namespace kh;
using test::SmtpServer;
using test::SmtpServerOptions;

namespace {

// Made on first use and then shared by all transport cases, so the certificates are not created
// anew for each. A failure shows in Ok(), which has to be checked before use.
const test::TestCertificates& Certs()
{
    static const test::TestCertificates certs;
    return certs;
}

// Settings for a server on this machine, by default without SSL and without a login. The addresses
// and the subject are repeated in kHeaders: change them together.
sMailSettings Mail(uint16_t port, bool useSSL = false, const QString& login = {}, const QString& password = {})
{
    sMailSettings s{};
    SetFieldText(s.server, QStringLiteral("127.0.0.1"));
    SetFieldText(s.from, QStringLiteral("alerts@example.com"));
    SetFieldText(s.to, QStringLiteral("trader@example.com"));
    SetFieldText(s.subject, QStringLiteral("Price alert"));
    SetFieldText(s.login, login);
    SetFieldText(s.password, password);
    s.port = port;
    s.useSSL = useSSL ? 1 : 0;
    return s;
}

// An empty `caFile` leaves the check of certificates to the system's store. The time limits make a
// server that does not answer a failed test instead of an endless one.
CMailSender Sender(const QString& caFile)
{
    CMailSender::Options o;
    o.caFile = caFile;
    o.connectTimeoutSec = 10;
    o.responseTimeoutSec = 20;
    return CMailSender(o);
}

// The message after its Date line, which carries the time of sending.
QByteArray AfterDate(const QByteArray& message)
{
    // Cuts after the first CR LF, so it relies on Date being the first header: "Date: D\r\nFrom:
    // x" gives "From: x".
    return message.mid(message.indexOf("\r\n") + 2);
}

// Everything between the Date line and the body for the settings of Mail(), in the order it is
// sent. The empty line at its end separates the headers from the body.
const QByteArray kHeaders = "From: \"alerts@example.com\" <alerts@example.com>\r\n"
                            "Reply-To: <alerts@example.com>\r\n"
                            "To: <trader@example.com>\r\n"
                            "Subject: Price alert\r\n"
                            "X-Mailer: Kavel Halvora\r\n"
                            "X-Priority: 3 (Normal)\r\n"
                            "MIME-Version: 1.0\r\n"
                            "Content-Type: text/plain; charset=windows-1252\r\n"
                            "Content-Transfer-Encoding: quoted-printable\r\n"
                            "\r\n";

} // namespace

// ---------------------------------------------------------------- the message

TEST(MailMessage, BodyAsQuotedPrintableWithCrLfLines)
{
    struct Case {
        const char* name;
        QString body;
        QByteArray sent;
    };
    // A last line without an end gets one, but an empty body stays empty. In windows-1252 the
    // accented letter is E9 and the euro sign 80. A line holds at most 75 characters and the "="
    // of the soft break: 100 letters split into 75 and 25. After 74 letters the three characters
    // of "=3D" would reach 77, so the whole escape moves to the next line.
    const Case cases[] = {
        {"test message", QStringLiteral("This is a test message from charting system."),
         "This is a test message from charting system.\r\n"},
        {"empty body", QString(), ""},
        {"every line end becomes CR LF", QStringLiteral("a\nb\r\nc\rd\n"), "a\r\nb\r\nc\r\nd\r\n"},
        {"dot lines are left to the transport", QStringLiteral(".\n..\n.x"), ".\r\n..\r\n.x\r\n"},
        {"equals sign, ANSI letter, control byte", QStringLiteral("a=b \u00e9\u20ac\x01"), "a=3Db =E9=80=01\r\n"},
        {"blanks at a line end", QStringLiteral("x \ny\t"), "x=20\r\ny=09\r\n"},
        {"long lines are wrapped softly", QString(100, u'a'),
         QByteArray(75, 'a') + "=\r\n" + QByteArray(25, 'a') + "\r\n"},
        {"an escape is never split", QString(74, u'a') + QStringLiteral("=b"),
         QByteArray(74, 'a') + "=\r\n=3Db\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // The date is passed in as plain text, so the whole message can be compared and does not
        // depend on the clock.
        const QByteArray m = CMailSender::BuildMessage(c.body, Mail(25), "D", &error);
        ASSERT_FALSE(m.isEmpty()) << error.toStdString();
        EXPECT_EQ(m, "Date: D\r\n" + kHeaders + c.sent);
    }
}

TEST(MailMessage, HeaderTextsOutsideAsciiAreEncodedWords)
{
    sMailSettings s = Mail(25);
    // One letter outside ASCII turns the whole subject into an encoded word. The quotes go into
    // the Base64 with the rest and need no escape.
    SetFieldText(s.subject, QStringLiteral("Cours \u00e9lev\u00e9 \"x\""));
    // The address appears twice in the From line: in the quoted name the quote and the backslash
    // each get a backslash in front, between the angle brackets they stay as they are.
    SetFieldText(s.from, QStringLiteral("a\"b\\c@example.com"));
    QString error;
    const QByteArray m = CMailSender::BuildMessage(QStringLiteral("x"), s, "D", &error);
    EXPECT_TRUE(m.contains("\r\nSubject: =?windows-1252?B?" + QByteArray("Cours \xe9lev\xe9 \"x\"").toBase64() + "?=\r\n"))
        << m.constData();
    EXPECT_TRUE(m.contains("\r\nFrom: \"a\\\"b\\\\c@example.com\" <a\"b\\c@example.com>\r\n")) << m.constData();

    // 100 letters of one byte each are split into encoded words of 45, 45 and 10 bytes. Each
    // further word stands on a line that starts with a blank, which makes it a continuation of the
    // same header.
    SetFieldText(s.subject, QString(100, QChar(0xe9)));
    const QByteArray folded = CMailSender::BuildMessage(QStringLiteral("x"), s, "D", &error);
    const QByteArray chunk = "=?windows-1252?B?" + QByteArray(45, '\xe9').toBase64() + "?=";
    const QByteArray rest = "=?windows-1252?B?" + QByteArray(10, '\xe9').toBase64() + "?=";
    EXPECT_TRUE(folded.contains("\r\nSubject: " + chunk + "\r\n " + chunk + "\r\n " + rest + "\r\n"));
}

TEST(MailMessage, FieldsThatWouldBreakTheProtocolAreRefused)
{
    using Field = char16_t (sMailSettings::*)[512];
    // Pointers to the members let one loop go through the fields; the second part is the name the
    // error text must use for the field.
    const std::pair<Field, const char*> fields[] = {
        {&sMailSettings::server, "SMTP server"}, {&sMailSettings::from, "sender address"},
        {&sMailSettings::to, "recipient address"}, {&sMailSettings::subject, "subject"},
        {&sMailSettings::login, "login"}, {&sMailSettings::password, "password"},
    };
    for (auto [field, name] : fields) {
        for (const char* lineBreak : {"\r\n", "\n", "\r"}) {
            SCOPED_TRACE(name);
            sMailSettings s = Mail(25);
            // A line break also makes an address invalid for its characters, yet the message about
            // the line break is expected for the addresses too: that check has to come first.
            SetFieldText(s.*field, FieldText(s.*field) + QLatin1String(lineBreak) + QStringLiteral("Bcc: evil@example.com"));
            QString error;
            EXPECT_TRUE(CMailSender::BuildMessage(QStringLiteral("body"), s, "D", &error).isEmpty());
            EXPECT_EQ(error, QStringLiteral("The %1 holds a line break").arg(QLatin1String(name)));
        }
    }
    // The first address would close the angle bracket early and add a parameter of its own to the
    // recipient command. A missing recipient has its own message, and a control character is
    // refused like the bracket.
    const std::pair<QString, const char*> addresses[] = {
        {QStringLiteral("trader@example.com> NOTIFY=NEVER"), "recipient address holds characters"},
        {QString(), "No recipient address"},
        {QStringLiteral("a\x01@example.com"), "recipient address holds characters"},
    };
    for (const auto& [to, text] : addresses) {
        sMailSettings s = Mail(25);
        SetFieldText(s.to, to);
        QString error;
        EXPECT_TRUE(CMailSender::BuildMessage(QStringLiteral("body"), s, "D", &error).isEmpty());
        EXPECT_TRUE(error.contains(QLatin1String(text))) << error.toStdString();
    }
}

// ---------------------------------------------------------------- against the server

namespace {

// Every test gets a new server with the default options, plain and without a login, so the list of
// received messages starts empty.
struct PlainServer : ::testing::Test {
    // Port 0 means that the server did not start; the failed assertion here keeps the test body
    // from running.
    void SetUp() override { ASSERT_NE(server.Port(), 0) << server.Error().toStdString(); }
    SmtpServer server{SmtpServerOptions{}};
};

} // namespace

TEST_F(PlainServer, ReceivedMessageIsTheBuiltOneByteByByte)
{
    // Mixes the line ends and has lines that matter to SMTP: a lone dot, which ends the data,
    // lines that start with dots, and an empty line.
    const QString body = QStringLiteral("Price crossed 1.2345\n.\n..two dots\n.leading dot\r\n\r\nlast");
    QString error;
    ASSERT_TRUE(Sender({}).Send(body, error, Mail(server.Port()))) << error.toStdString();
    const auto got = server.Received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].mailFrom, QStringLiteral("alerts@example.com"));
    EXPECT_EQ(got[0].rcptTos, QStringList{QStringLiteral("trader@example.com")});
    EXPECT_FALSE(got[0].tls);
    // Anchored at the start of the message, so Date must be the first line. Day and month names
    // are English whatever the locale, and the time is given in UTC.
    static const QRegularExpression kDate(QStringLiteral(
        "^Date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} "
        "\\d\\d:\\d\\d:\\d\\d \\+0000\r\n"));
    EXPECT_TRUE(kDate.match(QString::fromLatin1(got[0].content)).hasMatch()) << got[0].content.constData();
    // The lone dot did not end the data early: the transport stuffed it and the server undid it.
    EXPECT_EQ(AfterDate(got[0].content),
              kHeaders + "Price crossed 1.2345\r\n.\r\n..two dots\r\n.leading dot\r\n\r\nlast\r\n");
}

TEST_F(PlainServer, OnlyTheLowSixteenBitsOfThePortCount)
{
    QString error;
    // With the server on port 40000 the settings hold 105536, whose low 16 bits are 40000 again,
    // so the message still arrives.
    ASSERT_TRUE(Sender({}).Send(QStringLiteral("x"), error, Mail(server.Port() + 65536u))) << error.toStdString();
    EXPECT_EQ(server.Received().size(), 1u);
}

TEST_F(PlainServer, RefusedFieldsAndBadServersSendNothing)
{
    // The address and the port are those of the running server, so a name that was cut at the odd
    // character instead of refused could still deliver a message.
    const std::pair<QString, const char*> servers[] = {
        {QStringLiteral("127.0.0.1\r\nRSET"), "line break"},
        {QStringLiteral("127.0.0.1/x?y"), "Bad SMTP server"},
        {QStringLiteral("user@127.0.0.1"), "Bad SMTP server"},
        {QStringLiteral("two words"), "Bad SMTP server"},
    };
    for (const auto& [name, text] : servers) {
        sMailSettings s = Mail(server.Port());
        SetFieldText(s.server, name);
        QString error;
        EXPECT_FALSE(Sender({}).Send(QStringLiteral("x"), error, s)) << name.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(text))) << error.toStdString();
    }
    sMailSettings s = Mail(server.Port());
    SetFieldText(s.subject, QStringLiteral("Hi\r\nBcc: evil@example.com"));
    QString error;
    EXPECT_FALSE(Sender({}).Send(QStringLiteral("x"), error, s));
    // Covers all the attempts above, the four server names and the subject: the server has
    // received no message from any of them.
    EXPECT_TRUE(server.Received().empty());
}

TEST_F(PlainServer, SendsFromSeveralThreadsAtOnce)
{
    // Each thread writes only its own element of the two arrays, so no lock is needed; they are
    // read after the joins.
    bool ok[4] = {};
    QString errors[4];
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            // `i` is captured by value, as the loop changes it while the threads run. Each thread
            // also builds its own sender.
            ok[i] = Sender({}).Send(QStringLiteral("mail %1").arg(i), errors[i], Mail(server.Port()));
        });
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(ok[i]) << errors[i].toStdString();
    QList<QByteArray> bodies;
    for (const auto& m : server.Received())
        bodies << m.content.mid(m.content.indexOf("\r\n\r\n") + 4);
    // The order in which the four messages arrive is not fixed, so they are sorted before the
    // comparison.
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies, (QList<QByteArray>{"mail 0\r\n", "mail 1\r\n", "mail 2\r\n", "mail 3\r\n"}));
}

TEST(MailServer, NoServerListeningIsAFailureWithText)
{
    // A port nobody listens on: bind one, then let it go.
    uint16_t port = 0;
    {
        // The server frees its port when it is destroyed at the end of this block; only the number
        // is kept.
        SmtpServer s{SmtpServerOptions{}};
        port = s.Port();
    }
    ASSERT_NE(port, 0);
    QString error;
    EXPECT_FALSE(Sender({}).Send(QStringLiteral("x"), error, Mail(port)));
    EXPECT_FALSE(error.isEmpty());
}

// ---------------------------------------------------------------- transport security

namespace {

// One row of the table below: what the server offers, how the client is set up, and what must come
// of it. The members with defaults stand last, so that a row for a plain success can stop after
// the password.
struct TransportCase {
    const char* name;
    SmtpServerOptions::Mode mode;
    // On, the client starts TLS with the first byte; off, it begins in plain text and changes to
    // TLS where the server offers STARTTLS.
    bool useSSL;
    bool serverAuth;      // the server asks for bob / secret
    const char* password; // the client logs in as bob with this, when not null
    // Which authority the client checks the server's certificate against; SystemStore gives it no
    // file at all.
    enum Trust { TestAuthority, OtherAuthority, SystemStore } trust = TestAuthority;
    bool wrongNameCert = false;
    bool sent = true;
    bool tls = false;
    // An empty text is contained in every string, so such a row asks only for some error, whatever
    // its words.
    const char* error = "";  // part of the error text when not sent
};

// GoogleTest finds this by the type of its argument and prints the name of a case in its reports
// instead of its bytes.
void PrintTo(const TransportCase& c, std::ostream* os) { *os << c.name; }

using Mode = SmtpServerOptions::Mode;
using T = TransportCase;

// After the password a row gives trust, wrongNameCert, sent, tls and error. The names become part
// of test names, so they must be unique and made of letters and digits only.
const TransportCase kTransport[] = {
    {"PlainWhenNoStartTlsOffered", Mode::Plain, false, false, nullptr},
    {"PlainWithoutLoginWhereStartTlsIsRefused", Mode::StartTlsRefused, false, false, nullptr},
    // A password goes out over TLS only.
    {"NoPasswordWhereNoStartTlsIsOffered", Mode::Plain, false, true, "secret", T::TestAuthority, false, false, false,
     "offers no encryption"},
    {"NoPasswordWhereStartTlsIsRefused", Mode::StartTlsRefused, false, true, "secret", T::TestAuthority, false, false,
     false, "password was not sent"},
    {"StartTlsWhenOffered", Mode::StartTls, false, false, nullptr, T::TestAuthority, false, true, true},
    {"StartTlsWithAuth", Mode::StartTls, false, true, "secret", T::TestAuthority, false, true, true},
    {"TlsFromTheFirstByteWithAuth", Mode::Tls, true, true, "secret", T::TestAuthority, false, true, true},
    {"WrongPassword", Mode::Tls, true, true, "wrong", T::TestAuthority, false, false, false, "Login denied"},
    {"NoLoginWhereTheServerAsksForOne", Mode::StartTls, false, true, nullptr, T::TestAuthority, false, false, false,
     "530"},
    {"UntrustedCertificateOnTls", Mode::Tls, true, false, nullptr, T::OtherAuthority, false, false, false,
     "certificate"},
    {"UntrustedCertificateOnStartTlsNoPlainFallback", Mode::StartTls, false, true, "secret", T::OtherAuthority, false,
     false, false, "certificate"},
    {"TestAuthorityUnknownToTheSystemStore", Mode::Tls, true, false, nullptr, T::SystemStore, false, false, false,
     "certificate"},
    {"CertificateForAnotherHost", Mode::Tls, true, false, nullptr, T::TestAuthority, true, false, false,
     "127.0.0.1"},
    {"SslOnStartsTlsBeforeThePlainGreeting", Mode::Plain, true, false, nullptr, T::TestAuthority, false, false, false,
     "SSL"},
    {"SslOffIsPlainEvenWhereTheServerWantsTls", Mode::Tls, false, false, nullptr, T::TestAuthority, false, false,
     false, ""},
};

// Empty, because the server cannot be a member here: its options depend on the case and are put
// together in the test.
struct Transport : ::testing::TestWithParam<TransportCase> {};

} // namespace

TEST_P(Transport, SendsOrRefuses)
{
    const TransportCase& c = GetParam();
    ASSERT_TRUE(Certs().Ok()) << Certs().Error().toStdString();
    SmtpServerOptions o;
    o.mode = c.mode;
    // Certificate and key must be from the same pair, so both follow the same flag.
    o.cert = c.wrongNameCert ? Certs().WrongNameCert() : Certs().ServerCert();
    o.key = c.wrongNameCert ? Certs().WrongNameKey() : Certs().ServerKey();
    if (c.serverAuth) {
        o.user = QStringLiteral("bob");
        o.password = QStringLiteral("secret");
    }
    SmtpServer server(o);
    ASSERT_NE(server.Port(), 0) << server.Error().toStdString();

    const QString ca = c.trust == T::TestAuthority    ? Certs().CaFile()
                       : c.trust == T::OtherAuthority ? Certs().OtherCaFile()
                                                      : QString();
    // Whether the client logs in depends on the row's password alone, not on whether the server
    // asks for a login; the two are set apart to test a login that is missing.
    const sMailSettings s = Mail(server.Port(), c.useSSL, c.password ? QStringLiteral("bob") : QString(),
                                 c.password ? QString::fromLatin1(c.password) : QString());
    QString error;
    const bool sent = Sender(ca).Send(QStringLiteral("body"), error, s);
    ASSERT_EQ(sent, c.sent) << error.toStdString();
    const auto got = server.Received();
    // Stands before the branch, so it holds for refused sends too: a password must not go out
    // unencrypted even when the send fails afterwards.
    EXPECT_EQ(server.AuthInClear(), 0);
    // A refused send must leave nothing on the server and an error text with the expected part in
    // it.
    if (!c.sent) {
        EXPECT_TRUE(got.empty());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
        return;
    }
    // A success leaves the error text empty, also where STARTTLS was refused and the message went
    // out in plain text.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].tls, c.tls);
    EXPECT_EQ(got[0].login, c.password ? QStringLiteral("bob") : QString());
    EXPECT_EQ(got[0].rcptTos, QStringList{QStringLiteral("trader@example.com")});
    EXPECT_TRUE(got[0].content.endsWith("\r\n\r\nbody\r\n"));
}

// Appends the name of the row, so a single case can be picked out as
// "Mail/Transport.SendsOrRefuses/WrongPassword".
INSTANTIATE_TEST_SUITE_P(Mail, Transport, ::testing::ValuesIn(kTransport),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MailThread, RunOffThreadKeepsTheCallingThreadsEventsFlowing)
{
    // A plain int is enough: the timer belongs to the calling thread and fires there, not on the
    // worker.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    std::thread::id worker;
    // Returns only when the work is done, so `worker` can be read afterwards without a lock. In
    // 300 ms a timer of 10 ms could fire about 30 times; asking for 5 leaves room for a busy
    // machine, while a blocked event loop would give none.
    RunOffThread([&] {
        worker = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_GE(ticks, 5);
    // Work that ends before the loop starts returns too.
    RunOffThread([] {});
}
