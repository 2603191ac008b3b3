#pragma once
// Wilder's swing index of one bar, shared by ASI (which accumulates it) and Swing Index (which
// shows it bar by bar). It divides by the range R, as the published formula does; a bar whose R
// is 0 gives 0.

#include <algorithm>
#include <cmath>

namespace kh {

struct sSwingBar {
    float open, high, low, close;
};

// The bar's swing index against the previous open and close, with limit move `limit`.
inline float SwingIndexStep(const sSwingBar& b, float prevOpen, float prevClose, float limit)
{
    const float a = std::fabs(b.low - prevClose);
    const float h = b.high - prevClose;  // not absolute: a gap down makes it negative
    const float r = b.high - b.low;
    const float d = prevClose - prevOpen;
    const float q = std::fabs(d) * 0.25f;
    const float k = std::max(a, h);
    float range;
    if (h >= a && h >= r)
        range = h - 0.5f * a + q;
    else if (a >= h && a >= r)
        range = a - 0.5f * h + q;
    else
        range = r + q;
    if (range == 0.0f)
        return 0.0f;
    const float n = 0.5f * (b.close - b.open) + (b.close - prevClose) + 0.25f * d;
    return 50.0f * n / range * k / limit;
}

} // namespace kh
