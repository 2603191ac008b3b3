#pragma once
// The VK lines shared by VK_ALL_2 and VK Difference: a CCI-like oscillator of one series over
// windows of P − 1 bars, averaged over P bars, as e^(avg/100) and e^(−avg/100). Window sums in
// double, the rest in single precision; the exponential in double.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "chart/model/windowsum.h"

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
    // The window sums move one bar at a time; the mean deviation needs the window's mean, so it
    // is summed over the window, in lanes that run side by side.
    auto value = [x](int64_t j) { return x[size_t(j)]; };
    ForEachWindowSum(int64_t(std::max<size_t>(m, 1)), m > 0 ? int64_t(n) : 0, int64_t(m), value, [&](int64_t at, double sum) {
        const size_t i = size_t(at);
        const float mean = float(sum / double(m));  // a flat window's mean is its value
        const float* w = x.data() + (i + 1 - m);
        constexpr size_t kLanes = 16;  // four vector registers of partial sums
        float lane[kLanes] = {};
        size_t j = 0;
        for (; j + kLanes <= m; j += kLanes)
            for (size_t l = 0; l < kLanes; ++l)
                lane[l] += std::fabs(w[j + l] - mean);
        for (; j < m; ++j)
            lane[j % kLanes] += std::fabs(w[j] - mean);
        for (size_t width = kLanes / 2; width > 0; width /= 2)
            for (size_t l = 0; l < width; ++l)
                lane[l] += lane[l + width];
        const float dev = lane[0] / float(m);
        osc[i] = dev != 0.0f ? (x[i] - mean) / (kFactor * dev) : 0.0f;
    });
    auto oscillator = [&osc](int64_t j) { return osc[size_t(j)]; };
    ForEachWindowSum(int64_t(p), int64_t(n), int64_t(p), oscillator, [&](int64_t at, double sum) {
        const float s = float(sum / double(p));
        const double e = std::exp(double(s / 100.0f));  // e^(-s/100) is its reciprocal
        up[size_t(at)] = float(e);
        down[size_t(at)] = float(1.0 / e);
    });
}

} // namespace kh::vk
