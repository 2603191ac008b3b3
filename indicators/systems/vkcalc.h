#pragma once
// The VK lines shared by VK_ALL_2 and VK Difference: a CCI-like oscillator of one series over
// windows of P − 1 bars, averaged over P bars, as e^(avg/100) and e^(−avg/100). Single
// precision in the order written but for the mean's sum; the exponential in double.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace kh::vk {

// up[i] = e^(s/100), down[i] = e^(s/−100) with s the mean of the oscillator over the `length`
// bars ending at i, from bar `length` on; 0 before it and everywhere for a length below 1. A
// length of 1 has an empty window: its oscillator is 0 and both lines are 1.
inline void CalcVKLines(std::span<const float> x, int length, std::span<float> up, std::span<float> down)
{
    const size_t n = std::min({x.size(), up.size(), down.size()});
    std::fill(up.begin(), up.begin() + std::ptrdiff_t(n), 0.0f);
    std::fill(down.begin(), down.begin() + std::ptrdiff_t(n), 0.0f);
    if (length < 1)
        return;
    const size_t p = size_t(length), m = p - 1;
    constexpr float kFactor = 0.015f;  // 0x3C75C28F
    std::vector<float> osc(n, 0.0f);
    for (size_t i = std::max<size_t>(m, 1); m > 0 && i < n; ++i) {
        // The mean's sum in double: a flat window's mean is then its value, and its oscillator 0
        // (in single precision it missed the value and swung the lines widely).
        double sum = 0;
        for (size_t j = 0; j < m; ++j)
            sum += x[i - j];
        const float mean = float(sum / double(m));
        float dev = 0;
        for (size_t j = 0; j < m; ++j)
            dev += std::fabs(x[i - j] - mean);
        dev /= float(m);
        osc[i] = dev != 0.0f ? (x[i] - mean) / (kFactor * dev) : 0.0f;
    }
    for (size_t i = p; i < n; ++i) {
        float s = 0;
        for (size_t j = 0; j < p; ++j)
            s += osc[i - j];
        s /= float(p);
        const double e = std::exp(double(s / 100.0f));  // e^(-s/100) is its reciprocal
        up[i] = float(e);
        down[i] = float(1.0 / e);
    }
}

} // namespace kh::vk
