/*
 * Builds the one bar source and host that the indicator benchmarks share, and the single pass
 * their times are read against. The constructor turns a generated walk into sixteen parallel lines
 * and a time array. Bars() and Host() make their objects on first use and hand out the same ones
 * afterwards.
 */
#include "bench/indicators/kindbench.h"

namespace kh::bench {

CBenchBars::CBenchBars(IChartHost& host, size_t n) : QuietIndicator(host)
{
    const std::vector<sBar> bars = Walk(n, 1.1f);
    m_lines.assign(kLines, std::vector<float>(n));
    m_times.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const sBar& b = bars[i];
        m_times[i] = b.time;
        // The order fixes the line numbers GetSeries takes: index 3 is the close, which BenchKind
        // and PlainPass read. Each second half is a subtraction, so the two add up to the whole
        // even when it is odd.
        const float v[kLines] = {b.open1, b.high1, b.low1, b.close1, float(b.volume), (b.high1 + b.low1) / 2,
                                 (b.high1 + b.low1 + b.close1) / 3, (b.open1 + b.high1 + b.low1 + b.close1) / 4,
                                 float(b.ticks), float(b.volume / 2), float(b.volume - b.volume / 2),
                                 float(b.ticks / 2), float(b.ticks - b.ticks / 2), float(1000 + i % 50),
                                 float(b.volume / 3), float(b.volume / 4)};
        for (int l = 0; l < kLines; ++l)
            m_lines[size_t(l)][i] = v[l];
    }
    SetBarCount(int(n));
    SetPeriod(1);
    SetDigits(5);
    SetScaleKey(QStringLiteral("BENCH"));
    SetCalculated();
    SetValid(true);
}

CBenchBars& Bars()
{
    // Host() finishes its own static first, so the host outlives the bars that refer to it.
    static CBenchBars bars(Host());
    return bars;
}

test::QuietHost& Host()
{
    static test::QuietHost host;
    return host;
}

void PlainPass(benchmark::State& state)
{
    const float* x = Bars().GetSeries(3);
    const size_t n = size_t(Bars().GetBarCount());
    std::vector<float> y(n);
    for (auto _ : state) {
        float carry = 0;
        for (size_t i = 0; i < n; ++i) {
            // Each bar needs the carry before it, so the additions form a chain. Halving keeps it
            // bounded: a steady 1.1 gives 1.1, 1.65, 1.925, towards 2.2.
            carry = carry * 0.5f + x[i];
            y[i] = carry;
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(PlainPass)->Unit(benchmark::kMicrosecond);

} // namespace kh::bench

BENCHMARK_MAIN();
