// The KPaint condition over 100,000 bars: one row, and four rows joined, each reading two lines.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "indicators/kpaint/fibercalc.h"

namespace kh::bench {
namespace {

// Times EvaluateKPaint alone; lines, pointers and conditions are made once before the loop. The
// argument is the number of rows filled in and may not exceed the four entries of `ops`.
void KPaintCondition(benchmark::State& state)
{
    constexpr size_t kBars = 100000;
    const int rows = int(state.range(0));
    // Two lines for every possible row, whatever the argument, so each pointer in `in` is set.
    std::vector<std::vector<float>> lines(2 * sKPaintConditions::kRows, std::vector<float>(kBars));
    // Line l is the same sine shifted by l radians, so the lines cross again and again instead of
    // keeping one order.
    for (size_t l = 0; l < lines.size(); ++l)
        for (size_t i = 0; i < kBars; ++i)
            lines[l][i] = float(std::sin(double(i) * 0.01 + double(l)));
    const float* in[2 * sKPaintConditions::kRows];
    for (size_t l = 0; l < lines.size(); ++l)
        in[l] = lines[l].data();
    auto c = std::make_unique<sKPaintConditions>();
    const uint32_t ops[] = {15, 22, 105, 200};
    for (int r = 0; r < rows; ++r) {
        c->operators[r] = ops[r];
        // A join sits between two rows, so row 0 has none: four rows set joins 0, 1 and 2 to 1, 2
        // and 3.
        if (r > 0)
            c->joins[r - 1] = uint32_t(r);
    }
    std::vector<float> out(kBars);
    for (auto _ : state) {
        EvaluateKPaint(*c, in, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(KPaintCondition)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kh::bench
