// The catalogue, symbol information and live prices from the local quote server: its real
// messages through the feed's dispatcher into the banks and symbols, over a plain socket.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <functional>
#include <map>

#include <QElapsedTimer>
#include <QFile>

#include "core/feed/feedproto.h"
#include "core/feed/feedsocket.h"
#include "core/kit/helpers.h"
#include "core/feed/feedmessages.h"
#include "tests/support/core_host.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

// The real core on a data folder; what the server sent is remembered per symbol id as it came,
// before the core handles it, and the core's requests go out on the test's own connection.
struct RecordingCore : IFeedRequests {
    explicit RecordingCore(const QString& folder) : core(folder, this) {}

    // The prices of one received message body, by kind.
    void Observe(const std::vector<uint8_t>& body)
    {
        // The type is the first two bytes, low byte first. RunUntil has already refused bodies
        // shorter than that.
        const uint16_t type = uint16_t(body[0] | body[1] << 8);
        const feed::Payload p(body.data() + 2, body.size() - 2);
        // The size is checked before the decoder's result is dereferenced; a shorter body is left
        // out of the record.
        if (type == msg::msgQuote && p.size() >= 20) {
            const sQuoteRecord q = *feed::DecodeQuote(type, p);
            lastQuote[q.id] = q;
            ++quotes[q.id];
        } else if (type == msg::msgPackedQuote && p.size() >= 12) {
            // The inner quote is empty when the packed value cannot be unpacked, and such a
            // message is not counted.
            if (auto q = feed::DecodePackedQuote(type, p)->quote) {
                lastQuote[q->id] = *q;
                ++quotes[q->id];
            }
        } else if (type == msg::msgTrade && p.size() >= 20) {
            const sTradeRecord t = *feed::DecodeTrade(type, p);
            lastTrade[t.id] = t;
            ++trades[t.id];
        } else if (type >= msg::msgTradeBatchFirst && type <= msg::msgTradeBatchLast) {
            // Trades are taken in batch order, so the last one for an id is what remains in
            // lastTrade, while the counter rises for each.
            if (auto b = feed::DecodeTradeBatch(type, p))
                for (size_t i = 0; i < b->count; ++i) {
                    lastTrade[b->trades[i].id] = b->trades[i];
                    ++trades[b->trades[i].id];
                }
        } else if (type == msg::msgStockBid && p.size() >= 8) {
            const auto s = *feed::DecodeStockPrice(type, p);
            stockBid[s.id] = s.price;
        } else if (type == msg::msgStockAsk && p.size() >= 8) {
            const auto s = *feed::DecodeStockPrice(type, p);
            stockAsk[s.id] = s.price;
        } else if (type == msg::msgTotalBid && p.size() >= 20) {
            const sTotalRecord r = *feed::DecodeTotal(type, p);
            totalBid[r.id] = r;
        } else if (type == msg::msgSymbolsStamp) {
            ++stampMessages;
        }
    }

    // Each request is passed on with a note of its type and argument, such as "10:-2"; the test
    // compares these notes to check the order of requests.
    bool SendExchangesRequest(int32_t s) override { return send(feed::EncodeExchangesRequest(s), "10:" + std::to_string(s)); }
    bool SendSymbolsRequest() override { return send(feed::EncodeSymbolsRequest(), "34"); }
    bool SendSubscribeSymbol(const QString& n) override { return send(feed::EncodeSubscribeSymbol(n), "2:" + n.toStdString()); }

    // Empty until the fixture's SetUp assigns it, and calling it before then would throw. It is
    // declared ahead of `core`, which is given this object as its request sender.
    std::function<bool(const feed::Bytes&, const std::string&)> send;
    CoreOnFolder core;
    // Shorthand references into `core`, which therefore has to be declared before them.
    CExchangeBank& exchanges = core.exchanges;
    CSymbolInfoBank& symbolInfo = core.symbolInfo;
    CSymbolList& symbols = core.symbols;
    CCatalogueHandlers& handlers = core.handlers;
    std::map<uint32_t, sQuoteRecord> lastQuote;
    std::map<uint32_t, sTradeRecord> lastTrade;
    std::map<uint32_t, int> quotes, trades;
    std::map<uint32_t, float> stockBid, stockAsk;
    std::map<uint32_t, sTotalRecord> totalBid;
    int stampMessages = 0;
};

// One socket carries both directions: RunUntil reads the server's messages and hands them to the
// core, and the requests the core makes in response leave through Send.
class CatalogueWithQuoteServer : public testing::Test {
protected:
    void SetUp() override
    {
        InitCrc32Table();
        // The lambda reads m_fd when it is called, so it can be installed before the connection
        // exists.
        frame.send = [this](const feed::Bytes& b, const std::string& what) { return Send(b, what); };
        QString why;
        // 250 symbols make two full pages of 100 and a short one of 50, so both paging and the end
        // of the list are exercised.
        m_port = m_server.StartQuoteServer({"--symbols", "250", "--rate", "100", "--seed", "3"}, &why);
        ASSERT_NE(m_port, 0) << why.toStdString();
        m_fd = net::ConnectIPv4(htonl(INADDR_LOOPBACK), m_port, 5000, -1);
        ASSERT_GE(m_fd, 0);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp fails, and then the descriptor may still
        // be -1.
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool Send(const feed::Bytes& b, const std::string& what)
    {
        // Noted before sending, so a request that fails to go out still appears in the list.
        sent.push_back(what);
        const bool ok = net::SendAll(m_fd, b.data(), b.size(), 5000, -1) == net::Io::Ok;
        EXPECT_TRUE(ok) << what;
        return ok;
    }

    // Reads and dispatches messages until `done`; answers the login prompt itself.
    bool RunUntil(const std::function<bool()>& done, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        // The condition is tested between messages, so the message that fulfils it has been fully
        // dispatched, along with any requests it caused.
        while (!done()) {
            // What is left of the overall allowance, so a steady stream of messages cannot extend
            // the wait indefinitely.
            const int left = int(ms - t.elapsed());
            if (left <= 0)
                return false;
            uint8_t head[2];
            if (net::RecvExact(m_fd, head, 2, left, -1) != net::Io::Ok)
                return false;
            // The length prefix is low byte first and counts the type's two bytes but not itself.
            // Anything below 2 has no room for a type, and reading stops.
            const size_t n = size_t(head[0] | head[1] << 8);
            if (n < 2)
                return false;
            std::vector<uint8_t> body(n);
            if (net::RecvExact(m_fd, body.data(), n, left, -1) != net::Io::Ok)
                return false;
            // The login prompt, type 4, is answered here and reaches neither Observe nor the
            // dispatcher.
            if ((body[0] | body[1] << 8) == 4) {
                sLoginInfo login{};
                std::memcpy(login.login, "tester", 6);
                login.digestLength = 16;
                Send(feed::EncodeLogin(login, 0), "55");
                continue;
            }
            frame.Observe(body);
            frame.core.Feed().DispatchMessage(body.data(), body.size());
        }
        return true;
    }

    ChildProcess m_server;
    uint16_t m_port = 0;
    int m_fd = -1;
    TempEnv env;
    std::vector<std::string> sent;
    // Declared after `env`, which supplies its folder, and after `sent`, which its requests are
    // noted in; members are destroyed in reverse, so both outlive it.
    RecordingCore frame{env.DataHome() + "/KavelHalvora"};
    std::shared_ptr<CDataFeed> feed = frame.core.core.DataFeed();
};

} // namespace

TEST_F(CatalogueWithQuoteServer, CatalogueSymbolsAndPricesFromTheServer)
{
    auto* eur = new CSymbol("EURUSD");
    auto* dax = new CSymbol("DAX");
    auto* unknown = new CSymbol("NOSUCH");
    frame.symbols.Add(eur);
    frame.symbols.Add(dax);
    frame.symbols.Add(unknown);
    ASSERT_TRUE(RunUntil([&] {
        // The id is read afresh on each check because it is not known until the symbol's message 5
        // arrives.
        const uint32_t d = dax->GetId();
        return frame.symbolInfo.SymbolsLoaded() && frame.quotes[eur->GetId()] >= 5 && frame.trades[d] >= 3 && frame.stockBid.count(d) &&
               frame.stockAsk.count(d) && frame.totalBid.count(d);
    })) << "the catalogue and prices did not all come";
    EXPECT_EQ(feed->DroppedMessages(), 0u);
    // The first "34" follows the end of the exchange list, and one more follows each of the two
    // full pages. The third page has 50 entries and asks for nothing further.
    EXPECT_EQ(sent, (std::vector<std::string>{"55", "10:-2", "10:-5", "2:EURUSD", "2:DAX", "2:NOSUCH", "34", "34", "34"}));

    // Exchanges: the synthetic entry and the server's thirteen, two levels, cp1251 names.
    ASSERT_EQ(frame.exchanges.GetCount(), 14);
    const CExchange* moex = frame.exchanges.GetAt(2);
    const CExchange* forts = frame.exchanges.GetAt(3);
    EXPECT_EQ(moex->GetShortName(), "MOEX");
    EXPECT_EQ(moex->GetName(), QString::fromUtf8("Московская биржа"));
    EXPECT_EQ(forts->GetParentId(), moex->Id());
    EXPECT_EQ(forts->GetParentName(), moex->GetShortName());
    // Four bytes precede 14 records of 648 bytes, 9076 in all; the synthetic entry is stored too.
    EXPECT_EQ(QFile(frame.exchanges.FilePath()).size(), 4 + 648 * 14);

    // Symbols: three pages, codes, and the file.
    ASSERT_EQ(frame.symbolInfo.GetCount(), 250);
    EXPECT_TRUE(frame.symbolInfo.SymbolsLoaded());
    const CSymbolInfo* daxInfo = frame.symbolInfo.FindById(dax->GetId());
    ASSERT_NE(daxInfo, nullptr);
    EXPECT_EQ(daxInfo->GetSymbolName(), "DAX");
    EXPECT_EQ(daxInfo->GetExchangeName(), "INDEX");
    EXPECT_EQ(daxInfo->GetIsin(), "DE0008469008") << "twelve characters fill the field";
    EXPECT_EQ(daxInfo->GetWkn(), "846900");
    EXPECT_EQ(frame.symbolInfo.GetAt(249)->GetSymbolName(), "OTC0210");
    // Eight bytes precede 250 records of 360 bytes, 90008 in all.
    EXPECT_EQ(QFile(frame.symbolInfo.FilePath()).size(), 8 + 360 * 250);
    EXPECT_TRUE(IsLastSymbolsTimeToday(FileTimeNow()));

    // Live symbols: informed by message 5, then moved by the server's prices.
    EXPECT_FALSE(unknown->IsInfoReceived());
    // Fatal, since the checks that follow rely on the id and decimals from that record.
    ASSERT_TRUE(eur->IsInfoReceived());
    EXPECT_EQ(eur->GetId(), frame.symbolInfo.GetAt(0)->Id());
    EXPECT_EQ(eur->GetDecimals(), 5u);
    EXPECT_EQ(eur->GetDescription(), QString::fromUtf8("Евро / Доллар США"));
    // Observe and the dispatcher saw the same messages, so the last quote noted is the one the
    // symbol must hold, compared exactly and without rounding.
    const sQuoteRecord q = frame.lastQuote[eur->GetId()];
    EXPECT_EQ(eur->GetDayState().last1, q.bid);
    EXPECT_EQ(eur->GetDayState().last2, q.ask);
    EXPECT_EQ(eur->GetLastQuoteTime(), uint64_t{q.time});
    // The price depends on when the loop stopped, so just the width is checked: one digit, the
    // point and five decimals.
    EXPECT_EQ(eur->GetBidText().size(), QStringLiteral("1.08500").size());

    const uint32_t d = dax->GetId();
    EXPECT_EQ(dax->GetQuoteKind(), 2u);
    // For this symbol last1 comes from trades and the bid text from the stock bid. The server's
    // prices are rounded to the symbol's 2 decimals before comparing.
    EXPECT_EQ(dax->GetDayState().last1, RoundToDecimals(frame.lastTrade[d].price, 2));
    EXPECT_EQ(dax->GetStockBid(), RoundToDecimals(frame.stockBid[d], 2));
    EXPECT_EQ(dax->GetStockAsk(), RoundToDecimals(frame.stockAsk[d], 2));
    EXPECT_EQ(dax->GetBidText(), FormatNumber(dax->GetStockBid(), 2));
    const sTotalRecord kept = dax->GetBidSideRecord();
    // Comparing bytes covers every field of the record, including those with no getter of their
    // own here.
    EXPECT_EQ(std::memcmp(&kept, &frame.totalBid[d], sizeof kept), 0);

    // The next login of the day asks with the stored stamp; the server answers with its symbol
    // stamps, which match, so no page is asked for.
    sent.clear();
    frame.handlers.RequestCatalogue();
    // The stamp message has been dispatched by the time the loop ends, so a page request caused by
    // differing stamps would already be in `sent`.
    ASSERT_TRUE(RunUntil([&] { return frame.stampMessages == 1; }));
    EXPECT_EQ(sent, (std::vector<std::string>{"10:" + std::to_string(frame.exchanges.GetStamp())}));
}
