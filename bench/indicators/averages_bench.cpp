// The averages family over 100,000 bars.

#include "bench/indicators/kindbench.h"
#include "indicators/averages/bbwidth.h"
#include "indicators/averages/bollinger.h"
#include "indicators/averages/dema.h"
#include "indicators/averages/envelope.h"
#include "indicators/averages/frama.h"
#include "indicators/averages/highest.h"
#include "indicators/averages/hmi.h"
#include "indicators/averages/hullma.h"
#include "indicators/averages/kama.h"
#include "indicators/averages/keltner.h"
#include "indicators/averages/lowest.h"
#include "indicators/averages/moving.h"
#include "indicators/averages/t3.h"
#include "indicators/averages/t3x.h"
#include "indicators/averages/tma.h"
#include "indicators/averages/tsf.h"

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

// Each kind with its built-in parameters.
KH_BENCH_KIND(CBollinger);
KH_BENCH_KIND(CBBWidth);
KH_BENCH_KIND(CDEMA);
KH_BENCH_KIND(CEnvelope);
KH_BENCH_KIND(CHighest);
KH_BENCH_KIND(CHullMA);
KH_BENCH_KIND(CKeltner);
KH_BENCH_KIND(CLowest);
KH_BENCH_KIND(CT3);
KH_BENCH_KIND(CTSF);
KH_BENCH_KIND(CFRAMA);
KH_BENCH_KIND(CHMI);
KH_BENCH_KIND(CKAMA);
KH_BENCH_KIND(CT3X);
KH_BENCH_KIND(CTMA);

} // namespace
} // namespace kh::bench
