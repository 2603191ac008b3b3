// The catalogue and live-price handlers behind the feed's real dispatcher: what a message's
// bytes do to the banks and symbols, and which messages are dropped for not fitting.

#include <gtest/gtest.h>

#include "core/kit/helpers.h"
#include "platform/record.h"
#include "tests/core/catalogue_fixtures.h"
#include "tests/support/core_host.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

// Each test gets its own data folder and core, and its messages enter through the feed's
// DispatchMessage, so length checks, decoding and handlers run together.
class CatalogueDispatchTest : public testing::Test {
protected:
    void SetUp() override { InitCrc32Table(); }

    // Puts the two type bytes ahead of the payload, low byte first, as the dispatcher reads them:
    // type 60 becomes 3C 00.
    void Dispatch(uint16_t type, const std::vector<uint8_t>& payload)
    {
        std::vector<uint8_t> body{uint8_t(type), uint8_t(type >> 8)};
        body.insert(body.end(), payload.begin(), payload.end());
        feed->DispatchMessage(body.data(), body.size());
    }
    // Fills in just the symbol record at the front of a full-length message 5; everything behind
    // it stays zero.
    std::vector<uint8_t> SymbolInfo(const SymbolDef& def)
    {
        std::vector<uint8_t> m(kSymbolInfoSize, 0);
        const sSymbolRecord r = MakeRecord(def);
        std::memcpy(m.data(), &r, sizeof r);
        return m;
    }

    // Declaration order matters: frame's folder comes from env, and feed is fetched from frame's
    // core.
    TempEnv env;
    CoreOnFolder frame{env.DataHome() + "/KavelHalvora"};
    std::shared_ptr<CDataFeed> feed = frame.core.DataFeed();
};

// Message 42 with `count` records and the parent records of `parents` of them.
std::vector<uint8_t> Message42(uint32_t first, uint32_t count, uint32_t parents)
{
    RecordWriter w;
    w.U32(first).U32(count);
    // Ten slots are written whatever `count` says, so a count of 11 contradicts the bytes that
    // follow. The length is 8 + 10 * 292 + 36 * parents, which makes 3036 bytes for three parents.
    for (uint32_t i = 0; i < 10; ++i) {
        w.U32(i < count ? 100 + i : 0);
        char shortName[32] = {}, name[256] = {};
        if (i < count)
            std::snprintf(shortName, sizeof shortName, "X%u", 100 + i);
        w.Bytes(shortName, 32).Bytes(name, 256);
    }
    for (uint32_t i = 0; i < parents; ++i)
        w.U32(0).Zeros(32);
    return w.Data();
}

// Message 43 with `count` entries and `codes` code slots.
std::vector<uint8_t> Message43(uint32_t first, uint32_t count, uint32_t codes)
{
    RecordWriter w;
    w.U32(first).U32(count);
    // A hundred entries are written whatever `count` says; `count` and `codes` are independent so
    // that a test can make them disagree.
    for (uint32_t i = 0; i < 100; ++i) {
        const sSymbolRecord r = MakeRecord(SymbolDef{.id = 500 + i, .code = "P"});
        w.Raw(r).U32(0).Zeros(28);
    }
    w.Zeros(24 * codes);
    return w.Data();
}

} // namespace

TEST_F(CatalogueDispatchTest, PackedQuotesAsTheSymbolTakesThem)
{
    frame.symbols.Add(new CSymbol("EURX"));
    // Gives the symbol id 9, by which the quotes below address it.
    Dispatch(5, SymbolInfo(SymbolDef{.id = 9, .code = "EURX", .decimals = 2}));
    CSymbol* s = frame.symbols.FindByName("EURX");
    ASSERT_TRUE(s->IsInfoReceived());

    struct Case {
        int32_t packed;
        int32_t seconds;
        bool applied;
        float bid, ask;
        FILETIME time;
    };
    // The last digit of a packed value is the number of decimals, the three before it the spread,
    // the rest the bid. 500000010 is bid 50000, spread 1 and no decimals, so the ask is 50001. The
    // seconds are signed: -60 falls on the previous day at 23:59.
    const Case cases[] = {
        // base 12345, spread 678, 2 decimals; second 0 is 2005-09-25 00:00:00 UTC
        {123456782, 0, true, 123.45f, 130.23f, Utc(2005, 9, 25)},
        {123456784, 86400, true, 1.2345f, 1.3023f, Utc(2005, 9, 26)},
        {9, 90, true, 0, 0, Utc(2005, 9, 25, 0, 1, 30)},
        {-5, 0, false, 0, 0, 0},                                   // no decimals: dropped
        {500000010, -60, true, 50000, 50001, Utc(2005, 9, 24, 23, 59)},
    };
    // Carries the time of the last applied quote, so the dropped case must still show 00:01:30
    // from the case before it.
    FILETIME lastTime = 0;
    for (const Case& c : cases) {
        RecordWriter w;
        w.U32(9).I32(c.packed).I32(c.seconds);
        Dispatch(60, w.Data());
        SCOPED_TRACE(c.packed);
        if (c.applied)
            lastTime = c.time;
        EXPECT_EQ(s->GetLastQuoteTime(), lastTime);
        if (!c.applied)
            continue;
        EXPECT_FLOAT_EQ(s->GetDayState().last1, c.bid);
        EXPECT_FLOAT_EQ(s->GetDayState().last2, c.ask);
    }
    // The first quote as the symbol shows it, with its own 2 decimals.
    RecordWriter w;
    w.U32(9).I32(123456782).I32(0);
    Dispatch(60, w.Data());
    EXPECT_EQ(s->GetBidText(), "123.45");
    EXPECT_EQ(s->GetAskText(), "130.23");
    EXPECT_EQ(s->GetDirection(), 2) << "down from 50000";
}

TEST_F(CatalogueDispatchTest, ListMessagesWhoseCountDoesNotFitAreDropped)
{
    struct Case {
        const char* what;
        uint16_t type;
        std::vector<uint8_t> payload;
        bool applied;
    };
    auto cut = [](std::vector<uint8_t> v, size_t n) {
        v.erase(v.end() - ptrdiff_t(n), v.end());
        return v;
    };
    // Each rejected payload breaks one length or count rule. A count of 0 still needs all ten
    // slots of message 42, so losing one byte of them is enough for a drop.
    const Case cases[] = {
        {"42 with its three parents", 42, Message42(1, 3, 3), true},
        {"42 missing a parent record", 42, Message42(1, 3, 2), false},
        {"42 one byte short", 42, cut(Message42(1, 3, 3), 1), false},
        {"42 counting 11", 42, Message42(1, 11, 11), false},
        {"42 without its slots", 42, cut(Message42(1, 0, 0), 1), false},
        {"43 with its codes", 43, Message43(1, 4, 4), true},
        {"43 missing a code slot", 43, Message43(1, 4, 3), false},
        {"43 counting 101", 43, Message43(1, 101, 101), false},
        {"43 counting 2^32-1", 43, Message43(1, 0xFFFFFFFFu, 0), false},
        {"5 one byte short", 5, std::vector<uint8_t>(kSymbolInfoSize - 1), false},
        {"11 short", 11, std::vector<uint8_t>(3), false},
        {"14 short", 14, std::vector<uint8_t>(7), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder and core per case keep an applied message from showing up as a change in
        // the next one.
        TempEnv caseEnv;
        CoreOnFolder f(caseEnv.DataHome() + "/KavelHalvora");
        f.symbols.Add(new CSymbol(""));  // a name an all-zero message 5 would find
        // Dispatch sends through the fixture's `feed`, so it has to be pointed at this case's
        // core.
        feed = f.core.DataFeed();
        const uint64_t droppedBefore = feed->DroppedMessages();
        Dispatch(c.type, c.payload);
        // Looks at every place one of these messages could leave a trace. An untouched exchange
        // bank holds no more than one entry and has stamp -1.
        const bool changed = f.exchanges.GetCount() > 1 || f.symbolInfo.GetCount() > 0 ||
                             f.symbols.GetAt(0)->IsInfoReceived() || f.exchanges.GetStamp() != -1 ||
                             f.symbolInfo.SymbolsLoaded();
        EXPECT_EQ(changed, c.applied);
        EXPECT_EQ(feed->DroppedMessages() - droppedBefore, c.applied ? 0u : 1u);
    }
}
