#pragma once
// Window rectangles from stored placements (page records, placement files). The edges come
// from files, so they are clamped to the range screen coordinates take before a width or height
// is formed: no subtraction can overflow, and no window lands where no screen reaches.

#include <algorithm>
#include <cstdint>

#include <QRect>

namespace kh {

// Screen coordinates never reach past 16 bits, whatever monitors are attached.
inline constexpr int32_t kScreenCoordMin = -32768;
inline constexpr int32_t kScreenCoordMax = 32767;

// The rectangle of edges left, top, right and bottom (right and bottom exclusive), each clamped;
// a null QRect when it is empty after the clamp.
inline QRect PlacedRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const auto clamp = [](int32_t v) { return std::clamp(v, kScreenCoordMin, kScreenCoordMax); };
    left = clamp(left);
    top = clamp(top);
    right = clamp(right);
    bottom = clamp(bottom);
    if (right <= left || bottom <= top)
        return {};
    return QRect(left, top, right - left, bottom - top);
}

} // namespace kh
