#pragma once
// Single-byte feed text: symbol descriptions and exchange names come in Windows-1251,
// other symbol text in the "ANSI code page" (Windows-1252). Never the user's locale.

#include <string>
#include <string_view>

#include <QString>

namespace kh::cp {

enum class CodePage { Cp1251, Cp1252 };
inline constexpr CodePage Ansi = CodePage::Cp1252;

// Bytes to UTF-16. Every byte maps to one code unit; bytes the code page leaves undefined map
// to the code point of the same value, as Windows does.
std::u16string ToUtf16(CodePage cp, std::string_view bytes);
QString ToQString(CodePage cp, std::string_view bytes);

// UTF-16 to bytes; characters the code page lacks become '?'.
std::string FromUtf16(CodePage cp, std::u16string_view text);
std::string FromQString(CodePage cp, const QString& text);
// True when every character of `text` has a byte in the code page (nothing becomes '?').
bool Represents(CodePage cp, const QString& text);

// A fixed-width text field of a record: read up to the first NUL or the field's end,
// so an unterminated field never runs past its bytes.
QString FieldToQString(CodePage cp, const char* field, size_t width);
// Writes `text` into a fixed-width field, NUL-padded; at most width - 1 bytes of text.
void QStringToField(CodePage cp, const QString& text, char* field, size_t width);

// UTF-16 code units as they stand: unlike QString::fromUtf16, a leading U+FEFF or U+FFFE is
// kept and never taken as a byte-order mark, so stored names read back as they were written.
inline QString Utf16Units(std::u16string_view units)
{
    return QString(reinterpret_cast<const QChar*>(units.data()), qsizetype(units.size()));
}

} // namespace kh::cp
