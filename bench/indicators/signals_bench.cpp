// The swings and signals family over 100,000 bars.

#include "bench/indicators/kindbench.h"
#include "indicators/signals/autotrend.h"
#include "indicators/signals/bwalligator.h"
#include "indicators/signals/bwfractal.h"
#include "indicators/signals/fqmt.h"
#include "indicators/signals/gannhilo.h"
#include "indicators/signals/heikenashima.h"
#include "indicators/signals/sdhicount.h"
#include "indicators/signals/sdhipeak.h"
#include "indicators/signals/sdlocount.h"
#include "indicators/signals/sdlopeak.h"
#include "indicators/signals/trendsignals.h"
#include "indicators/signals/trendsignalsm.h"
#include "indicators/signals/zigzag.h"

namespace kh::bench {
namespace {

// The 100'000 matches the default bar count of CBenchBars; if that count grows, this has to grow
// with it to still cover every bar. Static storage lets the setup below pass the bytes without a
// capture.
constexpr sAutoTrendParam kWholeHistory{1, 2, 100'000, 2, 3, 0};

// Does the same work as BuiltIn, but under its own name, so results read Signals<CZigZag> and a
// benchmark filter on "Signals" picks out these kinds.
template <class Kind>
void Signals(benchmark::State& state)
{
    BenchKind<Kind>(state);
}

BENCHMARK_TEMPLATE(Signals, CZigZag)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Signals, CGannHiLo)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Signals, CHeikenAshiMA)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Signals, CBWAlligator)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Signals, CBWFractal)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Signals, CCoG)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Signals, CTrendSignals)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Signals, CTrendSignalsM)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Signals, CSDHiCount)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Signals, CSDLowCount)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Signals, CSDHiPeak)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Signals, CSDLowPeak)->Unit(benchmark::kMicrosecond);
// Built in, the newest 150 bars are searched; over the whole history every bar is.
BENCHMARK_TEMPLATE(Signals, CAutoTrend)->Unit(benchmark::kMicrosecond);
// The parameters go in as raw bytes after the source is set and before SyncWithSource, so applying
// them is not timed.
void AutoTrendWhole(benchmark::State& state)
{
    BenchKind<CAutoTrend>(state, [](CAutoTrend& k) { k.ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&kWholeHistory), sizeof kWholeHistory)); });
}
// Read beside Signals<CAutoTrend>: 100,000 bars searched instead of 150 is about 667 times as
// many. Both report 100,000 items per iteration, so compare their times with that in mind.
BENCHMARK(AutoTrendWhole)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kh::bench
