#include "platform/codepage.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(FromQString(Ansi, QStringLiteral("Ж€")), std::string("?\x80"));
    EXPECT_EQ(FromQString(CodePage::Cp1251, QStringLiteral("é")), std::string("?"));
}

TEST(CodePage, FixedFieldsStopAtTheirWidth)
{
    char field[4] = {'A', 'B', 'C', 'D'};  // no terminating NUL
    EXPECT_EQ(FieldToQString(Ansi, field, sizeof field), QStringLiteral("ABCD"));
    char out[4];
    QStringToField(Ansi, QStringLiteral("LONGER"), out, sizeof out);
    EXPECT_EQ(std::string(out, 4), std::string("LON\0", 4));
}
