// The recalculation pool with recording objects: waves in dependency order, other symbols and
// periods untouched, each object once per pass, flags clear between passes, failures that do not
// hang the caller, the worker count per processor count. Run under ThreadSanitizer too.

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <thread>
#include <vector>

#include <QStringList>

#include "fakes.h"
#include "shell/charts/recalcpool.h"
#include "platform/threadsafety.h"

namespace kh::test {
namespace {

TEST(RecalcPool, WorkersPerProcessorCount)
{
    const struct {
        int processors, workers;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {8, 6}, {17, 15}, {18, 16}, {32, 16}, {256, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.processors);
        EXPECT_EQ(CRecalcPool::WorkerCountFor(c.processors), c.workers);
    }
    CRecalcPool pool(3);
    EXPECT_EQ(pool.WorkerCount(), 3);
}

// A process held to some processors (taskset, a container's cpuset) counts only those: more
// workers than processors only take turns with the UI thread.
TEST(RecalcPool, CountsTheProcessorsThisProcessMayUse)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &all))
        ++first;
    int workers = 0;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        CRecalcPool pool;
        workers = pool.WorkerCount();
    }).join();
    EXPECT_EQ(workers, CRecalcPool::WorkerCountFor(1));
}

// Two charts of EURUSD (an hourly and a daily one) and one of GBPUSD:
//   eurH -> ma -> maOfMa, eurH -> rsi;  eurD -> dayMa;  gbp -> gbpMa.
struct Charts : ::testing::Test {
    QuietHost host;
    CalcLog log;
    FakeSeries eurH{host, &log, QStringLiteral("EURUSD"), 60};
    FakeObject ma{host, &log, &eurH};
    FakeObject maOfMa{host, &log, &ma};
    FakeObject rsi{host, &log, &eurH};
    FakeSeries eurD{host, &log, QStringLiteral("EURUSD"), 1440};
    FakeObject dayMa{host, &log, &eurD};
    FakeSeries gbp{host, &log, QStringLiteral("GBPUSD"), 60};
    FakeObject gbpMa{host, &log, &gbp};
    // Registry order puts dependants before their sources: waves, not order, decide.
    std::vector<CChartObject*> registry{&maOfMa, &rsi, &ma, &eurH, &gbpMa, &dayMa, &gbp, &eurD};
    CRecalcPool pool{4};

    void ExpectFlagsClear()
    {
        for (CChartObject* o : registry) {
            EXPECT_FALSE(o->IsQueued());
            EXPECT_FALSE(o->IsValid());
        }
    }
};

TEST_F(Charts, ChainsOfTheSymbolInWavesEachOnceOthersUntouched)
{
    EXPECT_EQ(pool.Recalculate(registry, QStringLiteral("EURUSD"), -10), 2);
    EXPECT_TRUE(log.Faults().empty()) << log.Faults().front();
    for (const CChartObject* o : std::initializer_list<const CChartObject*>{&eurH, &ma, &maOfMa, &rsi, &eurD, &dayMa})
        EXPECT_EQ(log.Count(o), 1);
    EXPECT_LT(log.Position(&eurH), log.Position(&ma));
    EXPECT_LT(log.Position(&ma), log.Position(&maOfMa));
    EXPECT_LT(log.Position(&eurH), log.Position(&rsi));
    EXPECT_LT(log.Position(&eurD), log.Position(&dayMa));
    EXPECT_EQ(log.Count(&gbp), 0);
    EXPECT_EQ(log.Count(&gbpMa), 0);
    EXPECT_EQ(eurH.syncs, 1);
    ExpectFlagsClear();
    EXPECT_TRUE(eurH.IsCalculated());
}

TEST_F(Charts, ThePeriodPicksTheChart)
{
    EXPECT_EQ(pool.Recalculate(registry, QStringLiteral("EURUSD"), 60), 1);
    EXPECT_EQ(log.Count(&eurH), 1);
    EXPECT_EQ(log.Count(&maOfMa), 1);
    EXPECT_EQ(log.Count(&eurD), 0);
    EXPECT_EQ(log.Count(&dayMa), 0);

    log.Clear();
    EXPECT_EQ(pool.Recalculate(registry, QString(), -10), 3) << "empty symbol, any period: every chart";
    EXPECT_EQ(log.Order().size(), registry.size());
}

TEST_F(Charts, NothingMatchesNothingRuns)
{
    EXPECT_EQ(pool.Recalculate(registry, QStringLiteral("USDJPY"), -10), 0);
    EXPECT_EQ(pool.Recalculate(registry, QStringLiteral("EURUSD"), 5), 0);
    EXPECT_TRUE(log.Order().empty());
}

TEST_F(Charts, ASourceCalculatedInAnEarlierPassDoesNotPullItsDependantsIn)
{
    pool.Recalculate(registry, QStringLiteral("EURUSD"), -10);
    log.Clear();
    pool.Recalculate(registry, QStringLiteral("GBPUSD"), -10);
    EXPECT_EQ(log.Order(), (std::vector<const CChartObject*>{&gbp, &gbpMa}));
    ExpectFlagsClear();
}

TEST_F(Charts, AFailedCalculationStopsItsChainButNotThePass)
{
    kh::Mutex m;
    QStringList errors;
    pool.SetErrorHandler([&](CChartObject* o, const QString& what) {
        std::lock_guard g(m);
        errors << (o == &ma ? QStringLiteral("ma: ") : QStringLiteral("other: ")) + what;
    });
    ma.throws = true;
    EXPECT_EQ(pool.Recalculate(registry, QStringLiteral("EURUSD"), -10), 2);
    EXPECT_EQ(errors, QStringList{QStringLiteral("ma: no bars")});
    EXPECT_EQ(log.Count(&maOfMa), 0) << "nothing is calculated from a failed object";
    EXPECT_EQ(log.Count(&rsi), 1);
    EXPECT_EQ(log.Count(&dayMa), 1);
    ExpectFlagsClear();

    ma.throws = false;
    log.Clear();
    pool.Recalculate(registry, QStringLiteral("EURUSD"), 60);
    EXPECT_EQ(log.Count(&maOfMa), 1) << "the next pass is whole again";
}

// Many charts with chains of different lengths, calculations that take a while, several
// workers: every object once, after its source, passes back to back.
TEST(RecalcPool, WideAndDeepChainsUnderLoad)
{
    QuietHost host;
    CalcLog log;
    std::vector<std::unique_ptr<FakeObject>> objects;
    std::vector<CChartObject*> registry;
    for (int chart = 0; chart < 12; ++chart) {
        auto series = std::make_unique<FakeSeries>(host, &log, chart % 2 ? QStringLiteral("A") : QStringLiteral("B"), 60);
        CChartObject* top = series.get();
        objects.push_back(std::move(series));
        for (int depth = 0; depth < 1 + chart % 4; ++depth) {
            // Two dependants per level; the chain goes on from the second.
            for (int k = 0; k < 2; ++k) {
                auto o = std::make_unique<FakeObject>(host, &log, top);
                o->workMicros = 50;
                if (k == 1)
                    top = o.get();
                objects.push_back(std::move(o));
            }
        }
    }
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        registry.push_back(it->get());
    CRecalcPool pool(6);
    for (int pass = 0; pass < 20; ++pass) {
        log.Clear();
        const QString symbol = pass % 3 == 2 ? QString() : (pass % 2 ? QStringLiteral("A") : QStringLiteral("B"));
        const int posted = pool.Recalculate(registry, symbol, -10);
        EXPECT_EQ(posted, symbol.isEmpty() ? 12 : 6);
        EXPECT_TRUE(log.Faults().empty());
        for (const auto& o : objects) {
            const bool mine = symbol.isEmpty() || o->IsSymbol(symbol);
            EXPECT_EQ(log.Count(o.get()), mine ? 1 : 0);
            EXPECT_FALSE(o->IsQueued());
        }
    }
}

// Other work on the workers between passes: every job once, all done when the call returns,
// and the passes after it still calculate every object once.
TEST(RecalcPool, RunEachRunsEveryJobOnceBetweenPasses)
{
    QuietHost host;
    CalcLog log;
    FakeSeries s(host, &log, QStringLiteral("X"), 1);
    FakeObject ma(host, &log, &s);
    std::vector<CChartObject*> registry{&s, &ma};
    CRecalcPool pool(4);
    for (int round = 0; round < 20; ++round)
        for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(300)}) {
            SCOPED_TRACE(count);
            std::vector<std::atomic<int>> hits(count);
            std::atomic<uint64_t> sink{0};
            pool.RunEach(count, [&](size_t i) {
                uint64_t x = i;
                for (int k = 0; k < 2000; ++k)
                    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
                sink.fetch_add(x, std::memory_order_relaxed);
                hits[i].fetch_add(1);
            });
            for (size_t i = 0; i < count; ++i)
                ASSERT_EQ(hits[i].load(), 1) << "job " << i;
            log.Clear();
            EXPECT_EQ(pool.Recalculate(registry, QString(), -10), 1);
            EXPECT_EQ(log.Count(&s), 1);
            EXPECT_EQ(log.Count(&ma), 1);
        }
}

TEST(RecalcPool, StoppedPoolJoinsItsWorkersAndCalculatesNothing)
{
    QuietHost host;
    CalcLog log;
    FakeSeries s(host, &log, QStringLiteral("X"), 1);
    std::vector<CChartObject*> registry{&s};
    CRecalcPool pool(2);
    pool.Stop();
    EXPECT_EQ(pool.Recalculate(registry, QString(), -10), 0);
    EXPECT_TRUE(log.Order().empty());
    // Other work still runs, all of it on the caller.
    std::vector<std::thread::id> ranOn(5);
    pool.RunEach(ranOn.size(), [&](size_t i) { ranOn[i] = std::this_thread::get_id(); });
    for (const std::thread::id& id : ranOn)
        EXPECT_EQ(id, std::this_thread::get_id());
    pool.Stop();  // twice is fine
}

} // namespace
} // namespace kh::test
