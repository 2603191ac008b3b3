#pragma once
// What the indicator benchmarks share: a source of 100,000 one-minute bars with the sixteen lines
// of a main series (a reproducible walk), a kind calculated over it, and the plain single pass —
// one value carried from bar to bar — its figures are read against.
//
// A family's benchmarks are one file here, <family>_bench.cpp, with one line per kind:
//     KH_BENCH_KIND(CMoving);
// or, with parameters set first, BENCHMARK_CAPTURE(BenchKind<CMoving>, length200, SetLength200).

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "tests/shell/charts/quiet.h"

namespace kh::bench {

class CBenchBars final : public test::QuietIndicator {
public:
    static constexpr int kLines = 16;
    explicit CBenchBars(IChartHost& host, size_t n = 100'000);
    void Calculate() override {}
    void SyncWithSource() override {}
    const float* GetSeries(int line) const override
    {
        return line >= 0 && line < kLines ? m_lines[size_t(line)].data() : nullptr;
    }
    std::span<const FILETIME> GetTimes() const override { return m_times; }
    bool IsBaseData() const override { return true; }

private:
    std::vector<std::vector<float>> m_lines;
    std::vector<FILETIME> m_times;
};

// The same 100,000 bars for every benchmark of the process.
CBenchBars& Bars();
test::QuietHost& Host();

// The calculation of a kind with its built-in parameters (after `setup`) over the bars.
template <class Kind>
void BenchKind(benchmark::State& state, std::function<void(Kind&)> setup = {})
{
    Kind kind(Host());
    kind.SetSource(&Bars(), 3);
    if (setup)
        setup(kind);
    kind.SyncWithSource();
    for (auto _ : state) {
        kind.Calculate();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Bars().GetBarCount());
}

// One value carried from bar to bar over the close: the yardstick.
void PlainPass(benchmark::State& state);

// The kind with its built-in parameters, in the one-argument form a benchmark takes.
template <class Kind>
void BuiltIn(benchmark::State& state)
{
    BenchKind<Kind>(state);
}

} // namespace kh::bench

// Inside namespace kh::bench: the benchmark's name is pasted into an identifier, so it cannot be
// a qualified one.
#define KH_BENCH_KIND(Kind) BENCHMARK_TEMPLATE(BuiltIn, Kind)->Unit(benchmark::kMicrosecond)
