/*
 * Builds the news pages as HTML text and writes them to disk as UTF-16. HeadlinePage and BodyPage
 * put a date line and an escaped headline between a fixed head and tail; BodyPage adds the body
 * after SanitizeHtml has rebuilt it. SanitizeHtml walks the text from front to back, has ParseTag
 * split each tag into parts, and writes back only names and attributes found in the lists, with
 * links going through SafeLink first. No state is kept between calls.
 */
#include "core/news/newspage.h"

#include <algorithm>
#include <optional>

#include <QDir>

#include "platform/atomicfile.h"

namespace kh::news {

namespace {

const QString kHead = QStringLiteral("<HTML><HEAD><TITLE>News</TITLE></HEAD><BODY>");
const QString kTail = QStringLiteral("</BODY></HTML>");

// Elements kept with their text.
constexpr const char* kAllowedElements[] = {
    "a",     "abbr",  "b",     "big",   "blockquote", "br",   "caption", "center", "cite", "code", "dd",
    "del",   "div",   "dl",    "dt",    "em",         "font", "h1",      "h2",     "h3",   "h4",   "h5",
    "h6",    "hr",    "i",     "img",   "ins",        "kbd",  "li",      "ol",     "p",    "pre",  "q",
    "s",     "samp",  "small", "span",  "strike",     "strong", "sub",   "sup",    "table", "tbody", "td",
    "tfoot", "th",    "thead", "tr",    "tt",         "u",    "ul",      "var",
};
// Elements dropped with everything up to their end tag: what runs or embeds.
constexpr const char* kActiveElements[] = {
    "applet", "embed", "frameset", "iframe", "math", "noembed", "noframes", "noscript", "object", "script", "style",
    "svg",    "template", "xml",
};
// Attributes that carry no link and run nothing.
constexpr const char* kPlainAttributes[] = {
    "abbr", "align", "alt", "bgcolor", "border", "cellpadding", "cellspacing", "clear", "color", "colspan", "dir",
    "face", "height", "hspace", "lang", "noshade", "nowrap", "rowspan", "size", "span", "start", "title", "valign",
    "vspace", "width",
};

template <size_t N>
bool In(const char* const (&list)[N], const QString& lowerName)
{
    return std::any_of(std::begin(list), std::end(list), [&](const char* s) { return lowerName == QLatin1StringView(s); });
}

bool IsSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }
// ASCII letters only: a '<' before a digit, a blank or an accented letter starts no tag, so "<3"
// stays text.
bool IsNameStart(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsNameChar(QChar c) { return IsNameStart(c) || (c >= u'0' && c <= u'9'); }

// `value` holds the text as written, its character references not yet decoded. `hasValue` tells a
// bare nowrap from one with an empty value.
struct sAttribute {
    QString name, value;
    bool hasValue = false;
};

struct sTag {
    QString name;
    bool closing = false;
    bool selfClosing = false;
    std::vector<sAttribute> attributes;
    qsizetype end = 0;  // just after the '>'
};

// The tag that starts at s[i] == '<'; none when no tag starts there or it never ends. A tag
// that never ends sets `unended`: it ran to the end of the text.
std::optional<sTag> ParseTag(const QString& s, qsizetype i, bool& unended)
{
    // Set at the start so that each return for running out of text can leave it alone; the exits
    // that did not run out clear it.
    unended = true;
    const qsizetype n = s.size();
    sTag tag;
    qsizetype j = i + 1;
    if (j < n && s[j] == u'/') {
        tag.closing = true;
        ++j;
    }
    if (j >= n || !IsNameStart(s[j])) {
        unended = false;
        return std::nullopt;
    }
    const qsizetype nameStart = j;
    while (j < n && IsNameChar(s[j]))
        ++j;
    tag.name = s.mid(nameStart, j - nameStart);
    bool slash = false;
    while (true) {
        while (j < n && (IsSpace(s[j]) || s[j] == u'/')) {
            // The last character skipped decides, so only a '/' right before the '>' makes the tag
            // self-closing; with a blank between the two it does not count.
            slash = s[j] == u'/';
            ++j;
        }
        if (j >= n)
            return std::nullopt;
        if (s[j] == u'>') {
            tag.selfClosing = slash;
            tag.end = j + 1;
            unended = false;
            return tag;
        }
        slash = false;
        sAttribute a;
        const qsizetype attrStart = j++;  // a lone '=' is a name of its own
        while (j < n && !IsSpace(s[j]) && s[j] != u'=' && s[j] != u'>' && s[j] != u'/')
            ++j;
        a.name = s.mid(attrStart, j - attrStart);
        // Looks past blanks with k and leaves j alone, so that in "nowrap width=5" the first name
        // ends without a value and the next turn starts at the blank after it.
        qsizetype k = j;
        while (k < n && IsSpace(s[k]))
            ++k;
        if (k < n && s[k] == u'=') {
            j = k + 1;
            while (j < n && IsSpace(s[j]))
                ++j;
            if (j >= n)
                return std::nullopt;
            a.hasValue = true;
            if (s[j] == u'"' || s[j] == u'\'') {
                const qsizetype close = s.indexOf(s[j], j + 1);
                if (close < 0)
                    return std::nullopt;
                a.value = s.mid(j + 1, close - j - 1);
                j = close + 1;
            } else {
                const qsizetype valueStart = j;
                // A '/' belongs to an unquoted value, though it would end a name: for "href=x/>"
                // the value is "x/" and the tag is not self-closing.
                while (j < n && !IsSpace(s[j]) && s[j] != u'>')
                    ++j;
                a.value = s.mid(valueStart, j - valueStart);
            }
        }
        tag.attributes.push_back(std::move(a));
    }
}

// Just after the end tag of `lowerName` from `from` on; the text's end when there is none.
qsizetype SkipElement(const QString& s, qsizetype from, const QString& lowerName)
{
    // Searches the raw text and parses nothing in between, since quotes and '<' inside a script
    // are not markup. Nested elements are not counted: the first end tag finishes the skip, and a
    // later stray one is dropped by SanitizeHtml.
    const QString closeTag = QStringLiteral("</") + lowerName;
    for (qsizetype at = s.indexOf(closeTag, from, Qt::CaseInsensitive); at >= 0;
         at = s.indexOf(closeTag, at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + closeTag.size();
        if (after < s.size() && IsNameChar(s[after]))
            continue;  // "</scripts" is not the end of "script"
        const qsizetype gt = s.indexOf(u'>', after);
        return gt < 0 ? s.size() : gt + 1;
    }
    return s.size();
}

// Character references as a browser reads them in an attribute: numeric ones and the five
// every page knows. Others stay as written.
QString DecodeReferences(const QString& v)
{
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] != u'&') {
            out += v[i];
            continue;
        }
        qsizetype j = i + 1;
        if (j < v.size() && v[j] == u'#') {
            const bool hex = j + 1 < v.size() && (v[j + 1] == u'x' || v[j + 1] == u'X');
            qsizetype k = j + (hex ? 2 : 1);
            const qsizetype digitsStart = k;
            auto digit = [hex](QChar c) -> int {
                const char16_t u = c.unicode();
                if (u >= u'0' && u <= u'9')
                    return u - u'0';
                if (hex && u >= u'a' && u <= u'f')
                    return u - u'a' + 10;
                if (hex && u >= u'A' && u <= u'F')
                    return u - u'A' + 10;
                return -1;
            };
            char32_t code = 0;
            // Held at 0x110000, one past the last code point, so a long run of digits cannot
            // overflow: the largest step, 0x110000 * 16 + 15, fits 32 bits. A value held there is
            // out of range and turns into U+FFFD below.
            for (; k < v.size() && digit(v[k]) >= 0; ++k)
                code = std::min<char32_t>(code * (hex ? 16 : 10) + char32_t(digit(v[k])), 0x110000);
            if (k == digitsStart) {
                out += v[i];
                continue;
            }
            if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                code = 0xFFFD;
            out += QString::fromUcs4(&code, 1);
            // The ';' is optional and swallowed when present. i stops on the last character used
            // because the loop adds one: in "&#106a" it rests on the 6, and the 'a' is read next.
            i = (k < v.size() && v[k] == u';') ? k : k - 1;
            continue;
        }
        // These need their ';'. The output is not read again, so "&amp;lt;" becomes "&lt;" and not
        // '<'.
        static const std::pair<const char*, char16_t> named[] = {
            {"amp;", u'&'}, {"lt;", u'<'}, {"gt;", u'>'}, {"quot;", u'"'}, {"apos;", u'\''}, {"nbsp;", u'\u00A0'}};
        bool matched = false;
        for (const auto& [name, c] : named) {
            const QLatin1StringView ref(name);
            if (v.mid(j, ref.size()).compare(ref, Qt::CaseInsensitive) == 0) {
                out += QChar(c);
                i = j + ref.size() - 1;
                matched = true;
                break;
            }
        }
        if (!matched)
            out += v[i];
    }
    return out;
}

// The counterpart of DecodeReferences: values are decoded first, so "a&amp;b" comes out the same
// and does not grow to "a&amp;amp;b". Escaping the double quote keeps the value inside the quotes
// SanitizeHtml writes around it.
QString EscapeAttribute(const QString& v)
{
    QString out;
    for (QChar c : v) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        default: out += c;
        }
    }
    return out;
}

// The link when it leads to the web or to mail; null otherwise. Browsers drop blanks and
// control characters inside a link, so the scheme is looked for in what is left.
QString SafeLink(const QString& value, bool mail)
{
    // References are decoded before the blanks go, since a reference can stand for a blank:
    // "ht&#9;tp" loses its tab and reads "http". The text tested is also the text returned, so the
    // page holds just what was checked.
    QString link;
    for (QChar c : DecodeReferences(value))
        if (c.unicode() > 0x20 && c.unicode() != 0x7F)
            link += c;
    const QString lower = link.toLower();
    if (lower.startsWith(u"http://") || lower.startsWith(u"https://") || (mail && lower.startsWith(u"mailto:")))
        return link;
    // Null is the refusal that SanitizeHtml tests for with isNull.
    return {};
}

QString DateLine(const sNewsItem& item, const LocalTimeZone& zone)
{
    const SYSTEMTIME t = FileTimeToSystemTime(zone.UtcToLocal(item.Time()));
    return QString::asprintf("<I>%02d/%02d/%04d %02d:%02d</I><BR>", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute);
}

QByteArray Utf16WithMark(const QString& text)
{
    const QString page = QChar(0xFEFF) + text;
    QByteArray out;
    out.reserve(page.size() * 2);
    for (QChar c : page) {
        // Low byte first whatever the machine's own order, so the mark becomes FF FE and 'A'
        // becomes 41 00.
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

} // namespace

// An id of 0x80000000 or more comes out negative: 4294967295 gives NEWS-1.html.
QString PagePath(const QString& dataFolder, uint32_t id)
{
    // "%d" of the id, as the news windows name it.
    return dataFolder + QStringLiteral("News/NEWS") + QString::number(int32_t(id)) + QStringLiteral(".html");
}

QString EscapeHtml(const QString& text)
{
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'\'': out += QStringLiteral("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString SanitizeHtml(const QString& s)
{
    QString out;
    out.reserve(s.size());
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Each branch moves i forward or ends the loop. Tags are written anew from their parsed parts,
    // so an attribute that matches no list does not reach the output.
    while (i < n) {
        if (s[i] != u'<') {
            out += s[i++];
            continue;
        }
        // Tested before the '!' case: a comment may hold a '>', and cutting at that one would let
        // its remainder through as text.
        if (s.mid(i, 4) == u"<!--") {
            const qsizetype end = s.indexOf(QStringLiteral("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        if (i + 1 < n && (s[i + 1] == u'!' || s[i + 1] == u'?')) {
            const qsizetype end = s.indexOf(u'>', i);
            i = end < 0 ? n : end + 1;
            continue;
        }
        bool unended = false;
        const std::optional<sTag> tag = ParseTag(s, i, unended);
        if (unended) {
            // A tag that runs to the end: the rest is text. Reading on from the next '<' would
            // scan to the end again for each of them.
            for (; i < n; ++i) {
                if (s[i] == u'<')
                    out += QStringLiteral("&lt;");
                else
                    out += s[i];
            }
            break;
        }
        if (!tag) {
            out += QStringLiteral("&lt;");
            ++i;
            continue;
        }
        i = tag->end;
        const QString name = tag->name.toLower();
        // A self-closing tag here has no content to skip, and an end tag without a start is
        // dropped alone.
        if (In(kActiveElements, name)) {
            if (!tag->closing && !tag->selfClosing)
                i = SkipElement(s, i, name);
            continue;
        }
        // Only the tag goes; the text between an unlisted element's tags stays, as the scan goes
        // on after the '>'.
        if (!In(kAllowedElements, name))
            continue;
        if (tag->closing) {
            out += QStringLiteral("</") + tag->name + u'>';
            continue;
        }
        out += u'<' + tag->name;
        for (const sAttribute& a : tag->attributes) {
            const QString attr = a.name.toLower();
            QString value;
            // Links are handled apart from the plain list because they need SafeLink; mailto
            // passes for an anchor but not for an image.
            if ((name == u"a" && attr == u"href") || (name == u"img" && attr == u"src")) {
                value = SafeLink(a.value, name == u"a");
                if (value.isNull())
                    continue;
            } else if (In(kPlainAttributes, attr)) {
                if (!a.hasValue) {
                    out += u' ' + a.name;
                    continue;
                }
                value = DecodeReferences(a.value);
            } else {
                continue;
            }
            // Values get double quotes however they were written: width=5 comes out as width="5".
            out += u' ' + a.name + QStringLiteral("=\"") + EscapeAttribute(value) + u'"';
        }
        if (tag->selfClosing)
            out += u'/';
        out += u'>';
    }
    return out;
}

QByteArray HeadlinePage(const std::vector<const sNewsItem*>& items, const LocalTimeZone& zone)
{
    QString page = kHead;
    for (const sNewsItem* item : items)
        page += DateLine(*item, zone) + QStringLiteral("<CENTER><B>") + EscapeHtml(item->Headline()) + QStringLiteral("</B>");
    page += QStringLiteral("</CENTER>") + kTail;
    return Utf16WithMark(page);
}

QByteArray BodyPage(const sNewsItem& item, const LocalTimeZone& zone)
{
    // The headline is plain text and is escaped whole; the body is markup and goes through
    // SanitizeHtml, so its listed tags survive.
    const QString page = kHead + DateLine(item, zone) + QStringLiteral("<CENTER><B>") + EscapeHtml(item.Headline())
                         + QStringLiteral("</B><BR><BR></CENTER>") + SanitizeHtml(item.body) + kTail;
    return Utf16WithMark(page);
}

bool WritePage(const QString& dataFolder, uint32_t id, const QByteArray& page)
{
    QDir().mkpath(dataFolder + QStringLiteral("News"));
    return WriteFileAtomically(PagePath(dataFolder, id), page);
}

} // namespace kh::news
