// Live quotes from the real quote server (blast mode: quotes as fast as the socket takes)
// through the application core to the chart registries: each run of dispatched messages
// recalculates every touched symbol that has a history once, after the run's last quote.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "core/app/appcore.h"
#include "fakes.h"
#include "shell/charts/recalcpool.h"
#include "shell/charts/registries.h"
#include "tests/support/core_host.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/null_chart_windows.h"
#include "tests/support/temp_env.h"

namespace kh::test {
namespace {

using NoWindows = NullChartWindows;

// Quotes and recalculations in the order the core told them.
class RunLog : public IMarketListener {
public:
    struct Event {
        bool recalc;
        QString symbol;
        int period;
    };
    void OnSymbolQuote(CSymbol& s, const sQuoteRecord&, bool) override { events.push_back({false, s.GetName(), 0}); }
    void RecalcSymbol(const QString& symbol, int period) override { events.push_back({true, symbol, period}); }
    int Count(bool recalc, const QString& symbol, int period = -10) const
    {
        return int(std::count_if(events.begin(), events.end(), [&](const Event& e) {
            return e.recalc == recalc && e.symbol == symbol && (!recalc || e.period == period);
        }));
    }
    std::vector<Event> events;
};

TEST(ChartRecalculation, EachRunOfQuotesRecalculatesEveryTouchedSymbolOnceAfterItsLastQuote)
{
    TempEnv env;
    ChildProcess server;
    QString why;
    const uint16_t port = server.StartQuoteServer({QStringLiteral("--blast")}, &why);
    ASSERT_NE(port, 0) << why.toStdString();
    UseServer(port);

    TestCoreHost coreHost(env.DataHome() + QStringLiteral("/Blast"));
    CAppCore core(coreHost, kTestAppKey);
    ASSERT_TRUE(core.TakeDataFolder());
    QuietHost host;
    CalcLog calcs;
    CRecalcPool pool(2);
    NoWindows windows;
    CChartRegistries registries(core, pool, windows);
    RunLog runs;
    core.AddMarketListener(&runs);

    // Two charts with histories; a third symbol is quoted but has none.
    const QString eur = QStringLiteral("EURUSD"), gbp = QStringLiteral("GBPUSD"), jpy = QStringLiteral("USDJPY");
    auto eurSeries = std::make_shared<FakeSeries>(host, &calcs, eur, 1);
    auto gbpSeries = std::make_shared<FakeSeries>(host, &calcs, gbp, 1);
    for (auto* s : {eurSeries.get(), gbpSeries.get()})
        s->AddUse();
    registries.RegisterChartObject(eurSeries);
    registries.RegisterChartObject(gbpSeries);
    ASSERT_TRUE(eurSeries->history && gbpSeries->history);
    ASSERT_TRUE(core.FindOrCreateSymbol(jpy));

    core.Start(QuickReconnect());
    ReadyLogin(*core.DataFeed());
    ASSERT_TRUE(WaitFor([&] { return runs.Count(false, eur) > 3000 && runs.Count(false, jpy) > 3000; }, 30000))
        << "the blast did not come";
    // The UI thread holds still until 64 KB wait for it: the next turn is one run of many quotes
    // of every symbol, however the machine schedules the two threads. (Counting bytes received
    // from here could miss: a UI thread behind the blast may have left the inbox almost at its
    // limit, where the reader stops.)
    for (int i = 0; i < 30000 && core.DataFeed()->PendingBytes() < 64 * 1024; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(core.DataFeed()->PendingBytes(), 64u * 1024) << "the blast stopped";
    const int quotesBefore = runs.Count(false, eur);
    ASSERT_TRUE(WaitFor([&] { return runs.Count(false, eur) > quotesBefore + 1000; }, 30000));
    core.Stop();
    core.Shutdown();

    // Runs: quotes, then the recalculations of the run.
    std::set<QString> touched;
    std::set<QString> recalculated;
    bool inRecalcs = false;
    int runsWithQuotes = 0;
    int eurInRun = 0, mostEurInARun = 0;
    for (const RunLog::Event& e : runs.events) {
        if (!e.recalc) {
            if (inRecalcs) {
                EXPECT_EQ(recalculated, touched) << "a touched symbol with a history was missed";
                touched.clear();
                recalculated.clear();
                inRecalcs = false;
                eurInRun = 0;
            }
            if (e.symbol != jpy)
                touched.insert(e.symbol);
            if (e.symbol == eur)
                mostEurInARun = std::max(mostEurInARun, ++eurInRun);
            continue;
        }
        if (!inRecalcs)
            ++runsWithQuotes;
        inRecalcs = true;
        if (e.period != -10)
            continue;  // after history records
        EXPECT_TRUE(recalculated.insert(e.symbol).second) << "twice in one run: " << e.symbol.toStdString();
        EXPECT_TRUE(touched.count(e.symbol)) << "not quoted in the run: " << e.symbol.toStdString();
    }
    EXPECT_GT(runsWithQuotes, 0);
    EXPECT_GT(mostEurInARun, 1) << "the held turn was one run of many quotes";
    EXPECT_EQ(runs.Count(true, jpy), 0) << "no history, no recalculation";
    EXPECT_GT(runs.Count(true, eur), 0);
    EXPECT_LT(runs.Count(true, eur), runs.Count(false, eur)) << "runs of several quotes recalculate once";
    // Every recalculation of a symbol ran one pass over its chart.
    const int eurRecalcs = runs.Count(true, eur) + runs.Count(true, eur, 1);
    EXPECT_EQ(calcs.Count(eurSeries.get()), eurRecalcs);
    EXPECT_TRUE(calcs.Faults().empty());
}

} // namespace
} // namespace kh::test
