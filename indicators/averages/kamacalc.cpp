#include "indicators/averages/kamacalc.h"

#include <algorithm>
#include <cmath>

namespace kh {

void CalcKAMA(FloatIn x, FloatOut k, int n)
{
    if (n < 1)
        return;
    const int64_t bars = int64_t(std::min(x.size(), k.size()));
    for (int64_t i = 0; i < std::min<int64_t>(n, bars); ++i)
        k[size_t(i)] = x[size_t(i)];
    for (int64_t i = n; i < bars; ++i) {
        const float change = x[size_t(i)] - x[size_t(i - n)];
        float volatility = 0.0f;
        for (int64_t j = i - n + 1; j <= i; ++j)
            volatility += std::fabs(x[size_t(j)] - x[size_t(j - 1)]);
        if (volatility == 0.0f)
            volatility = 0.0001f;
        const float sc = std::fabs(change / volatility) * kKamaFastLessSlow + kKamaSlow;
        const float prev = k[size_t(i - 1)];
        k[size_t(i)] = prev + sc * sc * (x[size_t(i)] - prev);
    }
}

} // namespace kh
