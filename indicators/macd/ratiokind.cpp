/*
 * Turns a series into scaled quotients against the bar n back.
 */
#include "indicators/macd/ratiokind.h"

#include <algorithm>
#include <cmath>

namespace kh {

void CalcRatio(FloatIn x, FloatOut out, int n, float offset)
{
    const size_t bars = std::min(x.size(), out.size());
    // Returns with the output untouched.
    if (n < 1)
        return;
    for (size_t i = 0; i < bars; ++i) {
        if (i < size_t(n)) {
            out[i] = 0.0f;
            continue;
        }
        const float base = x[i - size_t(n)];
        const float q = x[i] / base;
        // 110 over 100 gives 10 with offset 1, and 110 with offset 0.
        out[i] = base != 0.0f && std::isfinite(q) ? (q - offset) * 100.0f : 0.0f;
    }
}

} // namespace kh
