// The volume family over 100,000 bars.

#include "bench/indicators/kindbench.h"
#include "indicators/volume/openinterest.h"
#include "indicators/volume/pitvolshare.h"
#include "indicators/volume/pitvolume.h"
#include "indicators/volume/pitvolumediv.h"
#include "indicators/volume/totalbo.h"
#include "indicators/volume/volume.h"
#include "indicators/volume/volumeprofile.h"
#include "indicators/volume/vwap.h"

namespace kh::bench {
namespace {

// Setup for ProfileAllBars. It starts from a copy of the profile's current parameters, so only the
// bar count differs from the Kind100k<CVolumeProfile> run; 100,000 matches the length of the
// benchmark series.
void SetProfileAllBars(CVolumeProfile& p)
{
    sProfileParam param = p.Param();
    param.calcBars = 100'000;
    // ApplyParams reads the record as raw bytes, so the span must cover the whole struct, and the
    // struct must be this kind's own parameter type: the cast hides a mismatch from the compiler.
    p.ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&param), sizeof param));
}

void SetVWAPAnchored(CVWAP& v)
{
    sVWAPParam param = v.Param();
    // Period 0 selects the anchored mode; the remaining fields keep the values read from the
    // indicator.
    param.period = 0;
    v.ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&param), sizeof param));
}

// A kind with its built-in parameters (KH_BENCH_KIND pastes a qualified name, which the
// benchmark macros cannot take).
template <class Kind>
void Kind100k(benchmark::State& state)
{
    BenchKind<Kind>(state);
}

// The setup function goes in as BenchKind's second argument, which Kind100k leaves out to keep the
// built-in parameters.
void ProfileAllBars(benchmark::State& state) { BenchKind<CVolumeProfile>(state, SetProfileAllBars); }
void VWAPAnchoredDay(benchmark::State& state) { BenchKind<CVWAP>(state, SetVWAPAnchored); }

BENCHMARK_TEMPLATE(Kind100k, CVolume)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Kind100k, CVolumeTick)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Kind100k, COpenInt)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Kind100k, CTotalBid)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Kind100k, CTotalOffer)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Kind100k, CPitVolume)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Kind100k, CPitTickVolume)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Kind100k, CPitVolShare)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Kind100k, CPitVolumeDiv)->Unit(benchmark::kMicrosecond);
// Registered next to ProfileAllBars, so the two times differ by the calcBars setting alone.
BENCHMARK_TEMPLATE(Kind100k, CVolumeProfile)->Unit(benchmark::kMicrosecond);
BENCHMARK(ProfileAllBars)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Kind100k, CVWAP)->Unit(benchmark::kMicrosecond);
// Anchored to the trading day on one-minute bars: every bar sums its day so far.
BENCHMARK(VWAPAnchoredDay)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kh::bench
