// The dispatcher of the data feed: one table joins each message type to its least payload, its
// decoder (feedmessages) and its handler. The reader thread hands history blocks on at once;
// everything else waits in the inbox for the UI thread.

#include "core/feed/datafeed.h"

#include "core/feed/feedmessages.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "resources/resources.h"

#include <cstdlib>
#include <cstring>

namespace kh::feed {

namespace {

// Neither 0 (success) nor 1 (a normal close ends with 1): a crash must be told apart.
constexpr int kCrashExitCode = 2;

// One row of the table. Both functions are plain pointers, so rows with different record types
// share one array. A row left at its defaults has a null run, which is how Find tells a type
// without a route.
struct sRoute {
    uint16_t type = 0;
    size_t minSize = 0;
    bool onReader = false;  // handled on the reader thread, never posted
    bool (*fits)(uint16_t type, Payload p) = nullptr;
    bool (*run)(sDispatch& d) = nullptr;  // false: the payload did not decode
};

} // namespace

// One message being dispatched, and the handlers of the table. A friend of the feed: the
// handlers of the messages the feed keeps itself reach its private parts.
struct sDispatch {
    CDataFeed& feed;
    IFeedHost& host;
    uint16_t type;
    // What follows the two type bytes. It points into the caller's buffer, so anything posted for
    // later must copy what it needs.
    Payload raw;

    // The feed's event for subscribers: p1 is the payload's address, p2 the size given.
    void Notify(uint32_t lo, uint32_t hi, size_t size) { feed.Notify(lo, hi, uintptr_t(raw.data()), size); }

    static void ServerTime(sDispatch& d, const sServerTime&) { d.feed.OnServerTime(d.raw.data(), FileTimeNow()); }
    static void Quote(sDispatch& d, const sQuoteRecord& q)
    {
        d.host.OnQuote(q);
        d.Notify(0, ev::evFeedQuote, sizeof q);
    }
    static void PackedQuote(sDispatch& d, const sPackedQuote& q)
    {
        if (q.quote)
            d.host.OnQuote(*q.quote);
    }
    static void LoginPrompt(sDispatch& d, const sNoFields&)
    {
        d.feed.GuardedLogin(QStringLiteral("Kavel crashed. Sorry for inconvenience #1.\nPlease, restart Kavel."),
                            QStringLiteral("Kavel error"));
    }
    static void LoginPromptAlt(sDispatch& d, const sNoFields&)
    {
        d.feed.GuardedLogin(QStringLiteral("Corvane crashed. Sorry for inconvenience #2.\nPlease, restart Corvane."),
                            QStringLiteral("Corvane error"));
    }
    static void LoginAgain(sDispatch& d, const sNoFields&) { d.feed.Login(); }
    static void LoginRefused(sDispatch& d, const sWord& w) { d.feed.OnLoginRefused(w.value); }
    static void LoginAccepted(sDispatch& d, const sWord& w)
    {
        d.host.OnLoginAccepted(w.value);
        d.Notify(ev::evLoggedIn, 0, 0);
        d.feed.ShowToastLater(res::String(res::IDS_TOAST_AUTHORIZED),
                              res::String(res::IDS_TOAST_SERVER) + d.feed.ServerAddress());
    }
    static void DemoAccount(sDispatch& d, const sDemoAccount&) { d.feed.m_login.OnDemoAccountCreated(d.raw); }
    // The event gives the fixed record size, not r.size: the row sets a lower bound, so the
    // payload may be longer than the record.
    static void SymbolInfo(sDispatch& d, const sRaw& r)
    {
        d.host.SetSymbolInfo(r.data);
        d.Notify(0, ev::evFeedSymbolRecord, kSymbolInfoSize);
    }
    static void UpdateInfo(sDispatch& d, const sUpdateText& t) { d.feed.OnUpdateInfo(t.text); }
    static void UpdateFilePart(sDispatch& d, const sUpdatePart& p) { d.host.OnUpdateFilePart(p.head, p.data); }
    static void UpdateManifest(sDispatch& d, const sUpdateManifest& m)
    {
        d.host.OnUpdateManifest(uint32_t(m.files.size()), m.files.data());
    }
    static void Trade(sDispatch& d, const sTradeRecord& t)
    {
        d.host.OnTrade(t, true);
        d.Notify(0, ev::evFeedTrade, sizeof t);
    }
    static void TradeBatch(sDispatch& d, const sTradeBatch& b)
    {
        // Just the final trade carries true: a batch of three gives false, false, true. The
        // decoder refuses an empty batch, so that closing call does come.
        for (size_t i = 0; i < b.size(); ++i)
            d.host.OnTrade(b[i], i + 1 == b.size());
    }
    static void ExchangesEnd(sDispatch& d, const sWord& w) { d.host.OnExchangesStamp(w.value); }
    static void SymbolsEnd(sDispatch& d, const sWordPair& w) { d.host.OnSymbolListComplete(w.a, w.b); }
    static void SymbolsStamp(sDispatch& d, const sWordPair& w) { d.host.OnSymbolListStamp(w.a, w.b); }
    static void HistorySnapshot(sDispatch& d, const sHistorySnapshot& s)
    {
        d.host.OnHistorySnapshot(s.info, s.text1, s.text2, s.source);
    }
    static void HistoryBlock(sDispatch& d, const sHistoryBlock& b) { d.host.OnHistoryBlock(b.data, b.size, b.source); }
    static void HistoryRecords(sDispatch& d, const sRaw& r) { d.host.OnHistoryRecords(r.data, r.size); }
    static void NewsHeadline(sDispatch& d, const sNewsHeadline& h) { d.feed.OnNewsHeadline(h.id, h.record); }
    static void NewsBody(sDispatch& d, const sNewsBody& b) { d.host.OnNewsBody(b.id, b.size, b.text); }
    static void ExchangePage(sDispatch& d, const sExchangePage& p)
    {
        // The host takes one record a call. With first = 1 and count = 3 the modes are 1, 2, 2; a
        // count of 0 makes no call.
        for (uint32_t i = 0; i < p.count; ++i)
            d.host.OnExchangeRecords(i == 0 ? p.first : 2, p.exchanges + i * kExchangeRecordSize,
                                     p.groups + i * kExchangeGroupSize);
    }
    static void SymbolPage(sDispatch& d, const sSymbolPage& p) { d.host.OnSymbolInfoPage(p.first, p.count, p.entries, p.codes); }
    static void ServerList(sDispatch& d, const sServerList& l)
    {
        d.host.OnServerList(uint32_t(l.servers.size()), l.current, l.servers.data());
    }
    static void SystemMessage(sDispatch& d, const sRaw& r) { d.host.OnSystemMessage(r.data); }
    static void TickerRecord(sDispatch& d, const sTickerRecord& t) { d.host.OnTickerRecord(t.id, t.values); }
    static void StockBid(sDispatch& d, const sStockPrice& s) { d.host.OnStockBid(s.id, s.price); }
    static void StockAsk(sDispatch& d, const sStockPrice& s) { d.host.OnStockAsk(s.id, s.price); }
    static void NoTickPermission(sDispatch& d, const sNoFields&)
    {
        // Posted, one box however often the server says it.
        PostMessageBox(d.feed.PostContext(), d.host.MessageBoxOwner(), QStringLiteral("No tick permission"),
                       QStringLiteral("You have no permission to get TickData"), QStringLiteral("Kavel Notification"),
                       MB_OK | MB_ICONERROR);
    }
    static void DayProfile(sDispatch& d, const sDayProfile& p)
    {
        d.host.OnDayProfile(p.symbol, p.value, p.payload.data, p.payload.size);
    }
    static void RecorderData(sDispatch& d, const sRecorderData& r)
    {
        d.host.OnRecorderData(r.symbol, r.period, r.value, r.filter, r.payload.data, r.payload.size);
    }
    static void TotalBid(sDispatch& d, const sTotalRecord& r)
    {
        d.host.OnTotalBid(r);
        d.Notify(ev::evFeedMessage100, 0, sizeof r);
    }
    static void TotalOffer(sDispatch& d, const sTotalRecord& r)
    {
        d.host.OnTotalOffer(r);
        d.Notify(ev::evFeedMessage101, 0, sizeof r);
    }

    static const sRoute* Find(uint16_t type);
};

namespace {

// Builds a row. R appears in both signatures, so a handler paired with the wrong decoder does not
// compile. The lambdas capture nothing and so turn into plain function pointers. Neither checks
// minSize: the caller must do that first, since decoders read their fixed fields unchecked.
template <class R, std::optional<R> (*Decode)(uint16_t, Payload), void (*Handle)(sDispatch&, const R&)>
constexpr sRoute Route(uint16_t type, size_t minSize, bool onReader = false)
{
    return {type, minSize, onReader, [](uint16_t t, Payload p) { return Decode(t, p).has_value(); },
            [](sDispatch& d) {
                const std::optional<R> r = Decode(d.type, d.raw);
                if (!r)
                    return false;
                Handle(d, *r);
                return true;
            }};
}

using D = sDispatch;

// The protocol: message type, least payload, decoder, handler.
constexpr sRoute kRoutes[] = {
    Route<sServerTime, DecodeServerTime, D::ServerTime>(msg::msgServerTime, 8),
    Route<sQuoteRecord, DecodeQuote, D::Quote>(msg::msgQuote, 20),
    Route<sNoFields, DecodeNoFields, D::LoginPrompt>(msg::msgLoginPrompt, 0),
    Route<sRaw, DecodeRaw, D::SymbolInfo>(msg::msgSymbolInfo, kSymbolInfoSize),
    Route<sUpdateText, DecodeUpdateText, D::UpdateInfo>(msg::msgUpdateInfo, 0),
    Route<sUpdatePart, DecodeUpdatePart, D::UpdateFilePart>(msg::msgUpdateFilePart, sizeof(sUpdatePartHead)),
    Route<sTradeRecord, DecodeTrade, D::Trade>(msg::msgTrade, 20),
    Route<sWord, DecodeWord, D::ExchangesEnd>(msg::msgExchangesEnd, 4),
    Route<sWordPair, DecodeWordPair, D::SymbolsEnd>(msg::msgSymbolsEnd, 8),
    Route<sWordPair, DecodeWordPair, D::SymbolsStamp>(msg::msgSymbolsStamp, 8),
    Route<sWord, DecodeWord, D::LoginAccepted>(msg::msgLoginAccepted, 4),
    Route<sWord, DecodeWord, D::LoginRefused>(msg::msgLoginRefused, 4),
    Route<sNoFields, DecodeNoFields, D::LoginAgain>(msg::msgLoginAgain, 0),
    Route<sNoFields, DecodeNoFields, D::LoginPromptAlt>(msg::msgLoginPromptAlt, 0),
    Route<sHistorySnapshot, DecodeHistorySnapshot, D::HistorySnapshot>(msg::msgHistorySnapshot, kHistoryInfoSize + 16 + 16 + 4),
    Route<sHistoryBlock, DecodeHistoryBlock, D::HistoryBlock>(msg::msgHistoryBlock, kHistoryHeadSize + 4, true),
    Route<sDemoAccount, DecodeDemoAccount, D::DemoAccount>(msg::msgDemoAccount, sizeof(sDemoAccount)),
    // head with the record count, then the trailing source and word
    Route<sRaw, DecodeRaw, D::HistoryRecords>(msg::msgHistoryRecords, kHistoryHeadSize + 8),
    Route<sNewsHeadline, DecodeNewsHeadline, D::NewsHeadline>(msg::msgNewsHeadline, kNewsHeadlineSize),
    Route<sExchangePage, DecodeExchangePage, D::ExchangePage>(msg::msgExchangeRecords, 8),
    Route<sSymbolPage, DecodeSymbolPage, D::SymbolPage>(msg::msgSymbolInfoPage, 8),
    Route<sUpdateManifest, DecodeUpdateManifest, D::UpdateManifest>(msg::msgUpdateManifest, 4),
    Route<sNewsBody, DecodeNewsBody, D::NewsBody>(msg::msgNewsBody, 8),
    Route<sServerList, DecodeServerList, D::ServerList>(msg::msgServerList, 8),
    Route<sPackedQuote, DecodePackedQuote, D::PackedQuote>(msg::msgPackedQuote, 12),
    Route<sRaw, DecodeRaw, D::SystemMessage>(msg::msgSystemMessage, kSystemMessageSize),
    Route<sTickerRecord, DecodeTickerRecord, D::TickerRecord>(msg::msgTickerRecord, 4 + kTickerValues * 4),
    Route<sStockPrice, DecodeStockPrice, D::StockBid>(msg::msgStockBid, 8),
    Route<sStockPrice, DecodeStockPrice, D::StockAsk>(msg::msgStockAsk, 8),
    Route<sNoFields, DecodeNoFields, D::NoTickPermission>(msg::msgNoTickPermission, 0),
    // the profile and footprint headers; their levels and bars are the stores' to check
    Route<sDayProfile, DecodeDayProfile, D::DayProfile>(msg::msgDayProfile, 100),
    Route<sRecorderData, DecodeRecorderData, D::RecorderData>(msg::msgRecorderData, 72),
    Route<sTotalRecord, DecodeTotal, D::TotalBid>(msg::msgTotalBid, 20),
    Route<sTotalRecord, DecodeTotal, D::TotalOffer>(msg::msgTotalOffer, 20),
};

// 71..78: n = type - 70 trades of 8 bytes after the id and the time.
constexpr sRoute TradeBatchRoute(uint16_t type)
{
    // Type 71 needs 12 + 1 * 8 = 20 bytes and type 78 needs 12 + 8 * 8 = 76. A type below 70 must
    // not come here: the negative difference would wrap in the cast.
    return Route<sTradeBatch, DecodeTradeBatch, D::TradeBatch>(type, 12 + size_t(type - 70) * 8);
}

} // namespace

// Looks a type up by index, giving null where there is no route. Both the reader thread and the UI
// thread come here; the language builds a local static once even if they arrive together, and
// after that the table is just read.
const sRoute* sDispatch::Find(uint16_t type)
{
    static const std::array<sRoute, 256> table = [] {
        std::array<sRoute, 256> t{};
        // The type is the index, unchecked, so a row's type must stay below 256. If a type were
        // listed twice, the later row would win.
        for (const sRoute& r : kRoutes)
            t[r.type] = r;
        for (uint16_t type = msg::msgTradeBatchFirst; type <= msg::msgTradeBatchLast; ++type)
            t[type] = TradeBatchRoute(type);
        return t;
    }();
    // The bound comes first: the type can be any 16-bit value, up to 65535, and the table ends at
    // 255. A null run marks an unfilled slot.
    return type < table.size() && table[type].run ? &table[type] : nullptr;
}

// Tells whether a payload would decode, without running its handler. A type with no route fits at
// any size, as Dispatch ignores it anyway. The size test must stay ahead of fits.
bool PayloadFits(uint16_t type, const uint8_t* payload, size_t size)
{
    const sRoute* r = sDispatch::Find(type);
    return !r || (size >= r->minSize && r->fits(type, {payload, size}));
}

} // namespace kh::feed

namespace kh {

// Takes one frame body, type first. A reader-thread message is run here and never enters the
// batch, so it can overtake earlier messages that still wait for the UI thread. The rest, unknown
// types included, is appended for Dispatch to sort out.
void CDataFeed::HandleFrame(const uint8_t* body, size_t size, std::vector<uint8_t>& batch)
{
    // The 2 is the length prefix, which size leaves out: a quote with 20 bytes of payload has a
    // body of 22 and counts as 24.
    m_bytesReceived += size + 2;
    if (size < 2) {
        ++m_dropped;  // no room for a type
        return;
    }
    const uint16_t type = uint16_t(body[0] | (body[1] << 8));
    if (const feed::sRoute* r = feed::sDispatch::Find(type); r && r->onReader) {
        feed::sDispatch d{*this, m_host, type, {body + 2, size - 2}};
        if (size - 2 < r->minSize || !r->run(d))
            ++m_dropped;
        else
            m_handled[type].fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // The framing the inbox reads back, low byte first: a length of 300 is written 2C 01. The
    // prefix has 16 bits, so a body must not exceed 65535 bytes.
    const uint8_t n[2] = {uint8_t(size), uint8_t(size >> 8)};
    batch.insert(batch.end(), n, n + 2);
    batch.insert(batch.end(), body, body + size);
}

void CDataFeed::DispatchPending()
{
    // Inside a handler's event loop nothing is dispatched, and the run has not ended. The receipt
    // time serves checks of seconds: it is taken once a turn, at its first message.
    bool stamped = false;
    // Drain asks IsRunning before each message, so a handler that stops the feed also ends the
    // turn. A turn that found the inbox empty still returns true, so OnDispatchEnd can come
    // without OnDispatchBegin.
    if (m_inbox.Drain([this] { return IsRunning(); },
                      [this, &stamped](const uint8_t* body, size_t size) {
                          if (!stamped) {
                              m_lastReceipt = FileTimeNow();
                              stamped = true;
                              m_host.OnDispatchBegin();
                          }
                          Dispatch(body, size);
                      },
                      [this] { PostDispatch(); }))
        m_host.OnDispatchEnd();
}

void CDataFeed::DropPending()
{
    m_inbox.Drop();
}

void CDataFeed::DispatchMessage(const uint8_t* body, size_t size)
{
    m_lastReceipt = FileTimeNow();
    Dispatch(body, size);
}

// A message is ignored without a count when its type has no route, dropped when it is too short,
// misplaced or undecodable, or else handled. The handled count rises after run returns, so a
// handler that throws leaves both counters alone.
void CDataFeed::Dispatch(const uint8_t* body, size_t size)
{
    if (size < 2) {
        ++m_dropped;
        return;
    }
    const uint16_t type = uint16_t(body[0] | (body[1] << 8));
    const feed::sRoute* r = feed::sDispatch::Find(type);
    if (!r)
        return;  // any other type is ignored
    feed::sDispatch d{*this, m_host, type, {body + 2, size - 2}};
    // A reader-thread message here was never posted by the reader.
    if (r->onReader || d.raw.size() < r->minSize || !r->run(d)) {
        ++m_dropped;
        return;
    }
    m_handled[type].fetch_add(1, std::memory_order_relaxed);
}

void CDataFeed::OnServerTime(const uint8_t* payload, FILETIME now)
{
    FILETIME sent;
    std::memcpy(&sent, payload, sizeof sent);
    // A stamp from the future is not ours: it would give a nonsensical latency.
    if (sent > now)
        return;
    // FILETIME counts steps of 100 ns, 10'000 to a millisecond, and half of the elapsed time is
    // taken as the latency. A difference of 800'000 steps becomes 400'000 and then 40 ms.
    m_latencyMs = int64_t((now - sent) / 2 / 10'000);
}

// Stops the reader before the box is posted, so no more messages come in behind it. The process
// ends in the box's callback, not here. _Exit runs no destructors and no atexit handlers.
void CDataFeed::Fatal(const QString& text, const QString& caption)
{
    StopReader();
    PostMessageBox(nullptr, nullptr, QStringLiteral("Crash"), text, caption, MB_OK | MB_ICONERROR,
                   [](int) { std::_Exit(feed::kCrashExitCode); });
}

// Runs fn later, if the feed still exists by then. The feed must be owned by a shared_ptr:
// otherwise weak_from_this gives an empty pointer and fn would never run.
void CDataFeed::Post(std::function<void()> fn)
{
    std::weak_ptr<CKVObject> weak = weak_from_this();
    PostModal(PostContext(), [weak, fn = std::move(fn)] {
        // Held until fn returns, so fn may release the last other owner without destroying the
        // feed under itself.
        auto self = weak.lock();
        if (!self)
            return;
        auto& feed = static_cast<CDataFeed&>(*self);
        try {
            fn();
        } catch (...) {
            // An exception must not escape into the event loop. The texts are the ones
            // GuardedLogin stored last.
            feed.Fatal(feed.m_crashText, feed.m_crashCaption);
        }
    });
}

// The catch here covers what Login throws directly. A dialog posted by it runs after this call has
// returned, so the texts are kept as members for Post to use.
void CDataFeed::GuardedLogin(const QString& crashText, const QString& caption)
{
    // A dialog the prompt posts runs under the same guard.
    m_crashText = crashText;
    m_crashCaption = caption;
    try {
        Login();
    } catch (...) {
        Fatal(crashText, caption);
    }
}

void CDataFeed::Login()
{
    m_login.Login();
}

void CDataFeed::OnLoginRefused(uint32_t quiet)
{
    m_login.OnLoginRefused(quiet);
}

void CDataFeed::OnNewsHeadline(uint32_t id, const uint8_t* record)
{
    m_lastNewsId = id;
    m_host.OnNewsHeadline(record);
}

void CDataFeed::OnUpdateInfo(const QString& text)
{
    if (m_updateInfoShown)
        return;
    // Set before the dialog is posted, so a second message arriving while the first dialog waits
    // or is open posts nothing. Later texts are ignored too.
    m_updateInfoShown = true;
    // The dialog is modal: posted, never run inside the dispatch.
    std::weak_ptr<CKVObject> weak = weak_from_this();
    // The lambda runs after this call has returned, so it holds its own copy of the text. The
    // plain host pointer is used only while the feed still exists; the host must live at least as
    // long.
    IFeedHost* host = &m_host;
    PostModal(PostContext(), [weak, host, text] {
        if (!weak.expired())
            host->ShowUpdateInfo(text);
    });
}

} // namespace kh
