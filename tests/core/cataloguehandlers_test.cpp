/*
 * Calls the catalogue handlers directly with server records built in memory, without a feed or a
 * socket. Requests the handlers make are collected as short strings and listener callbacks are set
 * per test, so a test can check what was asked for, in which order, and what state the banks were
 * in at that moment. Files go to a temporary folder, where sizes and reloaded contents show what
 * was saved. Times are passed in where the date matters, which keeps the results independent of
 * the day the tests run.
 */
#include "core/catalogue/cataloguehandlers.h"

#include <gtest/gtest.h>

#include <QDir>

#include "core/kit/helpers.h"
#include "tests/core/catalogue_fixtures.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

constexpr char kEmptyCode[12] = {};

// Fields other than the id and short name stay zero.
sExchangeServerRecord ExchangeRecord(uint32_t id, std::string_view shortName)
{
    sExchangeServerRecord r{};
    r.id = id;
    PutBytes(r.shortName, sizeof r.shortName, shortName);
    return r;
}

// Message 43's entry and code areas for a page of symbols named S<id>.
struct Page {
    std::vector<sSymbolPageEntry> entries;
    std::vector<sSymbolCodeSlot> codes;
};

// Entry i and code slot i belong to the same symbol. MakePage(101, 100) gives S101 to S200 with
// codes XS101 to XS200.
Page MakePage(uint32_t firstId, uint32_t count)
{
    Page p;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string code = "S" + std::to_string(firstId + i);
        sSymbolPageEntry e{};
        // The definition only views `code`; MakeRecord copies the characters before the string
        // goes out of scope.
        e.record = MakeRecord(SymbolDef{.id = firstId + i, .code = code});
        e.subscribed = 1;
        p.entries.push_back(e);
        sSymbolCodeSlot c{};
        PutBytes(c.isin, sizeof c.isin, "XS" + std::to_string(firstId + i));
        p.codes.push_back(c);
    }
    return p;
}

// Message 5 as the server sends it.
std::vector<uint8_t> SymbolInfoMessage(const SymbolDef& def, const sDayState& day = {})
{
    sSymbolInfoHead h{};
    h.record = MakeRecord(def);
    // The fixed values from here on all differ, so a field read from the wrong place shows up in
    // the test that checks them.
    h.reference1 = 1.25f;
    h.reference2 = 1.5f;
    h.day = day;
    h.extras.highest = 9.5f;
    h.extras.lowest = 0.5f;
    h.extras.word1 = 11;
    h.extras.word2 = 12;
    h.extras.value = 0x1122334455667788ull;
    h.extras.word3 = 13;
    std::vector<uint8_t> m(kSymbolInfoSize, 0);
    std::memcpy(m.data(), &h, sizeof h);
    return m;
}

// The catalogue's requests, recorded as "type:argument".
struct RecordedRequests : IFeedRequests {
    explicit RecordedRequests(std::vector<std::string>& to) : sent(to) {}
    bool SendExchangesRequest(int32_t stamp) override { return Note("10:" + std::to_string(stamp)); }
    bool SendSymbolsRequest() override { return Note("34"); }
    bool SendSubscribeSymbol(const QString& name) override { return Note("2:" + name.toStdString()); }
    // Reports success every time, so the handlers never see a failed send in these tests.
    bool Note(std::string line)
    {
        sent.push_back(std::move(line));
        return true;
    }
    // A reference to the fixture's list, which must outlive this object; tests clear that list
    // between steps.
    std::vector<std::string>& sent;
};

// What lies beyond the banks, as each test sets it.
struct Listener : ICatalogueListener {
    void OnExchangesChanged() override
    {
        if (exchangesChanged)
            exchangesChanged();
    }
    void OnSymbolListComplete() override
    {
        if (listComplete)
            listComplete();
    }
    // Without a `synthetic` function no id is found, so a test that sets none sees just the symbol
    // list.
    CSymbol* FindSynthetic(uint32_t id) override { return synthetic ? synthetic(id) : nullptr; }
    std::function<void()> exchangesChanged, listComplete;
    std::function<CSymbol*(uint32_t)> synthetic;
};

class CatalogueHandlersTest : public testing::Test {
protected:
    void SetUp() override
    {
        InitCrc32Table();
        QDir().mkpath(m_env.DataHome());
        exchanges.SetFolder(m_env.DataHome());
        symbolInfo.SetFolder(m_env.DataHome());
    }
    // A symbol of the list that has received its record.
    CSymbol* Informed(uint32_t id, std::string_view code, uint32_t kind = 1, uint32_t decimals = 2)
    {
        auto* s = new CSymbol(QString::fromLatin1(code.data(), qsizetype(code.size())));
        // Added before its record arrives, because SetSymbolInfo looks for the symbol by name in
        // the list.
        symbols.Add(s);
        SymbolDef def{.id = id, .code = code, .decimals = decimals, .kind = kind};
        handlers.SetSymbolInfo(SymbolInfoMessage(def).data());
        return s;
    }
    void Page43(uint32_t first, const Page& p)
    {
        // The count comes from the entries alone, so `codes` must have as many elements. Both
        // vectors are contiguous and are passed as the raw byte areas of message 43.
        handlers.OnSymbolInfoPage(first, uint32_t(p.entries.size()), reinterpret_cast<const uint8_t*>(p.entries.data()),
                                  reinterpret_cast<const uint8_t*>(p.codes.data()));
    }

    TempEnv m_env;
    CExchangeBank exchanges;
    CSymbolInfoBank symbolInfo;
    CSymbolList symbols;
    std::vector<std::string> sent;
    RecordedRequests requests{sent};
    Listener listener;
    // Declared after everything it is constructed from.
    CCatalogueHandlers handlers{exchanges, symbolInfo, symbols, requests, &listener};
};

} // namespace

TEST_F(CatalogueHandlersTest, LoginAsksForTheCatalogueByTheStoredDate)
{
    const FILETIME monday = Utc(2024, 3, 4, 8);
    handlers.RequestCatalogue(monday);
    EXPECT_EQ(sent, (std::vector<std::string>{"10:-2", "10:-5"})) << "never loaded";

    exchanges.SetStamp(77);
    // Five past midnight on the same day as `monday`, so the catalogue counts as loaded today and
    // the stored stamp is sent.
    WriteLastSymbolsTime(Utc(2024, 3, 4, 0, 5));
    sent.clear();
    handlers.RequestCatalogue(monday);
    EXPECT_EQ(sent, (std::vector<std::string>{"10:77"}));

    sent.clear();
    // Just 23 hours and 56 minutes after the stored time, but on the next calendar day: the date
    // decides, not the hours elapsed.
    handlers.RequestCatalogue(Utc(2024, 3, 5, 0, 1));
    EXPECT_EQ(sent, (std::vector<std::string>{"10:-2", "10:-5"})) << "a day later";

    sent.clear();
    // An explicit reload sends the -2 request alone, although a stamp is stored.
    handlers.ReloadCatalogue();
    symbols.Add(new CSymbol("EURUSD"));
    symbols.Add(new CSymbol("GBPUSD"));
    handlers.ResubscribeSymbols();
    EXPECT_EQ(sent, (std::vector<std::string>{"10:-2", "2:EURUSD", "2:GBPUSD"}));
}

TEST_F(CatalogueHandlersTest, ExchangeListEndsWithDeletionSaveAndSymbolRequest)
{
    const sExchangeParentRecord top{};
    const auto a = ExchangeRecord(1, "A"), b = ExchangeRecord(2, "B"), c = ExchangeRecord(3, "C");
    // Mode 1 goes with the first record of a list and mode 2 with those that follow; both end at
    // OnExchangesStamp.
    auto record = [&](uint32_t mode, const sExchangeServerRecord& e) {
        handlers.OnExchangeRecords(mode, reinterpret_cast<const uint8_t*>(&e), reinterpret_cast<const uint8_t*>(&top));
    };
    record(1, a);
    record(2, b);
    record(2, c);
    handlers.OnExchangesStamp(5);
    // The three records and the bank's own synthetic entry.
    ASSERT_EQ(exchanges.GetCount(), 4);

    // The next list leaves B out; the tree hears of it before anything else happens.
    int seenCount = -1;
    // Takes the count inside the callback: 3 there means B was already gone when the listener was
    // told.
    listener.exchangesChanged = [&] { seenCount = exchanges.GetCount(); };
    sent.clear();
    record(1, c);
    record(2, a);
    EXPECT_EQ(exchanges.GetCount(), 4) << "nothing goes before the list's end";
    handlers.OnExchangesStamp(6);
    EXPECT_EQ(seenCount, 3);
    EXPECT_EQ(sent, (std::vector<std::string>{"34"}));

    // A second bank reading the same folder shows that the deletion and the new stamp reached the
    // file.
    CExchangeBank reloaded;
    reloaded.SetFolder(m_env.DataHome());
    ASSERT_TRUE(reloaded.Load());
    EXPECT_EQ(reloaded.GetStamp(), 6);
    ASSERT_EQ(reloaded.GetCount(), 3);
    // The second list sent C before A, yet the entries keep the order in which they first came.
    EXPECT_EQ(reloaded.GetAt(1)->GetShortName(), "A");
    EXPECT_EQ(reloaded.GetAt(2)->GetShortName(), "C");

    // A list end without a list keeps everything.
    handlers.OnExchangesStamp(7);
    EXPECT_EQ(exchanges.GetCount(), 3);
}

TEST_F(CatalogueHandlersTest, SymbolListPagesAndEnd)
{
    // An old entry the new list does not carry.
    symbolInfo.UpdateSymbol(MakeRecord(SymbolDef{.id = 999, .code = "OLD"}), 0, kEmptyCode, kEmptyCode);
    bool refilled = false;
    listener.listComplete = [&] { refilled = true; };

    // The first page of a list is passed with 1 and the later ones with 0. A full page of 100
    // triggers a request for the next.
    Page43(1, MakePage(1, 100));
    EXPECT_EQ(sent, (std::vector<std::string>{"34"}));
    Page43(0, MakePage(101, 100));
    EXPECT_EQ(sent.size(), 2u);
    Page43(0, MakePage(201, 50));
    EXPECT_EQ(sent.size(), 2u) << "a short page is the last";
    // The 250 new symbols and OLD, which stays until the list is declared complete.
    EXPECT_EQ(symbolInfo.GetCount(), 251);

    const FILETIME now = Utc(2024, 3, 4, 9);
    // The end of the list removes OLD, taking the count from 251 to 250, then the file and the
    // load date are checked.
    handlers.OnSymbolListComplete(0xFFFFFFF0u, 42, now);
    EXPECT_TRUE(refilled);
    EXPECT_TRUE(symbolInfo.SymbolsLoaded());
    EXPECT_EQ(symbolInfo.GetCount(), 250);
    EXPECT_EQ(symbolInfo.GetAt(0)->GetSymbolName(), "S1");
    EXPECT_EQ(symbolInfo.GetAt(0)->GetIsin(), "XS1");
    // The stamp is kept as a signed number: 0xFFFFFFF0 less 2^32 is -16.
    EXPECT_EQ(symbolInfo.GetStampA(), -16);
    EXPECT_EQ(symbolInfo.GetStampB(), 42);
    EXPECT_TRUE(IsLastSymbolsTimeToday(now));
    EXPECT_EQ(QFile(symbolInfo.FilePath()).size(), 8 + 360 * 250);

    // The stamps of message 15 are compared with the stored ones.
    sent.clear();
    // Sent unsigned again, the same bits must match the stored -16, so nothing is requested.
    handlers.OnSymbolListStamp(0xFFFFFFF0u, 42);
    EXPECT_TRUE(sent.empty());
    // A difference in either stamp is enough to ask for the list again.
    handlers.OnSymbolListStamp(0xFFFFFFF0u, 43);
    handlers.OnSymbolListStamp(1, 42);
    EXPECT_EQ(sent, (std::vector<std::string>{"34", "34"}));
}

TEST_F(CatalogueHandlersTest, APageOfMoreThanAHundredIsDropped)
{
    // Both areas really hold 101 elements, so the page is refused for its count and not for
    // missing data.
    Page p = MakePage(1, 101);
    EXPECT_FALSE(handlers.OnSymbolInfoPage(1, 101, reinterpret_cast<const uint8_t*>(p.entries.data()),
                                           reinterpret_cast<const uint8_t*>(p.codes.data())));
    EXPECT_EQ(symbolInfo.GetCount(), 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(CatalogueHandlersTest, SymbolInfoGoesToTheSymbolOfThatExactName)
{
    auto* eur = new CSymbol("EURUSD");
    symbols.Add(eur);
    sDayState day{};
    day.dayStart = Utc(2024, 3, 4);
    day.hasQuotes = 1;
    day.last1 = 1.3f;

    // Differs from the listed symbol in letter case alone, and that is enough to find nothing.
    EXPECT_EQ(handlers.SetSymbolInfo(SymbolInfoMessage(SymbolDef{.id = 5, .code = "eurusd"}).data()), nullptr);
    EXPECT_FALSE(eur->IsInfoReceived());
    EXPECT_EQ(handlers.SetSymbolInfo(SymbolInfoMessage(SymbolDef{.id = 5, .code = "EURUSD"}, day).data()), eur);
    EXPECT_TRUE(eur->IsInfoReceived());
    EXPECT_EQ(eur->GetId(), 5u);
    EXPECT_EQ(eur->GetReference1(), 1.25f);
    EXPECT_EQ(eur->GetReference2(), 1.5f);
    EXPECT_EQ(eur->GetDayState().last1, 1.3f);
    const sSymbolExtras x = eur->GetExtras();
    EXPECT_EQ(x.highest, 9.5f);
    EXPECT_EQ(x.lowest, 0.5f);
    EXPECT_EQ(x.word1, 11u);
    EXPECT_EQ(x.word2, 12u);
    EXPECT_EQ(x.value, 0x1122334455667788ull);
    EXPECT_EQ(x.word3, 13u);
}

TEST_F(CatalogueHandlersTest, QuotesReachOnlyKnownInformedSymbols)
{
    auto* waiting = new CSymbol("WAIT");  // no record yet: id 0
    symbols.Add(waiting);
    CSymbol* eur = Informed(7, "EURUSD", 1, 4);

    // Id 0 equals the id of the symbol still waiting for its record, which must not receive the
    // quote.
    EXPECT_EQ(handlers.OnQuote({0, 1, 2, Utc(2024, 3, 4, 10)}), nullptr);
    EXPECT_FALSE(waiting->GetDayState().hasQuotes);
    EXPECT_EQ(handlers.OnQuote({8, 1, 2, Utc(2024, 3, 4, 10)}), nullptr);

    EXPECT_EQ(handlers.OnQuote({7, 1.1f, 1.2f, Utc(2024, 3, 4, 10)}), eur);
    EXPECT_EQ(eur->GetDayState().last2, 1.2f);
}

TEST_F(CatalogueHandlersTest, TradesAreRoundedAndSplitFromTheirSide)
{
    CSymbol* dax = Informed(3, "DAX", 2, 2);
    CSymbol synthetic("MYSPREAD");
    // This symbol is not in the list, so it can be reached through the listener alone.
    listener.synthetic = [&](uint32_t id) { return id == 1000000 ? &synthetic : nullptr; };

    struct Case {
        sTradeRecord trade;
        bool found;
        bool isSynthetic;
        float price;
    };
    const FILETIME t = Utc(2024, 3, 4, 10);
    // The top bit of the volume marks the side and the rest is the size: 0x80000064 is the side
    // bit plus 100. Prices are rounded to the symbol's decimals, so 123.456 becomes 123.46.
    const Case cases[] = {
        {{3, 123.456f, 0x80000064u, t}, true, false, 123.46f},
        {{3, 99.994f, 5, t}, true, false, 99.99f},
        {{1000000, 3.25f, 1, t}, true, true, 3.0f},  // no record yet: 0 decimals
        {{4, 1.0f, 1, t}, false, false, 0},
        {{0, 1.0f, 1, t}, false, false, 0},
    };
    for (const Case& c : cases) {
        auto r = handlers.OnTrade(c.trade);
        SCOPED_TRACE(c.trade.id);
        // Fatal on a mismatch, so the result is not dereferenced when it is unexpectedly empty.
        ASSERT_EQ(r.has_value(), c.found);
        if (!r)
            continue;
        EXPECT_EQ(r->synthetic, c.isSynthetic);
        EXPECT_FLOAT_EQ(r->trade.price, c.price);
        EXPECT_EQ(r->trade.volume, c.trade.volume) << "the side bit travels on";
    }
    const sDayState d = dax->GetDayState();
    // 100 from the first trade and 5 from the second. Had the side bit been counted, the sum would
    // exceed two thousand million.
    EXPECT_EQ(d.count, 105u) << "the side bit is not part of the size";
    EXPECT_FLOAT_EQ(d.high1, 123.46f);
    // The second trade lowers the last price, while the high stays with the first.
    EXPECT_FLOAT_EQ(d.last1, 99.99f);
    EXPECT_FALSE(synthetic.GetDayState().hasQuotes) << "an uninformed symbol keeps its state";
}

TEST_F(CatalogueHandlersTest, StockPricesAndTotals)
{
    // One decimal, so 10.04 is kept as 10.0 and 10.16 as 10.2.
    CSymbol* dax = Informed(3, "DAX", 2, 1);
    CSymbol synthetic("SYN");
    listener.synthetic = [&](uint32_t id) { return id == 1000001 ? &synthetic : nullptr; };

    EXPECT_EQ(handlers.OnStockBid(3, 10.04f), dax);
    EXPECT_EQ(handlers.OnStockAsk(3, 10.16f), dax);
    EXPECT_FLOAT_EQ(dax->GetStockBid(), 10.0f);
    EXPECT_FLOAT_EQ(dax->GetStockAsk(), 10.2f);
    // Stock prices do fall back to the listener's synthetic symbols, unlike the totals below.
    EXPECT_EQ(handlers.OnStockAsk(1000001, 5), &synthetic);
    EXPECT_EQ(handlers.OnStockBid(9, 5), nullptr);

    const sTotalRecord bid{3, 10.1f, 0xDEAD, 500, -7};
    EXPECT_EQ(handlers.OnTotalBid(bid), dax);
    const sTotalRecord kept = dax->GetBidSideRecord();
    // The whole record must be kept byte for byte, including the negative last field.
    EXPECT_EQ(std::memcmp(&bid, &kept, sizeof bid), 0);
    EXPECT_EQ(handlers.OnTotalOffer({1000001, 1, 0, 1, 0}), nullptr) << "totals go to the symbol list only";
    EXPECT_EQ(handlers.OnTotalOffer({3, 10.3f, 0, 200, 0}), dax);
    EXPECT_EQ(dax->GetAskSideRecord().size, 200u);
}
