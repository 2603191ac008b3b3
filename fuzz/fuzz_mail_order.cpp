// What an alert's actions build from the records inside alerts, pages and templates: the e-mail
// message (first byte even: the 6,156-byte mail settings, then the body as UTF-16) and the order
// line (first byte odd: the 1,308-byte order record). No message gains a header line or a bare
// line break, and its body decodes to the text given; no order line gains a parameter or a
// control byte, and its values decode to the record's texts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <QByteArray>
#include <QList>

#include "fuzz/fuzz_support.h"
#include "platform/codepage.h"
#include "shell/services/mailsender.h"
#include "shell/services/orderfile.h"

using namespace kh;

namespace {

QByteArray Ansi(const QString& s) { return QByteArray::fromStdString(cp::FromQString(cp::Ansi, s)); }

// Every CR is followed by LF and every LF follows a CR.
bool OnlyCrLf(const QByteArray& m)
{
    for (qsizetype i = 0; i < m.size(); ++i) {
        if (m[i] == '\r' && (i + 1 == m.size() || m[i + 1] != '\n'))
            return false;
        if (m[i] == '\n' && (i == 0 || m[i - 1] != '\r'))
            return false;
    }
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The body's text back from quoted-printable; false when it is not well formed.
bool DecodeQuotedPrintable(const QByteArray& body, QByteArray& out)
{
    for (const QByteArray& line : body.split('\n')) {
        if (line.isEmpty())
            continue;  // after the last CR LF
        QByteArray l = line;
        if (!l.endsWith('\r') || l.size() > 77)
            return false;
        l.chop(1);
        const bool soft = l.endsWith('=');
        if (soft)
            l.chop(1);
        for (qsizetype i = 0; i < l.size(); ++i) {
            if (l[i] != '=') {
                out += l[i];
                continue;
            }
            if (i + 2 >= l.size())
                return false;
            const int hi = HexValue(l[i + 1]), lo = HexValue(l[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            out += char(hi * 16 + lo);
            i += 2;
        }
        if (!soft)
            out += "\r\n";
    }
    return true;
}

// The text as the message carries it: each line end CR LF, and one at the end.
QByteArray WithCrLf(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    if (!text.isEmpty() && !out.endsWith("\r\n"))
        out += "\r\n";
    return out;
}

void FuzzMail(const uint8_t* data, size_t size)
{
    sMailSettings s{};
    const size_t head = std::min(size, sizeof s);
    std::memcpy(&s, data, head);
    const size_t units = (size - head) / 2;
    std::u16string text(units, u'\0');
    std::memcpy(text.data(), data + head, units * 2);
    const QString body = QString::fromStdU16String(text);
    QString error;
    const QByteArray m = CMailSender::BuildMessage(body, s, "Mon, 3 Jun 2024 10:00:00 +0000", &error);
    if (m.isEmpty()) {
        fuzz::Check(!error.isEmpty(), "a message not built says why");
        return;
    }
    fuzz::Check(OnlyCrLf(m), "every line of the message ends in CR LF");
    const qsizetype end = m.indexOf("\r\n\r\n");
    fuzz::Check(end > 0, "the headers end in an empty line");
    static const char* const kNames[] = {"Date:",         "From:",        "Reply-To:",    "To:",
                                         "Subject:",      "X-Mailer:",    "X-Priority:",  "MIME-Version:",
                                         "Content-Type:", "Content-Transfer-Encoding:"};
    size_t next = 0;
    for (const QByteArray& line : m.left(end).split('\n')) {
        if (line.startsWith(' ') || line.startsWith('\t'))
            continue;  // a folded header goes on
        fuzz::Check(next < std::size(kNames) && line.startsWith(kNames[next]), "only the message's own headers");
        ++next;
    }
    fuzz::Check(next == std::size(kNames), "every header once");
    QByteArray decoded;
    fuzz::Check(DecodeQuotedPrintable(m.mid(end + 4), decoded), "the body is quoted-printable of short lines");
    fuzz::Check(decoded == WithCrLf(Ansi(body)), "the body decodes to the text given");
}

// The value of a parameter back from its percent escapes.
QByteArray Unescape(const QByteArray& v)
{
    QByteArray out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == '%' && i + 2 < v.size()) {
            out += char(HexValue(v[i + 1]) * 16 + HexValue(v[i + 2]));
            i += 2;
        } else {
            out += v[i];
        }
    }
    return out;
}

void FuzzOrder(const uint8_t* data, size_t size)
{
    OrderRecord r{};
    std::memcpy(&r, data, std::min(size, sizeof r));
    QByteArray line;
    if (!COrderFileWriter::OrderLine(r, &line))
        return;
    for (char c : line)
        fuzz::Check(uint8_t(c) >= 0x20 && uint8_t(c) != 0x7F, "no control byte in an order line");
    fuzz::Check(line.startsWith("place_order?"), "the line is an order");
    const QList<QByteArray> params = line.mid(12).split('&');
    static const char* const kKeys[] = {"portfolio", "security", "action", "type", "validity", "price", "stop_price",
                                        "amount"};
    fuzz::Check(size_t(params.size()) == std::size(kKeys), "no value adds a parameter");
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        const QByteArray& p = params[qsizetype(i)];
        const qsizetype eq = p.indexOf('=');
        fuzz::Check(eq > 0 && p.left(eq) == kKeys[i], "the parameters in their order");
        fuzz::Check(p.indexOf('=', eq + 1) < 0 && !p.contains('?') && !p.contains('#'), "one value per parameter");
    }
    fuzz::Check(Unescape(params[0].mid(10)) == Ansi(FieldText(r.portfolio)), "the portfolio as given");
    fuzz::Check(Unescape(params[1].mid(9)) == Ansi(FieldText(r.security)), "the security as given");
    fuzz::Check(params[7].mid(7) == QByteArray::number(int32_t(r.amount)), "the amount in whole lots");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0)
        FuzzMail(data + 1, size - 1);
    else
        FuzzOrder(data + 1, size - 1);
    return 0;
}
