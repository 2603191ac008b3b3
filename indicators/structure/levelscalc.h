#pragma once
// What the pivot-style overlays (Pivot, Camarilla) share: one bar's levels written into every
// line, and a range widened only by the bars that have levels.

#include <algorithm>
#include <cmath>
#include <span>

namespace kh {

// values[k] into line k at bar j, within each line.
inline void PutBarLevels(std::span<const std::span<float>> out, size_t j, std::span<const float> values)
{
    for (size_t k = 0; k < std::min(out.size(), values.size()); ++k)
        if (j < out[k].size())
            out[k][j] = values[k];
}

// `bound` widened (up: max, else min) by the finite `values` of bars first..last whose `gate` is
// not 0 (a bar without levels holds 0s).
inline void WidenWhereSet(std::span<const float> gate, std::span<const float> values, int first, int last, float& bound,
                          bool up)
{
    const int end = std::min({last + 1, int(gate.size()), int(values.size())});
    for (int i = std::max(first, 0); i < end; ++i) {
        const float v = values[size_t(i)];
        if (gate[size_t(i)] == 0 || !std::isfinite(v))
            continue;
        bound = up ? std::max(bound, v) : std::min(bound, v);
    }
}

} // namespace kh
