#pragma once
// Hand-made bars for the history and series tests.

#include <algorithm>
#include <vector>

#include "core/history/historyrecords.h"

namespace kh::test {

// A one-sided bar: the first price only, valid.
inline sBar OneSidedBar(FILETIME t, float o, float h, float l, float c, uint32_t volume, uint32_t ticks)
{
    return sBar{.time = t, .open1 = o, .high1 = h, .low1 = l, .close1 = c, .second = {}, .volume = volume,
                .ticks = ticks, .carried = 0, .times2 = 0, .times1 = 0, .flags = kBarValid};
}

// `count` one-minute bars of a seeded random walk from 1.1, as a history from the server leaves
// them: every object calculates on them.
inline std::vector<sBar> WalkBars(size_t count)
{
    std::vector<sBar> bars(count);
    uint32_t seed = 12345;
    float price = 1.1f;
    for (size_t i = 0; i < bars.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        sBar& b = bars[i];
        b.time = 133'500'000'000'000'000ull + FILETIME(i) * 60 * kFileTimePerSecond;
        b.open1 = price;
        price += (float(seed >> 8) / float(1u << 24) - 0.5f) * 0.002f;
        b.close1 = price;
        b.high1 = std::max(b.open1, price) + 0.0003f;
        b.low1 = std::min(b.open1, price) - 0.0003f;
        b.volume = 10 + seed % 100;
        b.ticks = 1 + seed % 10;
        b.flags = kBarValid;
    }
    return bars;
}

} // namespace kh::test
