/*
 * Turns an e-mail settings record and a body text into one SMTP message and sends it with libcurl,
 * which is opened at run time. Send first lets BuildMessage check the fields and compose the
 * message, then gets the function table from Curl, builds the address with MailUrl and runs a
 * single blocking transfer that pulls the bytes through ReadMessage. A step that fails leaves its
 * reason in the error text and ends the send. The senders share just the function table, which is
 * filled once and then only read. RunOffThread lets a thread with an event loop wait for such a
 * call without freezing.
 */
#include "shell/services/mailsender.h"

#include "platform/codepage.h"
#include "platform/uithread.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <QEventLoop>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>

namespace kh {

namespace {

constexpr const char* kCrLf = "\r\n";

// libcurl is loaded at the first send, not with the program: it brings two dozen TLS,
// Kerberos, LDAP and SSH libraries whose loading would otherwise delay every start.
#define KH_CURL_FUNCTIONS(X)                                                                         \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_perform) X(curl_easy_cleanup) \
    X(curl_easy_strerror) X(curl_slist_append) X(curl_slist_free_all) X(curl_url) X(curl_url_set)       \
    X(curl_url_get) X(curl_url_cleanup) X(curl_url_strerror) X(curl_free)

// One pointer for each function in the list above, typed from libcurl's own declaration. A
// function added to the list gets its member here and its lookup in LoadCurl with no further
// change.
struct CurlApi {
#define KH_CURL_MEMBER(f) decltype(&::f) f = nullptr;
    KH_CURL_FUNCTIONS(KH_CURL_MEMBER)
#undef KH_CURL_MEMBER
    QString error;  // why it could not be loaded
};

CurlApi LoadCurl()
{
    CurlApi api;
    // The library's interface number; libcurl has kept it since 2006.
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        // dlerror describes the latest dl failure, so it is read before another dl call can
        // replace it.
        api.error = QString::fromLocal8Bit(dlerror());
        return api;
    }
#define KH_CURL_RESOLVE(f)                                                                   \
    api.f = reinterpret_cast<decltype(&::f)>(dlsym(lib, #f));                              \
    if (!api.f) {                                                                          \
        api.error = QStringLiteral("libcurl.so.4 lacks %1").arg(QLatin1String(#f));        \
        return api;                                                                        \
    }
    // Stops at the first name that is not found, with error set. Curl tests error before it hands
    // out the table, so a partly filled one is not used.
    KH_CURL_FUNCTIONS(KH_CURL_RESOLVE)
#undef KH_CURL_RESOLVE
    // Kept loaded for the rest of the run.
    api.curl_global_init(CURL_GLOBAL_DEFAULT);
    return api;
}

// The loaded library, once per run (sends run on threads of their own); null with the reason.
const CurlApi* Curl(QString* errorText)
{
    // C++ runs this initialiser once even when several threads arrive together; the others wait
    // for it. A failed load is kept as well, so later sends report the same reason without trying
    // again.
    static const CurlApi api = LoadCurl();
    if (!api.error.isEmpty()) {
        *errorText = QStringLiteral("Cannot start the mail client: %1").arg(api.error);
        return nullptr;
    }
    return &api;
}

QByteArray Ansi(const QString& s)
{
    return QByteArray::fromStdString(cp::FromQString(cp::Ansi, s));
}

bool HasLineBreak(const QString& s)
{
    return s.contains(u'\r') || s.contains(u'\n');
}

// A header text as it is, or as encoded words when it holds bytes a header cannot carry.
QByteArray HeaderText(const QByteArray& text)
{
    bool plain = true;
    // Tab and 0x20 to 0x7E pass. One byte outside that range makes the whole text go out encoded,
    // not just the part around it.
    for (char ch : text) {
        const auto c = uint8_t(ch);
        plain = plain && (c == '\t' || (c >= 0x20 && c < 0x7F));
    }
    if (plain)
        return text;
    // 45 bytes make 60 base64 characters: each encoded word stays within a 78-character line.
    QByteArray out;
    // Cutting at any byte is allowed because the charset has one byte per character. The CR LF and
    // space between two words fold the header, and a reader drops that gap when it joins them: 100
    // bytes become three words of 45, 45 and 10 bytes.
    for (qsizetype at = 0; at < text.size(); at += 45) {
        if (at > 0)
            out += "\r\n ";
        out += "=?windows-1252?B?" + text.mid(at, 45).toBase64() + "?=";
    }
    return out;
}

// The sender's address as its own display name.
QByteArray DisplayName(const QByteArray& address)
{
    const QByteArray encoded = HeaderText(address);
    // A changed result means the text was encoded. Encoded words are not recognised inside quotes,
    // so they go out bare.
    if (encoded != address)
        return encoded;
    QByteArray quoted = "\"";
    for (char c : address) {
        // Quotes and backslashes would end or alter the quoted string, so each gets a backslash:
        // a"b becomes "a\"b".
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// Quoted-printable (RFC 2045) of text whose lines may end in CR LF, LF or CR; the result's
// lines end in CR LF and are at most 76 characters long.
QByteArray QuotedPrintable(const QByteArray& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    qsizetype col = 0;
    // Adds one character or one =XX group without ever splitting it. A line takes 75 characters,
    // which leaves the 76th for the = of a soft break: at column 74 a group of three would reach
    // 77, so the break goes first.
    auto put = [&](const QByteArray& piece) {
        if (col + piece.size() > 75) {
            out += "=\r\n";
            col = 0;
        }
        out += piece;
        col += piece.size();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = uint8_t(text[i]);
        if (c == '\r' || c == '\n') {
            // CR LF counts as one line end, so its LF is skipped here; otherwise it would give a
            // second, empty line.
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
                ++i;
            out += kCrLf;
            col = 0;
            continue;
        }
        // A space or tab at the end of a line may be stripped on the way, so it is encoded there:
        // "a " before a line end becomes a=20. Elsewhere it stays as it is.
        const bool lineEnd = i + 1 == n || text[i + 1] == '\r' || text[i + 1] == '\n';
        const bool literal = (c >= 0x21 && c <= 0x7E && c != '=') || ((c == ' ' || c == '\t') && !lineEnd);
        if (literal)
            put(QByteArray(1, char(c)));
        else
            put(QByteArray(std::array<char, 3>{'=', kHex[c >> 4], kHex[c & 15]}.data(), 3));
    }
    // Text without a final line end gets one. Empty text stays empty.
    if (n > 0 && text[n - 1] != '\n' && text[n - 1] != '\r')
        out += kCrLf;
    return out;
}

// Send and BuildMessage put addresses between angle brackets, so a bracket inside one would end it
// early. Control characters have no place in a header or an SMTP command.
bool BadAddress(const QString& a)
{
    for (QChar c : a)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'<' || c == u'>')
            return true;
    return false;
}

// The message being uploaded and how far libcurl has read it. The bytes are not owned, so they
// must stay in place until the transfer ends.
struct Source {
    const QByteArray* data;
    size_t pos = 0;
};

// libcurl's read callback: copies as much as fits and moves pos on. With 20000 bytes left and room
// for 16384 it returns 16384, then 3616, then 0, which libcurl takes as the end of the message.
size_t ReadMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto* src = static_cast<Source*>(user);
    const size_t n = std::min(size * count, size_t(src->data->size()) - src->pos);
    std::memcpy(buffer, src->data->constData() + src->pos, n);
    src->pos += n;
    return n;
}

// Frees each kind of libcurl object with the matching function from the loaded table; the
// pointer's type picks the overload. The table has to outlive the objects, which the static in
// Curl ensures.
struct CurlDeleter {
    const CurlApi* api;
    void operator()(CURL* h) const { api->curl_easy_cleanup(h); }
    void operator()(curl_slist* l) const { api->curl_slist_free_all(l); }
    void operator()(CURLU* u) const { api->curl_url_cleanup(u); }
    void operator()(char* s) const { api->curl_free(s); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

// smtp[s]://server:port, built from its parts so the server field can be nothing but a host.
QByteArray MailUrl(const CurlApi& c, const sMailSettings& s, QString* errorText)
{
    QByteArray host = FieldText(s.server).trimmed().toUtf8();
    // A colon in the host means a bare IPv6 address. A URL needs brackets around it to tell it
    // from the port: ::1 becomes [::1].
    if (host.contains(':') && !host.startsWith('['))
        host = '[' + host + ']';
    CurlPtr<CURLU> url(c.curl_url(), {&c});
    // Each step runs only if the one before succeeded, so rc holds the first failure for the
    // message below.
    CURLUcode rc = c.curl_url_set(url.get(), CURLUPART_SCHEME, s.useSSL ? "smtps" : "smtp", 0);
    if (rc == CURLUE_OK)
        rc = c.curl_url_set(url.get(), CURLUPART_HOST, host.constData(), 0);
    if (rc == CURLUE_OK)
        rc = c.curl_url_set(url.get(), CURLUPART_PORT, QByteArray::number(s.port & 0xFFFFu).constData(), 0);
    char* text = nullptr;
    if (rc == CURLUE_OK)
        rc = c.curl_url_get(url.get(), CURLUPART_URL, &text, 0);
    // Takes over the string curl_url_get allocated, or null if that was not reached. The return
    // below copies the text before this frees it.
    CurlPtr<char> owned(text, {&c});
    if (rc != CURLUE_OK) {
        *errorText = QStringLiteral("Bad SMTP server or port: %1").arg(QString::fromUtf8(c.curl_url_strerror(rc)));
        return {};
    }
    return QByteArray(text);
}

} // namespace

// Day and month names come from fixed English tables because the Date header requires them,
// whatever the locale. The time is UTC, which is why the offset is always +0000.
QByteArray MailDate()
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[tm.tm_wday], tm.tm_mday,
                  kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return QByteArray(text);
}

CMailSender::CMailSender() : CMailSender(Options{}) {}

CMailSender::CMailSender(Options options) : m_options(std::move(options)) {}

QByteArray CMailSender::BuildMessage(const QString& body, const sMailSettings& s, const QByteArray& date,
                                     QString* errorText)
{
    // The raw arrays are listed with their lengths so that one loop can check them all. Login and
    // password are checked too, though they do not become part of the message.
    const struct {
        const char16_t* field;
        size_t chars;
        const char* name;
    } fields[] = {
        {s.server, 512, "SMTP server"}, {s.from, 512, "sender address"}, {s.to, 512, "recipient address"},
        {s.subject, 512, "subject"},    {s.login, 512, "login"},         {s.password, 512, "password"},
    };
    for (const auto& f : fields) {
        size_t n = 0;
        // Stops at the terminator or at the end of the array, so a completely filled field without
        // a terminator is not overrun.
        while (n < f.chars && f.field[n] != 0)
            ++n;
        // A line break inside a value would end its header line and let the rest pass as further
        // headers.
        if (HasLineBreak(cp::Utf16Units({f.field, n}))) {
            *errorText = QStringLiteral("The %1 holds a line break").arg(QLatin1String(f.name));
            return {};
        }
    }
    const QString from = FieldText(s.from);
    const QString to = FieldText(s.to);
    if (to.isEmpty()) {
        *errorText = QStringLiteral("No recipient address");
        return {};
    }
    if (BadAddress(from) || BadAddress(to)) {
        *errorText = QStringLiteral("The %1 address holds characters an address cannot have")
                         .arg(BadAddress(from) ? QStringLiteral("sender") : QStringLiteral("recipient"));
        return {};
    }
    const QByteArray fromA = Ansi(from);
    QByteArray m;
    m += "Date: " + date + kCrLf;
    m += "From: " + DisplayName(fromA) + " <" + fromA + '>' + kCrLf;
    m += "Reply-To: <" + fromA + '>' + kCrLf;
    m += "To: <" + Ansi(to) + '>' + kCrLf;
    m += "Subject: " + HeaderText(Ansi(FieldText(s.subject))) + kCrLf;
    m += "X-Mailer: Kavel Halvora\r\n";
    m += "X-Priority: 3 (Normal)\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=windows-1252\r\n";
    m += "Content-Transfer-Encoding: quoted-printable\r\n";
    // The empty line ends the headers; what follows is the body.
    m += kCrLf;
    m += QuotedPrintable(Ansi(body));
    return m;
}

bool CMailSender::Send(const QString& body, QString& errorText, const sMailSettings& s) const
{
    errorText.clear();
    // Comes first, so a bad field is reported without loading libcurl or connecting. A message
    // that was built has at least its headers, so an empty one can only mean a refusal.
    const QByteArray message = BuildMessage(body, s, MailDate(), &errorText);
    if (message.isEmpty())
        return false;
    const CurlApi* api = Curl(&errorText);
    if (!api)
        return false;
    const CurlApi& c = *api;
    const QByteArray url = MailUrl(c, s, &errorText);
    if (url.isEmpty())
        return false;

    CurlPtr<CURL> curl(c.curl_easy_init(), {&c});
    if (!curl) {
        errorText = QStringLiteral("Cannot start the mail client");
        return false;
    }
    CURL* h = curl.get();
    // The envelope addresses for the SMTP dialogue. The server goes by these, not by the From and
    // To headers in the message.
    const QByteArray from = '<' + Ansi(FieldText(s.from)) + '>';
    const QByteArray to = '<' + Ansi(FieldText(s.to)) + '>';
    CurlPtr<curl_slist> rcpt(c.curl_slist_append(nullptr, to.constData()), {&c});
    const QByteArray login = Ansi(FieldText(s.login));
    const QByteArray password = Ansi(FieldText(s.password));
    const QByteArray caFile = m_options.caFile.toLocal8Bit();
    // libcurl keeps only pointers to this, to the recipient list and to the error buffer, so all
    // three must stay alive through curl_easy_perform.
    Source source{&message};
    char error[CURL_ERROR_SIZE] = {};

    c.curl_easy_setopt(h, CURLOPT_URL, url.constData());
    c.curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for its timeouts, which would not work in a process where
    // sends run on several threads.
    c.curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    c.curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    // Without "Use SSL": STARTTLS whenever the server offers it. Plain only without a login: a
    // password goes out over TLS alone, so STARTTLS missing or refused ends the send.
    const bool credentials = !login.isEmpty();
    c.curl_easy_setopt(h, CURLOPT_USE_SSL, long(s.useSSL || credentials ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    c.curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    c.curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        c.curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
        // CAINFO alone would leave libcurl's default certificate directory in use next to the
        // given file; null switches the directory off.
        c.curl_easy_setopt(h, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    }
    if (!login.isEmpty()) {
        c.curl_easy_setopt(h, CURLOPT_USERNAME, login.constData());
        c.curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    c.curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    c.curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.get());
    // For an SMTP address this makes libcurl send a mail, with the text taken from the read
    // callback.
    c.curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    c.curl_easy_setopt(h, CURLOPT_READFUNCTION, ReadMessage);
    c.curl_easy_setopt(h, CURLOPT_READDATA, &source);
    c.curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(m_options.connectTimeoutSec));
    c.curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_options.responseTimeoutSec));

    const CURLcode rc = c.curl_easy_perform(h);
    if (rc == CURLE_OK)
        return true;
    // Encryption was demanded here because of the login, not by the user's setting, so the text
    // explains that instead of giving libcurl's general one.
    if (rc == CURLE_USE_SSL_FAILED && credentials && !s.useSSL) {
        errorText = QStringLiteral("The SMTP server offers no encryption (STARTTLS missing or refused); "
                                   "the password was not sent");
        return false;
    }
    errorText = QString::fromUtf8(c.curl_easy_strerror(rc));
    // The buffer often holds more detail than the code's general text. It is added only when it
    // differs, so the same sentence does not appear twice.
    if (error[0] != 0 && QString::fromUtf8(error) != errorText)
        errorText += QStringLiteral(": ") + QString::fromUtf8(error);
    return false;
}

void RunOffThread(const std::function<void()>& work)
{
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
        // Posted instead of called directly, because a quit that comes before exec() has started
        // would be lost and the loop would then wait forever.
        PostTo(&loop, [&loop] { loop.quit(); });
    });
    // Short work may have ended already, and then there is nothing to wait for. done is set before
    // the quit is posted, so work that ends just after this test still has its quit to come.
    if (!done)
        loop.exec();
    // The worker uses loop, done and work by reference, so it must have ended before they go out
    // of scope.
    worker.join();
}

} // namespace kh
