#pragma once
// Wilder's directional movement of one bar, shared by ADMI and ADX Oscillator: the up move of
// the high and the down move of the low, each at least 0; equal moves count for neither side,
// otherwise only the larger counts.

#include <algorithm>

namespace kh {

struct sDirectionalMove {
    float up = 0.0f;
    float down = 0.0f;
};

inline sDirectionalMove DirectionalMove(float high, float prevHigh, float low, float prevLow)
{
    sDirectionalMove m{std::max(high - prevHigh, 0.0f), std::max(prevLow - low, 0.0f)};
    if (m.up == m.down)
        m = {};
    else if (m.up < m.down)
        m.up = 0.0f;
    else
        m.down = 0.0f;
    return m;
}

} // namespace kh
