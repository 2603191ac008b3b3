/*
 * Computes a relative strength index in one pass, carrying two smoothed averages from bar to bar.
 */
#include "indicators/macd/rsicalc.h"

#include <algorithm>
#include <cmath>

namespace kh {

void CalcRSIValues(FloatIn x, FloatOut out, float n)
{
    const size_t bars = std::min(x.size(), out.size());
    // Written as a negated comparison so that NaN is refused too.
    if (bars == 0 || !(n >= 0.0f) || !std::isfinite(n))
        return;
    if (n == 0.0f) {
        std::fill_n(out.begin(), bars, 0.0f);
        return;
    }
    const float keep = n - 1.0f;
    float rise = 0.0f, fall = 0.00001f;
    out[0] = 0.0f;
    for (size_t i = 1; i < bars; ++i) {
        const float c = x[i], p = x[i - 1];
        // With n = 2, the series 10, 12, 11 gives rise 1 and then 0.5, fall about 0 and then 0.5,
        // so the last value is about 50.
        if (c > p) {
            rise = (rise * keep + c - p) / n;
            fall = fall * keep / n;
        } else {
            fall = (fall * keep + p - c) / n;
            rise = rise * keep / n;
        }
        if (fall == 0.0f)
            out[i] = rise > 0.0f ? 100.0f : 0.0f;
        else
            out[i] = 100.0f - 100.0f / (rise / fall + 1.0f);
    }
}

} // namespace kh
