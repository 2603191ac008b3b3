// The structure overlays over 100,000 bars.

#include "bench/indicators/kindbench.h"
#include "indicators/structure/camarilla.h"
#include "indicators/structure/drange.h"
#include "indicators/structure/grid.h"
#include "indicators/structure/hlfibo.h"
#include "indicators/structure/ichimoku.h"
#include "indicators/structure/murrey.h"
#include "indicators/structure/parabolicsar.h"
#include "indicators/structure/pivot.h"
#include "indicators/structure/qstick.h"
#include "indicators/structure/shichannel.h"

namespace kh::bench {
namespace {

// A kind with its built-in parameters (see volatility_bench.cpp for why a wrapper).
template <class Kind>
void Structure(benchmark::State& state)
{
    BenchKind<Kind>(state);
}

BENCHMARK_TEMPLATE(Structure, CQStick)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Structure, CParabolicSAR)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Structure, CIchimoku)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Structure, CDRange)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Structure, CPivot)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Structure, CCamarilla)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Structure, CGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Structure, CMurrey)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Structure, CHLFibo)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Structure, CSHIChannel)->Unit(benchmark::kMicrosecond);

// SHI Channel spanning 20,000 bars with a fractal half-width as wide: the fractal search stays
// linear in the bars however wide the windows.
void SHIWideFractals(benchmark::State& state)
{
    BenchKind<CSHIChannel>(state, [](CSHIChannel& k) {
        const sSHIChannelParam p{1, 2, 20000, 20000};
        k.ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&p), sizeof p));
    });
}
BENCHMARK(SHIWideFractals)->Unit(benchmark::kMillisecond);

// Pivots on every day of the history, not only the last.
void PivotEveryDay(benchmark::State& state)
{
    BenchKind<CPivot>(state, [](CPivot& k) { k.SetCurrentDayOnly(false); });
}
BENCHMARK(PivotEveryDay)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kh::bench
