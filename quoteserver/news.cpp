/*
 * Reads news items from a UTF-8 text file, converts them to Windows-1252 and builds the headline
 * and body messages from them. Load cuts the file at its "@@ " lines, checks each item against the
 * size of its message field and reports the first problem as text, an empty string meaning
 * success. After and Find hand out pointers into the loaded list, so these must not be used once
 * Load runs again.
 */
#include "quoteserver/news.h"

#include "platform/codepage.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

namespace kh::qs {

namespace {

constexpr std::string_view kHeader = "@@ ";
// A body and its id, length and NUL in one frame.
constexpr size_t kMaxBody = 65533 - 9;

template <class T>
bool ParseNumber(std::string_view s, T& out)
{
    // The whole text must be the number: "12x" stops at the x and is refused, as are empty text, a
    // leading space and a value too large for the type.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

} // namespace

bool Utf8ToAnsi(std::string_view utf8, std::string& out)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
    if (decoder.hasError())
        return false;
    out = cp::FromQString(cp::Ansi, text);
    // Converting back and comparing catches characters the code page lacks. `out` has been
    // overwritten by then even if the result is false.
    return cp::ToQString(cp::Ansi, out) == text;
}

std::string News::Load(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return "cannot read news file " + file;
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cleared only once the file has been opened and read. A later format error leaves the items
    // parsed up to that point in the list.
    m_items.clear();

    // Lines with their start offsets; the last line may lack its line break.
    size_t pos = 0;
    int lineNo = 0;
    NewsItem* current = nullptr;
    size_t bodyStart = 0;
    // Ends the item in progress at offset `end`. The body is cut from the file in one piece, so
    // its inner line breaks stay as they are; only one final line break is removed, and "text\n\n"
    // keeps one.
    auto finishBody = [&](size_t end) -> std::string {
        if (!current)
            return {};
        std::string_view body(data.data() + bodyStart, end - bodyStart);
        if (body.ends_with('\n'))
            body.remove_suffix(1);
        if (body.ends_with('\r'))
            body.remove_suffix(1);
        if (!Utf8ToAnsi(body, current->body) || current->body.find('\0') != std::string::npos)
            return "the body of news " + std::to_string(current->id) + " is not Windows-1252 text without NUL";
        if (current->body.size() > kMaxBody)
            return "the body of news " + std::to_string(current->id) + " is longer than " + std::to_string(kMaxBody)
                + " bytes";
        return {};
    };
    while (pos < data.size()) {
        ++lineNo;
        const size_t eol = data.find('\n', pos);
        const size_t next = eol == std::string::npos ? data.size() : eol + 1;
        std::string_view line(data.data() + pos, (eol == std::string::npos ? data.size() : eol) - pos);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const std::string where = file + ":" + std::to_string(lineNo) + ": ";
        // A body cannot hold a line that begins with the header mark, since such a line always
        // opens the next item.
        if (line.starts_with(kHeader)) {
            if (std::string err = finishBody(pos); !err.empty())
                return file + ": " + err;
            // "@@ ID TIME HEADLINE"; the headline may be empty.
            std::string_view rest = line.substr(kHeader.size());
            const size_t s1 = rest.find(' ');
            const std::string_view idText = rest.substr(0, s1);
            // "@@ 7 100" has no second space: the id is 7, the time 100 and the headline empty.
            rest = s1 == std::string_view::npos ? std::string_view() : rest.substr(s1 + 1);
            const size_t s2 = rest.find(' ');
            const std::string_view timeText = rest.substr(0, s2);
            const std::string_view headline = s2 == std::string_view::npos ? std::string_view() : rest.substr(s2 + 1);
            NewsItem item;
            int64_t unix = 0;
            if (!ParseNumber(idText, item.id) || !ParseNumber(timeText, unix) || unix < 0 || unix > 4'000'000'000)
                return where + "expected \"@@ ID UNIX-SECONDS HEADLINE\"";
            item.time = FILETIME(unix + kUnixEpochSeconds) * kFileTimePerSecond;
            if (!Utf8ToAnsi(headline, item.headline) || item.headline.find('\0') != std::string::npos)
                return where + "the headline is not Windows-1252 text";
            // Leaves room for a terminating zero in the 256-byte field of HeadlineMessage.
            if (item.headline.size() > 255)
                return where + "the headline is longer than 255 bytes";
            m_items.push_back(std::move(item));
            // push_back may move the items, so the pointer is taken anew after each one; the
            // previous body was finished before that.
            current = &m_items.back();
            bodyStart = next;
        } else if (!current && !line.empty() && !line.starts_with('#')) {
            return where + "text before the first \"@@ \" line";
        }
        pos = next;
    }
    // No header line follows the last item, so its body is closed here.
    if (std::string err = finishBody(data.size()); !err.empty())
        return file + ": " + err;
    return {};
}

std::vector<const NewsItem*> News::After(uint32_t lastId) const
{
    std::vector<const NewsItem*> out;
    for (const NewsItem& n : m_items)
        if (n.id > lastId)
            out.push_back(&n);
    // Items sharing an id are all returned and keep their file order, whereas Find returns just
    // the first of them.
    std::stable_sort(out.begin(), out.end(), [](const NewsItem* a, const NewsItem* b) { return a->id < b->id; });
    return out;
}

const NewsItem* News::Find(uint32_t id) const
{
    for (const NewsItem& n : m_items)
        if (n.id == id)
            return &n;
    return nullptr;
}

Bytes HeadlineMessage(const NewsItem& item)
{
    Frame f(37);
    // id, read flag, time, 20 bytes the terminal does not read, headline, 4 more.
    f.W().U32(item.id).U32(0).U64(item.time).Zeros(20);
    PutText(f.W(), item.headline, 256);
    f.W().Zeros(4);
    return f.Finish();
}

Bytes NewsBodyMessage(const NewsItem& item)
{
    Frame f(49);
    // The length leaves out the NUL that follows the body. Two 4-byte fields and that NUL are the
    // 9 bytes taken off in kMaxBody.
    f.W().U32(item.id).U32(uint32_t(item.body.size()));
    f.W().Bytes(item.body.data(), item.body.size()).U8(0);
    return f.Finish();
}

} // namespace kh::qs
