/*
 * Smooths a series three times and writes the result's percentage change per bar.
 */
#include "indicators/macd/triplecalc.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kh {

void CalcTripleRate(FloatIn x, FloatOut out, float length)
{
    const size_t n = std::min(x.size(), out.size());
    if (n == 0 || !(length >= 1.0f) || !std::isfinite(length))
        return;
    const float b = length + 1.0f;
    // Length 5 gives b = 6, so 2/3 of the old average is kept and 1/3 of the input added.
    const float keep = 1.0f - 2.0f / b;
    // Each pass in place: x → w, w → out, out → w.
    std::vector<float> w(n);
    auto pass = [&](const float* in, float* to) {
        to[0] = in[0];
        for (size_t i = 1; i < n; ++i)
            to[i] = keep * to[i - 1] + in[i] * 2.0f / b;
    };
    pass(x.data(), w.data());
    pass(w.data(), out.data());
    // Ending in w frees out for the rates, which need two neighbouring averages.
    pass(out.data(), w.data());
    out[0] = 0.0f;
    for (size_t i = 1; i < n; ++i)
        out[i] = w[i - 1] != 0.0f ? (w[i] - w[i - 1]) / w[i - 1] * 100.0f : 0.0f;
}

} // namespace kh
