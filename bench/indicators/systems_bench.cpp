// The systems family over 100,000 bars, each kind with its built-in parameters (RVI also as a
// histogram).

#include "bench/indicators/kindbench.h"
#include "indicators/systems/candles.h"
#include "indicators/systems/mks6.h"
#include "indicators/systems/mts1.h"
#include "indicators/systems/mts2.h"
#include "indicators/systems/rvi.h"
#include "indicators/systems/superosc.h"
#include "indicators/systems/vk2.h"
#include "indicators/systems/vkdiff.h"

namespace kh::bench {
namespace {

void RVIHistogram(benchmark::State& state)
{
    BenchKind<CRVI>(state, [](CRVI& k) {
        sRVIParam p = k.Param();
        p.type = 1;
        k.ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&p), sizeof p));
    });
}

KH_BENCH_KIND(CRVI);
BENCHMARK(RVIHistogram)->Unit(benchmark::kMicrosecond);
KH_BENCH_KIND(CSuperOsc);
KH_BENCH_KIND(CVK2);
KH_BENCH_KIND(CVKdiff);
KH_BENCH_KIND(CMTS1Stochastic);
KH_BENCH_KIND(CMTS2MA);
KH_BENCH_KIND(CMKS6);
KH_BENCH_KIND(CCandles);

} // namespace
} // namespace kh::bench
