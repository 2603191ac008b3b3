#pragma once
// The RSI of RSI and Connors RSI as a pure function.

#include "chart/model/kernels.h"

namespace kh {

// Wilder-style smoothing from bar 1 without a warm-up: rise starts at 0, fall at 0.00001;
// rising bar: rise = (rise·(n − 1) + c − p) / n, fall = fall·(n − 1) / n; else the other way
// round; out = 100 − 100 / (rise / fall + 1); out[0] = 0; a period of 0 gives zeros. A fall of
// exactly 0 (period 1, or a long rise) reads 100 when something rose and 0 when nothing moved,
// not 0 for an all-gain window. A period that is negative or not finite writes nothing.
void CalcRSIValues(FloatIn x, FloatOut out, float n);

} // namespace kh
