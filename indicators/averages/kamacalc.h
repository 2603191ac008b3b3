#pragma once
// Kaufman's adaptive moving average as a pure function, for KAMA and the kinds built on it.

#include "chart/model/kernels.h"

namespace kh {

// The two smoothing constants: fast 2/(2+1) and slow 2/(30+1), the former less the latter.
inline constexpr float kKamaFastLessSlow = 0.60215056f;
inline constexpr float kKamaSlow = 0.06451613f;

// k[i] = x[i] for the first n bars; then, with the efficiency ratio
// e = |x[i] − x[i − n]| / Σ |x[j] − x[j − 1]| (j = i − n + 1 … i; a sum of 0 reads 0.0001),
// sc = e · (fast − slow) + slow and k[i] = k[i − 1] + sc² (x[i] − k[i − 1]). All in f32.
// A period below 1 has no window: nothing is written.
void CalcKAMA(FloatIn x, FloatOut k, int n);

// The vector widths the smoothing factors can be worked out in. Every width gives the same values
// to the bit; CalcKAMA takes the widest this processor runs.
enum class eKamaLanes { Four, Eight };
bool KamaLanesRun(eKamaLanes lanes);
void CalcKAMA(FloatIn x, FloatOut k, int n, eKamaLanes lanes);

} // namespace kh
