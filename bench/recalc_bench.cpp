// RecalcSymbol's pass on the real pool with 1, 10 and 100 indicators on one symbol's main series
// (2,500 bars, an exponential average each), beside a plain loop that makes the same calls on
// one thread. Four other symbols' charts of the same size sit in the registry, as the pass scans
// all of it.

#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <vector>

#include "chart/model/objectparts.h"
#include "chart/model/indicator.h"
#include "chart/model/kernels.h"
#include "shell/charts/recalcpool.h"
#include "tests/shell/charts/quiet.h"

using namespace kh;

namespace {

constexpr int kBars = 2500;

using test::QuietHost;

class BenchObject : public test::QuietIndicator {
public:
    using QuietIndicator::QuietIndicator;
    // The same buffer answers for every index. It is sized once and not resized by the classes
    // here, so a pointer or span to it holds as long as the object lives.
    const float* GetSeries(int) const override { return m_out.data(); }

protected:
    std::vector<float> m_out = std::vector<float>(kBars);
};

// The main series: its closes are the history's.
class BenchSeries : public BenchObject {
public:
    BenchSeries(IChartHost& host, const QString& symbol) : BenchObject(host)
    {
        SetSymbolAndTitle(symbol, symbol);
        SetPeriod(60);
        // A walk from a fixed seed, so all series get the same closes in every run. The top byte
        // of the seed (0 to 255) makes a step from -0.5 to just under +0.5.
        float p = 100;
        uint32_t seed = 7;
        for (float& v : m_out) {
            seed = seed * 1664525u + 1013904223u;
            p += float(int(seed >> 24) - 128) / 256.f;
            v = p;
        }
    }
    bool IsBaseData() const override { return true; }
    // The closes are filled in the constructor, so a pass over the series itself computes nothing.
    void SyncWithSource() override {}
    void Calculate() override {}
};

class BenchAverage : public BenchObject {
public:
    BenchAverage(IChartHost& host, CChartObject* source, float length) : BenchObject(host), m_length(length)
    {
        m_source = source;
    }
    // Views the source's buffer without copying it. It has to run before Calculate, as m_in is
    // empty until then, and the source must outlive this object.
    void SyncWithSource() override { m_in = std::span<const float>(m_source->GetSeries(0), kBars); }
    void Calculate() override { CalcMovingAverage(m_in, m_out, m_length, 1, 0, 0); }

private:
    float m_length;
    std::span<const float> m_in;
};

struct Charts {
    // Declared first, so it is destroyed after the objects in `owned` that were built on it.
    QuietHost host;
    std::vector<std::unique_ptr<BenchObject>> owned;
    std::vector<CChartObject*> registry;
    std::vector<CChartObject*> mine;  // the benchmarked symbol's objects, series first

    // With 10 dependants each symbol has 11 objects: 55 go into the registry and 11 into `mine`.
    explicit Charts(int dependants)
    {
        for (int s = 0; s < 5; ++s) {
            const QString symbol = QStringLiteral("SYM%1").arg(s);
            auto series = std::make_unique<BenchSeries>(host, symbol);
            CChartObject* top = series.get();
            Add(std::move(series), s == 0);
            // Lengths run from 5 to 54 and then repeat: i = 50 gives 5 again.
            for (int i = 0; i < dependants; ++i)
                Add(std::make_unique<BenchAverage>(host, top, float(5 + i % 50)), s == 0);
        }
    }
    void Add(std::unique_ptr<BenchObject> o, bool benchmarked)
    {
        // The raw pointers are taken before the move below empties `o`.
        registry.push_back(o.get());
        if (benchmarked)
            mine.push_back(o.get());
        owned.push_back(std::move(o));
    }
};

void Pool(benchmark::State& state)
{
    Charts charts(int(state.range(0)));
    CRecalcPool pool;
    const QString symbol = QStringLiteral("SYM0");
    for (auto _ : state)
        benchmark::DoNotOptimize(pool.Recalculate(charts.registry, symbol, -10));
    state.counters["workers"] = pool.WorkerCount();
    // Counts only the benchmarked symbol's objects, as PlainLoop does, so the two rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * int64_t(charts.mine.size()));
}

void PlainLoop(benchmark::State& state)
{
    Charts charts(int(state.range(0)));
    for (auto _ : state)
        for (CChartObject* o : charts.mine) {
            o->SyncWithSource();
            o->Calculate();
            o->CheckAlerts();
        }
    state.SetItemsProcessed(state.iterations() * int64_t(charts.mine.size()));
}

} // namespace

// Timed by the wall clock, since processor time of the calling thread would miss work done on the
// pool's workers.
BENCHMARK(Pool)->Arg(1)->Arg(10)->Arg(100)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoop)->Arg(1)->Arg(10)->Arg(100)->UseRealTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
