/*
 * Converts text between two single-byte Windows code pages and UTF-16 through tables fixed at
 * compile time. Decoding indexes a table of the upper 128 bytes; encoding binary-searches a sorted
 * copy derived from that same table, so the two directions cannot disagree. TableFor pairs the two
 * for a code page. The QString and fixed-width field functions are wrappers over ToUtf16 and
 * FromUtf16, while Represents asks the table itself. The tables are constant and nothing else is
 * shared, so calls need no order or lock.
 */
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace kh::cp {

namespace {

// Bytes 0x00..0x7F are ASCII in both code pages; these are the upper halves (Windows-1251 and
// Windows-1252). The bytes the code pages leave undefined (0x98 in 1251; 0x81, 0x8D, 0x8F, 0x90,
// 0x9D in 1252) map to the code point of the same value. Compiled in rather than built through
// iconv at first use, which loads the gconv modules on the way to the first window.
constexpr std::array<char16_t, 128> kHigh1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Indexed by byte minus 0x80, so byte 0x80 gives U+20AC. From 0xA0 up each entry equals its byte;
// only the first 32 differ from Latin-1.
constexpr std::array<char16_t, 128> kHigh1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

struct Reverse {
    char16_t wide;
    uint8_t byte;
};

// Pairs each upper-half code unit with its byte, then orders the pairs by code unit for the binary
// search in FromWide. In 1251, index 0x28 holds U+0401 and becomes {0x0401, 0xA8}. The values
// within a table must stay distinct, or one byte would no longer survive a round trip.
constexpr std::array<Reverse, 128> SortedReverse(const std::array<char16_t, 128>& high)
{
    std::array<Reverse, 128> r{};
    for (size_t i = 0; i < high.size(); ++i)
        r[i] = {high[i], uint8_t(0x80 + i)};
    std::sort(r.begin(), r.end(), [](const Reverse& a, const Reverse& b) { return a.wide < b.wide; });
    return r;
}

constexpr std::array<Reverse, 128> kReverse1251 = SortedReverse(kHigh1251);
constexpr std::array<Reverse, 128> kReverse1252 = SortedReverse(kHigh1252);

// Holds references only, so it is cheap to return by value; the arrays it refers to must have
// static storage, as the four above do.
struct Table {
    const std::array<char16_t, 128>& high;
    const std::array<Reverse, 128>& reverse;

    char16_t ToWide(uint8_t b) const { return b < 0x80 ? char16_t(b) : high[b - 0x80]; }

    // The byte for `c`, or nothing when the code page lacks it.
    std::optional<char> FromWide(char16_t c) const
    {
        // ASCII is not in the reverse table, so it has to be answered before the search.
        if (c < 0x80)
            return char(c);
        // Finds the first entry not below `c`, which may be a different character: in 1252, U+0100
        // lands on U+0152, and the equality test below turns that into "no byte".
        auto it = std::lower_bound(reverse.begin(), reverse.end(), c,
                                   [](const Reverse& r, char16_t w) { return r.wide < w; });
        if (it == reverse.end() || it->wide != c)
            return std::nullopt;
        return char(it->byte);
    }
};

Table TableFor(CodePage cp)
{
    if (cp == CodePage::Cp1251)
        return {kHigh1251, kReverse1251};
    return {kHigh1252, kReverse1252};
}

} // namespace

std::u16string ToUtf16(CodePage cp, std::string_view bytes)
{
    const Table t = TableFor(cp);
    std::u16string out(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = t.ToWide(uint8_t(bytes[i]));
    return out;
}

QString ToQString(CodePage cp, std::string_view bytes)
{
    std::u16string w = ToUtf16(cp, bytes);
    return Utf16Units(w);
}

std::string FromUtf16(CodePage cp, std::u16string_view text)
{
    const Table t = TableFor(cp);
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = t.FromWide(text[i]).value_or('?');
    return out;
}

std::string FromQString(CodePage cp, const QString& text)
{
    // The length is passed explicitly, so a NUL inside the text does not end it.
    return FromUtf16(cp, std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
}

bool Represents(CodePage cp, const QString& text)
{
    // Asks the table rather than looking for '?' in converted text, since a genuine '?' is
    // representable. Empty text gives true.
    const Table t = TableFor(cp);
    for (QChar c : text)
        if (!t.FromWide(char16_t(c.unicode())))
            return false;
    return true;
}

QString FieldToQString(CodePage cp, const char* field, size_t width)
{
    size_t n = 0;
    // The width is tested first, so field[width] is never read.
    while (n < width && field[n] != '\0')
        ++n;
    return ToQString(cp, std::string_view(field, n));
}

void QStringToField(CodePage cp, const QString& text, char* field, size_t width)
{
    // With a width of 0, `width - 1` below would wrap to the largest size_t and the copy would
    // overrun the field.
    if (width == 0)
        return;
    // Clearing first supplies both padding and terminator: ten bytes of text in a field of 8 leave
    // seven bytes and a NUL.
    std::memset(field, 0, width);
    std::string b = FromQString(cp, text);
    std::memcpy(field, b.data(), std::min(b.size(), width - 1));
}

} // namespace kh::cp
