/*
 * Checks checksums, number and date text, number parsing, rounding, week numbers and zero-run
 * decoding, mainly by running tables of inputs against expected results. Two tests compare with a
 * second implementation instead: a byte-at-a-time CRC and snprintf under the C locale. The tests
 * pass no data to one another, but the FormatDouble test changes the process-wide C and Qt locales
 * and has to put both back before it ends. The tables also fix how ties round, which differs
 * between the functions, so a changed expectation there is a change of behaviour.
 */
#include "core/kit/helpers.h"
#include "core/kit/datetext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale.h>
#include <optional>
#include <vector>

#include <QLocale>
#include <QTimeZone>

using namespace kh;

TEST(Crc32, KnownVectors)
{
    InitCrc32Table();
    struct Case {
        const char* text;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    // The cuts include 0 and the full length, so one slice may be empty, and an empty slice has to
    // hand the earlier CRC through unchanged. Cutting "123456789" at 4 sums "1234", passes that
    // result in as the start for "56789" and must still reach 0xCBF43926.
    for (const Case& c : cases) {
        const size_t n = std::strlen(c.text);
        EXPECT_EQ(ComputeCrc32(c.text, n), c.crc) << c.text;
        // Summed in two slices, at every cut.
        for (size_t cut = 0; cut <= n; ++cut)
            EXPECT_EQ(ComputeCrc32(c.text + cut, n - cut, ComputeCrc32(c.text, cut)), c.crc) << c.text << " cut " << cut;
    }
    // Zero bytes count because the CRC register starts with all bits set. Started at 0, it would
    // stay 0 however many zeros were read.
    const uint8_t zeros[32] = {};
    EXPECT_EQ(ComputeCrc32(zeros, sizeof zeros), 0x190A55ADu);
}

// Long messages go 16 bytes at a time where the processor can: the same CRC as a byte at a time
// (the reflected table form below), at every length around the 16- and 64-byte steps, from every
// alignment, started fresh and from an earlier part's CRC.
TEST(Crc32, LongMessagesAsByteByByte)
{
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i) {
        // Each entry is the remainder of one byte after eight single-bit steps. Bits leave at the
        // low end, which is why the polynomial is in its reflected form and the shifts go right.
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = c & 1u ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    auto byByte = [&](const uint8_t* p, size_t n, uint32_t previous) {
        // Inverting the previous CRC undoes the inversion at its end and recovers the register, so
        // a sum can go on where it stopped. A previous value of 0 becomes the all-ones start of a
        // fresh sum.
        uint32_t c = previous ^ 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i)
            c = (c >> 8) ^ table[(c ^ p[i]) & 0xFFu];
        return c ^ 0xFFFFFFFFu;
    };
    std::vector<uint8_t> bytes(16'000);
    // A fixed seed gives the same bytes in each run, so a failure can be repeated. The top byte is
    // taken because the low bits of such a generator repeat after short periods.
    uint32_t seed = 74;
    for (uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
    }
    // Sixteen successive offsets meet each alignment to 16 bytes wherever the vector happens to
    // start. Lengths up to 299 run past four 64-byte blocks with each possible remainder. ASSERT
    // stops at the first mismatch instead of reporting thousands.
    for (size_t offset = 0; offset < 16; ++offset)
        for (size_t n = 0; n < 300; ++n)
            for (const uint32_t previous : {0u, 0xCBF43926u})
                ASSERT_EQ(ComputeCrc32(bytes.data() + offset, n, previous), byByte(bytes.data() + offset, n, previous))
                    << "offset " << offset << ", " << n << " bytes";
    // 15,360 is exactly 240 blocks of 64 bytes and leaves no tail, while 4095 and 15,999 both
    // leave 63 bytes, the longest tail a 64-byte step can have.
    for (const size_t n : {4095u, 15'360u, 15'999u})
        EXPECT_EQ(ComputeCrc32(bytes.data(), n), byByte(bytes.data(), n, 0)) << n << " bytes";
}

TEST(FormatNumber, Texts)
{
    struct Case {
        float value;
        int decimals;
        bool blank;
        const char* text;
    };
    // Halves go toward positive infinity: 0.125 scales to 12.5 and gives "0.13", but -0.125 scales
    // to -12.5 and gives "-0.12". With 0 decimals, 2500000 is divided by a thousand to "2500K",
    // while exactly 1000000 keeps its digits, and a large negative value gets no suffix. The
    // blanks that replace a zero fraction number 3, 4 and 6 for 1, 2 and 3 decimals, so they don't
    // match the digits one for one.
    const Case cases[] = {
        // 0 decimals: truncated, never rounded; K and M strictly above their thresholds
        {123456789.f, 0, false, "123M"},
        {2500000.f, 0, false, "2500K"},
        {1000000.f, 0, false, "1000000"},
        {100000000.f, 0, false, "100000K"},
        {2.7f, 0, false, "2"},
        {-2.7f, 0, false, "-2"},
        {-0.4f, 0, false, "0"},
        {-3e9f, 0, false, "-3000000000"},
        // decimals: halves upward, zero-padded, "-." completed
        {1.5f, 2, false, "1.50"},
        {0.05f, 2, false, "0.05"},
        {-0.25f, 2, false, "-0.25"},
        {-0.5f, 1, false, "-0.5"},
        {-0.001f, 3, false, "-0.001"},
        {0.125f, 2, false, "0.13"},
        {-0.125f, 2, false, "-0.12"},
        {-0.0f, 1, false, "0.0"},
        {0.1234f, 4, false, "0.1234"},
        // beyond 32 bits once scaled
        {30000000.f, 2, false, "30000000.00"},
        {-30000000.f, 2, false, "-30000000.00"},
        // blanks for whole values, 1..3 decimals only
        {12.f, 1, true, "12   "},
        {12.f, 2, true, "12    "},
        {12.f, 3, true, "12      "},
        {12.f, 4, true, "12.0000"},
        {12.5f, 1, true, "12.5"},
        {12.f, 2, false, "12.00"},
        // decimals clamped to 0..9
        {1.5f, 12, false, "1.500000000"},
        {1.5f, -3, false, "1"},
        // not numbers
        {std::numeric_limits<float>::quiet_NaN(), 2, false, "nan"},
        {std::numeric_limits<float>::infinity(), 0, false, "inf"},
        {-std::numeric_limits<float>::infinity(), 2, false, "-inf"},
    };
    for (const Case& c : cases) {
        // Starting from old text shows that the function replaces the string and does not append
        // to it.
        QString out = QStringLiteral("old");
        FormatNumber(out, c.value, c.decimals, c.blank);
        EXPECT_EQ(out, QString::fromLatin1(c.text)) << c.value << " / " << c.decimals;
    }
}

namespace {
// printf in the C locale, the reference for fixed notation.
std::string CPrintf(double v, int decimals)
{
    // uselocale affects the calling thread alone and takes precedence over setlocale, so the
    // reference keeps its period while the test below has a German locale in force.
    locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    locale_t old = uselocale(c);
    // The largest double has 309 digits before the point, so 400 spare bytes cover them with sign,
    // point and NUL. printf treats a negative precision as if none were given and writes 6
    // decimals, hence the minimum of 6.
    std::vector<char> buf(size_t(std::max(decimals, 6)) + 400);
    std::snprintf(buf.data(), buf.size(), "%1.*f", decimals, v);
    // The thread has to leave the new locale before it is freed, since freeing a locale still in
    // use is undefined.
    uselocale(old);
    freelocale(c);
    return buf.data();
}
} // namespace

TEST(FormatDouble, MatchesCFixedNotationWhateverTheLocale)
{
    // A German locale (where installed) would give "1,50" through the C library or QLocale.
    const char* oldC = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned earlier.
    const std::string savedC = oldC ? oldC : "C";
    // If this locale is not installed, the call fails and leaves the C locale as it was; the Qt
    // default set below still applies.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const QLocale savedQ;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    struct Case {
        double value;
        int decimals;
    };
    // Exact halves follow printf and go to the even digit: 2.5 gives "2", 3.5 gives "4" and 0.125
    // gives "0.12", where FormatNumber writes "0.13". A precision of -1 means 6 decimals, and
    // negative zero keeps its sign.
    const Case cases[] = {{1.5, 2},    {0.125, 2},     {0.375, 2},  {-0.001, 2}, {1e20, 0},   {2.5, 0},
                          {3.5, 0},    {1.0 / 3, -1},  {3.14159, 4}, {-1234.5, 1}, {1e-7, 12}, {5e-324, 30},
                          {1.7976931348623157e308, 2}, {0.0, 0},    {-0.0, 3}};
    for (const Case& c : cases) {
        QString out;
        FormatDouble(out, c.value, c.decimals);
        EXPECT_EQ(out.toStdString(), CPrintf(c.value, c.decimals)) << c.value << " / " << c.decimals;
    }
    EXPECT_EQ(FormatDouble(1.5, 2), QStringLiteral("1.50"));
    EXPECT_EQ(FormatNumber(1.5f, 2), QStringLiteral("1.50"));
    EXPECT_EQ(FormatNumber(2500000.f, 0), QStringLiteral("2500K"));

    // Both locales are shared by the whole process, so later tests would otherwise run under
    // German settings. The checks above are EXPECTs for that reason: a failing ASSERT would return
    // before this point.
    QLocale::setDefault(savedQ);
    std::setlocale(LC_NUMERIC, savedC.c_str());
}

TEST(ParseNumber, ReadsTheWholeTextWithAPeriodOrACommaOrNothing)
{
    // An empty optional means the text has to be refused. The two results are separate, as a text
    // can be a number without being a whole one.
    struct Case {
        const char16_t* text;
        std::optional<double> number;
        std::optional<int64_t> whole;
    };
    // Whole numbers are judged by their spelling: "1e3" and "3." parse as numbers but not as whole
    // ones. A comma is a decimal sign, never a group sign, so "1,234.5" is refused. 1e39 is beyond
    // float but fits a double, while 1e400 overflows and gives nothing. INT64_MAX has to come back
    // exactly, which a detour through double would round up to 9223372036854775808.
    const Case cases[] = {
        {u"1.5", 1.5, {}},
        {u"1,5", 1.5, {}},
        {u"12,5", 12.5, {}},
        {u" -101.25 ", -101.25, {}},
        {u"+7", 7.0, 7},
        {u"-42", -42.0, -42},
        {u".25", 0.25, {}},
        {u"3.", 3.0, {}},
        {u"1e3", 1000.0, {}},
        {u"2,5E-2", 0.025, {}},
        {u"-0", 0.0, 0},
        {u"1e39", 1e39, {}},
        {u"", {}, {}},
        {u"   ", {}, {}},
        {u"1.5abc", {}, {}},
        {u"12abc", {}, {}},
        {u"abc", {}, {}},
        {u"nan", {}, {}},
        {u"inf", {}, {}},
        {u"-", {}, {}},
        {u".", {}, {}},
        {u"1e", {}, {}},
        {u"1,234.5", {}, {}},
        {u"1 000", {}, {}},
        {u"1e400", {}, {}},
        {u"0x10", {}, {}},
        {u"\u0661", {}, {}},  // an Arabic-Indic digit
        {u"9223372036854775807", 9223372036854775807.0, INT64_MAX},
        {u"9223372036854775808", 9223372036854775808.0, {}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const std::optional<double> number = ParseNumber(text);
        EXPECT_EQ(number, c.number) << text.toStdString();
        EXPECT_EQ(ParseWholeNumber(text), c.whole) << text.toStdString();
        // Negative zero compares equal to zero, so the comparison above would let it pass. The
        // sign bit is what shows that "-0" has to come out as plain zero.
        if (number)
            EXPECT_FALSE(std::signbit(*number) && *number == 0) << text.toStdString();
    }
}

TEST(Rounding, RoundToDecimalsAndRoundHalfUp)
{
    struct Dec {
        float value;
        int n;
        float expected;
    };
    // Halves go to the even digit here: 2.5 gives 2, 3.5 gives 4 and 0.125 gives 0.12. Decimal
    // counts outside 0 to 9 return 0, not the value. 3e30 with 9 decimals scales to 3e39, more
    // than a float can hold, and still has to come back unchanged.
    const Dec dec[] = {
        {1.2345f, 2, 1.23f}, {1.2355f, 3, 1.236f}, {2.5f, 0, 2.f},   {3.5f, 0, 4.f},   {-2.5f, 0, -2.f},
        {0.125f, 2, 0.12f},  {0.375f, 2, 0.38f},   {7.f, 9, 7.f},    {1.5f, 10, 0.f},  {1.5f, -1, 0.f},
        {3e30f, 9, 3e30f},   {-1234.567f, 1, -1234.6f},
    };
    for (const Dec& c : dec)
        EXPECT_EQ(RoundToDecimals(c.value, c.n), c.expected) << c.value << " / " << c.n;

    struct Half {
        float value, expected;
    };
    // Ties go toward positive infinity, so 2.5 gives 3 but -2.5 gives -2. Other values go to the
    // nearest whole number, as -1.51 does to -2.
    const Half half[] = {{2.5f, 3.f},   {-2.5f, -2.f}, {0.5f, 1.f},  {-0.5f, 0.f},
                         {1.49f, 1.f},  {-1.51f, -2.f}, {-1.49f, -1.f}, {4.f, 4.f}};
    for (const Half& c : half)
        EXPECT_EQ(RoundHalfUp(c.value), c.expected) << c.value;
}

TEST(WeekOfYear, WeeksStartOnSundayAndWeekOneHoldsNewYear)
{
    struct Case {
        uint16_t y, m, d, h;
        int week;
    };
    // The week is the zero-based day of the year plus the weekday of 1 January (Sunday 0), divided
    // by 7, plus 1. For 31 December 2000 that is (365 + 6) / 7 = 53, plus 1 = 54. An impossible
    // date gives 0, which no real date can.
    const Case cases[] = {
        {2022, 1, 1, 0, 1},    // Saturday 1 January
        {2022, 1, 2, 0, 2},    // the Sunday after
        {2022, 12, 31, 23, 53},
        {2023, 1, 1, 12, 1},   // Sunday 1 January
        {2023, 1, 7, 23, 1},
        {2023, 1, 8, 0, 2},
        {2023, 12, 31, 0, 53},
        {2000, 12, 31, 0, 54}, // leap year starting on Saturday
        {2024, 12, 31, 0, 53},
        {2025, 1, 1, 0, 1},
        {2024, 13, 1, 0, 0},   // not a date
        {2023, 2, 29, 0, 0},
    };
    for (const Case& c : cases) {
        // The weekday is not filled in, so it has to be worked out from the date.
        SYSTEMTIME t;
        t.wYear = c.y;
        t.wMonth = c.m;
        t.wDay = c.d;
        t.wHour = c.h;
        EXPECT_EQ(GetWeekOfYear(t), c.week) << c.y << '-' << c.m << '-' << c.d;
    }
}

TEST(ZeroRuns, DecodesWithinBothBuffers)
{
    struct Case {
        std::vector<uint8_t> in;
        size_t length;
        bool ok;
        std::vector<uint8_t> out;  // the decoded prefix
    };
    // A zero byte is followed by a count of zeros to write, and other bytes stand for themselves:
    // 7, 0, 3, 9 decodes to 7, 0, 0, 0, 9. The requested length ends the decoding, so leftover
    // input is no error, but input that runs out first is. What was decoded up to then stays in
    // the output.
    const Case cases[] = {
        {{7, 0, 3, 9}, 5, true, {7, 0, 0, 0, 9}},
        {{7, 0, 3, 9}, 3, true, {7, 0, 0}},      // stops inside a run
        {{7, 0, 3, 9}, 0, true, {}},
        {{5, 0, 0, 6}, 2, true, {5, 6}},         // a run of 0 writes nothing
        {{0, 255, 1}, 256, true, std::vector<uint8_t>(255, 0)},
        // truncated input: reported, nothing read or written beyond the buffers
        {{7, 0, 3, 9}, 6, false, {7, 0, 0, 0, 9}},
        {{7, 0}, 3, false, {7}},                 // count byte missing
        {{7, 0, 1}, 3, false, {7, 0}},
        {{}, 1, false, {}},
    };
    for (const Case& c : cases) {
        // Exact-size heap copies so the sanitizer sees any overrun; guards around the output.
        std::vector<uint8_t> in(c.in);
        // One guard byte sits on each side of the output. They are 0xAA and not 0 because a run
        // that overshoots writes zeros, which would be invisible on a zero guard.
        std::vector<uint8_t> buffer(c.length + 2, 0xAA);
        std::span<uint8_t> out(buffer.data() + 1, c.length);
        EXPECT_EQ(DecodeZeroRuns(in, out), c.ok) << c.in.size() << " / " << c.length;
        EXPECT_EQ(buffer.front(), 0xAA);
        EXPECT_EQ(buffer.back(), 0xAA);
        // Has to hold before the comparison below, which reads as many bytes from the output as
        // the expected prefix has.
        ASSERT_LE(c.out.size(), c.length);
        EXPECT_TRUE(std::equal(c.out.begin(), c.out.end(), out.begin())) << c.in.size() << " / " << c.length;
    }
}

TEST(FormatDateTime, DateAndShortTimeInTheGivenZoneAndLocale)
{
    struct Case {
        const char* zone;
        const char* locale;
        FILETIME utc;
        const char* text;
    };
    // 2014-03-05 07:07:30 UTC and 2014-07-01 23:30 UTC (summer time).
    const FILETIME march = (1394003250ull + uint64_t(kUnixEpochSeconds)) * kFileTimePerSecond;
    // Unix seconds are first moved to the FILETIME epoch and then scaled to its ticks; the epoch
    // constant is in seconds, so it has to be added before the multiplication.
    const FILETIME july = (1404257400ull + uint64_t(kUnixEpochSeconds)) * kFileTimePerSecond;
    // The zone can change the date as well as the hour: 23:30 UTC on 1 July is 1:30 on 2 July in
    // Berlin, at UTC+2, and 19:30 on 1 July in New York, at UTC-4. The locale changes the month
    // name and the clock style, but the order of month, day and year stays. Seconds are dropped.
    const Case cases[] = {
        {"UTC", "en_US", march, "Mar 05, 2014 7:07 AM"},
        {"Europe/Berlin", "en_US", march, "Mar 05, 2014 8:07 AM"},
        {"Europe/Berlin", "en_US", july, "Jul 02, 2014 1:30 AM"},
        {"America/New_York", "de_DE", july, "Juli 01, 2014 19:30"},
    };
    for (const Case& c : cases) {
        // The blank before AM/PM is the locale data's own (a narrow no-break space in newer data).
        QString text = FormatDateTime(c.utc, LocalTimeZone(QTimeZone(c.zone)), QLocale(QString::fromLatin1(c.locale)));
        text.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
        EXPECT_EQ(text.toStdString(), c.text) << c.zone << " " << c.locale;
    }
}
