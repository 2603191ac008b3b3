#pragma once
// The Aroon scan shared by Aroon and the Aroon Oscillator, with its own start values: the
// highest high starts at -10000 and the lowest low at 1000000, and only a strictly better value
// replaces them, scanning from the newest bar (so the newest of equal values counts). A window
// where nothing beats a start value (all NaN, or every value past it) counts its newest bar:
// the start values never become a result, and every result lies in 0..100.

#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "chart/model/kernels.h"

namespace kh {

inline constexpr float kAroonHighStart = -10000.0f;
inline constexpr float kAroonLowStart = 1000000.0f;

// up[i] = (1 - a / n) * 100 and down[i] = (1 - b / n) * 100, a and b the bars since the highest
// high and the lowest low of the n + 1 bars i - n .. i that exist. Nothing for n < 1. Writes the
// bars both inputs have, within each output; `work` is space the function sizes.
//
// A value that cannot beat its start value (past it, or NaN) becomes one that never wins but
// ties with its like; the shared kernel then finds each window's best, the newest bar winning a
// tie, which is the scan above (an empty window's newest bar counts).
inline void CalcAroonScan(std::span<const float> high, std::span<const float> low, std::span<float> up,
                          std::span<float> down, int n, std::vector<float>& work)
{
    if (n < 1)
        return;
    const size_t bars = std::min(high.size(), low.size());
    constexpr float inf = std::numeric_limits<float>::infinity();
    work.resize(2 * bars);
    for (size_t i = 0; i < bars; ++i) {
        work[i] = high[i] > kAroonHighStart ? high[i] : -inf;
        work[bars + i] = low[i] < kAroonLowStart ? low[i] : inf;
    }
    CalcAroon({work.data(), bars}, {work.data() + bars, bars}, up, down, n);
}

} // namespace kh
