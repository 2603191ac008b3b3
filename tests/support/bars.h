#pragma once
// Hand-made bars for the history and series tests.

#include "core/history/historyrecords.h"

namespace kh::test {

// A one-sided bar: the first price only, valid.
inline sBar OneSidedBar(FILETIME t, float o, float h, float l, float c, uint32_t volume, uint32_t ticks)
{
    return sBar{.time = t, .open1 = o, .high1 = h, .low1 = l, .close1 = c, .second = {}, .volume = volume,
                .ticks = ticks, .carried = 0, .times2 = 0, .times1 = 0, .flags = kBarValid};
}

} // namespace kh::test
