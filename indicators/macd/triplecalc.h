#pragma once
// The one-bar percentage change of a triple exponential average, for TRIX and TDI.

#include "chart/model/kernels.h"

namespace kh {

// With a = 2 / (L + 1): three averages e[i] = (1 − a)·e[i − 1] + a·v[i], each seeded with its
// input's first value; out[0] = 0 and out[i] = (e3[i] − e3[i − 1]) / e3[i − 1] × 100, 0 where
// e3[i − 1] is 0. All in f32. A length below 1 or not finite writes nothing.
void CalcTripleRate(FloatIn x, FloatOut out, float length);

} // namespace kh
