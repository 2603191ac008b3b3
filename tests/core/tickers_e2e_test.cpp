// Tickers against the local quote server: a window on a proxy sees the events of quotes,
// trades, bids and asks in order, the per-minute values arrive, the highlight ends, and the
// symbol's prices stop once the last proxy is released.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <QRegularExpression>

#include "core/app/appcore.h"
#include "core/tickers/tickerspool.h"
#include "tests/core/ticker_fixtures.h"
#include "tests/support/core_host.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

// The events as letters: D description, L last, H high, W low, B bid, A ask, E highlight end.
std::string Letters(const std::vector<std::string>& events)
{
    std::string s;
    for (const std::string& e : events) {
        if (e == "Description") s += 'D';
        else if (e == "Last") s += 'L';
        else if (e == "High") s += 'H';
        else if (e == "Low") s += 'W';
        else if (e == "Bid") s += 'B';
        else if (e == "Ask") s += 'A';
        else if (e == "HighlightEnd") s += 'E';
        else s += '?';
    }
    return s;
}

// True when the letters split into whole updates: the snapshot first, then prices (last, bid,
// ask, maybe a new high, maybe a new low), single sides, highlight ends and further snapshots.
bool SplitsIntoUpdates(const std::string& s, const std::string& snapshot)
{
    if (s.compare(0, snapshot.size(), snapshot) != 0)
        return false;
    size_t i = snapshot.size();
    while (i < s.size()) {
        if (s.compare(i, snapshot.size(), snapshot) == 0) {
            i += snapshot.size();
        } else if (s.compare(i, 3, "LBA") == 0) {
            i += 3;
            if (i < s.size() && s[i] == 'H')
                ++i;
            if (i < s.size() && s[i] == 'W')
                ++i;
        } else if (s[i] == 'B' || s[i] == 'A' || s[i] == 'E') {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

int Occurrences(const QString& text, const QString& what)
{
    return int(text.count(what));
}

} // namespace

TEST(TickersEndToEnd, WindowsSeeQuotesTradesBidsAndAsksInOrderUntilTheLastProxyGoes)
{
    TempEnv env;
    ChildProcess server;
    QString why;
    const uint16_t port = server.StartQuoteServer({QStringLiteral("--rate"), QStringLiteral("10"),
                                                   QStringLiteral("--ticker-records"), QStringLiteral("--verbose")},
                                                  &why, true);
    ASSERT_NE(port, 0) << why.toStdString();
    UseServer(port);
    TestCoreHost host(env.DataHome() + QStringLiteral("/Tickers/"));
    CAppCore core(host, kTestAppKey);
    ASSERT_TRUE(core.TakeDataFolder());
    const CTickersPoolPtr& pool = core.Tickers();
    // Shorter than the gaps between the prices of one symbol (at least 100 ms).
    pool->SetHighlightDelay(std::chrono::milliseconds(40));
    core.Start(QuickReconnect());
    ReadyLogin(*core.DataFeed());

    // A bid/ask symbol (quotes) and a single-price one (trades, messages 100 and 101); their
    // tickers ask for the symbols at once or when the login is accepted.
    auto fxWindow = std::make_shared<Window>();
    auto shareWindow = std::make_shared<Window>();
    CTickerProxyPtr fx = pool->SubscribeProxy("BTCUSD", fxWindow);
    CTickerProxyPtr share = pool->SubscribeProxy("SBER", shareWindow);
    fx->Subscribe(fxWindow, ev::kRatesOnProxyLo, ev::kRatesOnProxyHi);
    share->Subscribe(shareWindow, ev::kRatesOnProxyLo, ev::kRatesOnProxyHi);

    // Enough of everything: prices on both, highlight ends on both, and on the single-price
    // symbol at least one bid and one ask of their own (the snapshot carries a last, no side).
    ASSERT_TRUE(WaitFor(
        [&] {
            return fxWindow->Count("Last") > 5 && fxWindow->Count("HighlightEnd") > 0
                   && shareWindow->Count("Last") > 3 && shareWindow->Count("HighlightEnd") > 0
                   && shareWindow->Count("Bid") >= shareWindow->Count("Last")
                   && shareWindow->Count("Ask") >= shareWindow->Count("Last");
        },
        30000))
        << "fx: " << Letters(fxWindow->Events()) << "\nshare: " << Letters(shareWindow->Events());

    // Each update is one group of events in the ticker's order: the snapshot first, then
    // prices (last, bid, ask, maybe a new high or low), single sides, and highlight ends.
    const std::string fxEvents = Letters(fxWindow->Events());
    const std::string shareEvents = Letters(shareWindow->Events());
    EXPECT_TRUE(SplitsIntoUpdates(fxEvents, "BADLHW")) << fxEvents;
    EXPECT_TRUE(SplitsIntoUpdates(shareEvents, "DLHW")) << shareEvents;
    EXPECT_FALSE(fxWindow->offUiThread || shareWindow->offUiThread);

    // The ticker's state as the windows read it.
    EXPECT_EQ(fx->GetQuoteKind(), 1u);
    EXPECT_GT(fx->GetLast(), 0.5);
    auto matches = [](const char* pattern, const QString& text) {
        return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern))).match(text).hasMatch();
    };
    EXPECT_TRUE(matches("\\d\\d:\\d\\d:\\d\\d", fx->GetTimeText())) << fx->GetTimeText().toStdString();
    EXPECT_TRUE(matches("\\d+\\.\\d\\d", fx->GetLastText())) << "BTCUSD has 2 decimals";
    EXPECT_EQ(fx->GetSessionLength(), 1440) << "00:00-23:59";
    EXPECT_EQ(share->GetSessionLength(), 15 * 60 + 39 - 7 * 60 + 1) << "07:00-15:39";
    EXPECT_FALSE(fx->GetDescriptionText().isEmpty());
    EXPECT_GT(share->GetBidSize() + share->GetAskSize(), 0u);
    EXPECT_GT(share->Ticker()->GetVolume(), 0u);
    // Message 63 came after the symbol record: every minute of the day so far has its value.
    const double* minutes = fx->GetMinuteValues();
    EXPECT_GT(*std::max_element(minutes, minutes + CTicker::kMinutes), 0.5);

    // The windows close: the tickers go, their symbols are unsubscribed and their prices stop.
    std::weak_ptr<CTicker> fxTicker = fx->Ticker();
    fx.reset();
    share.reset();
    fxWindow.reset();
    shareWindow.reset();
    EXPECT_TRUE(fxTicker.expired());
    EXPECT_EQ(pool->SubscriptionCount(), 0u);
    ASSERT_TRUE(WaitFor([&] { return Occurrences(server.Log(), QStringLiteral("request 225")) == 2; }, 10000))
        << server.Log().toStdString();
    // What was on its way before the server took the request is dispatched; then nothing more.
    WaitFor([] { return false; }, 300);
    const uint64_t prices = core.DataFeed()->HandledMessages(msg::msgQuote) + core.DataFeed()->HandledMessages(msg::msgTrade)
                            + core.DataFeed()->HandledMessages(msg::msgPackedQuote);
    WaitFor([] { return false; }, 500);
    EXPECT_EQ(core.DataFeed()->HandledMessages(msg::msgQuote) + core.DataFeed()->HandledMessages(msg::msgTrade)
                  + core.DataFeed()->HandledMessages(msg::msgPackedQuote),
              prices);
    core.Shutdown();
}
