/*
 * Checks the conversions between single-byte Windows code pages and UTF-16 or QString, first with
 * hand-written byte strings, then against iconv as an independent reference. The small cases fix
 * what happens to undefined bytes, unmappable characters and fixed-width fields. The last test
 * converts bytes first and UTF-16 units second, because the unit pass needs the record of
 * undefined bytes that the byte pass leaves behind.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <optional>
#include <vector>

using namespace kh::cp;

TEST(CodePage, CyrillicRoundTripsThroughCp1251)
{
    const std::string bytes("\xCF\xF0\xE8\xE2\xE5\xF2", 6);  // "Привет"
    EXPECT_EQ(FromQString(CodePage::Cp1251, QStringLiteral("Привет")), bytes);
    EXPECT_EQ(ToQString(CodePage::Cp1251, bytes), QStringLiteral("Привет"));
}

TEST(CodePage, AnsiIsWindows1252)
{
    // The euro sign and the curly quotes sit in 0x80..0x9F, where 1252 differs from Latin-1.
    EXPECT_EQ(ToQString(Ansi, "\x80\x93\x94\xE9"), QStringLiteral("€“”é"));
    EXPECT_EQ(FromQString(Ansi, QStringLiteral("€“”é")), std::string("\x80\x93\x94\xE9"));
    // Bytes the code page leaves undefined keep their value, as Windows maps them.
    EXPECT_EQ(ToUtf16(Ansi, "\x81").at(0), u'\x81');
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks)
{
    // One unmappable character costs one '?' and does not stop the conversion: the euro sign after
    // it still becomes 0x80.
    EXPECT_EQ(FromQString(Ansi, QStringLiteral("Ж€")), std::string("?\x80"));
    EXPECT_EQ(FromQString(CodePage::Cp1251, QStringLiteral("é")), std::string("?"));
}

TEST(CodePage, FixedFieldsStopAtTheirWidth)
{
    char field[4] = {'A', 'B', 'C', 'D'};  // no terminating NUL
    EXPECT_EQ(FieldToQString(Ansi, field, sizeof field), QStringLiteral("ABCD"));
    char out[4];
    // The width includes the terminator, so a four-byte field keeps three characters of the text
    // and a NUL.
    QStringToField(Ansi, QStringLiteral("LONGER"), out, sizeof out);
    EXPECT_EQ(std::string(out, 4), std::string("LON\0", 4));
}

namespace {

// An iconv conversion opened once; Convert gives nullopt where iconv has no mapping.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (Known())
            iconv_close(m_cd);
    }
    // A copy would close the same descriptor a second time.
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool Known() const { return m_cd != iconv_t(-1); }

    std::optional<std::string> Convert(std::string in) const
    {
        // Null buffers reset the descriptor to its initial state, so a conversion that failed
        // earlier cannot affect this one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char out[8] = {};
        char* pin = in.data();
        char* pout = out;
        size_t inLeft = in.size(), outLeft = sizeof out;
        if (iconv(m_cd, &pin, &inLeft, &pout, &outLeft) == size_t(-1) || inLeft != 0)
            return std::nullopt;
        // outLeft counts the unused bytes: one UTF-16 unit leaves 6 of 8, so 2 are returned.
        return std::string(out, sizeof out - outLeft);
    }

private:
    iconv_t m_cd;
};

// Low byte first, to match the UTF-16LE handles: U+20AC becomes AC 20.
std::string Utf16Le(char16_t c) { return std::string{char(c & 0xFF), char(c >> 8)}; }

} // namespace

// The compiled-in tables against iconv, every byte and every BMP code unit, both ways.
TEST(CodePage, TablesMatchIconv)
{
    struct Case {
        CodePage cp;
        const char* name;
    };
    int compared = 0;
    for (const Case& c : {Case{CodePage::Cp1251, "CP1251"}, Case{CodePage::Cp1252, "CP1252"}}) {
        SCOPED_TRACE(c.name);
        const Iconv toWide("UTF-16LE", c.name);
        const Iconv fromWide(c.name, "UTF-16LE");
        if (!toWide.Known() || !fromWide.Known())
            continue;
        ++compared;

        // Indexed by code unit. An undefined byte such as 0x81 in 1252 maps to unit 0x81 and back,
        // so the unit pass must not expect '?' there although iconv has no mapping.
        std::vector<bool> undefinedSelf(0x10000, false);
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, char(b));
            const std::u16string wide = ToUtf16(c.cp, byte);
            ASSERT_EQ(wide.size(), 1u);
            if (const auto viaIconv = toWide.Convert(byte)) {
                EXPECT_EQ(Utf16Le(wide[0]), *viaIconv) << "byte " << b;
            } else {
                // Undefined bytes keep their value.
                EXPECT_EQ(int(wide[0]), b) << "byte " << b;
                undefinedSelf[size_t(b)] = true;
            }
            EXPECT_EQ(FromUtf16(c.cp, wide), byte) << "byte " << b;
        }

        for (int u = 0; u < 0x10000; ++u) {
            // Surrogates are halves of a pair and stand for no character alone.
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            const char16_t unit = char16_t(u);
            const std::string ours = FromUtf16(c.cp, std::u16string_view(&unit, 1));
            if (const auto viaIconv = fromWide.Convert(Utf16Le(unit)))
                EXPECT_EQ(ours, *viaIconv) << "unit " << u;
            else if (!undefinedSelf[size_t(u)])
                EXPECT_EQ(ours, "?") << "unit " << u;
            // A '?' in the result means a failed mapping, except for U+003F itself, which maps to
            // that byte.
            EXPECT_EQ(Represents(c.cp, QString(QChar(unit))), ours != "?" || unit == u'?') << "unit " << u;
        }
    }
    if (compared == 0)
        GTEST_SKIP() << "iconv knows neither code page";
}
