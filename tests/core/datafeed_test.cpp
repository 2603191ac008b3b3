// The feed without a connection: the dispatcher's table, its size checks, the login-related
// boxes, latency, texts and the stored settings.

#include "tests/support/feed_fixtures.h"

#include "core/feed/datafeed.h"
#include "platform/keyring.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstring>

using namespace kh;
using namespace kh::test;

namespace {

// Writes each feed event into the frame's log, so the order of handler, event and toast shows.
class EventLog : public CKVObject {
public:
    explicit EventLog(RecordingFrame& f) : m_frame(f) {}
    // The numbers print in hex except p2, which is decimal. "event 0 20000 20" is therefore lo 0,
    // hi 0x20000 and p2 20, and in the table below that last number equals the payload size
    // wherever it is not 0.
    void OnNotify(CKVObjectPtr, uint32_t lo, uint32_t hi, uintptr_t, uintptr_t p2) override
    {
        char b[64];
        std::snprintf(b, sizeof b, "event %x %x %u", lo, hi, unsigned(p2));
        m_frame.Note(b);
    }

private:
    // A plain reference: the frame has to outlive the log, because a late event would still write
    // into it.
    RecordingFrame& m_frame;
};

// Runs the UI thread's events a while: what was posted has run.
void Settle()
{
    // Without a wait flag processEvents returns as soon as the queue is empty, so an idle queue
    // costs little. The rounds repeat because a handler may post further events, and 50 rounds of
    // 5 ms bound the whole at roughly a quarter of a second unless a handler itself takes longer.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Builds what DispatchMessage takes: the 16-bit type word, then the payload. Sizes named in these
// tests count the payload alone, so a 20-byte quote makes a 22-byte body.
std::vector<uint8_t> Body(uint16_t type, const RecordWriter& payload = {})
{
    RecordWriter w;
    w.U16(type).Bytes(payload.Data().data(), payload.Size());
    return w.Data();
}

// Appends a text field of fixed width, padded with zeros. A text as long as the field or longer
// gets no terminator: "hello" in width 5 is five bare characters. Returning the writer lets the
// numbers that follow be chained on.
RecordWriter& Text(RecordWriter& w, const char* s, size_t width)
{
    std::vector<uint8_t> b(width, 0);
    // The shorter of the two lengths keeps the copy inside the field when the text is too long,
    // and inside the text when it is short.
    std::memcpy(b.data(), s, std::min(width, std::strlen(s)));
    return w.Bytes(b.data(), width);
}

class FeedDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new feed for each test, so the drop counter, the last news id and the once-per-run
        // state start over. A test that replaces the feed later does not subscribe the event log
        // again, so its log then shows no "event" lines.
        feed = std::make_shared<CDataFeed>(frame);
        events = std::make_shared<EventLog>(frame);
        feed->Subscribe(events, ev::kPoolOnFeedLo, ev::kPoolOnFeedHi);
    }
    void Dispatch(const std::vector<uint8_t>& body) { feed->DispatchMessage(body.data(), body.size()); }

    // Declared before the feed and the log, so it is destroyed after both, which hold references
    // to it.
    RecordingFrame frame;
    std::shared_ptr<CDataFeed> feed;
    std::shared_ptr<EventLog> events;
};

} // namespace

TEST_F(FeedDispatch, EveryTypeReachesItsHandlerAndEvent)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        // The complete log expected, in order. An empty list means the message must leave no trace
        // at all.
        std::vector<std::string> calls;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, uint16_t type, const RecordWriter& p, std::vector<std::string> calls) {
        cases.push_back({what, Body(type, p), std::move(calls)});
    };
    // The expected time of a packed quote whose time field is 0, so it is the base from which that
    // field counts.
    const FILETIME packedEpoch = 127'720'800'000'000'000ull;

    // The payload is 4 + 4 + 4 + 8 = 20 bytes, the 20 at the end of the event. The handler's line
    // comes before the event's: a subscriber that hears of a quote finds it already handled.
    add("quote", 2, RecordWriter().U32(7).F32(1.25f).F32(1.5f).U64(1000),
        {"quote 7 1.25000 1.50000 1000", "event 0 20000 20"});
    // The expected prices fit one number holding three parts: 12345, 678 and the final digit 2 as
    // the count of decimals. 12345 / 100 gives 123.45, and (12345 + 678) / 100 gives 130.23.
    add("packed quote: no event", 60, RecordWriter().U32(9).I32(123456782).I32(0),
        {"quote 9 123.45000 130.23000 " + std::to_string(packedEpoch)});
    add("negative packed quote", 60, RecordWriter().U32(9).I32(-5).I32(0), {});
    // 0x80000005 has its top bit set and must come through as the unsigned 2147483653, neither
    // negative nor masked.
    add("trade", 8, RecordWriter().U32(7).F32(2.5f).U32(0x80000005u).U64(5),
        {"trade 7 2.50000 2147483653 5 last=1", "event 0 40000 20"});
    // One id and one time head the batch, followed by 8-byte pairs of price and number. Both
    // trades therefore report time 9, and last=1 marks the end of the batch.
    add("trade batch: only the last flagged, no event", 72,
        RecordWriter().U32(7).U64(9).F32(1.0f).U32(1).F32(2.0f).U32(2),
        {"trade 7 1.00000 1 9 last=0", "trade 7 2.00000 2 9 last=1"});
    // The word between price and 10 does not appear in the handler's line, and the final -1 has to
    // stay signed. Here the event's bit is in lo, whereas quotes and trades set theirs in hi.
    add("total bid", 100, RecordWriter().U32(7).F32(3.0f).U32(0).U32(10).I32(-1),
        {"totalbid 7 3.00000 10 -1", "event 1000 0 20"});
    add("total offer", 101, RecordWriter().U32(7).F32(4.0f).U32(0).U32(11).I32(0),
        {"totaloffer 7 4.00000 11 0", "event 2000 0 20"});
    add("stock bid", 64, RecordWriter().U32(7).F32(1.5f), {"stockbid 7 1.50000"});
    add("stock ask", 65, RecordWriter().U32(7).F32(1.75f), {"stockask 7 1.75000"});
    {
        RecordWriter w;
        w.U32(11);
        // The id and the name take 4 + 32 = 36 bytes; the zeros fill the record to the 1216 the
        // size check asks for.
        Text(w, "EURUSD", 32).Zeros(1216 - 36);
        add("symbol record", 5, w, {"symbolinfo 11 EURUSD", "event 0 10000 1216"});
    }
    add("exchanges end", 11, RecordWriter().U32(5), {"exchangesstamp 5"});
    add("symbols end", 14, RecordWriter().U32(1).U32(2), {"symbolscomplete 1 2"});
    add("symbols stamp", 15, RecordWriter().U32(3).U32(4), {"symbolsstamp 3 4"});
    // The order matters here: the handler runs first, then the event goes out, and the toast comes
    // last. 0x2000 prints as 8192, and the toast names the default server, as nothing has been
    // configured.
    add("login accepted: handler, event, toast", 16, RecordWriter().U32(0x2000),
        {"loginaccepted 8192", "event 4 0 0", "toast Authorized|Server: 127.0.0.1|/data/Toasts/toast_connect1.png"});
    {
        RecordWriter w;
        // 4 + 420 + 16 + 16 + 4 = 460 bytes, exactly the layout's size. The zeros put the two
        // texts and the final number at their offsets.
        w.U32(77).Zeros(420);
        Text(w, "Text1", 16);
        Text(w, "Text2", 16).U32(3);
        add("history snapshot", 24, w, {"snapshot 77 Text1 Text2 3"});
    }
    // Four bytes more than the 56 the layout needs; the handler is told the size of the whole
    // payload.
    add("history records", 35, RecordWriter().Zeros(60), {"historyrecords 60"});
    add("news headline", 37, RecordWriter().U32(123).Zeros(292), {"headline 123"});
    {
        RecordWriter w;
        w.U32(1).U32(2);
        // The message has ten fixed slots of 292 bytes whatever its count says, and then one
        // 36-byte record per exchange. Entry i is joined from both places: 100 goes with 200, and
        // 101 with 201. The eight unused slots must not be reported.
        for (uint32_t i = 0; i < 10; ++i)
            w.U32(100 + i).Zeros(288);
        w.U32(200).Zeros(32).U32(201).Zeros(32);
        add("exchange records: first flagged, then 2", 42, w, {"exchange 1 100 200", "exchange 2 101 201"});
    }
    {
        RecordWriter w;
        w.U32(1).U32(2);
        // A hundred slots of 384 bytes are followed by 24-byte texts. The expected line shows id
        // 501 and "X", both from the second entry, so a wrong stride in either part would show.
        for (uint32_t i = 0; i < 100; ++i)
            w.U32(500 + i).Zeros(380);
        w.Zeros(24);
        Text(w, "X", 24);
        add("symbol page", 43, w, {"symbolpage 1 2 501 X"});
    }
    {
        RecordWriter w;
        w.U32(2);
        // Each record is 40 bytes: the name in 32, then two words. The log prints them the other
        // way round, the second as a decimal size and the first in hex. The three zero bytes after
        // the last record are too few for another and are left alone.
        Text(w, "Kavel.exe", 32).U32(0xCAFE).U32(1000);
        Text(w, "LNG_DE.dll", 32).U32(0xBEEF).U32(20).Zeros(3);
        add("update manifest: the records, not the bytes behind", 44, w,
            {"manifest 2 Kavel.exe:1000:0000cafe LNG_DE.dll:20:0000beef"});
    }
    {
        RecordWriter w;
        // A 48-byte head and then the data. The 3 is the data's length and equals the three
        // characters of "abc", which have no terminator.
        Text(w, "Kavel.exe", 32).U32(4096).U32(3).U32(1).U32(0);
        Text(w, "abc", 3);
        add("update file part", 7, w, {"filepart Kavel.exe 4096 3 1 abc"});
    }
    {
        RecordWriter w;
        // The second word is the length of the text, which has no terminator: the reader has to
        // stop after five characters.
        w.U32(3).U32(5);
        Text(w, "hello", 5);
        add("news body", 49, w, {"newsbody 3 5 hello"});
    }
    {
        RecordWriter w;
        // The first word is the number of servers, each taking 28 bytes: 24 for the address and 4
        // for the port.
        w.U32(2).U32(1);
        Text(w, "127.0.0.1", 24).U32(4003);
        Text(w, "host", 24).U32(4004);
        add("server list", 52, w, {"serverlist 2 1 127.0.0.1:4003 host:4004"});
    }
    add("system message", 62, RecordWriter().U32(9).Zeros(4100), {"systemmessage 9"});
    {
        RecordWriter w;
        // 1440 floats follow the id, one for each minute of a day, making 5764 bytes. Only the
        // last is set, so the expected 12.50 shows that the array was reached to its end.
        w.U32(7).Zeros(1439 * 4).F32(12.5f);
        add("ticker record", 63, w, {"tickerrecord 7 12.50"});
    }
    {
        RecordWriter w;
        Text(w, "ES", 32).F32(0.25f).Zeros(64);
        add("day profile", 84, w, {"dayprofile ES 0.250 100"});
    }
    {
        RecordWriter w;
        // The gaps of 8 and 20 bytes put the shown fields in place and bring the payload to 72
        // bytes, the last number in the log.
        Text(w, "ES", 32).U32(5).F32(0.5f).Zeros(8).U32(10).Zeros(20);
        add("recorder data", 85, w, {"recorder ES 5 0.500 10 72"});
    }
    add("unknown type", 3, RecordWriter().U32(1), {});
    add("history block never comes this way", 29, RecordWriter().Zeros(52), {});
    // The log is compared directly after the dispatch, before the event loop runs. An empty list
    // here says that nothing happened inside the call; what a message posts for later is covered
    // by the box test further down.
    add("login prompt without a connection", 4, RecordWriter(), {});
    add("login again without a connection", 18, RecordWriter(), {});

    for (const Case& c : cases) {
        // One feed serves the whole table, so its state carries over from case to case; only the
        // log is cleared.
        frame.Clear();
        Dispatch(c.body);
        EXPECT_EQ(frame.Calls(), c.calls) << c.what;
    }
}

TEST_F(FeedDispatch, MessagesShorterThanTheirLayoutAreDroppedAndCounted)
{
    // Message type and smallest payload, without the type word. For types with a variable tail
    // this is the fixed head alone, such as the 4-byte count of a manifest (44). A new message
    // type with a size check belongs here too.
    const std::pair<uint16_t, size_t> layouts[] = {
        {1, 8},     {2, 20},   {5, 1216}, {8, 20},   {11, 4},   {14, 8},    {15, 8},  {16, 4},
        {17, 4},    {7, 48},   {24, 460}, {33, 52},  {35, 56},  {37, 296}, {44, 4},    {49, 8},  {52, 8},
        {60, 12},   {62, 4104}, {63, 5764}, {64, 8}, {65, 8},   {71, 20},   {78, 76}, {84, 100},
        {85, 72},   {100, 20}, {101, 20},
    };
    uint64_t dropped = feed->DroppedMessages();
    for (auto [type, size] : layouts) {
        frame.Clear();
        // One byte short is the closest a message can come to passing, so a limit that is off by
        // one shows up here.
        Dispatch(Body(type, RecordWriter().Zeros(size - 1)));
        EXPECT_EQ(frame.Calls(), std::vector<std::string>{}) << "type " << type;
        // The expected count rises with each message: a drop counted twice or not at all fails at
        // the type that caused it.
        EXPECT_EQ(feed->DroppedMessages(), ++dropped) << "type " << type;
    }
    // A body without room for its type word.
    const uint8_t one = 2;
    feed->DispatchMessage(&one, 1);
    EXPECT_EQ(feed->DroppedMessages(), ++dropped);
}

TEST_F(FeedDispatch, CountsBeyondThePayloadAreNeverRead)
{
    // 52 claiming 1000 servers in a payload of two; 42 claiming more exchanges than its slots;
    // 49 with a size past its text; 44 claiming a second file it lacks; 7 with a length past
    // its data. Each is dropped whole.
    RecordWriter servers;
    // Two servers take 8 + 2 * 28 = 64 bytes, while 1000 would need 28008.
    servers.U32(1000).U32(0);
    Text(servers, "a", 24).U32(1);
    Text(servers, "b", 24).U32(2);
    RecordWriter exchanges;
    // 2920 bytes are the ten slots of 292. The tail does hold 11 records, so the payload's length
    // alone does not give the message away: the count has to be checked against the number of
    // slots.
    exchanges.U32(1).U32(11).Zeros(2920 + 11 * 36);
    RecordWriter news;
    news.U32(1).U32(50);
    Text(news, "short", 5);
    RecordWriter manifest;
    manifest.U32(2);
    // The second record has 39 of its 40 bytes, the smallest possible shortage.
    Text(manifest, "a.dat", 32).U32(0).U32(1).Zeros(39);
    RecordWriter part;
    // Added to the 48-byte head in 32 bits, this length wraps round to 47, which would look
    // smaller than the payload. The check has to hold without that overflow.
    Text(part, "a.dat", 32).U32(0).U32(0xFFFFFFFFu).U32(1).U32(0).Zeros(100);
    for (auto& body : {Body(52, servers), Body(42, exchanges), Body(49, news), Body(44, manifest), Body(7, part)})
        Dispatch(body);
    EXPECT_TRUE(frame.Calls().empty());
    // One drop per body on a fresh feed. The empty log alone would not prove that each was
    // counted.
    EXPECT_EQ(feed->DroppedMessages(), 5u);
}

TEST_F(FeedDispatch, NewsHeadlineKeepsItsIdAsTheLastNewsId)
{
    // A different id set beforehand shows that the headline replaces it.
    feed->SetLastNewsId(5);
    Dispatch(Body(37, RecordWriter().U32(123).Zeros(292)));
    EXPECT_EQ(feed->LastNewsId(), 123u);
}

TEST_F(FeedDispatch, UpdateInformationShowsOncePerRun)
{
    RecordWriter w;
    for (char16_t c : std::u16string(u"New version"))
        w.U16(c);
    // The X stands behind the terminator and must not appear in the dialog's text.
    w.U16(0).U16(u'X');
    Dispatch(Body(6, w));
    Dispatch(Body(6, w));
    EXPECT_TRUE(frame.Calls().empty()) << "the dialog runs inside the message";
    ASSERT_TRUE(WaitFor([&] { return frame.Has("updateinfo"); }));
    // WaitFor returns at the first dialog. The extra rounds give a second one, from the repeated
    // message, time to show before the log is compared.
    Settle();
    EXPECT_EQ(frame.Calls(), std::vector<std::string>{"updateinfo New version"});

    // A text without its terminator ends with the payload.
    auto other = std::make_shared<CDataFeed>(frame);
    RecordWriter odd;
    // Two UTF-16 units and half of a third. The odd byte must be neither read as a character nor
    // completed from beyond the payload, which leaves "AB". A second feed is used because the
    // first has already shown its dialog.
    odd.U16(u'A').U16(u'B').U8(0x43);
    auto body = Body(6, odd);
    frame.Clear();
    other->DispatchMessage(body.data(), body.size());
    ASSERT_TRUE(WaitFor([&] { return frame.Has("updateinfo"); }));
    EXPECT_EQ(frame.Calls(), std::vector<std::string>{"updateinfo AB"});
}

// A server that repeats a message which shows a box or a dialog: nothing runs inside the
// dispatch, and however often it comes one box or dialog shows, the box counting the rest.
TEST_F(FeedDispatch, MessagesThatShowABoxPostItOncePerKindHoweverOftenTheyCome)
{
    // Stands in for the real dialogs: it answers at once, without a user, and counts how often it
    // was asked.
    struct CountingDialogs : login::ILoginDialogs {
        int RunLoginDialog(LoginData&) override
        {
            ++logins;
            return 2;
        }
        bool RunRegistrationDialog(sRegistrationForm&) override { return false; }
        void ShowDemoAccountInfo(const sDemoAccount&) override { ++demos; }
        int logins = 0, demos = 0;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        const char* caption;  // of the one box; null: none
        int logins, demos, updates;
    };
    sDemoAccount garbage;
    // Filling each byte with the same non-zero value leaves the struct's text fields without a
    // terminator.
    std::memset(&garbage, 0xC3, sizeof garbage);
    RecordWriter account;
    account.Bytes(&garbage, sizeof garbage);
    RecordWriter update;
    update.U16(u'V').U16(0);
    // Type 17 decides by its word: with 0 the box comes before the login dialog, with 1 the dialog
    // comes alone.
    const Case cases[] = {
        {"no tick permission (82)", Body(82), "Kavel Notification", 0, 0, 0},
        {"login refused (17): the box, then the dialog once", Body(17, RecordWriter().U32(0)), "Authorization Error", 1, 0, 0},
        {"quiet refusal (17): the dialog once", Body(17, RecordWriter().U32(1)), nullptr, 1, 0, 0},
        {"login prompt without a password (4)", Body(4), nullptr, 1, 0, 0},
        {"login prompt without a password (19)", Body(19), nullptr, 1, 0, 0},
        {"update information (6)", Body(6, update), nullptr, 0, 0, 1},
        {"a demo account nobody asked for (33)", Body(33, account), nullptr, 0, 0, 0},
    };
    constexpr int kCopies = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountingDialogs dialogs;
        frame.dialogs = &dialogs;
        frame.Clear();
        // Each case gets its own feed, so the once-per-run update dialog, the login state and the
        // drop counter do not leak from one to the next.
        feed = std::make_shared<CDataFeed>(frame);
        MessageBoxRecorder boxes;
        int openWhileShown = 0;
        // While the box is open its event loop runs: the login dialog waits for it to close.
        boxes.WhileOpen([&](const MessageBoxCall&) {
            // Runs the event loop from inside the open box, as a real modal box would. A login
            // dialog that did not wait for the box would open here and be counted in
            // openWhileShown.
            Settle();
            openWhileShown += dialogs.logins;
        });
        for (int i = 0; i < kCopies; ++i)
            Dispatch(c.body);
        EXPECT_TRUE(boxes.Calls().empty() && dialogs.logins == 0 && !frame.Has("updateinfo"))
            << "a box or dialog ran inside the dispatch";
        // Waits until the login flow is idle and neither kind of box is still posted. The
        // condition does not look at the update dialog; the Settle after it gives that one, and
        // any surplus dialog, time to run.
        ASSERT_TRUE(WaitFor([&] {
            return !feed->LoginFlow().DialogOpen() && !BoxPosted(QStringLiteral("No tick permission")) &&
                   !BoxPosted(CLoginFlow::kRefusedBox);
        }));
        Settle();
        if (c.caption) {
            ASSERT_EQ(boxes.Calls().size(), 1u);
            EXPECT_EQ(boxes.Calls()[0].caption, QString::fromLatin1(c.caption));
            EXPECT_EQ(boxes.Calls()[0].type & MB_ICONMASK, unsigned(MB_ICONERROR));
            // The first message opens the box and the other 19999 only raise its count.
            EXPECT_EQ(boxes.Calls()[0].repeats->count, kCopies - 1);
        } else {
            EXPECT_TRUE(boxes.Calls().empty());
        }
        EXPECT_EQ(openWhileShown, 0) << "the login dialog opened over the box";
        EXPECT_EQ(dialogs.logins, c.logins);
        EXPECT_EQ(dialogs.demos, c.demos);
        EXPECT_EQ(int(frame.Count("updateinfo")), c.updates);
        EXPECT_FALSE(feed->LoginFlow().DialogOpen());
        EXPECT_EQ(feed->GetLogin(), QString());  // a garbage account never becomes the login
        // No message was lost to a size check, so the single box comes from merging the repeats
        // and not from dropping them.
        EXPECT_EQ(feed->DroppedMessages(), 0u);
        // The dialogs object ends with this round of the loop, and the frame would keep pointing
        // at it.
        frame.dialogs = nullptr;
    }
}

TEST_F(FeedDispatch, TheBoxOfNoTickPermission)
{
    MessageBoxRecorder boxes;
    Dispatch(Body(82));
    ASSERT_TRUE(WaitFor([&] { return !boxes.Calls().empty(); }));
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("You have no permission to get TickData"));
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Kavel Notification"));
    EXPECT_EQ(boxes.Calls()[0].type, unsigned(MB_OK | MB_ICONERROR));
}

TEST_F(FeedDispatch, LatencyIsHalfTheRoundTrip)
{
    const FILETIME now = 133'000'000'000'000'000ull;
    // FILETIME counts steps of 100 ns, so 10'000 of them are a millisecond. The round trip is 80
    // ms and the latency half of it, 40.
    const FILETIME sent = now - 80 * 10'000;  // 80 ms earlier
    // The current time is passed in, so the result does not depend on the clock of the machine.
    feed->OnServerTime(reinterpret_cast<const uint8_t*>(&sent), now);
    EXPECT_EQ(feed->Latency(), 40);
    EXPECT_EQ(feed->GetCounterText(), QStringLiteral("40"));
    // A stamp from the future is not one of ours.
    const FILETIME future = now + 10'000'000;
    // One second ahead of now. The stamp is ignored and the earlier 40 stays, instead of a
    // negative latency.
    feed->OnServerTime(reinterpret_cast<const uint8_t*>(&future), now);
    EXPECT_EQ(feed->Latency(), 40);
}

TEST_F(FeedDispatch, DisconnectedFeedShowsOnlyTheDisconnectedPane)
{
    feed->CheckConnection(FileTimeNow());
    EXPECT_EQ(frame.Calls(), std::vector<std::string>{"pane disconnected"});
    EXPECT_EQ(feed->GetStatusText(), QStringLiteral("Disconnected"));
    EXPECT_EQ(feed->GetTrafficText(), QStringLiteral("In: 0 Kb/Out: 0 Kb"));
    // Requests without a connection are skipped.
    EXPECT_FALSE(feed->SendSymbolsRequest());
    EXPECT_EQ(feed->BytesSent(), 0u);
}

TEST(FeedSettings, PortsOutsideOneTo65535AreRefusedForTheDefault)
{
    TempEnv env;
    const QString app = QStringLiteral("Software\\Kavel Group\\Corvane4");
    struct Case {
        uint32_t stored;
        uint16_t manual, proxy;
    };
    // Cut to 16 bits, 65536 would become 0 and 0xFFFFFFFF would become 65535, which looks valid.
    // The range therefore has to be checked on the full stored value.
    const Case cases[] = {
        {0, 4003, 3380}, {65536, 4003, 3380}, {0xFFFFFFFFu, 4003, 3380}, {1, 1, 1}, {65535, 65535, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        auto key = reg::Key::Create(app + QStringLiteral("\\DataFeed"));
        key->SetDword(QStringLiteral("PS_Manual"), 1);
        key->SetDword(QStringLiteral("PS_Port"), c.stored);
        key->SetDword(QStringLiteral("Proxy_Port"), c.stored);
        CFeedSettings settings;
        settings.Load(app);
        EXPECT_EQ(settings.ManualPort(), c.manual);
        EXPECT_EQ(settings.ProxyPort(), c.proxy);
        // Both ports get the same stored value, so a bad one is reported twice, once for each. A
        // good value loads unchanged, which is what the comparison detects.
        EXPECT_EQ(settings.Problems().size(), c.manual == c.stored ? 0 : 2);
        // The manual server is what the next attempt connects to: never port 0.
        EXPECT_EQ(settings.NextRoute().target.port, c.manual);
    }
}

TEST(FeedSettings, DefaultsLoadAndSave)
{
    TempEnv env;
    keyring::KeyringRecorder keyring;
    const QString app = QStringLiteral("Software\\Kavel Group\\Corvane4");
    RecordingFrame frame;
    auto feed = std::make_shared<CDataFeed>(frame);
    feed->LoadSettings(app);  // no key: the built-in defaults stay
    EXPECT_FALSE(feed->IsManual());
    EXPECT_EQ(feed->ManualAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(feed->ManualPort(), 4003);
    EXPECT_EQ(feed->ServerPort(), 4003);
    EXPECT_EQ(feed->ProxyAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(feed->ProxyPort(), 3380);
    EXPECT_EQ(feed->ProxyType(), 1u);
    EXPECT_FALSE(feed->UsesProxy());

    auto key = reg::Key::Create(app + QStringLiteral("\\DataFeed"));
    ASSERT_TRUE(key);
    key->SetDword(QStringLiteral("PS_Manual"), 1);
    // 0x12345 is 74565. Cut to 16 bits it would pass as port 9029, so the 4003 expected below
    // shows that it was refused whole.
    key->SetDword(QStringLiteral("PS_Port"), 0x12345);  // no port: the default stands in
    key->SetString(QStringLiteral("PS_Address"), QStringLiteral("quotes.example"));
    key->SetDword(QStringLiteral("UseProxy"), 1);
    key->SetDword(QStringLiteral("Proxy_Type"), 2);
    key->SetDword(QStringLiteral("Proxy_Port"), 1080);
    key->SetString(QStringLiteral("Proxy_Address"), QString(CFeedSettings::kMaxAddressChars + 1, u'x'));  // longer than any the sheet writes: default stays
    sLoginInfo info{};
    // The copy leaves out the terminator; the zeroed struct supplies it.
    std::memcpy(info.login, "trader", 6);
    info.digestLength = 16;
    std::memset(info.digest, 0x5A, 16);
    key->SetBinary(QStringLiteral("LoginInfo"), &info, sizeof info);
    key->SetBinary(QStringLiteral("Ignored"), &info, 10);

    // A new feed, so that what is checked next comes from the stored keys and the defaults, not
    // from the earlier load.
    feed = std::make_shared<CDataFeed>(frame);
    feed->LoadSettings(app);
    EXPECT_TRUE(feed->IsManual());
    EXPECT_EQ(feed->ManualPort(), 4003);
    // The bad port accounts for this one entry: the overlong proxy address falls back to its
    // default without being listed.
    EXPECT_EQ(feed->Settings().Problems().size(), 1);
    EXPECT_EQ(feed->ManualAddress(), QStringLiteral("quotes.example"));
    EXPECT_TRUE(feed->UsesProxy());
    EXPECT_EQ(feed->ProxyType(), 2u);
    EXPECT_EQ(feed->ProxyPort(), 1080);
    EXPECT_EQ(feed->ProxyAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(feed->GetLogin(), QStringLiteral("trader"));
    // A digest in the settings file logs nobody in: only the keyring's counts.
    EXPECT_EQ(feed->LoginInfo().digestLength, 0u);
    EXPECT_EQ(feed->LoginInfo().digest[0], 0);

    // Saving keeps the block's 52 bytes but never the digest, which logs in by itself.
    feed->SetProxyAuth(true, QStringLiteral("user"), QStringLiteral("proxy-secret"));
    // 22 characters, more than the login field holds. The key is read back right after this call
    // with no separate save, so setting the login also has to write the settings.
    feed->SetLogin(QStringLiteral("a-very-long-login-name"), QStringLiteral("pw-of-the-sheet"));
    EXPECT_EQ(feed->LoginInfo().digestLength, 16u);  // the changed password has its digest
    auto stored = key->QueryBinary(QStringLiteral("LoginInfo"));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 52u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored->data())), "a-very-long-log");  // 15 bytes and NUL
    // The 20 bytes after the 16-byte login hold the digest's length and the digest. They are zero
    // in the stored block although the feed in memory now has a digest of 16.
    for (size_t i = 16; i < 36; ++i)
        EXPECT_EQ((*stored)[i], 0) << i;
    // The refused 74565 is gone from the key: saving writes the port in use.
    EXPECT_EQ(key->QueryDword(QStringLiteral("PS_Port")), 4003u);
    EXPECT_EQ(key->QueryDword(QStringLiteral("SavePswd")), 0u);
    // Saving the password is off, so it must not reach the keyring either.
    EXPECT_TRUE(keyring.Secrets().empty());
    const QByteArray file = ReadFile(env.RegistryFile());
    const QByteArray digest(reinterpret_cast<const char*>(feed->LoginInfo().digest), 16);
    // Binary values are written as comma-separated hex bytes.
    const QByteArray digestHex = digest.left(4).toHex(',');
    // Searches the raw file for both passwords in plain text, for the old digest planted above,
    // and for the start of the new one, with hex digits in either case.
    for (const QByteArray& secret : {QByteArray("proxy-secret"), QByteArray("pw-of-the-sheet"), QByteArray("5a,5a,5a"),
                                     QByteArray("5A,5A,5A"), digestHex, digestHex.toUpper()})
        EXPECT_FALSE(file.contains(secret)) << secret.constData();
}
