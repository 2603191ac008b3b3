#pragma once
// Wilder's swing index of one bar, shared by ASI (which accumulates it) and Swing Index (which
// shows it bar by bar). It divides by the range R, as the published formula does; a bar whose R
// is 0 gives 0.

#include <algorithm>
#include <cmath>
#include <span>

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

// A limit move the calculation can divide by.
inline bool SwingLimitAllowed(float limit) { return limit > 0.0f && std::isfinite(limit); }

// The swing index of every bar from bar 1 (bar 0 is 0), summed from bar 0 when `accumulate`.
// A limit that is not allowed writes nothing.
inline void CalcSwingSeries(std::span<const float> open, std::span<const float> high, std::span<const float> low,
                            std::span<const float> close, std::span<float> out, float limit, bool accumulate)
{
    const size_t n = std::min({open.size(), high.size(), low.size(), close.size(), out.size()});
    if (n == 0 || !SwingLimitAllowed(limit))
        return;
    out[0] = 0.0f;
    for (size_t i = 1; i < n; ++i) {
        const float step = SwingIndexStep({open[i], high[i], low[i], close[i]}, open[i - 1], close[i - 1], limit);
        out[i] = accumulate ? out[i - 1] + step : step;
    }
}

} // namespace kh
