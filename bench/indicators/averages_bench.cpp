// The averages family over 100,000 bars.

#include "bench/indicators/kindbench.h"
#include "indicators/averages/moving.h"

namespace kh::bench {
namespace {

void Moving(benchmark::State& state)
{
    BenchKind<CMoving>(state, [&](CMoving& ma) {
        sMovingParam p{3, float(state.range(1)), 0, int32_t(state.range(0)), 0};
        ma.ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&p), sizeof p));
    });
}
// Method (simple, exponential, smoothed, weighted, least squares) by length 14 and 200.
BENCHMARK(Moving)->ArgsProduct({{0, 1, 2, 3, 4}, {14, 200}})->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kh::bench
