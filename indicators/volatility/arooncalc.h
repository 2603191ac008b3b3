#pragma once
// The Aroon scan shared by Aroon and the Aroon Oscillator: each window starts from its own
// newest bar and only a strictly better value replaces the best so far (so the newest of equal
// values counts, and prices of any size or sign count). A bar that is no number never wins; a
// window of such bars counts its newest bar, so every result lies in 0..100.

#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "chart/model/kernels.h"

namespace kh {

// up[i] = (1 - a / n) * 100 and down[i] = (1 - b / n) * 100, a and b the bars since the highest
// high and the lowest low of the n + 1 bars i - n .. i that exist. Nothing for n < 1. Writes the
// bars both inputs have, within each output; `work` is space the function sizes.
//
// A bar that is no number becomes one that never wins but ties with its like; the shared kernel
// then finds each window's best, the newest bar winning a tie, which is the scan above.
inline void CalcAroonScan(std::span<const float> high, std::span<const float> low, std::span<float> up,
                          std::span<float> down, int n, std::vector<float>& work)
{
    if (n < 1)
        return;
    const size_t bars = std::min(high.size(), low.size());
    constexpr float inf = std::numeric_limits<float>::infinity();
    work.resize(2 * bars);
    for (size_t i = 0; i < bars; ++i) {
        work[i] = high[i] == high[i] ? high[i] : -inf;
        work[bars + i] = low[i] == low[i] ? low[i] : inf;
    }
    CalcAroon({work.data(), bars}, {work.data() + bars, bars}, up, down, n);
}

} // namespace kh
