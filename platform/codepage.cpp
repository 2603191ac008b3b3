#include "platform/codepage.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <unordered_map>

namespace kh::cp {

namespace {

struct Table {
    std::array<char16_t, 256> toWide{};
    std::unordered_map<char16_t, char> fromWide;
};

// The tables are built once from iconv, one byte at a time, so conversions afterwards
// are plain lookups and never depend on the locale.
Table BuildTable(const char* name)
{
    Table t;
    iconv_t cd = iconv_open("UTF-16LE", name);
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        char out[4] = {};
        char* pin = &in;
        char* pout = out;
        size_t inLeft = 1, outLeft = sizeof out;
        char16_t wide = char16_t(b);
        if (cd != iconv_t(-1)) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &pin, &inLeft, &pout, &outLeft) != size_t(-1) && outLeft == 2)
                wide = char16_t(uint8_t(out[0]) | (uint8_t(out[1]) << 8));
        }
        t.toWide[b] = wide;
        t.fromWide.emplace(wide, char(b));
    }
    if (cd != iconv_t(-1))
        iconv_close(cd);
    return t;
}

const Table& TableFor(CodePage cp)
{
    static const Table t1251 = BuildTable("CP1251");
    static const Table t1252 = BuildTable("CP1252");
    return cp == CodePage::Cp1251 ? t1251 : t1252;
}

} // namespace

std::u16string ToUtf16(CodePage cp, std::string_view bytes)
{
    const Table& t = TableFor(cp);
    std::u16string out(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = t.toWide[uint8_t(bytes[i])];
    return out;
}

QString ToQString(CodePage cp, std::string_view bytes)
{
    std::u16string w = ToUtf16(cp, bytes);
    return Utf16Units(w);
}

std::string FromUtf16(CodePage cp, std::u16string_view text)
{
    const Table& t = TableFor(cp);
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        auto it = t.fromWide.find(text[i]);
        out[i] = it != t.fromWide.end() ? it->second : '?';
    }
    return out;
}

std::string FromQString(CodePage cp, const QString& text)
{
    return FromUtf16(cp, std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
}

bool Represents(CodePage cp, const QString& text)
{
    const Table& t = TableFor(cp);
    for (QChar c : text)
        if (t.fromWide.find(char16_t(c.unicode())) == t.fromWide.end())
            return false;
    return true;
}

QString FieldToQString(CodePage cp, const char* field, size_t width)
{
    size_t n = 0;
    while (n < width && field[n] != '\0')
        ++n;
    return ToQString(cp, std::string_view(field, n));
}

void QStringToField(CodePage cp, const QString& text, char* field, size_t width)
{
    if (width == 0)
        return;
    std::memset(field, 0, width);
    std::string b = FromQString(cp, text);
    std::memcpy(field, b.data(), std::min(b.size(), width - 1));
}

} // namespace kh::cp
