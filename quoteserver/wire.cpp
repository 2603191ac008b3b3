/*
 * Builds outgoing frames in one pattern: a Frame starts with a blank length and the type, the
 * builder appends fields through W(), and Finish fills in the length and returns the bytes. Field
 * order and widths are the wire layout.
 */
#include "quoteserver/wire.h"

#include "quoteserver/options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kh::qs {

Bytes Frame::Finish()
{
    // The length leaves out its own two bytes: an 8-byte payload gives 10. Above 0xFFFF the u16
    // cast would cut it and the reader would lose the frame boundaries.
    const size_t n = m_w.Size() - 2;
    if (n < 2 || n > 0xFFFF) {
        std::fprintf(stderr, "kh-quoteserver: frame of %zu bytes\n", n);
        std::abort();
    }
    m_w.PatchU16(0, uint16_t(n));
    return m_w.Data();
}

void PutText(RecordWriter& w, std::string_view bytes, size_t width)
{
    // Keeps at least one NUL at the end; width must not be 0, or width - 1 wraps.
    const size_t n = std::min(bytes.size(), width - 1);
    w.Bytes(bytes.data(), n);
    w.Zeros(width - n);
}

Bytes EmptyMessage(uint16_t type)
{
    return Frame(type).Finish();
}

Bytes ServerTimeMessage(FILETIME echoed)
{
    Frame f(1);
    f.W().U64(echoed);
    return f.Finish();
}

Bytes LoginAcceptedMessage(uint32_t flags)
{
    Frame f(16);
    f.W().U32(flags);
    return f.Finish();
}

Bytes LoginRefusedMessage(uint32_t quiet)
{
    Frame f(17);
    f.W().U32(quiet);
    return f.Finish();
}

Bytes ServerListMessage(const std::vector<ServerEntry>& servers, uint32_t current)
{
    // Each entry takes 28 bytes, so 2340 servers fit and one more aborts in Finish.
    Frame f(52);
    f.W().U32(uint32_t(servers.size())).U32(current);
    for (const ServerEntry& s : servers) {
        PutText(f.W(), s.address, 24);
        f.W().U32(s.port);
    }
    return f.Finish();
}

Bytes QuoteMessage(uint32_t id, float bid, float ask, FILETIME t)
{
    Frame f(2);
    f.W().U32(id).F32(bid).F32(ask).U64(t);
    return f.Finish();
}

Bytes SystemMessageFrame(uint32_t number, std::string_view ansiText)
{
    Frame f(62);
    f.W().U32(number).U32(0);
    PutText(f.W(), ansiText, 4096);
    return f.Finish();
}

bool PackedQuoteFits(int64_t base, int64_t spread, uint32_t decimals)
{
    // 214748, 364 and 7 pack to 2147483647, the largest value that passes.
    return base >= 0 && spread >= 0 && spread <= 999 && decimals <= 9
        && base * 10000 + spread * 10 + decimals <= INT32_MAX;
}

Bytes PackedQuoteMessage(uint32_t id, uint32_t base, uint32_t spread, uint32_t decimals, uint32_t seconds)
{
    Frame f(60);
    // Decimal digits hold the fields: base 11050, spread 12, decimals 4 give 110500124. A spread
    // over 999 would spill into base.
    f.W().U32(id).U32(base * 10000u + spread * 10u + decimals).U32(seconds);
    return f.Finish();
}

} // namespace kh::qs
