#pragma once
// Small helpers the whole program shares: CRC-32, number texts and rounding, the colour byte
// swap, the week number and the zero-run decoder of history messages. Number texts never
// depend on the user's locale.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

#include <QString>

#include "platform/filetime.h"

namespace kh {

// The CRC table is a compile-time constant; this stays for the start-up sequence that calls it.
void InitCrc32Table();
// The reflected CRC-32 of zlib and ISO 3309.
uint32_t ComputeCrc32(const void* bytes, size_t length);
// The same over bytes that follow others whose CRC-32 is `previous`: a file is summed in slices.
uint32_t ComputeCrc32(const void* bytes, size_t length, uint32_t previous);

// The text of a price or size: 0 decimals gives whole numbers with "K"/"M" above a million and
// a hundred million; 1..9 decimals round halves upward. With blankZeroDecimals, a whole value's
// ".0", ".00" or ".000" becomes blanks so columns line up.
void FormatNumber(QString& out, float value, int decimals, bool blankZeroDecimals = false);
QString FormatNumber(float value, int decimals, bool blankZeroDecimals = false);

// Fixed notation with `decimals` places; a negative count means six, as printf has it.
void FormatDouble(QString& out, double value, int decimals);
QString FormatDouble(double value, int decimals);

// What the user typed into a number field, read whole or not at all, whatever the process
// locale: blanks around it, an optional sign, digits with a period or a comma as the decimal
// mark ("12,5" is 12.5), an optional exponent ("1e3"). Nothing for any other text, an empty
// one, or a value beyond a double; "-0" reads as 0.
std::optional<double> ParseNumber(QStringView text);
// The same for a whole number: blanks around, an optional sign and digits only.
std::optional<int64_t> ParseWholeNumber(QStringView text);

// A resource text with its place holders filled: each "%s" or "%d" in turn takes the next of
// `values`; anything else of the text stays as it is (also a place holder without a value).
QString FillFormat(const QString& format, std::initializer_list<QString> values);

// Rounded to n = 0..9 decimals, ties to even; any other n gives 0.
float RoundToDecimals(float value, int n);
// The nearest whole number, halves upward (2.5 -> 3, -2.5 -> -2).
float RoundHalfUp(float x);

// Week of the year, weeks starting on Sunday; week 1 holds 1 January. 0 for an invalid date.
int GetWeekOfYear(const SYSTEMTIME& t);

// Fills all of `out` from zero-run-coded `in` (a zero byte followed by a count byte stands for
// that many zero bytes). False when `in` ends before `out` is full; what was decoded up to
// there is left in `out`. Never reads past `in` nor writes past `out`.
bool DecodeZeroRuns(std::span<const uint8_t> in, std::span<uint8_t> out);

} // namespace kh
