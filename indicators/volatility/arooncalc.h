#pragma once
// The Aroon scan shared by Aroon and the Aroon Oscillator, with its own start values: the
// highest high starts at -10000 and the lowest low at 1000000, and only a strictly better value
// replaces them, scanning from the newest bar (so the newest of equal values counts). A window
// where nothing beats a start value (all NaN, or every value past it) counts its newest bar:
// the start values never become a result, and every result lies in 0..100.

#include <algorithm>
#include <cstddef>
#include <span>

namespace kh {

inline constexpr float kAroonHighStart = -10000.0f;
inline constexpr float kAroonLowStart = 1000000.0f;

// up[i] = (1 - a / n) * 100 and down[i] = (1 - b / n) * 100, a and b the bars since the highest
// high and the lowest low of the n + 1 bars i - n .. i that exist. Nothing for n < 1. Writes the
// bars both inputs have, within each output.
inline void CalcAroonScan(std::span<const float> high, std::span<const float> low, std::span<float> up,
                          std::span<float> down, int n)
{
    if (n < 1)
        return;
    const size_t bars = std::min(high.size(), low.size());
    const float len = float(n);
    for (size_t i = 0; i < bars; ++i) {
        float hi = kAroonHighStart, lo = kAroonLowStart;
        size_t jHigh = 0, jLow = 0;
        const size_t back = std::min(i, size_t(n));
        for (size_t j = 0; j <= back; ++j) {
            const float h = high[i - j], l = low[i - j];
            if (h > hi) {
                hi = h;
                jHigh = j;
            }
            if (l < lo) {
                lo = l;
                jLow = j;
            }
        }
        if (i < up.size())
            up[i] = (1.0f - float(jHigh) / len) * 100.0f;
        if (i < down.size())
            down[i] = (1.0f - float(jLow) / len) * 100.0f;
    }
}

} // namespace kh
