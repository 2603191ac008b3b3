/*
 * Serves one client on its own thread: Run polls the socket, turns received bytes into frames,
 * answers requests and sends live prices on a timer. Output has two stages: m_out holds bytes
 * ready to send, and m_later holds what must wait behind the message copies of a login. While
 * m_later is not empty, answers line up in it and no price is produced, which keeps the order of
 * messages. A failure is recorded in m_dropReason, and a non-empty reason ends the session.
 * Requests other than login, ping, demo account and server list are ignored until a login is
 * accepted.
 */
#include "quoteserver/session.h"

#include "quoteserver/accounts.h"
#include "quoteserver/history.h"
#include "quoteserver/intraday.h"
#include "quoteserver/server.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kh::qs {

namespace {

// Payload sizes of the requests the client sends (the frame's N minus the type).
struct RequestSize {
    uint16_t type;
    uint32_t payload;
};
constexpr RequestSize kRequestSizes[] = {
    {1, 20}, {2, 36}, {10, 8}, {23, 44}, {24, 56}, {26, 908}, {34, 4}, {37, 44},
    {39, 8}, {52, 8}, {55, 64}, {58, 48}, {63, 40}, {64, 56}, {225, 68},
};

// A client that does not read may leave this much queued before prices are skipped.
constexpr size_t kMaxQueued = 8u << 20;
// Queued answers beyond this drop the client.
constexpr size_t kMaxAnswers = 64u << 20;
// Blast and the copies after a login keep the queue topped up to this much.
constexpr size_t kBlastLow = 256u << 10;

} // namespace

Session::Session(Server& server, int fd, int stopFd, uint32_t number)
    : m_server(server), m_fd(fd), m_stopFd(stopFd), m_number(number)
{
}

// The session owns m_fd; m_stopFd is shared with the listener and the other sessions and must stay
// open.
Session::~Session()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FILETIME Session::Now() const
{
    // T is moved from the 1970 start of Unix time to the 1601 start of FILETIME and scaled to 100
    // ns units. With a fixed clock each call gives the same value, so a moving quote time has to
    // come from EventTime.
    if (m_server.Opt().fixedTime)
        return FILETIME(*m_server.Opt().fixedTime + kUnixEpochSeconds) * kFileTimePerSecond;
    return FileTimeNow();
}

// Returns false so that a caller can fail and leave in one statement. Code that ignores the result
// is covered as well, since TakeFrames and Run test m_dropReason.
bool Session::Fail(std::string reason)
{
    m_dropReason = std::move(reason);
    return false;
}

// A frame may go straight to m_out only while m_later is empty; otherwise it would overtake the
// copies waiting there. Answers that have to wait are gathered in one block at the end of m_later,
// and a new block is opened when the last entry is a set of copies. m_laterBytes counts just those
// answers, so a large --after-login does not use up the limit.
void Session::Queue(const Bytes& frame)
{
    // Answers pile up only for a client that asks and never reads.
    if (Pending() + m_laterBytes > kMaxAnswers) {
        Fail("client does not read its answers");
        return;
    }
    if (m_later.empty()) {
        m_out.insert(m_out.end(), frame.begin(), frame.end());
        return;
    }
    if (!m_later.back().answers)
        m_later.push_back({{}, 1, true});
    m_later.back().bytes.insert(m_later.back().bytes.end(), frame.begin(), frame.end());
    m_laterBytes += frame.size();
}

// Stores the frame once with a counter, so 20000 copies cost the memory of one until Refill writes
// them out.
void Session::QueueCopies(Bytes frame, uint32_t count)
{
    if (count > 0)
        m_later.push_back({std::move(frame), count, false});
    Refill();
}

// Moves one copy or one answer block at a time until 256 KiB are waiting. The limit is tested
// before each append, so the last one may go past it. An answer block has a count of 1 and leaves
// the list at once, when its bytes also leave m_laterBytes.
void Session::Refill()
{
    while (!m_later.empty() && Pending() < kBlastLow) {
        Later& l = m_later.front();
        m_out.insert(m_out.end(), l.bytes.begin(), l.bytes.end());
        if (--l.copies > 0)
            continue;
        if (l.answers)
            m_laterBytes -= l.bytes.size();
        m_later.pop_front();
    }
}

// Sends until nothing is left or the socket is full, refilling from m_later on each turn. A full
// socket is no failure: the rest stays queued and true is returned. MSG_NOSIGNAL makes a closed
// peer show up as an error here instead of a SIGPIPE, which by default would end the whole server.
bool Session::Flush()
{
    for (;;) {
        if (m_outPos == m_out.size()) {
            m_out.clear();
            m_outPos = 0;
        }
        Refill();
        if (Pending() == 0)
            break;
        const ssize_t n = ::send(m_fd, m_out.data() + m_outPos, Pending(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            return Fail(std::string("send: ") + std::strerror(errno));
        }
        m_outPos += size_t(n);
    }
    if (m_outPos == m_out.size()) {
        m_out.clear();
        m_outPos = 0;
    } else if (m_outPos > (1u << 20) && m_outPos > m_out.size() / 2) {
        // Dropping the sent front means moving the rest, so it is done only past 1 MiB and when
        // the sent part is the larger one; the move then costs less than what was sent.
        m_out.erase(m_out.begin(), m_out.begin() + ptrdiff_t(m_outPos));
        m_outPos = 0;
    }
    return true;
}

bool Session::ReadInput()
{
    uint8_t buf[65536];
    for (;;) {
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n == 0)
            return Fail("closed by the client");
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            return Fail(std::string("recv: ") + std::strerror(errno));
        }
        m_in.insert(m_in.end(), buf, buf + n);
        // Frames are taken out after every receive, so the buffer never holds more than one
        // partial frame (at most 65537 bytes) plus one receive.
        if (!TakeFrames())
            return false;
        if (size_t(n) < sizeof buf)
            return true;
    }
}

// N is little-endian and counts the type but not itself, so a frame takes N + 2 bytes: a ping with
// N = 22 has 24, of which 20 are payload. An incomplete frame stays in m_in for the next receive.
// The payload spans point into m_in, so handled bytes are erased after the loop and no handler may
// change that buffer.
bool Session::TakeFrames()
{
    size_t pos = 0;
    while (m_in.size() - pos >= 2) {
        const uint16_t n = uint16_t(m_in[pos] | (m_in[pos + 1] << 8));
        if (n < 2)
            return Fail("frame length " + std::to_string(n));
        if (m_in.size() - pos < size_t(n) + 2)
            break;
        const uint16_t type = uint16_t(m_in[pos + 2] | (m_in[pos + 3] << 8));
        const std::span<const uint8_t> payload(m_in.data() + pos + 4, size_t(n) - 2);
        pos += size_t(n) + 2;
        if (!Handle(type, payload) || !m_dropReason.empty())
            return false;
    }
    m_in.erase(m_in.begin(), m_in.begin() + ptrdiff_t(pos));
    return true;
}

// Returns false only to drop the client. The length test comes before the login test, so a known
// request of the wrong size ends the session even before login; after it the handlers can read
// their fields without checking the size again.
bool Session::Handle(uint16_t type, std::span<const uint8_t> p)
{
    for (const RequestSize& r : kRequestSizes) {
        if (r.type == type && p.size() != r.payload)
            return Fail("request " + std::to_string(type) + " with N = " + std::to_string(p.size() + 2)
                        + ", expected " + std::to_string(r.payload + 2));
    }
    if (m_server.Opt().verbose)
        std::fprintf(stderr, "kh-quoteserver: client %u: request %u, N = %zu\n", m_number, type, p.size() + 2);
    RecordReader r(p.data(), p.size());
    auto text = [&r](size_t width) {
        char field[64] = {};
        r.Bytes(field, width);
        return std::string(field, strnlen(field, width));
    };
    switch (type) {
    case 1:
        // Answered at once: the client measures its latency with it.
        Queue(ServerTimeMessage(r.U64()));
        return true;
    case 55:
        OnLogin(p);
        return true;
    case 26:
        OnDemoAccount();
        return true;
    case 52:
        Queue(ServerListMessage(m_server.ServerList(), 0));
        return true;
    default:
        break;
    }
    if (!m_loggedIn)
        return true;  // everything else needs a login; ignored before it
    switch (type) {
    case 2:
        OnSubscribe(text(32));
        return true;
    case 10:
        OnExchangesRequest(r.I32());
        return true;
    case 23: {
        const int32_t period = r.I32();
        const uint32_t count = r.U32();
        OnHistoryRequest(period, count, text(32), 0);
        return true;
    }
    case 58: {
        const int32_t period = r.I32();
        r.Skip(4);
        // Read into a variable first: C++ does not fix the order in which function arguments are
        // evaluated, and both reads move the same reader.
        const std::string symbol = text(32);
        OnHistoryRequest(period, 2750, symbol, r.U32());
        return true;
    }
    case 24:
        OnHistoryNext(p.first(48), RecordReader(p.data() + 48, 4).U32());
        return true;
    case 34:
        OnSymbolsRequest();
        return true;
    case 225:
        OnUnsubscribe(cp::FromUtf16(cp::Ansi, r.WideField(32)));
        return true;
    case 63: {
        const std::string symbol = text(32);
        OnDayProfileRequest(symbol, r.U32());
        return true;
    }
    case 64: {
        const std::string symbol = text(32);
        const uint32_t period = r.U32();
        const uint32_t step = r.U32();
        const FILETIME last = r.U64();
        OnFootprintRequest(symbol, period, step, last, r.U32());
        return true;
    }
    case 39:
        OnNewsBodyRequest(r.U32());
        return true;
    case 37: {
        const uint32_t present = r.U32();
        const uint32_t crc = r.U32();
        OnUpdateRequest(present, crc, text(32));
        return true;
    }
    default:
        return true;  // 211 and the types this server does not serve are ignored
    }
}

void Session::OnLogin(std::span<const uint8_t> p)
{
    RecordReader r(p.data(), p.size());
    r.Skip(4);
    char login[16];
    r.Bytes(login, 16);
    const uint32_t digestLength = r.U32();
    Digest digest{};
    r.Bytes(digest.data(), digest.size());
    r.Skip(16);
    const uint32_t lastNewsId = r.U32();
    const std::string_view name(login, strnlen(login, sizeof login));
    if (!m_server.GetAccounts().Check(name, digestLength, digest)) {
        std::fprintf(stderr, "kh-quoteserver: client %u: login refused\n", m_number);
        Queue(LoginRefusedMessage(0));
        return;
    }
    const bool first = !m_loggedIn;
    m_loggedIn = true;
    Queue(LoginAcceptedMessage(m_server.Opt().flags));
    // These come right after message 16, and once copies are queued whatever follows in this
    // function waits behind them in m_later.
    for (const RepeatOption& r : m_server.Opt().afterLogin) {
        Frame f(r.type);
        f.W().Bytes(r.payload.data(), r.payload.size());
        QueueCopies(f.Finish(), r.count);
    }
    if (m_server.Opt().message6 && !m_message6Sent) {
        m_message6Sent = true;
        Frame f(6);
        static constexpr std::u16string_view kText = u"A new version of Kavel Halvora is available.\r\n"
                                                     u"This local quote server carries no update files.";
        f.W().WideField(kText, kText.size() + 1);  // NUL-terminated
        Queue(f.Finish());
    }
    // The terminal clears its system messages at every login: all of them again.
    for (const Bytes& m : m_server.SystemMessages())
        Queue(m);
    if (!m_manifestSent && !m_server.GetUpdates().Files().empty()) {
        m_manifestSent = true;
        for (const Bytes& m : ManifestMessages(m_server.GetUpdates().Files()))
            Queue(m);
    }
    for (const NewsItem* n : m_server.GetNews().After(lastNewsId))
        Queue(HeadlineMessage(*n));
    if (first && m_server.Opt().blast) {
        // The blast symbols are introduced before their first quote.
        const FILETIME now = Now();
        m_blastStart = now;
        for (uint32_t id = Catalogue::kFirstSymbolId; id < Catalogue::kFirstSymbolId + 8; ++id) {
            if (const Symbol* s = m_server.GetCatalogue().FindById(id)) {
                Queue(SymbolInfoMessage(*s, m_server.Model(), now));
                m_blast.push_back(std::make_unique<LiveSymbol>(*s, m_server.Model(), now));
            }
        }
    }
    // Placed last, so the request to log in again follows everything this login has queued. The
    // flag stops the next login from asking once more, which would loop.
    if (m_server.Opt().loginAgain && !m_loginAgainSent) {
        m_loginAgainSent = true;
        Queue(EmptyMessage(18));
    }
}

void Session::OnDemoAccount()
{
    const std::optional<Account> demo = m_server.GetAccounts().CreateDemo();
    if (!demo) {
        std::fprintf(stderr, "kh-quoteserver: client %u: no more demo accounts\n", m_number);
        return;
    }
    const Account& a = *demo;
    std::fprintf(stderr, "kh-quoteserver: client %u: demo account %s created\n", m_number, a.login.c_str());
    Frame f(33);
    PutText(f.W(), a.login, 20);
    PutText(f.W(), a.password, 32);
    Queue(f.Finish());
}

// Handles three cases: -5 gets nothing, the catalogue's own stamp gets message 15 alone, and any
// other stamp gets the whole list followed by message 11. With 23 exchanges the pages hold 10, 10
// and 3, and only the first carries the flag 1.
void Session::OnExchangesRequest(int32_t stamp)
{
    const Catalogue& c = m_server.GetCatalogue();
    if (stamp == -5)
        return;  // the second request of a fresh client: the list is on its way already
    if (uint32_t(stamp) == c.ExchangeStamp()) {
        // The client's exchanges are current; let it check its symbols.
        Frame f(15);
        f.W().U32(c.SymbolStampA()).U32(c.SymbolStampB());
        Queue(f.Finish());
        return;
    }
    const auto& ex = c.Exchanges();
    for (size_t first = 0; first < ex.size(); first += 10) {
        const size_t count = std::min<size_t>(10, ex.size() - first);
        Frame f(42);
        RecordWriter& w = f.W();
        w.U32(first == 0 ? 1 : 0).U32(uint32_t(count));
        for (size_t i = 0; i < 10; ++i) {
            if (i < count) {
                const Exchange& e = ex[first + i];
                w.U32(e.id);
                PutText(w, e.shortName, 32);
                PutText(w, e.name, 256);
            } else {
                w.Zeros(292);
            }
        }
        for (size_t i = 0; i < count; ++i) {
            w.U32(ex[first + i].parentId);
            PutText(w, ex[first + i].parentName, 32);
        }
        Queue(f.Finish());
    }
    Frame end(11);
    end.W().U32(c.ExchangeStamp());
    Queue(end.Finish());
    m_pageCursor = 0;
}

// Each call sends the page at m_pageCursor and moves the cursor on. A page of fewer than 100 ends
// the list with message 14: 250 symbols give 100, 100 and 50, and 200 give 100, 100 and an empty
// page, because a full page is never treated as the last. The size stays 8 + 100 * 384 + 100 * 24
// = 40808 bytes.
void Session::OnSymbolsRequest()
{
    const Catalogue& c = m_server.GetCatalogue();
    const auto& symbols = c.Symbols();
    const size_t first = std::min(m_pageCursor, symbols.size());
    const size_t count = std::min<size_t>(100, symbols.size() - first);
    Frame f(43);
    RecordWriter& w = f.W();
    w.U32(first == 0 ? 1 : 0).U32(uint32_t(count));
    for (size_t i = 0; i < 100; ++i) {
        if (i < count) {
            const Symbol& s = symbols[first + i];
            const auto record = s.Record();
            w.Bytes(record.data(), record.size()).U32(s.subscribed).Zeros(28);
        } else {
            w.Zeros(384);
        }
    }
    // All hundred code slots go out; an ISIN of 12 characters fills its field without a NUL.
    for (size_t i = 0; i < 100; ++i) {
        if (i < count) {
            const Symbol& s = symbols[first + i];
            char field[12];
            std::memset(field, 0, sizeof field);
            std::memcpy(field, s.isin.data(), std::min<size_t>(12, s.isin.size()));
            w.Bytes(field, 12);
            std::memset(field, 0, sizeof field);
            std::memcpy(field, s.wkn.data(), std::min<size_t>(12, s.wkn.size()));
            w.Bytes(field, 12);
        } else {
            w.Zeros(24);
        }
    }
    Queue(f.Finish());
    if (count == 100) {
        m_pageCursor = first + 100;
        return;
    }
    Frame end(14);
    end.W().U32(c.SymbolStampA()).U32(c.SymbolStampB());
    Queue(end.Finish());
    m_pageCursor = 0;
}

void Session::OnSubscribe(std::string_view code)
{
    const Symbol* s = m_server.GetCatalogue().FindByCode(code);
    if (!s)
        return;  // not offered: the client's symbol stays without information
    const FILETIME now = Now();
    // Message 5 goes before any price of the symbol.
    Queue(SymbolInfoMessage(*s, m_server.Model(), now));
    const bool tickerRecords = m_server.Opt().tickerRecords;
    // A repeated request gets fresh information but no second LiveSymbol, which would send prices
    // twice. The addresses can be compared because both point into the server's catalogue.
    for (const auto& live : m_live) {
        if (&live->Sym() == s) {
            if (tickerRecords)
                Queue(live->TickerRecord());
            return;
        }
    }
    auto& live = m_live.emplace_back(std::make_unique<LiveSymbol>(*s, m_server.Model(), now));
    if (tickerRecords) {
        live->StartMinutes(m_server.Model(), now);
        Queue(live->TickerRecord());
    }
}

void Session::OnUnsubscribe(std::string_view code)
{
    std::erase_if(m_live, [&](const auto& live) { return live->Sym().code == code; });
}

// Announces the bars without sending them: one message 29 per bucket with the time of its first
// bar and a CRC over the raw Bar bytes, so the client can see which buckets it lacks and ask for
// them with request 24. front() and back() are taken from the buckets, so Range must not return an
// empty one.
void Session::OnHistoryRequest(int32_t period, uint32_t count, std::string_view symbol, uint32_t source)
{
    auto head = [&](FILETIME t, uint32_t crc) {
        Frame f(29);
        // The name exactly as requested, also a full field without a NUL.
        const size_t n = std::min<size_t>(symbol.size(), 32);
        f.W().Bytes(symbol.data(), n).Zeros(32 - n);
        f.W().I32(period).U64(t).U32(crc).U32(source);
        return f.Finish();
    };
    if (const Symbol* s = m_server.GetCatalogue().FindByCode(symbol)) {
        const HistoryMaker maker(m_server.Model(), m_server.Opt().historyVariant);
        const auto buckets = maker.Range(*s, period, source, count, Now());
        if (m_server.Opt().historySnapshot && !buckets.empty()) {
            // The snapshot's count is every bar the blocks announce.
            size_t bars = 0;
            for (const auto& bucket : buckets)
                bars += bucket.bars.size();
            Queue(HistorySnapshotMessage(*s, period, uint32_t(bars), buckets.back().bars.back(), source));
        }
        for (const auto& bucket : buckets)
            Queue(head(bucket.bars.front().time,
                       Crc32(bucket.bars.data(), bucket.bars.size() * sizeof(Bar))));
    }
    // The closing block: without it the client's history never becomes active.
    Queue(head(0, 0));
}

void Session::OnHistoryNext(std::span<const uint8_t> head, uint32_t source)
{
    RecordReader r(head.data(), head.size());
    char field[32];
    r.Bytes(field, 32);
    const std::string symbol(field, strnlen(field, 32));
    const int32_t period = r.I32();
    const FILETIME t = r.U64();
    std::vector<Bar> bars;
    if (const Symbol* s = m_server.GetCatalogue().FindByCode(symbol)) {
        const HistoryMaker maker(m_server.Model(), m_server.Opt().historyVariant);
        bars = maker.BucketBars(*s, period, source, t, Now());
    }
    // Every request 24 is answered, with no bars when the bucket is unknown, so the
    // client's count of pending parts comes back to zero.
    Bytes coded = ZeroRunEncode(reinterpret_cast<const uint8_t*>(bars.data()), bars.size() * sizeof(Bar));
    constexpr size_t kFixed = 48 + 8;
    // The payload may have 65533 bytes, 56 of them fixed, which leaves 65477 for the coded bars.
    // The coded size is not known in advance, so the oldest bar is dropped and the rest coded
    // again until it fits; the count in the message is taken afterwards.
    while (kFixed + coded.size() > 65533 && !bars.empty()) {
        bars.erase(bars.begin());
        coded = ZeroRunEncode(reinterpret_cast<const uint8_t*>(bars.data()), bars.size() * sizeof(Bar));
    }
    Frame f(35);
    f.W().Bytes(head.data(), 32).I32(period).U64(t).U32(uint32_t(bars.size()));
    f.W().Bytes(coded.data(), coded.size()).U32(source).U32(0);
    Queue(f.Finish());
}

void Session::Log(const std::string& text) const
{
    if (m_server.Opt().verbose)
        std::fprintf(stderr, "kh-quoteserver: client %u: %s\n", m_number, text.c_str());
}

void Session::OnDayProfileRequest(std::string_view symbol, uint32_t stepBits)
{
    if (!m_server.Opt().intraday)
        return;
    const Symbol* s = m_server.GetCatalogue().FindByCode(symbol);
    if (!s)
        return;
    // The step arrives as the bits of a float. The reply is built from those same bits, not from
    // the converted number.
    const float step = std::bit_cast<float>(stepBits);
    const IntradayMaker maker(m_server.Model(), m_server.Opt().tickSpacing);
    const auto profile = IntradayMaker::Profile(maker.RecentTicks(*s, Now(), 1), step, kMaxIntradayLevels);
    if (!profile) {
        Log("no day profile of " + std::string(symbol) + " for step " + std::to_string(step));
        return;
    }
    Queue(DayProfileMessage(symbol, stepBits, *profile));
}

void Session::OnFootprintRequest(std::string_view symbol, uint32_t period, uint32_t stepBits, FILETIME lastBar,
                                 uint32_t filter)
{
    if (!m_server.Opt().intraday)
        return;
    if (m_server.Opt().noTickPermission) {
        Queue(EmptyMessage(82));
        return;
    }
    const Symbol* s = m_server.GetCatalogue().FindByCode(symbol);
    if (!s)
        return;
    const float step = std::bit_cast<float>(stepBits);
    const IntradayMaker maker(m_server.Model(), m_server.Opt().tickSpacing);
    auto bars = IntradayMaker::Bars(maker.RecentTicks(*s, Now(), 2), period, step, filter, kMaxIntradayLevels);
    if (!bars) {
        Log("no footprint bars of " + std::string(symbol) + " for step " + std::to_string(step));
        return;
    }
    // From the bar that holds the client's last bar on: the client replaces its bars from
    // the first one received.
    if (lastBar != 0) {
        // Finds the first bar that starts after lastBar and keeps the one before it. With bars at
        // 10:00, 10:05 and 10:10 and lastBar 10:07 the result starts at 10:05; with 09:58 nothing
        // is cut. The search needs the bars in ascending time order.
        auto after = std::upper_bound(bars->begin(), bars->end(), lastBar,
                                      [](FILETIME t, const FootprintBar& b) { return t < b.time; });
        if (after != bars->begin())
            bars->erase(bars->begin(), after - 1);
    }
    for (const Bytes& m : FootprintMessages(symbol, period, stepBits, filter, *bars))
        Queue(m);
}

void Session::OnNewsBodyRequest(uint32_t id)
{
    if (const NewsItem* n = m_server.GetNews().Find(id))
        Queue(NewsBodyMessage(*n));
    else
        Log("no news " + std::to_string(id));
}

void Session::OnUpdateRequest(uint32_t present, uint32_t crc, std::string_view name)
{
    const UpdateFile* f = m_server.GetUpdates().Find(name);
    if (!f) {
        Log("no update file " + std::string(name));
        return;
    }
    Queue(FilePartMessage(*f, present, crc, m_server.Opt().updatePartSize));
}

FILETIME Session::EventTime()
{
    const auto& o = m_server.Opt();
    if (!o.fixedTime)
        return FileTimeNow();
    // The fixed clock stands still, so the time is derived from the event count: at rate 4 the
    // third event lies 0.75 s after T. The rate must be above 0, which Tick has checked before it
    // calls this.
    return Now() + FILETIME(double(m_events) * double(kFileTimePerSecond) / o.rate);
}

// Produces the prices that are due and returns how many milliseconds poll may wait, or -1 for no
// limit when there is nothing to time. Resetting m_nextTick in that case makes the first price
// wait one full interval once there is a subscription again.
int Session::Tick()
{
    const double rate = m_server.Opt().rate;
    if (!m_loggedIn || rate <= 0 || m_live.empty()) {
        m_nextTick = {};
        return -1;
    }
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    const auto now = Clock::now();
    if (m_nextTick == Clock::time_point{})
        m_nextTick = now + interval;
    while (now >= m_nextTick) {
        ++m_events;
        // Prices wait behind the copies of a login, as answers do.
        if (Pending() < kMaxQueued && m_later.empty()) {
            const FILETIME t = EventTime();
            const bool tickerRecords = m_server.Opt().tickerRecords;
            for (const auto& live : m_live) {
                // The ticker gets the finished minute before the first price of the next.
                if (tickerRecords && live->EntersNewMinute(t))
                    Queue(live->TickerRecord());
                // NextEvent writes directly to m_out, past Queue; the test that m_later is empty
                // is what keeps prices from overtaking waiting answers.
                live->NextEvent(t, m_out);
            }
        }
        m_nextTick += interval;
        if (now - m_nextTick > std::chrono::seconds(1))
            m_nextTick = now + interval;  // far behind (a stalled client): no burst
    }
    // Rounded up, because a wait of 0.4 ms cut to 0 would make poll return at once over and over.
    // At high rates one wake-up handles several events: at 100000 the interval is 10 µs, so about
    // 100 per millisecond. Long waits are cut to 60 s and poll is simply called again.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_nextTick - now).count();
    return int(std::clamp<int64_t>(wait, 0, 60'000));
}

void Session::Blast()
{
    // The eight blast symbols in turn, full and packed quotes alternating, 1 ms apart.
    if (m_blast.empty())
        return;
    while (Pending() < kBlastLow * 2) {
        LiveSymbol& live = *m_blast[m_blastCount % m_blast.size()];
        // 10000 units of 100 ns are 1 ms. With eight symbols, count 9 is the second symbol, 9 ms
        // after the start, with the flag set.
        live.NextQuote(m_blastStart + m_blastCount * 10'000, m_blastCount % 2 == 1, m_out);
        ++m_blastCount;
    }
}

// The socket must be non-blocking, because Flush and ReadInput repeat their calls until the system
// reports that it would block. Tick runs before Flush, so that due prices are sent before the
// wait, and its result is the poll timeout. The loop ends on a drop reason or on the stop
// descriptor, and the latter logs nothing.
void Session::Run()
{
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    Queue(EmptyMessage(m_server.Opt().prompt));
    while (m_dropReason.empty()) {
        const bool blasting = !m_blast.empty();
        const int timeout = Tick();
        if (!Flush())
            break;
        // POLLOUT is requested just while there is something to send; an idle socket is nearly
        // always writable, and poll would return without pause.
        pollfd fds[2] = {{m_fd, short(POLLIN | (Pending() > 0 || !m_later.empty() || blasting ? POLLOUT : 0)), 0},
                         {m_stopFd, POLLIN, 0}};
        const int rc = ::poll(fds, 2, timeout);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            Fail(std::string("poll: ") + std::strerror(errno));
            break;
        }
        if (fds[1].revents)
            break;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (!ReadInput())
                break;
        }
        // Blast writes to m_out directly as well, so it waits until m_later is empty. It is called
        // below 256 KiB and fills to 512 KiB, so quotes are made in batches.
        if (blasting && Pending() < kBlastLow && m_later.empty())
            Blast();
        if (!Flush())
            break;
    }
    if (!m_dropReason.empty())
        std::fprintf(stderr, "kh-quoteserver: client %u: %s\n", m_number, m_dropReason.c_str());
}

} // namespace kh::qs
