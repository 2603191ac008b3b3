// The feed protocol without a socket: request bytes, packed quotes, trade batches and the size
// check that guards every handler.

#include "core/feed/feedproto.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <cstring>

using namespace kh;

namespace {

// Two lower-case digits per byte, high nibble first, so 0xAB becomes "ab". Expected strings have
// to be written in lower case too, because the comparison is on text.
std::string Hex(const std::vector<uint8_t>& b)
{
    static const char* d = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

// Takes a count of bytes, not digits: Zeros(60) gives 120 characters.
std::string Zeros(size_t bytes)
{
    return std::string(bytes * 2, '0');
}

// A name field as hex: the ASCII bytes, NUL-padded to `width`.
std::string Name(const char* ascii, size_t width)
{
    // The terminating NUL is left out of the copy, and resize then pads with zeros. It would also
    // cut a name longer than the field, so this helper can't show how an over-long name is
    // encoded.
    std::vector<uint8_t> b(ascii, ascii + std::strlen(ascii));
    b.resize(width, 0);
    return Hex(b);
}

// Rising byte values make a shifted or reordered copy show up in the comparison. The cast wraps
// after 255, so the 904-byte form repeats every 256 bytes. Its start of 7 keeps it different from
// the 48-byte head.
std::vector<uint8_t> Pattern(size_t n, uint8_t start = 0)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(start + i);
    return b;
}

FILETIME Utc(int y, int mo, int d, int h, int mi, int s)
{
    return FileTimeFromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()));
}

} // namespace

TEST(FeedRequests, EncodeGoldenBytes)
{
    // Value initialisation zeroes the fields, so the name is NUL-padded after "demo" without
    // further work.
    sLoginInfo login{};
    std::memcpy(login.login, "demo", 4);
    login.digestLength = 16;
    std::memset(login.digest, 0x11, 16);
    login.reserved[0] = 0xAB;  // stored reserved bytes travel as they are
    // The expected bytes are the first 52 bytes of the struct's own memory, so this case ties the
    // wire layout to the struct's layout. Moving a field would change both sides alike and go
    // unnoticed here.
    std::vector<uint8_t> loginBytes(reinterpret_cast<uint8_t*>(&login), reinterpret_cast<uint8_t*>(&login) + 52);

    const auto head = Pattern(48);
    const auto form = Pattern(904, 7);
    // Eight different bytes make the byte order visible: the value has to appear in the message as
    // 0807060504030201, lowest byte first.
    const FILETIME ft = 0x0102030405060708ull;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string hex;
    };
    // Each expected string is a 16-bit length, a 16-bit type, the fields in little-endian order
    // and four zero bytes. For the subscribe request the length is 2 + 32 + 4 = 38, written
    // "2600". Negative numbers are in two's complement, so -2 reads "feffffff", and floats are
    // their IEEE bits, so 0.25 (0x3e800000) reads "0000803e".
    const Case cases[] = {
        {"1 time stamp", feed::EncodeTimeStamp(ft, 40),
         "1600" "0100" "0807060504030201" "00000000" "28000000" "00000000"},
        {"2 subscribe", feed::EncodeSubscribeSymbol(QStringLiteral("EURUSD")),
         "2600" "0200" + Name("EURUSD", 32) + "00000000"},
        {"10 exchanges, reload", feed::EncodeExchangesRequest(-2), "0a00" "0a00" "feffffff" "00000000"},
        {"23 history", feed::EncodeHistoryRequest(1440, 2750, QStringLiteral("EURUSD")),
         "2e00" "1700" "a0050000" "be0a0000" + Name("EURUSD", 32) + "00000000"},
        {"24 history next", feed::EncodeHistoryNext(std::span<const uint8_t, 48>(head.data(), 48), 3),
         "3a00" "1800" + Hex(head) + "03000000" "00000000"},
        {"26 registration", feed::EncodeRegistration(std::span<const uint8_t, 904>(form.data(), 904)),
         "8e03" "1a00" + Hex(form) + "00000000"},
        {"34 symbols", feed::EncodeSymbolsRequest(), "0600" "2200" "00000000"},
        {"37 update", feed::EncodeUpdateRequest(8192, 0xDEADBEEF, QStringLiteral("Kavel.exe")),
         "2e00" "2500" "00200000" "efbeadde" + Name("Kavel.exe", 32) + "00000000"},
        {"39 news body", feed::EncodeNewsBodyRequest(77), "0a00" "2700" "4d000000" "00000000"},
        {"52 server list", feed::EncodeServerListRequest(0x0409), "0a00" "3400" "0904" "0000" "00000000"},
        {"55 login", feed::EncodeLogin(login, 12), "4200" "3700" "00000000" + Hex(loginBytes) + "0c000000" "00000000"},
        {"58 history ex", feed::EncodeHistoryRequestEx(60, QStringLiteral("ES"), 2),
         "3200" "3a00" "3c000000" "00000000" + Name("ES", 32) + "02000000" "00000000"},
        {"63 recorder subscribe", feed::EncodeRecorderSubscribe(QStringLiteral("ES"), 0.25f),
         "2a00" "3f00" + Name("ES", 32) + "0000803e" "00000000"},
        {"64 recorder request", feed::EncodeRecorderRequest(QStringLiteral("ES"), 5, 0.5f, ft, 100),
         "3a00" "4000" + Name("ES", 32) + "05000000" "0000003f" "0807060504030201" "64000000" "00000000"},
        {"225 unsubscribe", feed::EncodeUnsubscribeSymbol(QString::fromUtf16(u"\u00C4B")),
         "4600" "e100" "c400" "4200" + Zeros(60) + "00000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(c.bytes), c.hex) << c.what;
        // The length word counts everything after itself.
        ASSERT_GE(c.bytes.size(), 4u) << c.what;
        // The length word is put together from its two bytes, low byte first, and leaves out its
        // own two bytes. The size assertion before it keeps these index reads inside the vector.
        EXPECT_EQ(size_t(c.bytes[0] | (c.bytes[1] << 8)), c.bytes.size() - 2) << c.what;
    }
}

TEST(FeedRequests, NamesAreCutToTheirFields)
{
    // Single-byte names: ANSI, cut at 32 bytes with no room kept for a NUL.
    const QString longName = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // The 40 bytes are 4 of header, 32 of name and 4 of trailing zeros. The name therefore starts
    // at index 4, and the size has to be asserted before 32 bytes are read from there.
    auto sub = feed::EncodeSubscribeSymbol(longName);
    ASSERT_EQ(sub.size(), 40u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sub[4]), 32), longName.left(32).toStdString());

    auto accented = feed::EncodeSubscribeSymbol(QString::fromUtf16(u"\u00E9\u4E2D"));
    EXPECT_EQ(accented[4], 0xE9);  // é in the ANSI code page
    EXPECT_EQ(accented[5], '?');   // a character it lacks
    EXPECT_EQ(accented[6], 0);

    // Wide names: at most 31 characters and a terminating NUL.
    auto unsub = feed::EncodeUnsubscribeSymbol(longName);
    ASSERT_EQ(unsub.size(), 72u);
    // Each character takes two bytes after the 4-byte header, so character 31 sits at offset 64.
    // After 26 letters and the digits 0 to 3, it is '4'. The 32nd slot, at offset 66, has to stay
    // zero although the name is longer.
    EXPECT_EQ(unsub[4 + 30 * 2], '4');  // the 31st character
    EXPECT_EQ(unsub[4 + 31 * 2], 0);
    EXPECT_EQ(unsub[4 + 31 * 2 + 1], 0);
}

TEST(FeedUnpack, PackedQuotes)
{
    struct Case {
        int32_t packed;
        int32_t seconds;
        float bid, ask;
        FILETIME time;
    };
    // The packed number holds, from the right, one digit of decimals, three digits of spread and
    // then the bid. 123456782 splits into 12345, 678 and 2: the bid is 12345 / 100 = 123.45 and
    // the ask (12345 + 678) / 100 = 130.23. Seconds are signed and count from midnight UTC on 25
    // September 2005, so -1 falls on the evening before.
    const Case cases[] = {
        {123456782, 0, 123.45f, 130.23f, Utc(2005, 9, 25, 0, 0, 0)},
        {0, 86400, 0.0f, 0.0f, Utc(2005, 9, 26, 0, 0, 0)},
        {10009, -1, 1e-9f, 1e-9f, Utc(2005, 9, 24, 23, 59, 59)},                  // 9 decimals
        {123459990, 3600, 12345.0f, 13344.0f, Utc(2005, 9, 25, 1, 0, 0)},          // spread 999, 0 decimals
        {2147483647, 0, float(214748 / 1e7), float((214748 + 364) / 1e7), Utc(2005, 9, 25, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        // A record is 12 bytes: id at 0, packed prices at 4, seconds at 8. memcpy avoids any
        // demand on the buffer's alignment.
        uint8_t p[12];
        const uint32_t id = 42;
        std::memcpy(p, &id, 4);
        std::memcpy(p + 4, &c.packed, 4);
        std::memcpy(p + 8, &c.seconds, 4);
        auto q = feed::UnpackQuote(p);
        // The result is an optional, so it has to be asserted before the dereferences below.
        ASSERT_TRUE(q) << c.packed;
        EXPECT_EQ(q->id, 42u);
        EXPECT_FLOAT_EQ(q->bid, c.bid) << c.packed;
        EXPECT_FLOAT_EQ(q->ask, c.ask) << c.packed;
        EXPECT_EQ(uint64_t{q->time}, c.time) << c.packed;
    }
    // Just the packed word is negative; id and seconds stay zero, so the refusal can come from
    // nothing else.
    uint8_t negative[12] = {};
    const int32_t v = -123456782;
    std::memcpy(negative + 4, &v, 4);
    EXPECT_FALSE(feed::UnpackQuote(negative)) << "a negative packed value is no quote";
}

TEST(FeedUnpack, TradeBatchSharesIdAndTime)
{
    RecordWriter w;
    // The id and time are written once, in 12 bytes, and four 8-byte pairs of price and volume
    // follow, 44 bytes in all. The unpacker has to copy the shared head into each trade.
    w.U32(7).U64(0x1122334455667788ull);
    for (uint32_t i = 0; i < 4; ++i)
        w.F32(1.5f + float(i)).U32(100 + i + (i == 2 ? kTradeSideFlag : 0));
    const feed::sTradeBatch trades = feed::UnpackTradeBatch(74, w.Data().data(), w.Size());
    ASSERT_EQ(trades.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(trades[i].id, 7u);
        EXPECT_EQ(uint64_t{trades[i].time}, 0x1122334455667788ull);
        EXPECT_FLOAT_EQ(trades[i].price, 1.5f + float(i));
    }
    // The side flag travels inside the volume word and is not stripped by unpacking, so code that
    // wants the bare volume has to mask it. The third trade carries 100 + 2 with the flag set.
    EXPECT_EQ(trades[2].volume, 102u | kTradeSideFlag);
    // A batch shorter than its type's count of trades yields nothing.
    EXPECT_TRUE(feed::UnpackTradeBatch(75, w.Data().data(), w.Size()).empty());
}

TEST(FeedUnpack, PayloadFitsItsType)
{
    // Payload builder: a u32 at offset 0 and one at offset 4, padded to `size`.
    auto payload = [](size_t size, uint32_t w0, uint32_t w1) {
        // The buffer has at least 8 bytes so that both words can be written even when the case
        // states a smaller payload, such as 3 bytes for type 16.
        std::vector<uint8_t> b(std::max<size_t>(size, 8));
        std::memcpy(b.data(), &w0, 4);
        std::memcpy(b.data() + 4, &w1, 4);
        return b;
    };
    struct Case {
        uint16_t type;
        size_t size;
        uint32_t w0, w1;
        bool fits;
    };
    // Plain rows put the smallest accepted size beside one that is a byte short. In the counted
    // types the count comes from w1 for 42 and 43 and from w0 for 52, and a count above the slot
    // limit fails even when the bytes are there. For 49, 18 bytes hold the two words and 10 more,
    // so a stated 10 fits and 11 doesn't. 0xFFFFFFFF must fail too, though adding 8 to it in 32
    // bits would wrap to 7.
    const Case cases[] = {
        {1, 8, 0, 0, true},       {1, 7, 0, 0, false},
        {2, 20, 0, 0, true},      {2, 19, 0, 0, false},
        {5, 1216, 0, 0, true},    {5, 1215, 0, 0, false},
        {16, 4, 0, 0, true},      {16, 3, 0, 0, false},
        {24, 460, 0, 0, true},    {24, 459, 0, 0, false},
        {29, 52, 0, 0, true},     {29, 51, 0, 0, false},
        {35, 56, 0, 0, true},     {35, 55, 0, 0, false},
        {37, 296, 0, 0, true},    {37, 295, 0, 0, false},
        // 42: ten exchange slots always, then one 36-byte group record per counted exchange
        {42, 2928 + 3 * 36, 1, 3, true},
        {42, 2928 + 3 * 36 - 1, 1, 3, false},
        {42, 2928 + 11 * 36, 1, 11, false},  // more than ten
        // 43: a hundred entry slots always, then one code slot per counted entry
        {43, 40808, 1, 100, true},
        {43, 38408 + 5 * 24, 1, 5, true},
        {43, 38408 + 5 * 24 - 1, 1, 5, false},
        {43, 40808 + 24, 1, 101, false},
        // 49: the stated size must lie within the payload
        {49, 18, 9, 10, true},    {49, 18, 9, 11, false},  {49, 18, 9, 0xFFFFFFFF, false},
        // 52: count records of 28 bytes after the two words
        {52, 8 + 56, 2, 1, true}, {52, 8 + 55, 2, 1, false}, {52, 64, 0xFFFFFFFF, 0, false},
        {60, 12, 0, 0, true},     {60, 11, 0, 0, false},
        {62, 4104, 0, 0, true},   {62, 4103, 0, 0, false},
        {63, 5764, 0, 0, true},   {63, 5763, 0, 0, false},
        {71, 20, 0, 0, true},     {71, 19, 0, 0, false},
        {78, 76, 0, 0, true},     {78, 75, 0, 0, false},
        {84, 100, 0, 0, true},    {84, 99, 0, 0, false},
        {85, 72, 0, 0, true},     {85, 71, 0, 0, false},
        {100, 20, 0, 0, true},    {101, 19, 0, 0, false},
        {4, 0, 0, 0, true},       {3, 0, 0, 0, true},  // nothing to read; unknown types pass
    };
    for (const Case& c : cases) {
        auto b = payload(c.size, c.w0, c.w1);
        // The stated size is passed rather than b.size(), which may be larger because of the
        // 8-byte minimum.
        EXPECT_EQ(feed::PayloadFits(c.type, b.data(), c.size), c.fits) << "type " << c.type << " size " << c.size;
    }
}
