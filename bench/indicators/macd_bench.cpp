// The MACD, momentum and RSI family over 100,000 bars.

#include "bench/indicators/kindbench.h"
#include "indicators/macd/connorsrsi.h"
#include "indicators/macd/ewo.h"
#include "indicators/macd/kamabinary.h"
#include "indicators/macd/macd.h"
#include "indicators/macd/macddiamond.h"
#include "indicators/macd/momentum.h"
#include "indicators/macd/oscillator.h"
#include "indicators/macd/osma.h"
#include "indicators/macd/roc.h"
#include "indicators/macd/rsi.h"
#include "indicators/macd/tdi.h"
#include "indicators/macd/trix.h"
#include "indicators/macd/visualmacd.h"

namespace kh::bench {
namespace {

// Each kind with its built-in parameters.
KH_BENCH_KIND(CMomentum);
// With no setup passed, the kind is bound to the close and synced once before the clock starts.
// The loop then calls Calculate again and again on that same object, so whatever it keeps carries
// over from one iteration to the next.
KH_BENCH_KIND(CROC);
KH_BENCH_KIND(CRSI);
KH_BENCH_KIND(CTDI);
KH_BENCH_KIND(CTRIX);
KH_BENCH_KIND(COsMA);
KH_BENCH_KIND(CMACD);
KH_BENCH_KIND(CConnorsRSI);
KH_BENCH_KIND(COscillator);
KH_BENCH_KIND(CEWO);
KH_BENCH_KIND(CKAMABinary);
KH_BENCH_KIND(CMACDDiamond);
// The entry point comes from kindbench.cpp, which also defines the shared bars.
KH_BENCH_KIND(CVisualMACD);

} // namespace
} // namespace kh::bench
