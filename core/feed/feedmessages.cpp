/*
 * Turns raw payloads into typed records, keeping no state between calls. The caller must first
 * have compared the payload with the least size of its type, because fixed fields are read here
 * without a check. Counts and lengths that come from the payload itself are tested, and nullopt
 * tells the caller to drop the message. Raw data, history blocks, pages and news point into the
 * payload and live no longer than it does, while server lists and update manifests are copied out.
 */
#include "core/feed/feedmessages.h"

#include <cstring>

#include "core/feed/feedproto.h"
#include "platform/codepage.h"

namespace kh::feed {

namespace {

// A field may sit at any address, so it is copied out rather than read through a cast pointer. The
// bytes are taken in the machine's own order.
uint32_t U32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

float F32(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

QString Ansi(const uint8_t* p, size_t width)
{
    return cp::FieldToQString(cp::Ansi, reinterpret_cast<const char*>(p), width);
}

} // namespace

std::optional<sNoFields> DecodeNoFields(uint16_t, Payload) { return sNoFields{}; }
std::optional<sWord> DecodeWord(uint16_t, Payload p) { return sWord{U32(p.data())}; }
std::optional<sWordPair> DecodeWordPair(uint16_t, Payload p) { return sWordPair{U32(p.data()), U32(p.data() + 4)}; }
std::optional<sServerTime> DecodeServerTime(uint16_t, Payload p) { return sServerTime{RecordAt<FILETIME>(p.data())}; }
std::optional<sRaw> DecodeRaw(uint16_t, Payload p) { return sRaw{p.data(), p.size()}; }

// Reads UTF-16, low byte first, up to a zero unit or the end. An odd last byte is left alone: 5
// bytes give at most two characters.
std::optional<sUpdateText> DecodeUpdateText(uint16_t, Payload p)
{
    sUpdateText t;
    for (size_t i = 0; i + 1 < p.size(); i += 2) {
        const char16_t c = char16_t(p[i] | (p[i + 1] << 8));
        if (c == 0)
            break;
        t.text += QChar(c);
    }
    return t;
}

std::optional<sQuoteRecord> DecodeQuote(uint16_t, Payload p) { return RecordAt<sQuoteRecord>(p.data()); }
std::optional<sPackedQuote> DecodePackedQuote(uint16_t, Payload p) { return sPackedQuote{UnpackQuote(p.data())}; }
std::optional<sTradeRecord> DecodeTrade(uint16_t, Payload p) { return RecordAt<sTradeRecord>(p.data()); }

std::optional<sTradeBatch> DecodeTradeBatch(uint16_t type, Payload p)
{
    const sTradeBatch b = UnpackTradeBatch(type, p.data(), p.size());
    if (b.empty())
        return std::nullopt;
    return b;
}

std::optional<sTotalRecord> DecodeTotal(uint16_t, Payload p) { return RecordAt<sTotalRecord>(p.data()); }
std::optional<sStockPrice> DecodeStockPrice(uint16_t, Payload p) { return sStockPrice{U32(p.data()), F32(p.data() + 4)}; }

std::optional<sHistorySnapshot> DecodeHistorySnapshot(uint16_t, Payload p)
{
    // With the 424-byte info record the names lie at 424 and 440 and the source at 456, so 460
    // bytes are needed, as the row demands.
    return sHistorySnapshot{p.data(), Ansi(p.data() + kHistoryInfoSize, 16), Ansi(p.data() + kHistoryInfoSize + 16, 16),
                            U32(p.data() + kHistoryInfoSize + 32)};
}

std::optional<sHistoryBlock> DecodeHistoryBlock(uint16_t, Payload p)
{
    return sHistoryBlock{p.data(), p.size(), U32(p.data() + kHistoryHeadSize)};
}

std::optional<sDemoAccount> DecodeDemoAccount(uint16_t, Payload p) { return RecordAt<sDemoAccount>(p.data()); }
std::optional<sNewsHeadline> DecodeNewsHeadline(uint16_t, Payload p) { return sNewsHeadline{U32(p.data()), p.data()}; }

std::optional<sExchangePage> DecodeExchangePage(uint16_t, Payload p)
{
    const uint64_t count = U32(p.data() + 4);
    if (count > kExchangeSlots || p.size() < 8 + kExchangeSlots * kExchangeRecordSize + count * kExchangeGroupSize)
        return std::nullopt;
    return sExchangePage{U32(p.data()), uint32_t(count), p.data() + 8, p.data() + 8 + kExchangeSlots * kExchangeRecordSize};
}

std::optional<sSymbolPage> DecodeSymbolPage(uint16_t, Payload p)
{
    // The entries take all 100 slots even when fewer are used; the codes take just count. The
    // codes therefore begin at 8 + 100 * 384 = 38408, and a page of 3 needs 38408 + 3 * 24 = 38480
    // bytes. Exchange pages are laid out alike.
    const uint64_t count = U32(p.data() + 4);
    if (count > kSymbolPageSlots || p.size() < 8 + kSymbolPageSlots * kSymbolPageEntrySize + count * kSymbolCodeSize)
        return std::nullopt;
    return sSymbolPage{U32(p.data()), uint32_t(count), p.data() + 8, p.data() + 8 + kSymbolPageSlots * kSymbolPageEntrySize};
}

std::optional<sNewsBody> DecodeNewsBody(uint16_t, Payload p)
{
    // The row's least payload of 8 keeps the subtraction below from wrapping.
    const uint32_t size = U32(p.data() + 4);
    if (uint64_t(size) > p.size() - 8)
        return std::nullopt;
    return sNewsBody{U32(p.data()), size, p.data() + 8};
}

std::optional<sServerList> DecodeServerList(uint16_t, Payload p)
{
    // Sixty-four bits keep the product from wrapping, and the check comes before the vector is
    // made, so a huge count reserves no memory.
    const uint64_t count = U32(p.data());
    if (count * sizeof(sServerRecord) > p.size() - 8)
        return std::nullopt;
    sServerList list{U32(p.data() + 4), std::vector<sServerRecord>(count)};
    if (count > 0)
        std::memcpy(list.servers.data(), p.data() + 8, count * sizeof(sServerRecord));
    return list;
}

std::optional<sUpdateManifest> DecodeUpdateManifest(uint16_t, Payload p)
{
    const uint64_t count = U32(p.data());
    if (count * sizeof(sUpdateFileRecord) > p.size() - 4)
        return std::nullopt;
    sUpdateManifest m{std::vector<sUpdateFileRecord>(count)};
    if (count > 0)
        std::memcpy(m.files.data(), p.data() + 4, count * sizeof(sUpdateFileRecord));
    return m;
}

std::optional<sUpdatePart> DecodeUpdatePart(uint16_t, Payload p)
{
    const sUpdatePartHead head = RecordAt<sUpdatePartHead>(p.data());
    if (uint64_t(head.length) > p.size() - sizeof head)
        return std::nullopt;
    return sUpdatePart{head, p.data() + sizeof head};
}

std::optional<sTickerRecord> DecodeTickerRecord(uint16_t, Payload p) { return sTickerRecord{U32(p.data()), p.data() + 4}; }

std::optional<sDayProfile> DecodeDayProfile(uint16_t, Payload p)
{
    return sDayProfile{Ansi(p.data(), 32), F32(p.data() + 32), {p.data(), p.size()}};
}

std::optional<sRecorderData> DecodeRecorderData(uint16_t, Payload p)
{
    // Bytes 40 to 47 are not read here; they reach the host inside the whole payload.
    return sRecorderData{Ansi(p.data(), 32), U32(p.data() + 32), F32(p.data() + 36), U32(p.data() + 48), {p.data(), p.size()}};
}

} // namespace kh::feed
