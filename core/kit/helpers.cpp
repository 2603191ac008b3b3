#include "core/kit/helpers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include <QDate>

namespace kh {

namespace {

constexpr uint32_t Reflect(uint32_t v, int bits)
{
    uint32_t r = 0;
    for (int i = 0; i < bits; ++i, v >>= 1)
        r = (r << 1) | (v & 1u);
    return r;
}

// Each index reflected, shifted through the polynomial most-significant bit first, reflected back.
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = Reflect(i, 8) << 24;
        for (int k = 0; k < 8; ++k)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
        t[i] = Reflect(r, 32);
    }
    return t;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();
static_assert(kCrcTable[1] == 0x77073096u && kCrcTable[255] == 0x2D02EF8Du);

constexpr float kPow10f[10] = {1.f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f};

QString NonFiniteText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("nan");
    return v < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
}

// "%d" of the value truncated toward zero, for any finite magnitude: a float beyond 32 (or 64)
// bits still gets its exact digits instead of a wrapped integer.
std::string IntegerText(double v)
{
    v = std::trunc(v) + 0.0;  // no "-0"
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0);
    return std::string(buf, r.ptr);
}

// printf's "%0*d": zeros go between the sign and the digits, the sign counts in the width.
std::string ZeroPadded(std::string s, size_t width)
{
    const bool negative = !s.empty() && s[0] == '-';
    if (s.size() < width)
        s.insert(negative ? 1 : 0, width - s.size(), '0');
    return s;
}

void ReplaceSuffix(std::string& s, const char* suffix, const char* with)
{
    const size_t n = std::strlen(suffix);
    if (s.size() >= n && s.compare(s.size() - n, n, suffix) == 0)
        s.replace(s.size() - n, n, with);
}

} // namespace

void InitCrc32Table()
{
}

uint32_t ComputeCrc32(const void* bytes, size_t length)
{
    return ComputeCrc32(bytes, length, 0);
}

namespace {

// The register form of the CRC (not inverted) over `length` bytes, a byte at a time.
uint32_t CrcBytes(uint32_t crc, const uint8_t* p, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ kCrcTable[(crc ^ p[i]) & 0xFFu];
    return crc;
}

#if defined(__x86_64__) && defined(__GNUC__)
using V2 = long long __attribute__((vector_size(16)));

template <int Halves>
__attribute__((target("pclmul,sse4.1"))) inline V2 Clmul(V2 a, V2 b)
{
    return V2(__builtin_ia32_pclmulqdq128(a, b, Halves));
}

// x times the two powers of x in k (low and high halves), added: x moved along the message.
__attribute__((target("pclmul,sse4.1"))) inline V2 Fold(V2 x, V2 k) { return Clmul<0x00>(x, k) ^ Clmul<0x11>(x, k); }

// The same 16 bytes at a time with carry-less multiplication: the message is folded by the
// powers of x that move 64 or 16 bytes along, modulo the polynomial (bit-reflected 0x1DB710641),
// into 128 bits, then to 64 and to the 32-bit remainder by Barrett reduction. At least 64 bytes,
// a multiple of 16.
__attribute__((target("pclmul,sse4.1"))) uint32_t CrcFolded(uint32_t crc, const uint8_t* p, size_t length)
{
    auto load = [](const uint8_t* q) {
        V2 v;
        std::memcpy(&v, q, sizeof v);
        return v;
    };
    const V2 k1k2 = {0x154442bd4LL, 0x1c6e41596LL}, k3k4 = {0x1751997d0LL, 0x0ccaa009eLL};
    const V2 k5 = {0x163cd6124LL, 0}, poly = {0x1db710641LL, 0x1f7011641LL}, low32 = {0xFFFFFFFFLL, 0};
    V2 x1 = load(p) ^ V2{static_cast<long long>(crc), 0}, x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    p += 64;
    length -= 64;
    for (; length >= 64; p += 64, length -= 64) {
        x1 = Fold(x1, k1k2) ^ load(p);
        x2 = Fold(x2, k1k2) ^ load(p + 16);
        x3 = Fold(x3, k1k2) ^ load(p + 32);
        x4 = Fold(x4, k1k2) ^ load(p + 48);
    }
    x1 = Fold(x1, k3k4) ^ x2;
    x1 = Fold(x1, k3k4) ^ x3;
    x1 = Fold(x1, k3k4) ^ x4;
    for (; length >= 16; p += 16, length -= 16)
        x1 = Fold(x1, k3k4) ^ load(p);
    // 128 bits to 64: the low half times x^64 (k4) onto the high half.
    x1 = Clmul<0x10>(x1, k3k4) ^ V2{x1[1], 0};
    // 64 to 32 bits, then the Barrett reduction.
    using W = int __attribute__((vector_size(16)));
    const W w = W(x1);
    const V2 high = V2(W{w[1], w[2], w[3], 0});
    x1 = Clmul<0x00>(x1 & low32, k5) ^ high;
    V2 t = Clmul<0x10>(x1 & low32, poly);
    t = Clmul<0x00>(t & low32, poly);
    const W r = W(x1 ^ t);
    return uint32_t(r[1]);
}
#endif

} // namespace

uint32_t ComputeCrc32(const void* bytes, size_t length, uint32_t previous)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t crc = previous ^ 0xFFFFFFFFu;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool folds = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    if (folds && length >= 64) {
        const size_t whole = length & ~size_t(15);
        crc = CrcFolded(crc, p, whole);
        p += whole;
        length -= whole;
    }
#endif
    return CrcBytes(crc, p, length) ^ 0xFFFFFFFFu;
}

void FormatNumber(QString& out, float value, int decimals, bool blankZeroDecimals)
{
    decimals = std::clamp(decimals, 0, 9);
    if (!std::isfinite(value)) {
        out = NonFiniteText(value);
        return;
    }
    std::string s;
    if (decimals == 0) {
        if (value > 100'000'000.f)
            s = IntegerText(double(value) / 1'000'000.0) + 'M';
        else if (value > 1'000'000.f)
            s = IntegerText(double(value) / 1'000.0) + 'K';
        else
            s = IntegerText(value);
    } else {
        const float scaled = RoundHalfUp(value * kPow10f[decimals]);
        if (!std::isfinite(scaled)) {
            out = NonFiniteText(scaled);
            return;
        }
        s = ZeroPadded(IntegerText(scaled), size_t(decimals) + 1);
        s.insert(s.size() - size_t(decimals), 1, '.');
        if (blankZeroDecimals) {
            switch (decimals) {
            case 1: ReplaceSuffix(s, ".0", "   "); break;
            case 2: ReplaceSuffix(s, ".00", "    "); break;
            case 3: ReplaceSuffix(s, ".000", "      "); break;
            default: break;
            }
        }
        if (s.compare(0, 2, "-.") == 0)
            s.insert(1, 1, '0');
    }
    out = QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString FormatNumber(float value, int decimals, bool blankZeroDecimals)
{
    QString s;
    FormatNumber(s, value, decimals, blankZeroDecimals);
    return s;
}

void FormatDouble(QString& out, double value, int decimals)
{
    if (decimals < 0)
        decimals = 6;
    // Sign, up to 309 integer digits, the point and the decimals.
    std::string buf(size_t(decimals) + 320, '\0');
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
    out = QString::fromLatin1(buf.data(), qsizetype(r.ptr - buf.data()));
}

QString FormatDouble(double value, int decimals)
{
    QString s;
    FormatDouble(s, value, decimals);
    return s;
}

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

std::optional<double> ParseNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    // The C locale's form of the text, checked character by character: the conversion below
    // then reads all of it or fails.
    std::string s;
    s.reserve(size_t(t.size()));
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        s += char(t[i++].unicode());
    bool digits = false;
    for (; i < t.size() && IsDigit(t[i]); ++i, digits = true)
        s += char(t[i].unicode());
    if (i < t.size() && (t[i] == u'.' || t[i] == u',')) {
        s += '.';
        for (++i; i < t.size() && IsDigit(t[i]); ++i, digits = true)
            s += char(t[i].unicode());
    }
    if (!digits)
        return std::nullopt;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        s += 'e';
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            s += char(t[i++].unicode());
        const qsizetype first = i;
        for (; i < t.size() && IsDigit(t[i]); ++i)
            s += char(t[i].unicode());
        if (i == first)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    // from_chars takes no '+'.
    const size_t skip = s[0] == '+' ? 1 : 0;
    double v = 0;
    const auto r = std::from_chars(s.data() + skip, s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v + 0.0;  // no "-0"
}

std::optional<int64_t> ParseWholeNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    std::string s;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        s += char(t[i++].unicode());
    const qsizetype first = i;
    for (; i < t.size() && IsDigit(t[i]); ++i)
        s += char(t[i].unicode());
    if (i == first || i != t.size())
        return std::nullopt;
    const size_t skip = s[0] == '+' ? 1 : 0;
    int64_t v = 0;
    const auto r = std::from_chars(s.data() + skip, s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

QString FillFormat(const QString& format, std::initializer_list<QString> values)
{
    QString out;
    auto it = values.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        const bool holder = format[i] == u'%' && i + 1 < format.size() && (format[i + 1] == u's' || format[i + 1] == u'd');
        if (holder && it != values.end()) {
            out += *it++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

float RoundToDecimals(float value, int n)
{
    if (n < 0 || n > 9)
        return 0.f;
    const float scaled = value * kPow10f[n];
    if (!std::isfinite(scaled))  // already far beyond any fraction of 10^-n
        return value;
    return std::nearbyint(scaled) / kPow10f[n];
}

float RoundHalfUp(float x)
{
    const float f = std::floor(x);
    return x - f < 0.5f ? f : std::ceil(x);
}

int GetWeekOfYear(const SYSTEMTIME& t)
{
    const QDate date(t.wYear, t.wMonth, t.wDay);
    const QDate newYear(t.wYear, 1, 1);
    if (!date.isValid() || !newYear.isValid())
        return 0;
    const int d = date.dayOfYear() - 1;
    const int w = newYear.dayOfWeek() % 7;  // Qt: 1 = Monday .. 7 = Sunday
    return (d + w) / 7 + 1;
}

bool DecodeZeroRuns(std::span<const uint8_t> in, std::span<uint8_t> out)
{
    size_t i = 0, o = 0;
    while (o < out.size()) {
        if (i >= in.size())
            return false;
        const uint8_t b = in[i++];
        if (b) {
            out[o++] = b;
            continue;
        }
        if (i >= in.size())
            return false;
        const size_t run = std::min<size_t>(in[i++], out.size() - o);
        std::memset(out.data() + o, 0, run);
        o += run;
    }
    return true;
}

} // namespace kh
