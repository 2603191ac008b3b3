/*
 * Builds request frames as byte vectors and turns two kinds of received payload into records,
 * without touching a socket. An encoder opens its frame with Begin, appends the fields and closes
 * with Finish, so the order of the writer calls is the wire layout and must not be rearranged.
 * Nothing is kept between calls. UnpackQuote and UnpackTradeBatch go the other way, from payload
 * bytes to typed records.
 */
#include "core/feed/feedproto.h"

#include "platform/codepage.h"

#include <cstring>

namespace kh::feed {

namespace {

// Starts a frame: the length is patched in by Finish.
RecordWriter Begin(uint16_t type)
{
    RecordWriter w;
    w.U16(0).U16(type);
    return w;
}

Bytes Finish(RecordWriter& w)
{
    w.U32(0);  // every request ends with a zero word
    // Patched last so the closing zero word is counted; the length field itself is not. A symbols
    // request is 2 + 2 + 4 = 8 bytes and carries 6.
    w.PatchU16(0, uint16_t(w.Size() - 2));
    return w.Data();
}

// Goes through PutAnsiName so the field takes exactly `width` bytes and the fields behind it keep
// their offsets whatever the name's length.
void AnsiName(RecordWriter& w, const QString& name, size_t width)
{
    std::vector<uint8_t> field;
    PutAnsiName(field, name, width);
    w.Bytes(field.data(), field.size());
}

} // namespace

void PutAnsiName(std::vector<uint8_t>& out, const QString& name, size_t width)
{
    std::string bytes = cp::FromQString(cp::Ansi, name);
    // A name of `width` bytes or more fills the field and leaves no NUL, so a reader must stop at
    // the width too. The cap also keeps `width - n` below from wrapping.
    size_t n = std::min(bytes.size(), width);
    out.insert(out.end(), bytes.begin(), bytes.begin() + ptrdiff_t(n));
    out.insert(out.end(), width - n, 0);
}

Bytes EncodeTimeStamp(FILETIME now, uint32_t latencyMs)
{
    auto w = Begin(req::reqTimeStamp);
    w.U64(now).U32(0).U32(latencyMs);
    return Finish(w);
}

Bytes EncodeSubscribeSymbol(const QString& name)
{
    auto w = Begin(req::reqSubscribeSymbol);
    AnsiName(w, name, 32);
    return Finish(w);
}

Bytes EncodeExchangesRequest(int32_t stamp)
{
    auto w = Begin(req::reqExchanges);
    w.I32(stamp);
    return Finish(w);
}

Bytes EncodeHistoryRequest(uint32_t period, uint32_t barCount, const QString& symbol)
{
    auto w = Begin(req::reqHistory);
    w.U32(period).U32(barCount);
    AnsiName(w, symbol, 32);
    return Finish(w);
}

Bytes EncodeHistoryNext(std::span<const uint8_t, kHistoryHeadSize> head, uint32_t source)
{
    auto w = Begin(req::reqHistoryNext);
    w.Bytes(head.data(), head.size()).U32(source);
    return Finish(w);
}

Bytes EncodeRegistration(std::span<const uint8_t, kRegistrationFormSize> form)
{
    auto w = Begin(req::reqRegistration);
    w.Bytes(form.data(), form.size());
    return Finish(w);
}

Bytes EncodeSymbolsRequest()
{
    auto w = Begin(req::reqSymbols);
    return Finish(w);
}

Bytes EncodeUpdateRequest(uint32_t bytesPresent, uint32_t crc, const QString& fileName)
{
    auto w = Begin(req::reqUpdate);
    w.U32(bytesPresent).U32(crc);
    AnsiName(w, fileName, 32);
    return Finish(w);
}

Bytes EncodeNewsBodyRequest(uint32_t newsId)
{
    auto w = Begin(req::reqNewsBody);
    w.U32(newsId);
    return Finish(w);
}

Bytes EncodeServerListRequest(uint16_t languageId)
{
    auto w = Begin(req::reqServerList);
    w.U16(languageId).U16(0);
    // The zero fills the language id up to a 32-bit word ahead of the closing one.
    return Finish(w);
}

Bytes EncodeLogin(const sLoginInfo& login, uint32_t lastNewsId)
{
    auto w = Begin(req::reqLogin);
    w.U32(0).Raw(login).U32(lastNewsId);
    return Finish(w);
}

Bytes EncodeHistoryRequestEx(uint32_t period, const QString& symbol, uint32_t source)
{
    auto w = Begin(req::reqHistoryEx);
    w.U32(period).U32(0);
    AnsiName(w, symbol, 32);
    w.U32(source);
    return Finish(w);
}

Bytes EncodeRecorderSubscribe(const QString& symbol, float value)
{
    auto w = Begin(req::reqRecorderSubscribe);
    AnsiName(w, symbol, 32);
    w.F32(value);
    return Finish(w);
}

// The fields take 32 + 4 + 4 + 8 + 4 = 52 bytes; with the 4-byte head and the closing word the
// frame is 60 bytes and its length field says 58.
Bytes EncodeRecorderRequest(const QString& symbol, uint32_t a, float b, FILETIME lastPoint, uint32_t e)
{
    auto w = Begin(req::reqRecorderRequest);
    AnsiName(w, symbol, 32);
    w.U32(a).F32(b).U64(lastPoint).U32(e);
    return Finish(w);
}

// Sends the name as UTF-16, unlike EncodeSubscribeSymbol with its 32 single-byte ANSI characters,
// so the two must not share a helper.
Bytes EncodeUnsubscribeSymbol(const QString& name)
{
    auto w = Begin(req::reqUnsubscribeSymbol);
    // at most 31 characters and a terminating NUL
    w.WideField(std::u16string_view(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size())), 32);
    return Finish(w);
}

// Takes no size: the caller must already know that 12 bytes are there.
std::optional<sQuoteRecord> UnpackQuote(const uint8_t* payload)
{
    RecordReader r(payload, 12);
    sQuoteRecord q{};
    q.id = r.U32();
    const int32_t v = r.I32();
    const int32_t seconds = r.I32();
    // Tested before the digits are split, since `/` and `%` on a negative number would give
    // negative parts.
    if (v < 0)
        return std::nullopt;
    // The last decimal digit is the number of decimals, the three before it the spread, the rest
    // the bid. 123450254 gives decimals 4, offset 25 and base 12345: bid 1.2345, ask 1.2370.
    const int decimals = v % 10;
    const int32_t base = v / 10000;
    const int32_t offset = (v / 10) % 1000;
    double scale = 1.0;
    for (int i = 0; i < decimals; ++i)
        scale *= 10.0;
    q.bid = float(double(base) / scale);
    q.ask = float(double(base + offset) / scale);
    // Widened to 64 bits before adding and multiplying, as neither result fits 32 bits. Zero
    // seconds gives the packed epoch itself.
    q.time = FILETIME((int64_t(seconds) + kPackedQuoteEpochSeconds) * int64_t(kFileTimePerSecond));
    return q;
}

sTradeBatch UnpackTradeBatch(uint16_t type, const uint8_t* payload, size_t size)
{
    sTradeBatch batch;
    if (type < msg::msgTradeBatchFirst || type > msg::msgTradeBatchLast)
        return batch;
    // The range check above keeps this within 1..8, the size of the array. Type 73 means 3 trades:
    // 4 + 8 + 3 * 8 = 36 payload bytes.
    const size_t n = size_t(type - 70);
    static_assert(msg::msgTradeBatchLast - 70 <= std::tuple_size_v<decltype(batch.trades)>);
    RecordReader r(payload, size);
    const uint32_t id = r.U32();
    const FILETIME time = r.U64();
    // Checked for all trades at once, so a short payload gives an empty batch and not the first
    // few trades.
    if (!r.Has(n * 8))
        return batch;
    for (size_t i = 0; i < n; ++i) {
        sTradeRecord& t = batch.trades[i];
        t.id = id;
        t.price = r.F32();
        t.volume = r.U32();
        t.time = time;
    }
    batch.count = n;
    return batch;
}

} // namespace kh::feed
