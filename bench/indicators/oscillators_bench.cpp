// The oscillator family over 100,000 bars, each kind with its built-in parameters (Stochastic
// also slow; CCI also modified).

#include "bench/indicators/kindbench.h"
#include "indicators/oscillators/admi.h"
#include "indicators/oscillators/adxosc.h"
#include "indicators/oscillators/asi.h"
#include "indicators/oscillators/cci.h"
#include "indicators/oscillators/clarity.h"
#include "indicators/oscillators/demarker.h"
#include "indicators/oscillators/percentr.h"
#include "indicators/oscillators/relindex.h"
#include "indicators/oscillators/smi.h"
#include "indicators/oscillators/stc.h"
#include "indicators/oscillators/stochastic.h"
#include "indicators/oscillators/swing.h"
#include "indicators/oscillators/woodiescci.h"

namespace kh::bench {
namespace {

void SlowStochastic(benchmark::State& state)
{
    BenchKind<CStochastic>(state, [](CStochastic& s) { s.SetSlow(true); });
}
void ModifiedCCI(benchmark::State& state)
{
    BenchKind<CCCI>(state, [](CCCI& c) {
        sCCIParam p = c.Param();
        p.modified = 1;
        c.ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&p), sizeof p));
    });
}

// CCI by length: read at 14 against Moving/0/14 (averages_bench.cpp), the carried pass over the
// same window; the mean deviation has to visit each window's bars, the average does not.
void CCILength(benchmark::State& state)
{
    BenchKind<CCCI>(state, [&](CCCI& c) {
        sCCIParam p = c.Param();
        p.length = int32_t(state.range(0));
        c.ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&p), sizeof p));
    });
}

KH_BENCH_KIND(CADMI);
KH_BENCH_KIND(CASI);
KH_BENCH_KIND(CCCI);
BENCHMARK(ModifiedCCI)->Unit(benchmark::kMicrosecond);
BENCHMARK(CCILength)->Arg(14)->Arg(200)->Unit(benchmark::kMicrosecond);
KH_BENCH_KIND(CClarity);
KH_BENCH_KIND(CDeMarker);
KH_BENCH_KIND(CPercentR);
KH_BENCH_KIND(CRelIndex);
KH_BENCH_KIND(CSMI);
KH_BENCH_KIND(CSTC);
KH_BENCH_KIND(CStochastic);
BENCHMARK(SlowStochastic)->Unit(benchmark::kMicrosecond);
KH_BENCH_KIND(CSwing);
KH_BENCH_KIND(CADXosc);
KH_BENCH_KIND(CSuperWoodiesCCI);

} // namespace
} // namespace kh::bench
